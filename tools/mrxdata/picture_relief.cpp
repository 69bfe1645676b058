/*
 * Paints a height grid as a shaded map over colours that are already there. DrawRelief first
 * samples the ground height at each pixel's centre through Height, then walks the pixels again:
 * those under water get a flat blue, the others a Tint by height, scaled by Lighting and darkened
 * on contour lines. Mix lets part of the old colour show through, and ToRgb rounds and clamps the
 * result.
 */
#include "tools/mrxdata/picture_relief.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kContourStep = 4.0f;  // world units of height between two contour lines
constexpr float kInk = 0.6f;          // how much of the tint covers the parchment under it
constexpr float kWaterInk = 0.8f;

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour FromRgb(Rgb c) {
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

Rgb ToRgb(Colour c, float scale) {
    auto channel = [scale](float v) { return static_cast<uint8_t>(std::clamp(v * scale + 0.5f, 0.0f, 255.0f)); };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

// Bilinear height at a world point, clamped to the grid.
float Height(const HeightGrid& g, float x, float z) {
    const float fx = std::clamp(x / g.step, 0.0f, static_cast<float>(g.nx - 1));
    const float fz = std::clamp(z / g.step, 0.0f, static_cast<float>(g.nz - 1));
    // The cell index stops at nx - 2 so that column c + 1 exists; at the far edge of a 5-column
    // grid fx is 4, c is 3 and u is 1, which gives the last column exactly. The grid must be at
    // least 2 x 2, which DrawRelief checks.
    const int c = std::min(static_cast<int>(fx), g.nx - 2), r = std::min(static_cast<int>(fz), g.nz - 2);
    const float u = fx - c, v = fz - r;
    const float top = g.At(c, r) + (g.At(c + 1, r) - g.At(c, r)) * u;
    const float bottom = g.At(c, r + 1) + (g.At(c + 1, r + 1) - g.At(c, r + 1)) * u;
    return top + (bottom - top) * v;
}

// Low ground olive, the slopes parchment brown, the tops a darker umber.
Colour Tint(float t) {
    const Colour low{160, 160, 112}, mid{188, 158, 108}, high{140, 108, 68};
    // Both halves meet at the middle colour, so the tint has no step: 0.25 gives (174, 159, 110),
    // halfway from low to mid.
    return t < 0.5f ? Mix(low, mid, t * 2.0f) : Mix(mid, high, (t - 0.5f) * 2.0f);
}

// The light on the ground's normal against the light on level ground: above 1 on slopes that
// face the north-west, below on those turned away.
float Lighting(const HeightGrid& g, float x, float z) {
    const float d = g.step;
    // Slopes come from the heights one grid step to either side. Level ground gives lit = ly and
    // so 1; a rise of 0.2 per unit towards the east gives 1.2 / sqrt(1.04), about 1.18, and the
    // same fall about 0.78.
    const float dx = (Height(g, x + d, z) - Height(g, x - d, z)) / (2 * d);
    const float dz = (Height(g, x, z + d) - Height(g, x, z - d)) / (2 * d);
    const float lx = -0.577f, ly = 0.577f, lz = -0.577f;
    const float lit = (-dx * lx + ly - dz * lz) / std::sqrt(dx * dx + 1 + dz * dz);
    return std::clamp(lit / ly, 0.55f, 1.3f);
}

}  // namespace

void DrawRelief(const TerrainHeights& land, int width, int height, std::vector<Rgb>* pixels) {
    const HeightGrid& g = land.grid;
    if (g.nx < 2 || g.nz < 2 || width <= 0 || height <= 0) return;
    const auto [lo, hi] = std::minmax_element(g.heights.begin(), g.heights.end());
    const float base = land.hasWater ? std::max(*lo, land.waterLevel) : *lo;
    // At least 1, so flat land does not divide by zero below and small bumps do not take the whole
    // range of tints.
    const float span = std::max(*hi - base, 1.0f);
    std::vector<float> h(static_cast<size_t>(width) * height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            h[static_cast<size_t>(j) * width + i] = Height(g, (i + 0.5f) * land.width / width, (j + 0.5f) * land.depth / height);
    // floor, not a plain cast, keeps the bands even around 0: heights -1 and 1 fall in bands -1
    // and 0, where a cast would put both in 0.
    auto band = [](float v) { return static_cast<int>(std::floor(v / kContourStep)); };
    const Colour water{84, 118, 146};
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const size_t at = static_cast<size_t>(j) * width + i;
            const Colour under = FromRgb((*pixels)[at]);
            if (land.hasWater && h[at] < land.waterLevel) {
                // Deeper water a little darker.
                const float depth = std::clamp((land.waterLevel - h[at]) / 4.0f, 0.0f, 1.0f);
                (*pixels)[at] = ToRgb(Mix(under, water, kWaterInk), 1.0f - 0.15f * depth);
                continue;
            }
            const float x = (i + 0.5f) * land.width / width, z = (j + 0.5f) * land.depth / height;
            float light = Lighting(g, x, z);
            // Looking only left and up marks one side of each band change, which keeps the line
            // thin. This needs the neighbours' heights, hence the separate sampling pass above.
            const bool contour = (i > 0 && band(h[at - 1]) != band(h[at])) ||
                                 (j > 0 && band(h[at - width]) != band(h[at]));
            if (contour) light *= 0.82f;
            const Colour ink = Tint(std::clamp((h[at] - base) / span, 0.0f, 1.0f));
            (*pixels)[at] = ToRgb(Mix(under, ink, kInk), light);
        }
}
