// Vertices projected for set-up, each once per draw, with their clip codes.
#include <emmintrin.h>

#include <cmath>

#include "host/raster/assemble.h"

namespace host::raster::detail {

namespace {

// The clip code of a clip-space point, four planes at a time: a bit for each clip plane the point
// is outside of (bits 0 to 6, bit 7 never), then for each side of the viewport it lies beyond
// (bits 8 to 11, as kOutLeft .. kOutBottom), or kBad alone for a position that is not finite.
struct PlaneLanes {
    __m128 a[3], b[3], c[3], d[3], e[3];

    explicit PlaneLanes(const PlaneSet& ps) {
        float v[5][12];
        for (int p = 0; p < 12; ++p) {
            // The eighth lane is a plane nothing is outside of.
            const ClipPlane pl = p < static_cast<int>(kPlaneCount) ? ps.planes[p]
                                 : p < 8                           ? ClipPlane{0, 0, 0, 0, 1.0f}
                                                                   : ps.sides[p - 8];
            v[0][p] = pl.a, v[1][p] = pl.b, v[2][p] = pl.c, v[3][p] = pl.d, v[4][p] = pl.e;
        }
        for (int h = 0; h < 3; ++h) {
            a[h] = _mm_loadu_ps(v[0] + 4 * h), b[h] = _mm_loadu_ps(v[1] + 4 * h);
            c[h] = _mm_loadu_ps(v[2] + 4 * h), d[h] = _mm_loadu_ps(v[3] + 4 * h);
            e[h] = _mm_loadu_ps(v[4] + 4 * h);
        }
    }
    // a x + b y + c z + d w + e < 0, summed in that order.
    uint32_t Code(const ClipVertex& p) const {
        const __m128 pos = _mm_loadu_ps(&p.x);
        // x - x is 0 for every finite x, not a number otherwise.
        if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(pos, pos), _mm_setzero_ps())) != 0xF) return kBad;
        const __m128 X = _mm_shuffle_ps(pos, pos, 0x00), Y = _mm_shuffle_ps(pos, pos, 0x55);
        const __m128 Z = _mm_shuffle_ps(pos, pos, 0xAA), W = _mm_shuffle_ps(pos, pos, 0xFF);
        uint32_t code = 0;
#pragma GCC unroll 3
        for (int h = 0; h < 3; ++h) {
            __m128 dist = _mm_add_ps(_mm_mul_ps(a[h], X), _mm_mul_ps(b[h], Y));
            dist = _mm_add_ps(_mm_add_ps(_mm_add_ps(dist, _mm_mul_ps(c[h], Z)), _mm_mul_ps(d[h], W)), e[h]);
            code |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(dist, _mm_setzero_ps()))) << (4 * h);
        }
        return code;
    }
};
static_assert(kPlaneCount <= 8 && kOutLeft == 1u << 8 && kOutBottom == 1u << 11);

// The attributes of a clip-space vertex (Attrs), times q when perspective-correct, four at a time.
void VertexAttrs(const ClipVertex& c, bool perspective, float q, float* a) {
    const __m128i zero = _mm_setzero_si128();
    auto channels = [&](D3DCOLOR colour) {  // b, g, r, a
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(colour));
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    };
    __m128 diffuse = channels(c.diffuse), uv = _mm_loadu_ps(&c.u0), specular = channels(c.specular);
    // The fog factor takes the specular alpha's place.
    const __m128 fog = _mm_set_ss(c.fog * 255.0f);
    specular = _mm_shuffle_ps(specular, _mm_shuffle_ps(fog, specular, _MM_SHUFFLE(2, 2, 0, 0)),
                              _MM_SHUFFLE(0, 2, 1, 0));
    if (perspective) {
        const __m128 Q = _mm_set1_ps(q);
        diffuse = _mm_mul_ps(diffuse, Q), uv = _mm_mul_ps(uv, Q), specular = _mm_mul_ps(specular, Q);
    }
    _mm_storeu_ps(a + kB, diffuse);
    _mm_storeu_ps(a + kU0, uv);
    _mm_storeu_ps(a + kSB, specular);
}

bool Finite(float a, float b, float c) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

}  // namespace

void SideClipPlanes(const Viewport& vp, ClipPlane* sides) {
    // x < clipX w is x - clipX w < 0, and so on: with the zero factors the plane's sum is the one
    // difference, whose sign is exact.
    sides[0] = {1, 0, 0, -vp.clipX};
    sides[1] = {-1, 0, 0, vp.clipX + vp.clipWidth};
    sides[2] = {0, -1, 0, vp.clipY};
    sides[3] = {0, 1, 0, -(vp.clipY - vp.clipHeight)};
}

uint32_t ProjectClipVertices(const ClipVertex* v, DWORD n, const PlaneSet& ps, bool perspective, SetupVertex* out,
                             uint32_t* codes) {
    const PlaneLanes lanes(ps);
    uint32_t any = 0;
    for (DWORD i = 0; i < n; ++i) {
        const ClipVertex& c = v[i];
        const uint32_t code = lanes.Code(c);
        codes[i] = code;
        any |= code;
        if (code & (kClipMask | kBad)) continue;
        SetupVertex& s = out[i];
        const float q = 1.0f / c.w;
        s.x = c.x * q * ps.map.scaleX + ps.map.offsetX;
        s.y = c.y * q * ps.map.scaleY + ps.map.offsetY;
        s.z = (c.z * q * ps.map.scaleZ + ps.map.offsetZ) * ps.depthMax;
        s.q = perspective ? q : 1.0f;
        VertexAttrs(c, perspective, q, s.a);
    }
    return any;
}

void ProjectScreenVertices(const ScreenVertex* v, DWORD n, const DrawContext& dc, const PlaneSet& ps,
                           bool perspective, SetupVertex* out, uint32_t* codes) {
    for (DWORD i = 0; i < n; ++i) {
        const ScreenVertex& c = v[i];
        SetupVertex& s = out[i];
        s.x = c.sx, s.y = c.sy, s.z = c.sz * dc.depthMax;
        // The fog factor of a screen-space vertex is its specular alpha.
        Attrs(c.diffuse, c.specular, c.u0, c.v0, c.u1, c.v1, static_cast<float>(c.specular >> 24), s.a);
        s.q = perspective ? c.rhw : 1.0f;
        if (perspective)
            for (float& a : s.a)
                a *= c.rhw;
        uint32_t code = 0;
        for (uint32_t p = kGuardLeft; p <= kGuardBottom; ++p)
            if (ps.planes[p].Distance(s) < 0.0f) code |= 1u << p;
        if (s.x < dc.scissorLeft) code |= kOutLeft;
        if (s.x > dc.scissorRight) code |= kOutRight;
        if (s.y < dc.scissorTop) code |= kOutTop;
        if (s.y > dc.scissorBottom) code |= kOutBottom;
        if (!Finite(c.sx, c.sy, c.sz)) code = kBad;
        codes[i] = code;
    }
}

}  // namespace host::raster::detail
