// Triangle set-up and the edge walk; lines and points.
//
// Vertex positions snap to 1/256 pixel. A pixel is covered when its centre (x + 0.5, y + 0.5)
// lies inside the triangle, or on a left or top edge (the top-left rule): each row whose centre
// lies at or below the top vertex and above the bottom one gets the pixels from the first whose
// centre is at or right of the left edge up to, not including, the first whose centre is at or
// right of the right edge. The edges are walked with exact integer steps (edge.h), by the
// kernels of the draw's instruction set.

#include <algorithm>
#include <cmath>

#include "host/raster/edge.h"
#include "host/raster/pipeline.h"

namespace host::raster::detail {

namespace {

// False for positions that are not numbers or lie beyond the set-up's range.
inline bool InRange(const SetupVertex& v) {
    return std::fabs(v.x) <= kSetupLimit && std::fabs(v.y) <= kSetupLimit;
}

inline int FirstRow(int64_t y) {  // the first row whose centre is at or below y
    // The arithmetic shift is the floor of the division by kOne.
    static_assert(kOne == int64_t{1} << kSubPixelBits);
    return static_cast<int>((y - kHalf + kOne - 1) >> kSubPixelBits);
}

}  // namespace

uint32_t AttributesOf(const InterpChoice& c) {
    uint32_t a = 1u << kB | 1u << kG | 1u << kR | 1u << kA;
    if (c.uvSets >= 1) a |= 1u << kU0 | 1u << kV0;
    if (c.uvSets >= 2) a |= 1u << kU1 | 1u << kV1;
    if (c.specFog == 2) a |= 1u << kSB | 1u << kSG | 1u << kSR;
    if (c.specFog >= 1) a |= 1u << kFog;
    return a;
}

int64_t SnappedArea(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2) {
    SnappedTriangle s;
    SnapTriangle(v0, v1, v2, s);
    return s.area;
}
bool SnapTriangle(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2, SnappedTriangle& s) {
    return SnapPositions(v0, v1, v2, s);
}

bool SetupTriangle(const DrawContext& dc, const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2,
                   const SnappedTriangle& s, TriangleSetup& t) {
    const int64_t* X = s.x;
    const int64_t* Y = s.y;
    // The vertices from top to bottom (by index where two lie on one row), without branches: the
    // order is as likely one way as another.
    auto above = [&](int a, int b) { return (Y[a] < Y[b]) | ((Y[a] == Y[b]) & (a < b)); };
    auto sort = [&](int& a, int& b) {
        const bool swap = above(b, a);
        const int first = swap ? b : a, second = swap ? a : b;
        a = first, b = second;
    };
    int top = 0, mid = 1, bot = 2;
    sort(top, mid);
    sort(mid, bot);
    sort(top, mid);

    // Rows covered, limited to the scissor rectangle.
    const int yTop = FirstRow(Y[top]), yBot = FirstRow(Y[bot]);
    t.rowStart = std::max(yTop, dc.scissorTop), t.rowEnd = std::min(yBot, dc.scissorBottom);
    if (t.rowStart >= t.rowEnd) return false;
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    if (FirstRow(maxX) <= dc.scissorLeft || FirstRow(minX) >= dc.scissorRight) return false;
    t.rowMid = FirstRow(Y[mid]);

    dc.makePlanes(v0, v1, v2, X, Y, dc.attributes, t.p);

    // The long edge runs from top to bottom; the middle vertex is on the right of it when the
    // top, middle, bottom order turns clockwise on the screen.
    const int64_t turn = (X[mid] - X[top]) * (Y[bot] - Y[top]) - (X[bot] - X[top]) * (Y[mid] - Y[top]);
    t.midOnLeft = turn < 0;
    const int order[3] = {top, mid, bot};
    for (int k = 0; k < 3; ++k)
        t.x[k] = X[order[k]], t.y[k] = Y[order[k]];
    return true;
}

void Fill(const DrawContext& dc, const TriangleSetup& t, const FillRect& r, Batch& b) {
    dc.fillTriangle(dc, t, r, b);
}

namespace {

// Planes for pixels along a line: the attributes change along the major axis only.
void LinePlanes(const SetupVertex& v0, const SetupVertex& v1, bool xMajor, Planes& p) {
    const double d = xMajor ? double(v1.x) - v0.x : double(v1.y) - v0.y;
    const double from = xMajor ? v0.x : v0.y;
    p.rx = p.ry = 0;
    auto plane = [&](float a0, float a1, float& base, float& dx, float& dy) {
        const double g = (double(a1) - a0) / d;
        base = static_cast<float>(a0 + g * (0.5 - from));
        dx = xMajor ? static_cast<float>(g) : 0.0f;
        dy = xMajor ? 0.0f : static_cast<float>(g);
    };
    for (int i = 0; i < kAttrCount; ++i)
        plane(v0.a[i], v1.a[i], p.a0[i], p.adx[i], p.ady[i]);
    plane(v0.z, v1.z, p.z0, p.zdx, p.zdy);
    plane(v0.q, v1.q, p.q0, p.qdx, p.qdy);
}

inline bool InScissor(const DrawContext& dc, int x, int y) {
    return x >= dc.scissorLeft && x < dc.scissorRight && y >= dc.scissorTop && y < dc.scissorBottom;
}

inline bool InRect(const FillRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

// Lines step along their major axis one pixel at a time, from the pixel whose centre is first
// reached after the start up to the one before the end (the last pixel is not drawn).
bool SetupLine(const DrawContext& dc, const SetupVertex& v0, const SetupVertex& v1, LineSetup& l) {
    if (!InRange(v0) || !InRange(v1)) return false;
    const double dx = double(v1.x) - v0.x, dy = double(v1.y) - v0.y;
    if (dx == 0.0 && dy == 0.0) return false;
    l.xMajor = std::fabs(dx) >= std::fabs(dy);
    LinePlanes(v0, v1, l.xMajor, l.p);
    const double a0 = l.xMajor ? v0.x : v0.y, a1 = l.xMajor ? v1.x : v1.y;
    l.a0 = a0;
    l.b0 = l.xMajor ? v0.y : v0.x;
    l.slope = l.xMajor ? dy / dx : dx / dy;
    if (a1 > a0) {
        l.first = static_cast<int>(std::ceil(a0 - 0.5)), l.last = static_cast<int>(std::ceil(a1 - 0.5)) - 1;
        l.step = 1;
    } else {
        l.first = static_cast<int>(std::floor(a0 - 0.5)), l.last = static_cast<int>(std::floor(a1 - 0.5)) + 1;
        l.step = -1;
    }
    const int limit = static_cast<int>(kGuardBand) * 2;
    l.first = std::clamp(l.first, -limit, limit), l.last = std::clamp(l.last, -limit, limit);
    // The rows and columns between the end points, one more on each side, within the scissor.
    const double far = limit;
    auto from = [&](double a, double b) { return static_cast<int>(std::floor(std::max(std::min(a, b), -far))) - 1; };
    auto to = [&](double a, double b) { return static_cast<int>(std::floor(std::min(std::max(a, b), far))) + 2; };
    l.rowTop = std::max(from(v0.y, v1.y), dc.scissorTop);
    l.rowBottom = std::min(to(v0.y, v1.y), dc.scissorBottom);
    l.colLeft = std::max(from(v0.x, v1.x), dc.scissorLeft);
    l.colRight = std::min(to(v0.x, v1.x), dc.scissorRight);
    return l.rowTop < l.rowBottom && l.colLeft < l.colRight;
}

FillRect Bounds(const LineSetup& l) {
    return {l.colLeft, l.rowTop, l.colRight, l.rowBottom};
}

void Fill(const DrawContext& dc, const LineSetup& l, const FillRect& r, Batch& b) {
    for (int a = l.first; l.step > 0 ? a <= l.last : a >= l.last; a += l.step) {
        const int m = static_cast<int>(std::floor(l.b0 + (a + 0.5 - l.a0) * l.slope));
        const int x = l.xMajor ? a : m, y = l.xMajor ? m : a;
        if (InScissor(dc, x, y) && InRect(r, x, y)) FillSpan(dc, l.p, y, x, x + 1, r.right, b);
    }
    EndPrimitive(dc, b);
}

bool SetupPoint(const DrawContext& dc, const SetupVertex& v, PointSetup& pt) {
    if (!InRange(v)) return false;
    pt.x = static_cast<int>(std::floor(v.x)), pt.y = static_cast<int>(std::floor(v.y));
    if (!InScissor(dc, pt.x, pt.y)) return false;
    Planes& p = pt.p;
    p.rx = pt.x, p.ry = pt.y;
    for (int i = 0; i < kAttrCount; ++i)
        p.a0[i] = v.a[i], p.adx[i] = p.ady[i] = 0.0f;
    p.z0 = v.z, p.zdx = p.zdy = 0.0f;
    p.q0 = v.q, p.qdx = p.qdy = 0.0f;
    return true;
}

void Fill(const DrawContext& dc, const PointSetup& pt, const FillRect& r, Batch& b) {
    if (!InRect(r, pt.x, pt.y)) return;
    FillSpan(dc, pt.p, pt.y, pt.x, pt.x + 1, r.right, b);
    EndPrimitive(dc, b);
}

}  // namespace host::raster::detail
