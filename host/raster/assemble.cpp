/*
 * Counts a draw's triangles, turns clip-space vertices into clip points and projects those onto
 * the screen for set-up.
 */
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
            // Each vertex after the second adds a triangle; testing n first keeps the unsigned n -
            // 2 from wrapping.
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
    // With perspective, attributes are carried divided by w, and q lets them be recovered;
    // otherwise q is 1 and they stay as they are.
    o.q = perspective ? q : 1.0f;
    for (int i = 0; i < kAttrCount; ++i)
        o.a[i] = c.a[i] * o.q;
}

}  // namespace host::raster::detail
