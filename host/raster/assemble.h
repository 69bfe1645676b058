// The primitives of a draw, from its vertices projected once: the order of lists, strips and
// fans, the rejection by clip codes, clipping against the view volume and the guard band, flat
// shading, snapping and culling. The same code serves the drawing thread (on one thread) and the
// threads that process queued draws, so a primitive comes out the same wherever it is assembled.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "host/raster/clip.h"
#include "host/raster/edge.h"
#include "host/raster/pipeline.h"
#include "host/raster/vertex.h"
#include "host/raster/viewport.h"

namespace host::raster::detail {

// Clip planes, in the order of their bits in a vertex's code.
enum : uint32_t {
    kPlaneW,
    kPlaneNear,
    kPlaneFar,
    kGuardLeft,
    kGuardRight,
    kGuardTop,
    kGuardBottom,
    kPlaneCount,
};
constexpr uint32_t kClipMask = (1u << kPlaneCount) - 1;
// Outside the viewport's sides: such triangles are not clipped against them (the scissor
// rectangle keeps their pixels in), only rejected when all vertices lie beyond one side.
constexpr uint32_t kOutLeft = 1u << 8, kOutRight = 1u << 9, kOutTop = 1u << 10, kOutBottom = 1u << 11;
constexpr uint32_t kRejectMask = kClipMask | kOutLeft | kOutRight | kOutTop | kOutBottom;
// A position that is not a finite number: its primitives are dropped.
constexpr uint32_t kBad = 1u << 12;

// The clip planes of a draw, the viewport's sides (of clip-space draws; for kOutLeft ..
// kOutBottom) and its mapping onto the screen.
struct PlaneSet {
    ClipPlane planes[kPlaneCount];
    ClipPlane sides[4];
    ScreenMapping map;
    float depthMax;
};
// The viewport's sides as planes, in the order of their bits.
void SideClipPlanes(const Viewport& vp, ClipPlane* sides);

// Colours as attributes 0..255 (b, g, r, a).
inline void ColorAttrs(D3DCOLOR c, float* a) {
    a[0] = static_cast<float>(c & 0xFF);
    a[1] = static_cast<float>((c >> 8) & 0xFF);
    a[2] = static_cast<float>((c >> 16) & 0xFF);
    a[3] = static_cast<float>(c >> 24);
}

inline void Attrs(D3DCOLOR diffuse, D3DCOLOR specular, float u0, float v0, float u1, float v1, float fog,
                  float* a) {
    ColorAttrs(diffuse, a + kB);
    a[kU0] = u0, a[kV0] = v0, a[kU1] = u1, a[kV1] = v1;
    ColorAttrs(specular, a + kSB);
    a[kFog] = fog;
}

// Flat shading: `to` takes the colours (not the fog) of `from`, which leads its primitive.
constexpr int kColourAttrs[] = {kB, kG, kR, kA, kSB, kSG, kSR};
inline void TakeColours(const SetupVertex& from, SetupVertex& to) {
    for (int i : kColourAttrs)
        to.a[i] = from.a[i] / from.q * to.q;
}

// What assembling a draw's primitives reads. When they are assembled by another thread, later,
// everything it points to stays until the queue has run.
struct DrawGeometry {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    const SetupVertex* vertices = nullptr;  // projected (those without clip bits)
    const uint32_t* codes = nullptr;        // each vertex's clip code
    DWORD vertexCount = 0;
    // The clip-space vertices, for clipping and flat shading of clip-space draws (null for
    // screen-space draws).
    const ClipVertex* clip = nullptr;
    const WORD* indices = nullptr;  // null: in vertex order
    DWORD indexCount = 0;
    bool screen = false;
    bool flat = false;
    bool perspective = true;
    DWORD cull = D3DCULL_NONE;
    DWORD fill = D3DFILL_SOLID;
    PlaneSet planes{};
};

// The triangles of a draw (of a triangle list, strip or fan; none for other primitives).
DWORD TriangleCount(const DrawGeometry& g);
// The corners of triangle t of a list, strip or fan (before its indices) and the one whose
// colours a flat triangle takes.
template <D3DPRIMITIVETYPE Type>
inline void CornersOf(DWORD t, DWORD& k0, DWORD& k1, DWORD& k2, DWORD& f) {
    if constexpr (Type == D3DPT_TRIANGLESTRIP) {
        // Odd triangles swap their first two vertices to keep the strip's winding.
        k0 = (t & 1) ? t + 1 : t, k1 = (t & 1) ? t : t + 1, k2 = t + 2, f = t;
    } else if constexpr (Type == D3DPT_TRIANGLEFAN) {
        k0 = t + 1, k1 = t + 2, k2 = 0, f = t + 1;
    } else {
        k0 = 3 * t, k1 = 3 * t + 1, k2 = 3 * t + 2, f = k0;
    }
}
// The vertices of triangle t of a draw of that type and the one whose colours a flat triangle
// takes; false when an index lies beyond the vertices.
template <D3DPRIMITIVETYPE Type>
inline bool TriangleOf(const DrawGeometry& g, DWORD t, DWORD& i0, DWORD& i1, DWORD& i2, DWORD& flat) {
    CornersOf<Type>(t, i0, i1, i2, flat);
    if (const WORD* x = g.indices) i0 = x[i0], i1 = x[i1], i2 = x[i2], flat = x[flat];
    return i0 < g.vertexCount && i1 < g.vertexCount && i2 < g.vertexCount;
}
// Calls f(constant of the draw's triangle type) for a list, strip or fan (a list for others).
template <typename F>
inline void ByTriangleType(D3DPRIMITIVETYPE type, F&& f) {
    switch (type) {
        case D3DPT_TRIANGLESTRIP:
            f(std::integral_constant<D3DPRIMITIVETYPE, D3DPT_TRIANGLESTRIP>{});
            break;
        case D3DPT_TRIANGLEFAN:
            f(std::integral_constant<D3DPRIMITIVETYPE, D3DPT_TRIANGLEFAN>{});
            break;
        default:
            f(std::integral_constant<D3DPRIMITIVETYPE, D3DPT_TRIANGLELIST>{});
            break;
    }
}
inline bool TriangleAt(const DrawGeometry& g, DWORD t, DWORD* i, DWORD* flat) {
    bool valid = false;
    ByTriangleType(g.type, [&](auto type) { valid = TriangleOf<type()>(g, t, i[0], i[1], i[2], *flat); });
    return valid;
}

// Projects clip-space vertices for set-up and gives each its clip code (those with clip bits or
// kBad are left as they are); returns the union of the codes.
uint32_t ProjectClipVertices(const ClipVertex* v, DWORD n, const PlaneSet& ps, bool perspective, SetupVertex* out,
                             uint32_t* codes);
// Screen-space vertices for set-up, with their codes against the guard band and the scissor.
void ProjectScreenVertices(const ScreenVertex* v, DWORD n, const DrawContext& dc, const PlaneSet& ps,
                           bool perspective, SetupVertex* out, uint32_t* codes);

// A clip-space vertex with its raw attributes, for clipping.
void ToClipPoint(const ClipVertex& c, ClipPoint& p);
// A clipped point projected as the draw's vertices are.
void Project(const ClipPoint& c, const PlaneSet& ps, bool perspective, SetupVertex& o);

// Snaps and culls a triangle, then hands it to the sink by the fill mode: sink.Triangle(a, b, c,
// snapped) for solid fill, sink.Line(a, b) for each edge or sink.Point(v) for each vertex.
// sink.MayTouch(a, b, c) may turn the triangle away first, when nothing of it concerns the sink.
template <typename Sink>
void SnapAndCull(const DrawGeometry& g, const SetupVertex& a, const SetupVertex& b, const SetupVertex& c,
                 Sink& sink) {
    if (!sink.MayTouch(a, b, c)) return;
    SnappedTriangle snapped;
    if (!SnapPositions(a, b, c, snapped)) return;
    const int64_t area = snapped.area;
    if (g.cull == D3DCULL_CCW && area < 0) return;
    if (g.cull == D3DCULL_CW && area > 0) return;
    switch (g.fill) {
        case D3DFILL_POINT:
            sink.Point(a), sink.Point(b), sink.Point(c);
            break;
        case D3DFILL_WIREFRAME:
            sink.Line(a, b), sink.Line(b, c), sink.Line(c, a);
            break;
        default:
            sink.Triangle(a, b, c, snapped);
            break;
    }
}

// One triangle of a clip-space draw.
template <typename Sink>
void AssembleClipTriangle(const DrawGeometry& g, const DWORD* ids, DWORD flat, Sink& sink) {
    const uint32_t c0 = g.codes[ids[0]], c1 = g.codes[ids[1]], c2 = g.codes[ids[2]];
    if ((c0 & c1 & c2 & kRejectMask) || ((c0 | c1 | c2) & kBad)) return;
    auto flatten = [&](SetupVertex& s, float q) {
        // Flat shading: every vertex takes the colours of the flat vertex.
        float a[kAttrCount];
        const ClipVertex& f = g.clip[flat];
        Attrs(f.diffuse, f.specular, 0, 0, 0, 0, 0, a);
        for (int i : {kB, kG, kR, kA, kSB, kSG, kSR})
            s.a[i] = a[i] * q;
    };
    const SetupVertex* v = g.vertices;
    if (!((c0 | c1 | c2) & kClipMask)) {
        if (!g.flat) {
            SnapAndCull(g, v[ids[0]], v[ids[1]], v[ids[2]], sink);
            return;
        }
        SetupVertex s[3] = {v[ids[0]], v[ids[1]], v[ids[2]]};
        for (SetupVertex& x : s)
            flatten(x, x.q);
        SnapAndCull(g, s[0], s[1], s[2], sink);
        return;
    }
    ClipPoint poly[kMaxPolygon];
    for (int k = 0; k < 3; ++k)
        ToClipPoint(g.clip[ids[k]], poly[k]);
    const int n = ClipPolygon(poly, 3, g.planes.planes, (c0 | c1 | c2) & kClipMask);
    if (n < 3) return;
    SetupVertex s[kMaxPolygon];
    for (int k = 0; k < n; ++k) {
        Project(poly[k], g.planes, g.perspective, s[k]);
        if (g.flat) flatten(s[k], s[k].q);
    }
    if (g.fill == D3DFILL_WIREFRAME) {
        // The outline of the clipped polygon, when it faces the right way.
        int64_t area = 0;
        for (int k = 1; k + 1 < n; ++k)
            area += SnappedArea(s[0], s[k], s[k + 1]);
        if (area == 0 || (g.cull == D3DCULL_CCW && area < 0) || (g.cull == D3DCULL_CW && area > 0)) return;
        for (int k = 0; k < n; ++k)
            sink.Line(s[k], s[(k + 1) % n]);
        return;
    }
    for (int k = 1; k + 1 < n; ++k)
        SnapAndCull(g, s[0], s[k], s[k + 1], sink);
}

// One triangle of a screen-space draw.
template <typename Sink>
void AssembleScreenTriangle(const DrawGeometry& g, const DWORD* ids, DWORD flat, Sink& sink) {
    const uint32_t c0 = g.codes[ids[0]], c1 = g.codes[ids[1]], c2 = g.codes[ids[2]];
    if ((c0 & c1 & c2 & kRejectMask) || ((c0 | c1 | c2) & kBad)) return;
    const SetupVertex* v = g.vertices;
    if (!g.flat && !((c0 | c1 | c2) & kClipMask)) {
        SnapAndCull(g, v[ids[0]], v[ids[1]], v[ids[2]], sink);
        return;
    }
    SetupVertex poly[kMaxPolygon] = {v[ids[0]], v[ids[1]], v[ids[2]]};
    if (g.flat) {
        const SetupVertex& f = v[flat];
        for (int k = 0; k < 3; ++k)
            for (int i : {kB, kG, kR, kA, kSB, kSG, kSR})
                poly[k].a[i] = f.a[i] / f.q * poly[k].q;
    }
    int n = 3;
    if ((c0 | c1 | c2) & kClipMask) n = ClipPolygon(poly, 3, g.planes.planes, (c0 | c1 | c2) & kClipMask);
    for (int k = 1; k + 1 < n; ++k)
        SnapAndCull(g, poly[0], poly[k], poly[k + 1], sink);
}

// One line of a draw, rejected, clipped and flat-shaded: sink.Line(a, b) for what is left.
template <typename Sink>
void AssembleLine(const DrawGeometry& g, DWORD i0, DWORD i1, Sink& sink) {
    const uint32_t c0 = g.codes[i0], c1 = g.codes[i1];
    if ((c0 & c1 & kRejectMask) || ((c0 | c1) & kBad)) return;
    SetupVertex a = g.vertices[i0], b = g.vertices[i1];
    if (!((c0 | c1) & kClipMask)) {
        if (g.flat) TakeColours(a, b);
        sink.Line(a, b);
        return;
    }
    if (g.screen) {
        if (g.flat) TakeColours(a, b);
        if (ClipLine(a, b, g.planes.planes, (c0 | c1) & kClipMask)) sink.Line(a, b);
        return;
    }
    ClipPoint p[2];
    ToClipPoint(g.clip[i0], p[0]);
    ToClipPoint(g.clip[i1], p[1]);
    if (g.flat)
        for (int i : kColourAttrs)
            p[1].a[i] = p[0].a[i];
    if (!ClipLine(p[0], p[1], g.planes.planes, (c0 | c1) & kClipMask)) return;
    Project(p[0], g.planes, g.perspective, a);
    Project(p[1], g.planes, g.perspective, b);
    sink.Line(a, b);
}

// The points and lines of a point list, line list or line strip, in order, skipping those with
// an index beyond the vertices: sink.Point(v) and sink.Line(a, b).
template <typename Sink>
void AssemblePointsAndLines(const DrawGeometry& g, Sink& sink) {
    const DWORD n = g.indices ? g.indexCount : g.vertexCount;
    auto index = [&](DWORD k) -> DWORD { return g.indices ? g.indices[k] : k; };
    auto valid = [&](DWORD i) { return i < g.vertexCount; };
    if (g.type == D3DPT_POINTLIST) {
        // Screen-space points are kept to the target, clip-space ones to the viewport too.
        const uint32_t drop = g.screen ? kClipMask | kBad : kRejectMask | kBad;
        for (DWORD k = 0; k < n; ++k) {
            const DWORD i = index(k);
            if (valid(i) && !(g.codes[i] & drop)) sink.Point(g.vertices[i]);
        }
        return;
    }
    if (g.type == D3DPT_LINELIST || g.type == D3DPT_LINESTRIP) {
        const bool list = g.type == D3DPT_LINELIST;
        const DWORD lines = list ? n / 2 : (n ? n - 1 : 0);
        for (DWORD l = 0; l < lines; ++l) {
            const DWORD a = index(list ? 2 * l : l), b = index(list ? 2 * l + 1 : l + 1);
            if (valid(a) && valid(b)) AssembleLine(g, a, b, sink);
        }
    }
}

// The triangles first .. first + count - 1 of a draw, in order.
template <typename Sink>
void AssembleTriangles(const DrawGeometry& g, DWORD first, DWORD count, Sink& sink) {
    ByTriangleType(g.type, [&](auto type) {
        const SetupVertex* v = g.vertices;
        for (DWORD t = first; t < first + count; ++t) {
            DWORD i0, i1, i2, flat;
            if (!TriangleOf<type()>(g, t, i0, i1, i2, flat)) continue;
            const uint32_t c0 = g.codes[i0], c1 = g.codes[i1], c2 = g.codes[i2];
            if ((c0 & c1 & c2 & kRejectMask) || ((c0 | c1 | c2) & kBad)) continue;
            // Most triangles are whole and take their vertices' own colours.
            if (!g.flat && !((c0 | c1 | c2) & kClipMask)) {
                SnapAndCull(g, v[i0], v[i1], v[i2], sink);
                continue;
            }
            const DWORD ids[3] = {i0, i1, i2};
            if (g.screen)
                AssembleScreenTriangle(g, ids, flat, sink);
            else
                AssembleClipTriangle(g, ids, flat, sink);
        }
    });
}

}  // namespace host::raster::detail
