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

// A triangle within one tile: set up and filled there, and counted by the tile that holds its
// home pixel.
struct TileSink {
    const DrawContext& dc;
    const FillRect& r;
    Batch& b;

    // Only the tiles a triangle may reach are given it.
    bool MayTouch(const SetupVertex&, const SetupVertex&, const SetupVertex&) const { return true; }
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
    // Triangles are queued for solid fill alone.
    void Line(const SetupVertex&, const SetupVertex&) {}
    void Point(const SetupVertex&) {}
};

}  // namespace

void Fill(const DrawContext& dc, const DrawGeometry& g, DWORD t, const FillRect& r, Batch& b) {
    TileSink sink{dc, r, b};
    AssembleTriangles(g, t, 1, sink);
}

}  // namespace host::raster::detail
