#include "host/raster/assemble.h"

#include <algorithm>
#include <cmath>

namespace host::raster::detail {

DWORD TriangleCount(const DrawGeometry& g) {
    const DWORD n = g.indices ? g.indexCount : g.vertexCount;
    switch (g.type) {
        case D3DPT_TRIANGLELIST:
            return n / 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return n >= 3 ? n - 2 : 0;
        default:
            return 0;
    }
}

bool TriangleAt(const DrawGeometry& g, DWORD t, DWORD* i, DWORD* flat) {
    DWORD k[3], f;
    switch (g.type) {
        case D3DPT_TRIANGLESTRIP:
            // Odd triangles swap their first two vertices to keep the strip's winding.
            k[0] = (t & 1) ? t + 1 : t, k[1] = (t & 1) ? t : t + 1, k[2] = t + 2, f = t;
            break;
        case D3DPT_TRIANGLEFAN:
            k[0] = t + 1, k[1] = t + 2, k[2] = 0, f = t + 1;
            break;
        default:
            k[0] = 3 * t, k[1] = 3 * t + 1, k[2] = 3 * t + 2, f = k[0];
            break;
    }
    if (g.indices) {
        for (DWORD& x : k)
            x = g.indices[x];
        f = g.indices[f];
    }
    i[0] = k[0], i[1] = k[1], i[2] = k[2], *flat = f;
    return k[0] < g.vertexCount && k[1] < g.vertexCount && k[2] < g.vertexCount;
}

FillRect VertexBox::Pixels(const DrawContext& dc) const {
    auto span = [](float lo, float hi, int from, int to, int& a, int& b) {
        a = std::clamp(static_cast<int>(std::floor(lo)) - 1, from, to - 1);
        b = std::clamp(static_cast<int>(std::floor(hi)) + 2, a + 1, to);
    };
    FillRect r;
    span(minX, maxX, dc.scissorLeft, dc.scissorRight, r.left, r.right);
    span(minY, maxY, dc.scissorTop, dc.scissorBottom, r.top, r.bottom);
    return r;
}

void ToClipPoint(const ClipVertex& c, ClipPoint& p) {
    p.x = c.x, p.y = c.y, p.z = c.z, p.w = c.w;
    Attrs(c.diffuse, c.specular, c.u0, c.v0, c.u1, c.v1, c.fog * 255.0f, p.a);
}

void Project(const ClipPoint& c, const PlaneSet& ps, bool perspective, SetupVertex& o) {
    const float q = 1.0f / c.w;
    o.x = c.x * q * ps.map.scaleX + ps.map.offsetX;
    o.y = c.y * q * ps.map.scaleY + ps.map.offsetY;
    o.z = (c.z * q * ps.map.scaleZ + ps.map.offsetZ) * ps.depthMax;
    o.q = perspective ? q : 1.0f;
    for (int i = 0; i < kAttrCount; ++i)
        o.a[i] = c.a[i] * o.q;
}

namespace {

// The triangles of a chunk within one tile: each is set up and filled there when it reaches
// the tile, and counted by the tile that holds its home pixel.
struct TileSink {
    const DrawContext& dc;
    const FillRect& r;
    Batch& b;

    // Whether the triangle's pixels or its home pixel may lie in the tile (VertexBox::Pixels).
    bool MayTouch(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2) const {
        VertexBox box;
        box.Add(v0), box.Add(v1), box.Add(v2);
        const FillRect p = box.Pixels(dc);
        return p.left < r.right && r.left < p.right && p.top < r.bottom && r.top < p.bottom;
    }
    void Triangle(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2, const SnappedTriangle& s) {
        const FillRect box = Bounds(dc, s);
        int hx, hy;
        HomePixel(dc, box, hx, hy);
        if (hx >= r.left && hx < r.right && hy >= r.top && hy < r.bottom) ++b.triangles;
        if (std::max(box.left, r.left) >= std::min(box.right, r.right) ||
            std::max(box.top, r.top) >= std::min(box.bottom, r.bottom))
            return;
        TriangleSetup t;
        if (SetupTriangle(dc, v0, v1, v2, s, t)) Fill(dc, t, r, b);
    }
    // Chunks are queued for solid fill alone.
    void Line(const SetupVertex&, const SetupVertex&) {}
    void Point(const SetupVertex&) {}
};

}  // namespace

void Fill(const DrawContext& dc, const TriangleChunk& c, const FillRect& r, Batch& b) {
    TileSink sink{dc, r, b};
    AssembleTriangles(*c.geometry, c.first, c.count, sink);
}

}  // namespace host::raster::detail
