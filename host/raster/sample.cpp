// Texture sampling: point and bilinear filters, the mip level of each pixel, wrap and clamp
// addressing and the colour key, specialised by filter, mip use, key and addressing.
//
// Rules: the texel containing (u W, v H) for point sampling; texel centres at (u W - 0.5,
// v H - 0.5) for bilinear, with 8-bit weights; the mip level from the larger screen-space step of
// the coordinates in texels of level 0, level = floor(log2(step) + 0.5) clamped to the chain; the
// magnification filter while the step is at most one texel; the colour key tested on the nearest
// texel of the chosen level, whatever the filter.
#include <algorithm>
#include <cstring>

#include "host/raster/pipeline.h"
#include "host/raster/simd.h"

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
template <int Filter, bool Mip, bool Key, bool Fast>
void Sample(const Sampler& s, const Planes& p, Batch& b, uint32_t* out) {
    const TextureImage& t = *s.texture;
    const int levels = t.LevelCount();
    const TextureLevel& base = t.Level(0);
    const float w0 = static_cast<float>(base.width), h0 = static_cast<float>(base.height);
    const float w0sq = w0 * w0, h0sq = h0 * h0;
    const int su = 2 * s.set, sv = su + 1;
    const float gux = p.adx[kU0 + su], guy = p.ady[kU0 + su];
    const float gvx = p.adx[kU0 + su + 1], gvy = p.ady[kU0 + su + 1];
    const float gqx = p.qdx, gqy = p.qdy;
    for (int i = 0; i < b.n; ++i) {
        const float u = b.uv[su][i], v = b.uv[sv][i];
        int level = 0;
        bool linear = Filter == 1;
        if constexpr (Mip || Filter == 2) {
            const float w = b.w[i];
            const float dudx = (gux - u * gqx) * w, dvdx = (gvx - v * gqx) * w;
            const float dudy = (guy - u * gqy) * w, dvdy = (gvy - v * gqy) * w;
            const float rx = dudx * dudx * w0sq + dvdx * dvdx * h0sq;
            const float ry = dudy * dudy * w0sq + dvdy * dvdy * h0sq;
            const float r = std::max(rx, ry);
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

// a (256 - f) + b f >> 8 on 16-bit lanes.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i f) {
    const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), 8);
}

// Bilinear sampling of four pixels at a time for the common case: wrap addressing on
// power-of-two levels. The same arithmetic as Sample<1, Mip, Key, true>, so the two agree to the
// bit; the texel fetches stay scalar, the rest runs on four lanes.
template <bool Mip, bool Key>
void SampleBilinear4(const Sampler& s, const Planes& p, Batch& b, uint32_t* out) {
    const TextureImage& t = *s.texture;
    const int levels = t.LevelCount();
    float widths[kMaxLevels], heights[kMaxLevels];
    for (int l = 0; l < levels; ++l)
        widths[l] = static_cast<float>(t.Level(l).width) * 256.0f,
        heights[l] = static_cast<float>(t.Level(l).height) * 256.0f;
    const TextureLevel& base = t.Level(0);
    const float w0 = static_cast<float>(base.width), h0 = static_cast<float>(base.height);
    const __m128 w0sq = _mm_set1_ps(w0 * w0), h0sq = _mm_set1_ps(h0 * h0);
    const int su = 2 * s.set;
    const __m128 gux = _mm_set1_ps(p.adx[kU0 + su]), guy = _mm_set1_ps(p.ady[kU0 + su]);
    const __m128 gvx = _mm_set1_ps(p.adx[kU0 + su + 1]), gvy = _mm_set1_ps(p.ady[kU0 + su + 1]);
    const __m128 gqx = _mm_set1_ps(p.qdx), gqy = _mm_set1_ps(p.qdy);
    const __m128 lo = _mm_set1_ps(-1073741824.0f), hi = _mm_set1_ps(1073741824.0f),
                 half = _mm_set1_ps(128.0f);
    const __m128i zero = _mm_setzero_si128(), byteMask = _mm_set1_epi32(255);
    const __m128i maxLevel = _mm_set1_epi32(levels - 1);
    const uint32_t key = t.ColorKey();
    for (int i = 0; i < b.n; i += 4) {
        const __m128 u = _mm_load_ps(b.uv[su] + i), v = _mm_load_ps(b.uv[su + 1] + i);
        alignas(16) int lv[4] = {0, 0, 0, 0};
        if constexpr (Mip) {
            const __m128 w = _mm_loadu_ps(b.w + i);
            const __m128 dudx = _mm_mul_ps(_mm_sub_ps(gux, _mm_mul_ps(u, gqx)), w);
            const __m128 dvdx = _mm_mul_ps(_mm_sub_ps(gvx, _mm_mul_ps(v, gqx)), w);
            const __m128 dudy = _mm_mul_ps(_mm_sub_ps(guy, _mm_mul_ps(u, gqy)), w);
            const __m128 dvdy = _mm_mul_ps(_mm_sub_ps(gvy, _mm_mul_ps(v, gqy)), w);
            const __m128 rx = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(dudx, dudx), w0sq),
                                         _mm_mul_ps(_mm_mul_ps(dvdx, dvdx), h0sq));
            const __m128 ry = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(dudy, dudy), w0sq),
                                         _mm_mul_ps(_mm_mul_ps(dvdy, dvdy), h0sq));
            const __m128i bits = _mm_castps_si128(_mm_max_ps(rx, ry));
            const __m128i e =
                _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 23), byteMask), _mm_set1_epi32(127));
            __m128i level = _mm_srai_epi32(_mm_add_epi32(e, _mm_set1_epi32(1)), 1);
            level = _mm_andnot_si128(_mm_cmplt_epi32(level, zero), level);
            const __m128i over = _mm_cmpgt_epi32(level, maxLevel);
            level = _mm_or_si128(_mm_and_si128(over, maxLevel), _mm_andnot_si128(over, level));
            _mm_store_si128(reinterpret_cast<__m128i*>(lv), level);
        }
        const __m128 sw = _mm_setr_ps(widths[lv[0]], widths[lv[1]], widths[lv[2]], widths[lv[3]]);
        const __m128 sh = _mm_setr_ps(heights[lv[0]], heights[lv[1]], heights[lv[2]], heights[lv[3]]);
        // u W 256 - 128, floored: the texel to the left and the weight of the one to its right.
        __m128 sf = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_mul_ps(u, sw), half), lo), hi);
        __m128 tf = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_mul_ps(v, sh), half), lo), hi);
        __m128i si = _mm_cvttps_epi32(sf), ti = _mm_cvttps_epi32(tf);
        si = _mm_add_epi32(si, _mm_castps_si128(_mm_cmplt_ps(sf, _mm_cvtepi32_ps(si))));
        ti = _mm_add_epi32(ti, _mm_castps_si128(_mm_cmplt_ps(tf, _mm_cvtepi32_ps(ti))));
        alignas(16) int xs[4], ys[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(xs), _mm_srai_epi32(si, 8));
        _mm_store_si128(reinterpret_cast<__m128i*>(ys), _mm_srai_epi32(ti, 8));
        alignas(16) uint32_t t00[4], t10[4], t01[4], t11[4];
        for (int k = 0; k < 4; ++k) {
            const TextureLevel& L = t.Level(lv[k]);
            const int x0 = xs[k] & L.widthMask, x1 = (xs[k] + 1) & L.widthMask;
            const uint32_t* row0 = L.texels + ((ys[k] & L.heightMask) << L.widthShift);
            const uint32_t* row1 = L.texels + (((ys[k] + 1) & L.heightMask) << L.widthShift);
            t00[k] = row0[x0], t10[k] = row0[x1], t01[k] = row1[x0], t11[k] = row1[x1];
        }
        // The weights of the four pixels, each spread over its four channels.
        const __m128i fx = _mm_packs_epi32(_mm_and_si128(si, byteMask), zero);
        const __m128i fy = _mm_packs_epi32(_mm_and_si128(ti, byteMask), zero);
        const __m128i fx2 = _mm_unpacklo_epi16(fx, fx), fy2 = _mm_unpacklo_epi16(fy, fy);
        const __m128i fxLo = _mm_unpacklo_epi32(fx2, fx2), fxHi = _mm_unpackhi_epi32(fx2, fx2);
        const __m128i fyLo = _mm_unpacklo_epi32(fy2, fy2), fyHi = _mm_unpackhi_epi32(fy2, fy2);
        const __m128i a = Load4(t00), bb = Load4(t10), c = Load4(t01), d = Load4(t11);
        const __m128i topLo = Lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(bb, zero), fxLo);
        const __m128i topHi = Lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(bb, zero), fxHi);
        const __m128i botLo = Lerp16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero), fxLo);
        const __m128i botHi = Lerp16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero), fxHi);
        Store4(out + i, _mm_packus_epi16(Lerp16(topLo, botLo, fyLo), Lerp16(topHi, botHi, fyHi)));
        if constexpr (Key) {
            alignas(16) int nx[4], ny[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(nx),
                            _mm_srai_epi32(_mm_add_epi32(si, _mm_set1_epi32(128)), 8));
            _mm_store_si128(reinterpret_cast<__m128i*>(ny),
                            _mm_srai_epi32(_mm_add_epi32(ti, _mm_set1_epi32(128)), 8));
            for (int k = 0; k < 4 && i + k < b.n; ++k) {
                const TextureLevel& L = t.Level(lv[k]);
                if (L.texels[((ny[k] & L.heightMask) << L.widthShift) + (nx[k] & L.widthMask)] == key)
                    b.kill[i + k] = kKilled;
            }
        }
    }
}

template <int Filter, bool Mip, bool Key>
SampleFn ByFast(bool fast) {
    if constexpr (Filter == 1)
        if (fast) return SampleBilinear4<Mip, Key>;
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

SampleFn SelectSampler(const TextureImage& t, DWORD magFilter, DWORD minFilter, DWORD mipFilter, bool key,
                       bool clampU, bool clampV) {
    bool pow2 = true;
    for (int i = 0; i < t.LevelCount(); ++i)
        pow2 = pow2 && t.Level(i).pow2;
    const bool fast = pow2 && !clampU && !clampV;
    const bool mip = mipFilter != D3DTFP_NONE && t.LevelCount() > 1;
    const bool magLinear = magFilter != D3DTFG_POINT, minLinear = minFilter != D3DTFN_POINT;
    const int filter = magLinear == minLinear ? (magLinear ? 1 : 0) : 2;
    switch (filter) {
        case 0:
            return ByMip<0>(mip, key, fast);
        case 1:
            return ByMip<1>(mip, key, fast);
        default:
            return ByMip<2>(mip, key, fast);
    }
}

}  // namespace host::raster::detail
