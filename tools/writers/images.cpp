/*
 * Makes pictures from formulas and reads them from files through stb_image, whose implementation
 * is compiled privately into this unit. Colour pictures start in Blank and are filled through Put,
 * which alone fixes the byte order of a pixel. The gradient, noise and round generators compute a
 * weight for each pixel and let Mix turn it into a colour. Grey pictures take a separate path and
 * become levels from 0 to 1.
 */
#include "tools/writers/images.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

Picture Blank(int width, int height) {
    Picture p;
    // A side of zero or less becomes 0, giving an empty picture over which the generators' loops
    // do nothing.
    p.width = width > 0 ? width : 0;
    p.height = height > 0 ? height : 0;
    p.bgr.resize(static_cast<size_t>(p.width) * p.height * 3);
    return p;
}

void Put(Picture& p, int x, int y, Rgb c) {
    // There is no bounds check, so x and y must lie inside the picture. The product is taken in
    // size_t so that large pictures do not overflow int.
    size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
    p.bgr[i] = static_cast<char>(c.b);
    p.bgr[i + 1] = static_cast<char>(c.g);
    p.bgr[i + 2] = static_cast<char>(c.r);
}

Rgb Mix(Rgb a, Rgb b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) {
        // Rounds to the nearest level: from 0 to 255 at t = 0.5 gives 127.5, stored as 128.
        // Weights are expected within 0 to 1, which keeps the result in a byte.
        return static_cast<uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// A value 0..1 for a lattice point, from an integer hash.
float Lattice(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so large products are harmless and a point and seed
    // give the same value on each run.
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

float Smooth(float t) {
    // The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease; 0.25
    // becomes 0.15625.
    return t * t * (3 - 2 * t);
}

// Value noise on an 8-pixel lattice that wraps at the picture's edges where the size allows.
float Noise(int x, int y, int width, int height, uint32_t seed) {
    const int cell = 8;
    int cx = x / cell, cy = y / cell;
    // Cell counts round up, so a width of 20 has 3 cells. Taking lattice indexes modulo the count
    // makes the last cell blend toward the first one's values; it gets all the way there only when
    // the side is a multiple of 8.
    int nx = (width + cell - 1) / cell, ny = (height + cell - 1) / cell;
    float fx = Smooth(static_cast<float>(x % cell) / cell), fy = Smooth(static_cast<float>(y % cell) / cell);
    auto at = [&](int i, int j) { return Lattice(i % nx, j % ny, seed); };
    float top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * fx;
    float bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * fx;
    return top + (bottom - top) * fy;
}

}  // namespace

Picture CheckerPicture(int width, int height, Rgb a, Rgb b, int cell) {
    Picture p = Blank(width, height);
    // The cell size is a divisor below, so it must not be 0.
    if (cell < 1) cell = 1;
    // The parity of cell column plus cell row picks the colour: with cells of 8, pixel (9, 3) is
    // in cell (1, 0), the sum is odd and it gets b.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            Put(p, x, y, ((x / cell) + (y / cell)) % 2 ? b : a);
    return p;
}

Picture GradientPicture(int width, int height, Rgb a, Rgb b, bool vertical) {
    Picture p = Blank(width, height);
    // One less than the side, so that the last row or column is exactly b: of 8 rows, row 7 has t
    // = 7 / 7. A single row or column has span 0 and stays at a.
    int span = (vertical ? p.height : p.width) - 1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            float t = span > 0 ? static_cast<float>(vertical ? y : x) / static_cast<float>(span) : 0;
            Put(p, x, y, Mix(a, b, t));
        }
    return p;
}

Picture NoisePicture(int width, int height, Rgb a, Rgb b, uint32_t seed) {
    Picture p = Blank(width, height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            Put(p, x, y, Mix(a, b, Noise(x, y, p.width, p.height, seed)));
    return p;
}

// A round picture: each pixel black mixed toward the colour by the shape's weight at its
// distance from the centre, 1 at the edge of the largest circle inside the picture.
template <typename Weight>
Picture RoundPicture(int width, int height, Rgb colour, Weight weight, float radius = 0) {
    Picture p = Blank(width, height);
    // The centre in pixel indexes: a width of 8 puts it at 3.5, between the two middle columns.
    const float cx = (p.width - 1) * 0.5f, cy = (p.height - 1) * 0.5f;
    // Without a positive radius, half the shorter side is used; the floor of 0.5 keeps the divisor
    // above zero.
    const float r = radius > 0 ? radius : std::max(std::min(p.width, p.height) * 0.5f, 0.5f);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            Put(p, x, y, Mix({0, 0, 0}, colour, weight(std::hypot(x - cx, y - cy) / r)));
    return p;
}

Picture GlowPicture(int width, int height, Rgb centre, float radius) {
    return RoundPicture(width, height, centre, [](float d) { return d < 1.0f ? 1.0f - d : 0.0f; }, radius);
}

Picture RingPicture(int width, int height, Rgb colour) {
    // The weight peaks at three quarters of the radius and reaches zero at 0.5 and 1; at 0.875 it
    // is 0.5.
    return RoundPicture(width, height, colour, [](float d) { return std::max(0.0f, 1.0f - std::fabs(d - 0.75f) * 4); });
}

bool ReadPicture(const std::string& path, Picture* out, std::string* error, int maxSide) {
    int w = 0, h = 0, channels = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    const std::string tooLarge = "larger than " + std::to_string(maxSide) + " pixels a side";
    // The size first, so that a huge picture is refused before its pixels are decoded.
    if (!stbi_info(path.c_str(), &w, &h, &channels))
        return fail(stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    if (w > maxSide || h > maxSide) return fail(tooLarge);
    // The final 3 asks for three channels whatever the file holds, which the pixel stride below
    // relies on.
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!pixels) return fail(stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    if (w > maxSide || h > maxSide) {  // the file changed between the two reads
        stbi_image_free(pixels);
        return fail(tooLarge);
    }
    *out = Blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // stb_image delivers red first; passing the channels on as an Rgb lets Put store them
            // in the picture's own order.
            const stbi_uc* s = pixels + (static_cast<size_t>(y) * w + x) * 3;
            Put(*out, x, y, {s[0], s[1], s[2]});
        }
    stbi_image_free(pixels);
    return true;
}

bool ReadGreyPicture(const std::string& path, GreyPicture* out, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // Files of 16 bits are read at full depth so that fine steps between levels survive. Both
    // loaders are asked for one channel, so a single index runs over the pixels in either case.
    const bool wide = stbi_is_16_bit(path.c_str());
    void* pixels = wide ? static_cast<void*>(stbi_load_16(path.c_str(), &w, &h, &channels, 1))
                        : static_cast<void*>(stbi_load(path.c_str(), &w, &h, &channels, 1));
    if (!pixels) {
        if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
        return false;
    }
    out->width = w;
    out->height = h;
    out->levels.resize(static_cast<size_t>(w) * h);
    // Dividing by the highest value of the depth maps both kinds to the same range: 255 of 255 and
    // 65535 of 65535 both become 1.
    const float top = wide ? 65535.0f : 255.0f;
    for (size_t i = 0; i < out->levels.size(); ++i)
        out->levels[i] = (wide ? static_cast<const stbi_us*>(pixels)[i] : static_cast<const stbi_uc*>(pixels)[i]) / top;
    stbi_image_free(pixels);
    return true;
}
