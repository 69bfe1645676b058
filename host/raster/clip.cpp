/*
 * Cuts polygons and segments down to the inside of a set of planes, one plane at a time, each
 * working on what the one before left. The public overloads only fix the vertex type; shared
 * templates do the work through the matching Distance and Lerp. Distances are signed, and zero
 * counts as inside.
 */
#include "host/raster/clip.h"

namespace host::raster::detail {

namespace {

inline void Lerp(const ClipPoint& a, const ClipPoint& b, float t, ClipPoint& out) {
    for (int i = 0; i < kAttrCount; ++i)
        out.a[i] = a.a[i] + (b.a[i] - a.a[i]) * t;
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.z = a.z + (b.z - a.z) * t;
    out.w = a.w + (b.w - a.w) * t;
}

inline void Lerp(const SetupVertex& a, const SetupVertex& b, float t, SetupVertex& out) {
    for (int i = 0; i < kAttrCount; ++i)
        out.a[i] = a.a[i] + (b.a[i] - a.a[i]) * t;
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.z = a.z + (b.z - a.z) * t;
    out.q = a.q + (b.q - a.q) * t;
}

template <typename V>
int ClipAgainst(V* poly, int n, const ClipPlane& plane) {
    V out[kMaxPolygon];
    float d[kMaxPolygon];
    for (int i = 0; i < n; ++i)
        d[i] = plane.Distance(poly[i]);
    int m = 0;
    // One turn can add two vertices, a kept one and a crossing, so entering only below kMaxPolygon
    // - 1 keeps out within its bounds.
    for (int i = 0; i < n && m < kMaxPolygon - 1; ++i) {
        const int j = i + 1 == n ? 0 : i + 1;
        // When the sides differ, the divisor below is positive, never zero: distances 3 and -1
        // give t = 3 / 4 from the inside end.
        const bool inI = d[i] >= 0.0f, inJ = d[j] >= 0.0f;
        if (inI) out[m++] = poly[i];
        if (inI != inJ) {
            // Always from the inside vertex, so two triangles sharing the edge get one point.
            if (inI)
                Lerp(poly[i], poly[j], d[i] / (d[i] - d[j]), out[m++]);
            else
                Lerp(poly[j], poly[i], d[j] / (d[j] - d[i]), out[m++]);
        }
    }
    for (int i = 0; i < m; ++i)
        poly[i] = out[i];
    return m;
}

template <typename V>
int ClipAll(V* poly, int n, const ClipPlane* planes, uint32_t mask) {
    // Shifting ends the loop after the highest set bit, so planes is read no further than that.
    for (int p = 0; mask && n > 0; ++p, mask >>= 1)
        if (mask & 1u) n = ClipAgainst(poly, n, planes[p]);
    return n >= 3 ? n : 0;
}

template <typename V>
bool ClipSegment(V& a, V& b, const ClipPlane* planes, uint32_t mask) {
    for (int p = 0; mask; ++p, mask >>= 1) {
        if (!(mask & 1u)) continue;
        // Measured anew for each plane, since an earlier one may have moved an end. With da = -1
        // and db = 3, a moves to 3/4 of the way from b.
        const float da = planes[p].Distance(a), db = planes[p].Distance(b);
        if (da < 0.0f && db < 0.0f) return false;
        if (da < 0.0f) {
            V t = b;
            Lerp(b, a, db / (db - da), t);
            a = t;
        } else if (db < 0.0f) {
            V t = a;
            Lerp(a, b, da / (da - db), t);
            b = t;
        }
    }
    return true;
}

}  // namespace

bool ClipLine(ClipPoint& a, ClipPoint& b, const ClipPlane* planes, uint32_t mask) {
    return ClipSegment(a, b, planes, mask);
}

bool ClipLine(SetupVertex& a, SetupVertex& b, const ClipPlane* planes, uint32_t mask) {
    return ClipSegment(a, b, planes, mask);
}

int ClipPolygon(ClipPoint* poly, int n, const ClipPlane* planes, uint32_t mask) {
    return ClipAll(poly, n, planes, mask);
}

int ClipPolygon(SetupVertex* poly, int n, const ClipPlane* planes, uint32_t mask) {
    return ClipAll(poly, n, planes, mask);
}

}  // namespace host::raster::detail
