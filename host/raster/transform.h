// Vertex transformation outside the pixel pipeline: the viewport's TransformVertices with its
// clip words, the batched sphere-visibility test, and the processing of model-space vertices
// into clip space (with the vertex fog factor) that precedes every untransformed draw.
#pragma once

#include "host/raster/state.h"
#include "host/raster/vertex.h"
#include "host/raster/viewport.h"

namespace host {

// Clip-word bits: the side of the clip volume a vertex lies beyond.
constexpr DWORD D3DCLIP_LEFT = 0x01;
constexpr DWORD D3DCLIP_RIGHT = 0x02;
constexpr DWORD D3DCLIP_TOP = 0x04;
constexpr DWORD D3DCLIP_BOTTOM = 0x08;
constexpr DWORD D3DCLIP_FRONT = 0x10;
constexpr DWORD D3DCLIP_BACK = 0x20;

// A homogeneous output record: the clip word and the clip-space x, y, z.
struct D3DHVERTEX {
    DWORD dwFlags;
    D3DVALUE hx;
    D3DVALUE hy;
    D3DVALUE hz;
};
static_assert(sizeof(D3DHVERTEX) == 16);

// Sphere-visibility result bits: the two low bits for the whole frustum, then two bits for each
// plane (left, right, top, bottom, near, far): 1 intersecting, 2 wholly outside.
constexpr DWORD D3DVIS_INSIDE_FRUSTUM = 0;
constexpr DWORD D3DVIS_INTERSECT_FRUSTUM = 1;
constexpr DWORD D3DVIS_OUTSIDE_FRUSTUM = 2;
constexpr DWORD D3DVIS_MASK_FRUSTUM = 3;
constexpr DWORD D3DVIS_INTERSECT_LEFT = 1 << 2;
constexpr DWORD D3DVIS_OUTSIDE_LEFT = 2 << 2;
constexpr DWORD D3DVIS_INTERSECT_RIGHT = 1 << 4;
constexpr DWORD D3DVIS_OUTSIDE_RIGHT = 2 << 4;
constexpr DWORD D3DVIS_INTERSECT_TOP = 1 << 6;
constexpr DWORD D3DVIS_OUTSIDE_TOP = 2 << 6;
constexpr DWORD D3DVIS_INTERSECT_BOTTOM = 1 << 8;
constexpr DWORD D3DVIS_OUTSIDE_BOTTOM = 2 << 8;
constexpr DWORD D3DVIS_INTERSECT_NEAR = 1 << 10;
constexpr DWORD D3DVIS_OUTSIDE_NEAR = 2 << 10;
constexpr DWORD D3DVIS_INTERSECT_FAR = 1 << 12;
constexpr DWORD D3DVIS_OUTSIDE_FAR = 2 << 12;

}  // namespace host

namespace host::raster {

// a x b for row vectors: transforming by the result is transforming by a, then by b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);

struct TransformResult {
    DWORD clipUnion = 0;            // bits of any vertex
    DWORD clipIntersection = 0;     // bits of every vertex (non-zero: all outside one side)
    D3DRECT extent = {0, 0, 0, 0};  // screen bounds of the vertices in front of the eye
};

// Transforms count positions (three floats at the start of each input record, inStride bytes
// apart) by world x view x projection. Each output record (outStride bytes apart; may be the
// input) gets sx, sy, sz, rhw in its first 16 bytes and nothing else. When hout is given, it
// receives the clip word and the clip-space x, y, z of each vertex.
void TransformVertices(const Viewport& vp, const D3DMATRIX& world, const D3DMATRIX& view,
                       const D3DMATRIX& projection, const void* in, DWORD inStride, void* out,
                       DWORD outStride, D3DHVERTEX* hout, DWORD count, TransformResult* result);

// For each sphere (centre and radius in the space the world matrix maps from) a result word of
// D3DVIS_ bits against the clip volume of the viewport under world x view x projection.
void ComputeSphereVisibility(const Viewport& vp, const D3DMATRIX& world, const D3DMATRIX& view,
                             const D3DMATRIX& projection, const D3DVECTOR* centres, const float* radii,
                             DWORD count, DWORD* results);

// Vertex fog: on while FOGENABLE is set and the fog mode is not none.
struct FogParams {
    DWORD mode = D3DFOG_NONE;
    float start = 0.0f;
    float end = 1.0f;
    float density = 1.0f;
    bool range = false;  // distance from the eye instead of view z
};
FogParams VertexFogOf(const RenderStateBlock& states);
// The fog factor at a distance: 1 keeps the colour, 0 is the fog colour.
float FogFactor(const FogParams& fog, float distance);

// Model-space vertices into clip space. worldView gives the view-space depth for the fog.
void ProcessVertices(const D3DMATRIX& worldViewProjection, const D3DMATRIX& worldView, const FogParams& fog,
                     const VertexStreams& in, DWORD count, ClipVertex* out);

// The streams from vertex `first` on.
inline VertexStreams StreamsFrom(const VertexStreams& in, DWORD first) {
    auto from = [&](const void* p, DWORD stride) -> const void* {
        return p ? static_cast<const BYTE*>(p) + static_cast<size_t>(first) * stride : nullptr;
    };
    VertexStreams out = in;
    out.position = from(in.position, in.positionStride);
    out.diffuse = from(in.diffuse, in.diffuseStride);
    out.specular = from(in.specular, in.specularStride);
    for (int t = 0; t < 2; ++t)
        out.tex[t] = from(in.tex[t], in.texStride[t]);
    return out;
}

// Where the parts of an interleaved vertex of a flexible vertex format lie (0: absent).
struct FvfLayout {
    DWORD diffuseAt = 0, specularAt = 0, texAt[2] = {0, 0};
    DWORD sets = 0, stride = 0;

    explicit FvfLayout(DWORD fvf) {
        DWORD offset = (fvf & D3DFVF_XYZRHW) ? 16 : 12;
        if (fvf & D3DFVF_NORMAL) offset += 12;
        if (fvf & D3DFVF_RESERVED1) offset += 4;
        if (fvf & D3DFVF_DIFFUSE) diffuseAt = offset, offset += 4;
        if (fvf & D3DFVF_SPECULAR) specularAt = offset, offset += 4;
        sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
        for (DWORD t = 0; t < sets; ++t) {
            if (t < 2) texAt[t] = offset;
            offset += 8;
        }
        stride = offset;
    }
};

// The streams of interleaved vertices of a flexible vertex format with a model-space position
// (XYZ with optional NORMAL, RESERVED1, DIFFUSE, SPECULAR and up to two texture sets);
// strideOut receives the record size.
VertexStreams StreamsOfFvf(DWORD fvf, const void* vertices, DWORD* strideOut = nullptr);
// Reads screen-space vertices (XYZRHW) of a flexible vertex format.
void ReadScreenVertices(DWORD fvf, const void* vertices, DWORD count, ScreenVertex* out);

}  // namespace host::raster
