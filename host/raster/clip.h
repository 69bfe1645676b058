// Polygon clipping (Sutherland-Hodgman) against planes in homogeneous clip space, where the
// attributes are linear, or in screen space for screen-space vertices.
#pragma once

#include "host/raster/pipeline.h"

namespace host::raster::detail {

constexpr int kMaxPolygon = 16;

// A clip-space vertex with its raw attributes.
struct alignas(16) ClipPoint {
    float a[kAttrCount];
    float x, y, z, w;
};

// A plane: a.x + b.y + c.z + d.w + e >= 0 is inside (e lets the plane w >= a small minimum
// keep clip-space points off w = 0).
struct ClipPlane {
    float a, b, c, d;
    float e = 0.0f;
    float Distance(const ClipPoint& p) const { return a * p.x + b * p.y + c * p.z + d * p.w + e; }
    float Distance(const SetupVertex& p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// Clips the convex polygon in place against the planes whose bits are set in mask; returns the
// new vertex count (0 when nothing is left). poly has room for kMaxPolygon vertices.
int ClipPolygon(ClipPoint* poly, int n, const ClipPlane* planes, uint32_t mask);
int ClipPolygon(SetupVertex* poly, int n, const ClipPlane* planes, uint32_t mask);

}  // namespace host::raster::detail

namespace host::raster::detail {

// Clips the segment a-b in place; false when nothing is left.
bool ClipLine(ClipPoint& a, ClipPoint& b, const ClipPlane* planes, uint32_t mask);
bool ClipLine(SetupVertex& a, SetupVertex& b, const ClipPlane* planes, uint32_t mask);

}  // namespace host::raster::detail
