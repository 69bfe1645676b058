// The first stage of a batch: the attributes at each pixel of a span, the depth test, and the
// packing of the colours. Specialised by perspective correction, the attribute groups in use,
// the depth mode and the depth buffer's width.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "host/raster/pipeline.h"
#include "host/raster/simd.h"

namespace host::raster::detail {

namespace {

// Depth modes: 0 none, 1 test only, 2 test and write at once, 3 test now and write after the
// stages that may drop the pixel.
template <typename DepthT>
inline uint32_t DepthValue(float z, float depthMax) {
    z = z > 0.0f ? std::min(z, depthMax) : 0.0f;  // not-a-number (from depths beyond range) gives 0
    return static_cast<uint32_t>(static_cast<int64_t>(z + 0.5f));
}

// The depth comparison's constants, read once per span (stores into the batch could otherwise
// make the compiler read them again for every group).
struct DepthConsts {
    __m128 max;
    __m128i bias, less, equal, greater;
    float depthMax;
    uint32_t depthBias, lessBit, equalBit, greaterBit;

    explicit DepthConsts(const DrawContext& dc)
        : max(_mm_set1_ps(dc.depthMax)), bias(_mm_set1_epi32(static_cast<int>(dc.depthBias))),
          less(_mm_set1_epi32(-static_cast<int>(dc.depthLess))),
          equal(_mm_set1_epi32(-static_cast<int>(dc.depthEqual))),
          greater(_mm_set1_epi32(-static_cast<int>(dc.depthGreater))), depthMax(dc.depthMax),
          depthBias(dc.depthBias), lessBit(dc.depthLess), equalBit(dc.depthEqual),
          greaterBit(dc.depthGreater) {}
};

// The depth test of four pixels at once, g from the first pixel given and `at` from the span's
// start: the depth values and a bit for each pixel that passes.
template <typename DepthT>
inline int DepthTest4(const DepthConsts& c, const DepthT* zrow, float z0, float zdx, int g, int at, int lanes,
                      uint32_t* d) {
    const int valid = (1 << lanes) - 1;
    if constexpr (sizeof(DepthT) == 2) {
        const __m128 I = _mm_add_ps(_mm_set1_ps(static_cast<float>(at)), _mm_setr_ps(0, 1, 2, 3));
        __m128 z = _mm_add_ps(_mm_set1_ps(z0), _mm_mul_ps(_mm_set1_ps(zdx), I));
        z = _mm_min_ps(_mm_max_ps(z, _mm_setzero_ps()), c.max);
        __m128i dv = _mm_cvttps_epi32(_mm_add_ps(z, _mm_set1_ps(0.5f)));
        dv = _mm_sub_epi32(dv, c.bias);
        dv = _mm_andnot_si128(_mm_srai_epi32(dv, 31), dv);  // no lower than 0
        __m128i stored;
        if (lanes == 4) {
            stored = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(zrow + g)),
                                        _mm_setzero_si128());
        } else {
            alignas(16) int tail[4] = {0, 0, 0, 0};
            for (int k = 0; k < lanes; ++k)
                tail[k] = zrow[g + k];
            stored = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
        }
        const __m128i pass = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(dv, stored), c.less),
                                                       _mm_and_si128(_mm_cmpeq_epi32(dv, stored), c.equal)),
                                          _mm_and_si128(_mm_cmpgt_epi32(dv, stored), c.greater));
        _mm_store_si128(reinterpret_cast<__m128i*>(d), dv);
        return _mm_movemask_ps(_mm_castsi128_ps(pass)) & valid;
    } else {
        int bits = 0;
        for (int k = 0; k < lanes; ++k) {
            uint32_t v = DepthValue<DepthT>(z0 + zdx * static_cast<float>(at + k), c.depthMax);
            v = v > c.depthBias ? v - c.depthBias : 0;
            const uint32_t stored = zrow[g + k];
            const uint32_t pass =
                ((v < stored) & c.lessBit) | ((v == stored) & c.equalBit) | ((v > stored) & c.greaterBit);
            d[k] = v;
            bits |= static_cast<int>(pass) << k;
        }
        return bits;
    }
}

// Four 0..255 channel vectors (one lane per pixel) as four packed pixels 0xAARRGGBB.
inline __m128i PackPixels(__m128 b, __m128 g, __m128 r, __m128 a) {
    const __m128i br = _mm_packs_epi32(_mm_cvtps_epi32(b), _mm_cvtps_epi32(r));
    const __m128i ga = _mm_packs_epi32(_mm_cvtps_epi32(g), _mm_cvtps_epi32(a));
    const __m128i bytes = _mm_packus_epi16(br, ga);                        // b0..b3 r0..r3 g0..g3 a0..a3
    const __m128i x = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 8));  // b0 g0 b1 g1 .. r0 a0 r1 a1 ..
    return _mm_unpacklo_epi16(x, _mm_srli_si128(x, 8));
}

// The kill flags of four pixels from their pass bits, one byte each.
constexpr uint32_t KillBytes(int bits) {
    return ((bits & 1) ? 0u : 1u) | ((bits & 2) ? 0u : 1u << 8) | ((bits & 4) ? 0u : 1u << 16) |
           ((bits & 8) ? 0u : 1u << 24);
}
constexpr uint32_t kKillBytes[16] = {KillBytes(0),  KillBytes(1),  KillBytes(2),  KillBytes(3),
                                     KillBytes(4),  KillBytes(5),  KillBytes(6),  KillBytes(7),
                                     KillBytes(8),  KillBytes(9),  KillBytes(10), KillBytes(11),
                                     KillBytes(12), KillBytes(13), KillBytes(14), KillBytes(15)};

// Appends the pixels x0 .. x0 + count - 1 of row y to the batch in groups of four; a group none
// of whose pixels passes the depth test is left out, the others carry a kill flag for each pixel
// that failed. The batch has room for the groups.
template <bool Persp, bool Tex, bool SpecFog, int DepthMode, typename DepthT>
void Interp(const DrawContext& dc, const Planes& p, int y, int x0, int offset, int count, Batch& b) {
    const float fx = static_cast<float>(x0 - p.rx), fy = static_cast<float>(y - p.ry);
    const float q0 = p.q0 + p.qdx * fx + p.qdy * fy;
    const float z0 = p.z0 + p.zdx * fx + p.zdy * fy;
    // The attributes at the span's first pixel and their steps along it.
    alignas(16) float base[kAttrCount], step[kAttrCount];
    const __m128 FX = _mm_set1_ps(fx), FY = _mm_set1_ps(fy);
    for (int at = 0; at < kAttrCount; at += 4) {
        _mm_store_ps(base + at,
                     _mm_add_ps(_mm_add_ps(_mm_load_ps(p.a0 + at), _mm_mul_ps(_mm_load_ps(p.adx + at), FX)),
                                _mm_mul_ps(_mm_load_ps(p.ady + at), FY)));
        _mm_store_ps(step + at, _mm_load_ps(p.adx + at));
    }
    DepthT* zrow = nullptr;
    if constexpr (DepthMode != 0)
        zrow = reinterpret_cast<DepthT*>(dc.depth + static_cast<ptrdiff_t>(y) * dc.depthPitch) + x0 + offset;
    const DepthConsts depth(dc);
    const float qdx = p.qdx, zdx = p.zdx;
    const __m128 lane = _mm_setr_ps(0, 1, 2, 3);
    const __m128i laneX = _mm_add_epi32(_mm_set1_epi32(x0 + offset), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i rowY = _mm_set1_epi32(y);
    int n = b.n;
    for (int g = 0; g < count; g += 4) {
        const int lanes = std::min(4, count - g);
        alignas(16) uint32_t d[4];
        int bits = (1 << lanes) - 1;
        if constexpr (DepthMode != 0) {
            bits = DepthTest4<DepthT>(depth, zrow, z0, zdx, g, g + offset, lanes, d);
            if (!bits) continue;
            if constexpr (DepthMode == 2) {
                for (int k = 0; k < lanes; ++k)
                    if ((bits >> k) & 1) zrow[g + k] = static_cast<DepthT>(d[k]);
            }
            if constexpr (DepthMode == 3)
                _mm_store_si128(reinterpret_cast<__m128i*>(b.depth + n),
                                _mm_load_si128(reinterpret_cast<const __m128i*>(d)));
        }
        const __m128 I = _mm_add_ps(_mm_set1_ps(static_cast<float>(g + offset)), lane);
        __m128 W = _mm_set1_ps(1.0f);
        if constexpr (Persp) W = _mm_div_ps(W, _mm_add_ps(_mm_set1_ps(q0), _mm_mul_ps(_mm_set1_ps(qdx), I)));
        auto attr = [&](int a) {
            const __m128 v = _mm_add_ps(_mm_set1_ps(base[a]), _mm_mul_ps(_mm_set1_ps(step[a]), I));
            if constexpr (Persp) return _mm_mul_ps(v, W);
            return v;
        };
        Store4(b.diffuse + n, PackPixels(attr(kB), attr(kG), attr(kR), attr(kA)));
        if constexpr (Tex) {
            for (int k = 0; k < 4; ++k)
                _mm_store_ps(b.uv[k] + n, attr(kU0 + k));
        }
        if constexpr (SpecFog)
            Store4(b.specular + n, PackPixels(attr(kSB), attr(kSG), attr(kSR), attr(kFog)));
        _mm_store_ps(b.w + n, W);
        _mm_store_si128(reinterpret_cast<__m128i*>(b.x + n), _mm_add_epi32(laneX, _mm_set1_epi32(g)));
        _mm_store_si128(reinterpret_cast<__m128i*>(b.y + n), rowY);
        std::memcpy(b.kill + n, &kKillBytes[bits], 4);
        n += 4;
    }
    b.n = n;
}

template <bool Persp, bool Tex, bool SpecFog, typename DepthT>
InterpFn ByDepthMode(int depthMode) {
    switch (depthMode) {
        case 1:
            return Interp<Persp, Tex, SpecFog, 1, DepthT>;
        case 2:
            return Interp<Persp, Tex, SpecFog, 2, DepthT>;
        case 3:
            return Interp<Persp, Tex, SpecFog, 3, DepthT>;
        default:
            return Interp<Persp, Tex, SpecFog, 0, DepthT>;
    }
}

template <bool Persp, bool Tex, bool SpecFog>
InterpFn ByDepth(int depthMode, int depthBytes) {
    return depthBytes == 4 ? ByDepthMode<Persp, Tex, SpecFog, uint32_t>(depthMode)
                           : ByDepthMode<Persp, Tex, SpecFog, uint16_t>(depthMode);
}

template <bool Persp, bool Tex>
InterpFn BySpecFog(bool specFog, int depthMode, int depthBytes) {
    return specFog ? ByDepth<Persp, Tex, true>(depthMode, depthBytes)
                   : ByDepth<Persp, Tex, false>(depthMode, depthBytes);
}

template <bool Persp>
InterpFn ByTex(bool tex, bool specFog, int depthMode, int depthBytes) {
    return tex ? BySpecFog<Persp, true>(specFog, depthMode, depthBytes)
               : BySpecFog<Persp, false>(specFog, depthMode, depthBytes);
}

template <typename DepthT>
void WriteDeferredDepth(const DrawContext& dc, Batch& b) {
    for (int i = 0; i < b.n; ++i)
        if (!b.kill[i])
            reinterpret_cast<DepthT*>(dc.depth + static_cast<ptrdiff_t>(b.y[i]) * dc.depthPitch)[b.x[i]] =
                static_cast<DepthT>(b.depth[i]);
}

}  // namespace

InterpFn SelectInterp(bool perspective, bool textured, bool specularOrFog, int depthMode, int depthBytes) {
    return perspective ? ByTex<true>(textured, specularOrFog, depthMode, depthBytes)
                       : ByTex<false>(textured, specularOrFog, depthMode, depthBytes);
}

BatchFn SelectDepthWrite(int depthBytes) {
    return depthBytes == 4 ? WriteDeferredDepth<uint32_t> : WriteDeferredDepth<uint16_t>;
}

}  // namespace host::raster::detail
