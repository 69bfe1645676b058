// Texture sampling: point and bilinear filters, the mip level of each pixel, wrap and clamp
// addressing and the colour key, specialised by filter, mip use, key and addressing; one pixel at
// a time here, for all but the common case, which sample.inl does on lanes.
//
// Rules: the texel containing (u W, v H) for point sampling; texel centres at (u W - 0.5,
// v H - 0.5) for bilinear, with 8-bit weights; the mip level from the larger screen-space step of
// the coordinates in texels of level 0, level = floor(log2(step) + 0.5) clamped to the chain; the
// magnification filter while the step is at most one texel; the colour key tested on the nearest
// texel of the chosen level, whatever the filter.
#include <algorithm>
#include <cstring>

#include "host/raster/pipeline.h"

namespace host::raster::detail {

namespace {

constexpr uint32_t kKilled = 1;

inline int FloorToInt(float f) {
    // Limited to what an int holds; not-a-number (from pixels past a span's end) gives the low end.
    f = f > -1073741824.0f ? f : -1073741824.0f;
    f = f < 1073741824.0f ? f : 1073741824.0f;
    int i = static_cast<int>(f);
    return i - (f < static_cast<float>(i));
}

// The channels of a and b mixed by f/256 (f 0..255): two channels per multiply.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f;
    const uint32_t ag = ((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f;
    return ((rb >> 8) & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

inline int Address(int i, int size, bool clamp) {
    if (clamp) return std::min(std::max(i, 0), size - 1);
    i %= size;
    return i < 0 ? i + size : i;
}

// The level for the squared step r: floor(log2(sqrt r) + 0.5) = floor((floor(log2 r) + 1) / 2).
inline int LevelOf(float r, int levels) {
    uint32_t bits;
    std::memcpy(&bits, &r, 4);
    const int e = static_cast<int>((bits >> 23) & 0xFF) - 127;
    const int level = (e + 1) >> 1;
    return std::min(std::max(level, 0), levels - 1);
}

// Filter: 0 point, 1 bilinear, 2 chosen per pixel (magnification and minification differ).
// Fast: wrap addressing on both axes with power-of-two sizes, so addresses are masks.
// The screen step r of each pixel comes from the interpolation (Batch::step): the larger of the
// squared steps along x and y, rx = (du/dx W)^2 + (dv/dx H)^2 and ry likewise, with
// du/dx = (du'/dx - u dq/dx) / q for the perspective-divided coordinates.
template <int Filter, bool Mip, bool Key, bool Fast>
void Sample(const Sampler& s, Batch& b, uint32_t* out) {
    const TextureImage& t = *s.texture;
    const int levels = t.LevelCount();
    const int su = 2 * s.set, sv = su + 1;
    for (int i = 0; i < b.n; ++i) {
        const float u = b.uv[su][i], v = b.uv[sv][i];
        int level = 0;
        bool linear = Filter == 1;
        if constexpr (Mip || Filter == 2) {
            const float r = b.step[s.index][i];
            if constexpr (Mip) level = LevelOf(r, levels);
            if constexpr (Filter == 2) linear = r <= 1.0f ? s.magLinear : s.minLinear;
        }
        const TextureLevel& L = t.Level(level);
        const int W = L.width, H = L.height;
        const uint32_t* texels = L.texels;
        const float fu = u * static_cast<float>(W), fv = v * static_cast<float>(H);
        if (linear) {
            const int si = FloorToInt(fu * 256.0f - 128.0f), ti = FloorToInt(fv * 256.0f - 128.0f);
            int x0 = si >> 8, y0 = ti >> 8, x1, y1;
            const uint32_t ax = static_cast<uint32_t>(si & 255), ay = static_cast<uint32_t>(ti & 255);
            if constexpr (Fast) {
                x1 = (x0 + 1) & L.widthMask, x0 &= L.widthMask;
                y1 = (y0 + 1) & L.heightMask, y0 &= L.heightMask;
            } else {
                x1 = Address(x0 + 1, W, s.clampU), x0 = Address(x0, W, s.clampU);
                y1 = Address(y0 + 1, H, s.clampV), y0 = Address(y0, H, s.clampV);
            }
            const uint32_t* r0 = texels + static_cast<ptrdiff_t>(y0) * W;
            const uint32_t* r1 = texels + static_cast<ptrdiff_t>(y1) * W;
            out[i] = Lerp(Lerp(r0[x0], r0[x1], ax), Lerp(r1[x0], r1[x1], ax), ay);
            if constexpr (Key) {
                int nx = (si + 128) >> 8, ny = (ti + 128) >> 8;
                if constexpr (Fast) {
                    nx &= L.widthMask, ny &= L.heightMask;
                } else {
                    nx = Address(nx, W, s.clampU), ny = Address(ny, H, s.clampV);
                }
                if (texels[static_cast<ptrdiff_t>(ny) * W + nx] == t.ColorKey()) b.kill[i] = kKilled;
            }
        } else {
            int x = FloorToInt(fu), y = FloorToInt(fv);
            if constexpr (Fast) {
                x &= L.widthMask, y &= L.heightMask;
            } else {
                x = Address(x, W, s.clampU), y = Address(y, H, s.clampV);
            }
            const uint32_t texel = texels[static_cast<ptrdiff_t>(y) * W + x];
            out[i] = texel;
            if constexpr (Key)
                if (texel == t.ColorKey()) b.kill[i] = kKilled;
        }
    }
}

template <int Filter, bool Mip, bool Key>
SampleFn ByFast(bool fast) {
    return fast ? Sample<Filter, Mip, Key, true> : Sample<Filter, Mip, Key, false>;
}

template <int Filter, bool Mip>
SampleFn ByKey(bool key, bool fast) {
    return key ? ByFast<Filter, Mip, true>(fast) : ByFast<Filter, Mip, false>(fast);
}

template <int Filter>
SampleFn ByMip(bool mip, bool key, bool fast) {
    return mip ? ByKey<Filter, true>(key, fast) : ByKey<Filter, false>(key, fast);
}

}  // namespace

SamplerChoice ChooseSampler(const TextureImage& t, DWORD magFilter, DWORD minFilter, DWORD mipFilter,
                            bool clampU, bool clampV) {
    bool pow2 = true;
    for (int i = 0; i < t.LevelCount(); ++i)
        pow2 = pow2 && t.Level(i).pow2;
    SamplerChoice c;
    c.pow2 = pow2;
    c.clamp = clampU || clampV;
    c.fast = pow2 && !c.clamp;
    c.mip = mipFilter != D3DTFP_NONE && t.LevelCount() > 1;
    const bool magLinear = magFilter != D3DTFG_POINT, minLinear = minFilter != D3DTFN_POINT;
    c.filter = magLinear == minLinear ? (magLinear ? 1 : 0) : 2;
    return c;
}

void PrepareSampler(Sampler& s, const SamplerChoice& c) {
    const TextureImage& t = *s.texture;
    const TextureLevel& base = t.Level(0);
    const float w0 = static_cast<float>(base.width), h0 = static_cast<float>(base.height);
    s.w0sq = w0 * w0, s.h0sq = h0 * h0;
    s.needsStep = c.mip || c.filter == 2;
    // The step of a wrapped bilinear sampler is the lanes' maximum; the others take the first
    // of the two steps unless it is less, as the pixel-at-a-time samplers do.
    s.laneMax = c.filter == 1 && c.fast;
    s.levels = &t.tables;
}

SampleFn SelectScalarSampler(const SamplerChoice& c, bool key) {
    const bool mip = c.mip, fast = c.fast;
    switch (c.filter) {
        case 0:
            return ByMip<0>(mip, key, fast);
        case 1:
            return ByMip<1>(mip, key, fast);
        default:
            return ByMip<2>(mip, key, fast);
    }
}

}  // namespace host::raster::detail
