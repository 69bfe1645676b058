/*
 * Does the vertex work ahead of rasterizing: transforms, clip flags, sphere visibility and vertex
 * fog. TransformVertices goes all the way to screen positions, while ProcessVertices takes
 * matrices already combined and stops at clip space, without dividing by w. VertexFogOf and
 * StreamsOfFvf prepare the fog settings and stream pointers in the form ProcessVertices takes;
 * ReadScreenVertices unpacks vertices that are already on the screen. Points are row vectors, so
 * matrices apply from left to right: world, view, projection.
 */
#include "host/raster/transform.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace host::raster {

namespace {

struct Vec4 {
    float x, y, z, w;
};

// The point is a row vector with w = 1, so the fourth row of the matrix is added unscaled as the
// translation.
Vec4 Apply(const D3DMATRIX& m, float x, float y, float z) {
    return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
            x * m._13 + y * m._23 + z * m._33 + m._43, x * m._14 + y * m._24 + z * m._34 + m._44};
}

// Copies the bytes because a vertex stride need not leave the address aligned for a float.
float ReadFloat(const BYTE* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

DWORD ReadDword(const BYTE* p) {
    DWORD d;
    std::memcpy(&d, p, 4);
    return d;
}

void WriteFloat(BYTE* p, float f) {
    std::memcpy(p, &f, 4);
}

// A screen coordinate as an edge of the extent, held to what a LONG takes (a point just in front
// of the eye lands very far out).
LONG ExtentEdge(float v) {
    // The clamp works in double because a float cannot hold 2147483647: it would round up to
    // 2147483648, which no longer fits a LONG.
    return static_cast<LONG>(std::clamp<double>(v, -2147483648.0, 2147483647.0));
}

// Compares against multiples of w instead of dividing, so it also works where w is zero or
// negative. With clipX = -1, clipWidth = 2 and w = 4, x may run from -4 to 4, and x = 5 sets
// RIGHT; a point exactly on a plane sets no flag. Behind the eye opposite flags can both be set: x
// = 0 with w = -1 is LEFT and RIGHT. Y points up here, so clipY is the top and the bottom lies
// clipHeight below it.
DWORD ClipWord(const Viewport& vp, const Vec4& c) {
    DWORD flags = 0;
    if (c.x < vp.clipX * c.w) flags |= D3DCLIP_LEFT;
    if (c.x > (vp.clipX + vp.clipWidth) * c.w) flags |= D3DCLIP_RIGHT;
    if (c.y > vp.clipY * c.w) flags |= D3DCLIP_TOP;
    if (c.y < (vp.clipY - vp.clipHeight) * c.w) flags |= D3DCLIP_BOTTOM;
    if (c.z < vp.minZ * c.w) flags |= D3DCLIP_FRONT;
    if (c.z > vp.maxZ * c.w) flags |= D3DCLIP_BACK;
    return flags;
}

}  // namespace

// Applying the result equals applying a first and then b. It reads each matrix as 16 floats in a
// row from _11, and builds the product in a local, so the caller may assign it over an operand.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    const float* pa = &a._11;
    const float* pb = &b._11;
    D3DMATRIX r;
    float* pr = &r._11;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pr[i * 4 + j] = pa[i * 4] * pb[j] + pa[i * 4 + 1] * pb[4 + j] + pa[i * 4 + 2] * pb[8 + j] +
                            pa[i * 4 + 3] * pb[12 + j];
    return r;
}

// Reads three floats at the start of each input vertex and writes four (x, y, z, 1/w) at the start
// of each output vertex, leaving the rest of the output stride alone. hout and result may be null.
void TransformVertices(const Viewport& vp, const D3DMATRIX& world, const D3DMATRIX& view,
                       const D3DMATRIX& projection, const void* in, DWORD inStride, void* out,
                       DWORD outStride, D3DHVERTEX* hout, DWORD count, TransformResult* result) {
    const D3DMATRIX m = Multiply(Multiply(world, view), projection);
    const ScreenMapping map = MappingOf(vp);
    const BYTE* src = static_cast<const BYTE*>(in);
    BYTE* dst = static_cast<BYTE*>(out);
    // The intersection starts with all bits set so that the first AND keeps that vertex's flags.
    // Flags LEFT and LEFT|TOP give the union LEFT|TOP and the intersection LEFT: a bit left in the
    // intersection means that all vertices lie beyond that one plane.
    DWORD clipUnion = 0, clipIntersection = ~0u;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* p = src + static_cast<size_t>(i) * inStride;
        const Vec4 c = Apply(m, ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8));
        const DWORD flags = ClipWord(vp, c);
        clipUnion |= flags;
        clipIntersection &= flags;
        // These are the clip-space coordinates, before the division by w.
        if (hout) hout[i] = {flags, c.x, c.y, c.z};
        // With w = 0 the reciprocal is taken as 0, which puts the point at the mapping's offsets
        // instead of at infinity.
        const float rhw = c.w != 0.0f ? 1.0f / c.w : 0.0f;
        const float sx = c.x * rhw * map.scaleX + map.offsetX;
        const float sy = c.y * rhw * map.scaleY + map.offsetY;
        const float sz = c.z * rhw * map.scaleZ + map.offsetZ;
        BYTE* q = dst + static_cast<size_t>(i) * outStride;
        WriteFloat(q, sx);
        WriteFloat(q + 4, sy);
        WriteFloat(q + 8, sz);
        WriteFloat(q + 12, rhw);
        // Points at or behind the eye stay out of the extent, since dividing by a negative w would
        // mirror them. Clip flags are not looked at, so the extent can reach well beyond the
        // viewport.
        if (c.w > 0.0f && std::isfinite(sx) && std::isfinite(sy)) {
            // The first point taken seeds the box; growing it from the initial zeros would always
            // pull in the screen origin. If no point qualifies, the extent stays all zero.
            if (!any) minX = maxX = sx, minY = maxY = sy, any = true;
            minX = std::min(minX, sx), maxX = std::max(maxX, sx);
            minY = std::min(minY, sy), maxY = std::max(maxY, sy);
        }
    }
    if (result) {
        result->clipUnion = clipUnion;
        result->clipIntersection = count ? clipIntersection : 0;
        // Rounds outwards, so x from 10.2 to 20.1 becomes 10 to 21.
        result->extent = {ExtentEdge(std::floor(minX)), ExtentEdge(std::floor(minY)),
                          ExtentEdge(std::ceil(maxX)), ExtentEdge(std::ceil(maxY))};
    }
}

// Brings the six clip planes back into the space of the centres and compares signed distances with
// the radii there. The spheres themselves are not transformed, so a scale in the matrices needs no
// separate handling of the radius.
void ComputeSphereVisibility(const Viewport& vp, const D3DMATRIX& world, const D3DMATRIX& view,
                             const D3DMATRIX& projection, const D3DVECTOR* centres, const float* radii,
                             DWORD count, DWORD* results) {
    const D3DMATRIX m = Multiply(Multiply(world, view), projection);
    // The planes of the clip volume as inequalities a.x + b.y + c.z + d >= 0 over the
    // untransformed point: each is a combination of the columns of the matrix.
    const float col[4][4] = {{m._11, m._21, m._31, m._41},
                             {m._12, m._22, m._32, m._42},
                             {m._13, m._23, m._33, m._43},
                             {m._14, m._24, m._34, m._44}};
    struct Plane {
        int axis;    // 0 x, 1 y, 2 z
        float sign;  // +1: axis >= k w, -1: axis <= k w
        float k;
    };
    // The order is part of the result: the index p selects the bit pair at 2 + 2 * p, in the order
    // left, right, top, bottom, front, back.
    const Plane planes[6] = {
        {0, 1.0f, vp.clipX},  {0, -1.0f, vp.clipX + vp.clipWidth},
        {1, -1.0f, vp.clipY}, {1, 1.0f, vp.clipY - vp.clipHeight},
        {2, 1.0f, vp.minZ},   {2, -1.0f, vp.maxZ},
    };
    float eq[6][4];
    for (int p = 0; p < 6; ++p) {
        float len = 0.0f;
        for (int j = 0; j < 4; ++j) {
            // x >= k w is rewritten as x - k w >= 0, and x and w are the point's products with
            // columns 0 and 3. For the left plane with k = -1 this gives column 0 plus column 3;
            // the sign turns an upper bound into the same form.
            eq[p][j] = planes[p].sign * (col[planes[p].axis][j] - planes[p].k * col[3][j]);
            if (j < 3) len += eq[p][j] * eq[p][j];
        }
        // Only the normal's three terms count towards the length, yet the constant is divided too;
        // that makes d below a true distance that can be compared with the radius. A plane whose
        // normal is zero is left as it is, to avoid dividing by zero.
        len = std::sqrt(len);
        if (len > 0.0f)
            for (int j = 0; j < 4; ++j)
                eq[p][j] /= len;
    }
    for (DWORD i = 0; i < count; ++i) {
        const D3DVECTOR& c = centres[i];
        const float r = radii[i];
        DWORD word = 0;
        bool outside = false, intersect = false;
        for (int p = 0; p < 6; ++p) {
            const float d = eq[p][0] * c.x + eq[p][1] * c.y + eq[p][2] * c.z + eq[p][3];
            // d is positive on the inner side. With a radius of 2, d = -3 is wholly outside this
            // plane, d = 1 crosses it and d = 2 counts as inside. The loop does not stop at the
            // first plane missed, because the word reports on all six.
            if (d < -r) {
                word |= 2u << (2 + 2 * p);
                outside = true;
            } else if (d < r) {
                word |= 1u << (2 + 2 * p);
                intersect = true;
            }
        }
        // One plane missed outweighs any number crossed. A sphere near a corner can lie outside
        // the volume without being wholly beyond a single plane, and is then reported as
        // intersecting.
        word |= outside     ? D3DVIS_OUTSIDE_FRUSTUM
                : intersect ? D3DVIS_INTERSECT_FRUSTUM
                            : D3DVIS_INSIDE_FRUSTUM;
        results[i] = word;
    }
}

// Takes the fog curve from the light states, not from the FOGTABLE render states, and turns their
// stored bits back into floats. With fog disabled the caller gets FogParams as constructed.
FogParams VertexFogOf(const RenderStateBlock& states) {
    FogParams fog;
    if (!states.Render(D3DRENDERSTATE_FOGENABLE)) return fog;
    fog.mode = states.Light(D3DLIGHTSTATE_FOGMODE);
    fog.start = FloatOf(states.Light(D3DLIGHTSTATE_FOGSTART));
    fog.end = FloatOf(states.Light(D3DLIGHTSTATE_FOGEND));
    fog.density = FloatOf(states.Light(D3DLIGHTSTATE_FOGDENSITY));
    fog.range = states.Render(D3DRENDERSTATE_RANGEFOGENABLE) != 0;
    return fog;
}

namespace {

// FogFactor's linear fog, for the vertex loop.
inline float LinearFog(const FogParams& fog, float distance) {
    // With start 10 and end 50, a distance of 20 gives 30 / 40 = 0.75. Equal start and end would
    // divide by zero, so that case becomes a step from 1 to 0 at the end.
    const float f = fog.end != fog.start ? (fog.end - distance) / (fog.end - fog.start)
                                         : (distance < fog.end ? 1.0f : 0.0f);
    return std::clamp(f, 0.0f, 1.0f);
}

}  // namespace

// Returns the share of the vertex's own colour that remains: 1 is no fog, 0 is full fog. With
// density 0.5 and distance 4, EXP gives e^-2, about 0.135, and EXP2 gives e^-4, about 0.018. The
// clamp matters for EXP at a negative distance, where the exponential exceeds 1. An unknown mode
// counts as no fog.
float FogFactor(const FogParams& fog, float distance) {
    float f = 1.0f;
    switch (fog.mode) {
        case D3DFOG_LINEAR:
            return LinearFog(fog, distance);
        case D3DFOG_EXP:
            f = std::exp(-fog.density * distance);
            break;
        case D3DFOG_EXP2:
            f = std::exp(-(fog.density * distance) * (fog.density * distance));
            break;
        default:
            return 1.0f;
    }
    return std::clamp(f, 0.0f, 1.0f);
}

// m must already hold world, view and projection; worldView is read only for fog. The position
// stream is required, while a null colour or texture stream is replaced by a fixed value.
void ProcessVertices(const D3DMATRIX& m, const D3DMATRIX& worldView, const FogParams& fog,
                     const VertexStreams& in, DWORD count, ClipVertex* out) {
    const BYTE* pos = static_cast<const BYTE*>(in.position);
    const BYTE* dif = static_cast<const BYTE*>(in.diffuse);
    const BYTE* spe = static_cast<const BYTE*>(in.specular);
    const BYTE* t0 = static_cast<const BYTE*>(in.tex[0]);
    const BYTE* t1 = static_cast<const BYTE*>(in.tex[1]);
    const bool fogged = fog.mode != D3DFOG_NONE;
    const bool linear = fog.mode == D3DFOG_LINEAR;
    // The matrix's rows on lanes: x row 1 + y row 2 + z row 3 + row 4, as Apply sums it.
    const __m128 m1 = _mm_loadu_ps(&m._11), m2 = _mm_loadu_ps(&m._21), m3 = _mm_loadu_ps(&m._31),
                 m4 = _mm_loadu_ps(&m._41);
    // The store below writes four floats starting at x, so w must sit 12 bytes after it.
    static_assert(offsetof(ClipVertex, w) == offsetof(ClipVertex, x) + 12);
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* p = pos + static_cast<size_t>(i) * in.positionStride;
        const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
        ClipVertex& v = out[i];
        // Adds in the same order as Apply, so the terms are grouped and rounded alike.
        const __m128 c = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(x), m1), _mm_mul_ps(_mm_set1_ps(y), m2)),
                       _mm_mul_ps(_mm_set1_ps(z), m3)),
            m4);
        _mm_storeu_ps(&v.x, c);
        v.diffuse = dif ? ReadDword(dif + static_cast<size_t>(i) * in.diffuseStride) : 0xFFFFFFFFu;
        v.specular = spe ? ReadDword(spe + static_cast<size_t>(i) * in.specularStride) : 0;
        if (t0) {
            const BYTE* t = t0 + static_cast<size_t>(i) * in.texStride[0];
            v.u0 = ReadFloat(t), v.v0 = ReadFloat(t + 4);
        } else {
            v.u0 = v.v0 = 0.0f;
        }
        if (t1) {
            const BYTE* t = t1 + static_cast<size_t>(i) * in.texStride[1];
            v.u1 = ReadFloat(t), v.v1 = ReadFloat(t + 4);
        } else {
            v.u1 = v.v1 = 0.0f;
        }
        v.fog = 1.0f;
        if (fogged) {
            // The view depth alone unless the fog goes by the distance from the eye.
            float d;
            if (fog.range) {
                const Vec4 e = Apply(worldView, x, y, z);
                d = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
            } else {
                // This is Apply's z component alone. For a point at (3, 0, 4) in view space the
                // depth is 4, while the range branch gives 5.
                d = x * worldView._13 + y * worldView._23 + z * worldView._33 + worldView._43;
            }
            v.fog = linear ? LinearFog(fog, d) : FogFactor(fog, d);
        }
    }
}

// Describes interleaved vertices as separate streams: all share one stride and differ only in
// where they start. Texture sets beyond the second get no stream, and strideOut may be null.
VertexStreams StreamsOfFvf(DWORD fvf, const void* vertices, DWORD* strideOut) {
    const BYTE* base = static_cast<const BYTE*>(vertices);
    const FvfLayout layout(fvf);
    VertexStreams s;
    s.position = base;
    s.positionStride = s.diffuseStride = s.specularStride = s.texStride[0] = s.texStride[1] = layout.stride;
    // Offset 0 can stand for "absent" because the position occupies the start of the vertex.
    if (layout.diffuseAt) s.diffuse = base + layout.diffuseAt;
    if (layout.specularAt) s.specular = base + layout.specularAt;
    for (DWORD t = 0; t < layout.sets && t < 2; ++t)
        s.tex[t] = base + layout.texAt[t];
    if (strideOut) *strideOut = layout.stride;
    return s;
}

void ReadScreenVertices(DWORD fvf, const void* vertices, DWORD count, ScreenVertex* out) {
    const BYTE* base = static_cast<const BYTE*>(vertices);
    // The flag is added so that the layout is worked out for a position with rhw, as the loop
    // reads 16 bytes of it.
    const FvfLayout layout(fvf | D3DFVF_XYZRHW);
    // offset holds the stride from one vertex to the next; the other values are byte positions
    // within a vertex.
    const DWORD offset = layout.stride, diffuseAt = layout.diffuseAt, specularAt = layout.specularAt;
    const DWORD sets = layout.sets, texAt[2] = {layout.texAt[0], layout.texAt[1]};
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* p = base + static_cast<size_t>(i) * offset;
        ScreenVertex& v = out[i];
        v.sx = ReadFloat(p), v.sy = ReadFloat(p + 4), v.sz = ReadFloat(p + 8), v.rhw = ReadFloat(p + 12);
        v.diffuse = (fvf & D3DFVF_DIFFUSE) ? ReadDword(p + diffuseAt) : 0xFFFFFFFFu;
        // Direct3D carries the fog factor of transformed vertices in the alpha of the specular
        // colour, so the default is black with alpha 255, meaning no fog.
        v.specular = (fvf & D3DFVF_SPECULAR) ? ReadDword(p + specularAt) : 0xFF000000u;
        v.u0 = sets > 0 ? ReadFloat(p + texAt[0]) : 0.0f;
        v.v0 = sets > 0 ? ReadFloat(p + texAt[0] + 4) : 0.0f;
        v.u1 = sets > 1 ? ReadFloat(p + texAt[1]) : 0.0f;
        v.v1 = sets > 1 ? ReadFloat(p + texAt[1] + 4) : 0.0f;
    }
}

}  // namespace host::raster
