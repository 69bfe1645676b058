// The first stage of a batch: the attributes at each pixel of a span, the depth test, and the
// packing of the colours. Specialised by perspective correction, the attribute groups in use,
// the depth mode and the depth buffer's width.
#include <emmintrin.h>

#include <algorithm>

#include "host/raster/pipeline.h"

namespace host::raster::detail {

namespace {

// Depth modes: 0 none, 1 test only, 2 test and write at once, 3 test now and write after the
// stages that may drop the pixel.
template <typename DepthT>
inline uint32_t DepthValue(float z, float depthMax) {
    z = std::min(std::max(z, 0.0f), depthMax);
    return static_cast<uint32_t>(static_cast<int64_t>(z + 0.5f));
}

inline uint32_t PackColor(__m128 v) {
    __m128i i = _mm_cvtps_epi32(v);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(i));
}

template <bool Persp, bool Tex, bool SpecFog, int DepthMode, typename DepthT>
void Interp(const DrawContext& dc, const Planes& p, int y, int x0, int count, Batch& b) {
    const float fx = static_cast<float>(x0 - p.rx), fy = static_cast<float>(y - p.ry);
    const float q0 = p.q0 + p.qdx * fx + p.qdy * fy;
    const float z0 = p.z0 + p.zdx * fx + p.zdy * fy;
    const __m128 FX = _mm_set1_ps(fx), FY = _mm_set1_ps(fy);
    auto base = [&](int at) {
        return _mm_add_ps(_mm_add_ps(_mm_load_ps(p.a0 + at), _mm_mul_ps(_mm_load_ps(p.adx + at), FX)),
                          _mm_mul_ps(_mm_load_ps(p.ady + at), FY));
    };
    const __m128 c0 = base(kB), cdx = _mm_load_ps(p.adx + kB);
    const __m128 t0 = Tex ? base(kU0) : _mm_setzero_ps(), tdx = _mm_load_ps(p.adx + kU0);
    const __m128 s0 = SpecFog ? base(kSB) : _mm_setzero_ps(), sdx = _mm_load_ps(p.adx + kSB);
    DepthT* zrow = nullptr;
    if constexpr (DepthMode != 0)
        zrow = reinterpret_cast<DepthT*>(dc.depth + static_cast<ptrdiff_t>(y) * dc.depthPitch) + x0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const float fi = static_cast<float>(i);
        if constexpr (DepthMode != 0) {
            uint32_t d = DepthValue<DepthT>(z0 + p.zdx * fi, dc.depthMax);
            d = d > dc.depthBias ? d - dc.depthBias : 0;
            const uint32_t stored = zrow[i];
            const uint32_t pass = ((d < stored) & dc.depthLess) | ((d == stored) & dc.depthEqual) |
                                  ((d > stored) & dc.depthGreater);
            if (!pass) continue;
            if constexpr (DepthMode == 2) zrow[i] = static_cast<DepthT>(d);
            if constexpr (DepthMode == 3) b.depth[n] = d;
        }
        float w = 1.0f;
        if constexpr (Persp) w = 1.0f / (q0 + p.qdx * fi);
        const __m128 W = _mm_set1_ps(w), I = _mm_set1_ps(fi);
        __m128 c = _mm_add_ps(c0, _mm_mul_ps(cdx, I));
        if constexpr (Persp) c = _mm_mul_ps(c, W);
        b.diffuse[n] = PackColor(c);
        if constexpr (Tex) {
            __m128 t = _mm_add_ps(t0, _mm_mul_ps(tdx, I));
            if constexpr (Persp) t = _mm_mul_ps(t, W);
            _mm_store_ps(b.uv[n], t);
        }
        if constexpr (SpecFog) {
            __m128 s = _mm_add_ps(s0, _mm_mul_ps(sdx, I));
            if constexpr (Persp) s = _mm_mul_ps(s, W);
            b.specular[n] = PackColor(s);
        }
        b.w[n] = w;
        b.x[n] = x0 + i;
        ++n;
    }
    b.n = n;
    b.y = y;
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
    DepthT* row = reinterpret_cast<DepthT*>(dc.depth + static_cast<ptrdiff_t>(b.y) * dc.depthPitch);
    for (int i = 0; i < b.n; ++i)
        if (!b.kill[i]) row[b.x[i]] = static_cast<DepthT>(b.depth[i]);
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
