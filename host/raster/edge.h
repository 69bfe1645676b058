// The exact integer edge walk of triangles: positions in 1/256 pixel, and the first pixel of each
// row whose centre lies at or right of an edge.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "host/raster/pipeline.h"

namespace host::raster::detail {

constexpr int64_t kOne = 1 << kSubPixelBits;
constexpr int64_t kHalf = kOne / 2;

// q = floor(n / d) and the remainder r = n - q d (0 <= r < d), from the one division (the
// remainder taken from it, not worked out again by a multiplication).
inline void FloorDivMod(int64_t n, int64_t d, int64_t& q, int64_t& r) {  // d > 0
    const int64_t q0 = n / d, r0 = n % d;
    const int64_t below = -static_cast<int64_t>(r0 < 0);  // all ones when n < 0 and d does not divide it
    q = q0 + below;
    r = r0 + (d & below);
}

// SnapTriangle, inlined where triangles are assembled. Within set-up's range a position times
// 256 fits 32 bits, so the conversion of two doubles at once rounds it as the 64-bit one does
// (to the nearest, ties to even); a position out of range, or not a number, fails the range test
// before any is converted.
[[gnu::always_inline]] inline bool SnapPositions(const SetupVertex& v0, const SetupVertex& v1,
                                                 const SetupVertex& v2, SnappedTriangle& s) {
    s.area = 0;
    auto xy = [](const SetupVertex& v) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x)));
    };
    const __m128 p0 = xy(v0), p1 = xy(v1), p2 = xy(v2);
    const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 limit = _mm_set1_ps(kSetupLimit);
    const __m128 p01 = _mm_movelh_ps(p0, p1);
    const int in = _mm_movemask_ps(_mm_cmple_ps(_mm_and_ps(p01, abs), limit)) |
                   _mm_movemask_ps(_mm_cmple_ps(_mm_and_ps(p2, abs), limit)) << 4;
    if ((in & 0x3F) != 0x3F) return false;
    const __m128d one = _mm_set1_pd(static_cast<double>(kOne));
    auto snap = [&](__m128 p) {  // (x, y) in the low 64 bits, as 32-bit integers
        return _mm_cvtsi128_si64(_mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtps_pd(p), one)));
    };
    const int64_t a = snap(p0), b = snap(p1), c = snap(p2);
    s.x[0] = static_cast<int32_t>(a), s.y[0] = a >> 32;
    s.x[1] = static_cast<int32_t>(b), s.y[1] = b >> 32;
    s.x[2] = static_cast<int32_t>(c), s.y[2] = c >> 32;
    s.area = (s.x[1] - s.x[0]) * (s.y[2] - s.y[0]) - (s.x[2] - s.x[0]) * (s.y[1] - s.y[0]);
    return s.area != 0;
}

// ceil((x(yc) - 1/2) / 1) in pixels along an edge, row by row.
struct EdgeWalk {
    int64_t q = 0, r = 0, m = 1, qs = 0, rs = 0;

    // The edge from (xa, ya) to (xb, yb), ya < yb, starting at row y.
    void Start(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int y) {
        const int64_t dy = yb - ya, dx = xb - xa;
        m = kOne * dy;
        const int64_t yc = static_cast<int64_t>(y) * kOne + kHalf;
        // x(yc) - 1/2 = ((xa - half) dy + (yc - ya) dx) / dy; the first pixel is its ceiling.
        const int64_t n = (xa - kHalf) * dy + (yc - ya) * dx + m - 1;
        FloorDivMod(n, m, q, r);
        FloorDivMod(kOne * dx, m, qs, rs);
    }
    // Without a branch: whether the remainder wraps is as likely as not from row to row.
    void Step() {
        r += rs;
        const int64_t wrap = -static_cast<int64_t>(r >= m);  // all ones or zero
        r -= m & wrap;
        q += qs - wrap;
    }
};

// Calls span(y, x0, x1, first) for every row of the triangle within the rectangle r that has
// pixels x0 <= x < x1 inside the scissor and r; first is where the row's span starts within the
// scissor (left of x0 when r cuts it), from which its values are interpolated. Each edge starts
// exactly at the first row walked, wherever that is. Always inlined, so that span is inlined too
// where the caller is compiled for another instruction set.
template <typename Span>
[[gnu::always_inline]] inline void WalkTriangle(const DrawContext& dc, const TriangleSetup& t, const FillRect& r,
                                                Span&& span) {
    const int yStart = r.top > t.rowStart ? r.top : t.rowStart;
    const int yEnd = r.bottom < t.rowEnd ? r.bottom : t.rowEnd;
    if (yStart >= yEnd) return;
    const int64_t left = r.left > dc.scissorLeft ? r.left : dc.scissorLeft;
    const int64_t right = r.right < dc.scissorRight ? r.right : dc.scissorRight;
    // The long edge runs from the top vertex to the bottom one, the short edges from the top to
    // the middle (rows above rowMid) and from the middle to the bottom.
    EdgeWalk longEdge, shortEdge;
    longEdge.Start(t.x[0], t.y[0], t.x[2], t.y[2], yStart);
    if (yStart < t.rowMid)
        shortEdge.Start(t.x[0], t.y[0], t.x[1], t.y[1], yStart);
    else
        shortEdge.Start(t.x[1], t.y[1], t.x[2], t.y[2], yStart);
    for (int y = yStart; y < yEnd; ++y) {
        if (y == t.rowMid && y != yStart) shortEdge.Start(t.x[1], t.y[1], t.x[2], t.y[2], y);
        const int64_t l = t.midOnLeft ? shortEdge.q : longEdge.q;
        const int64_t e = t.midOnLeft ? longEdge.q : shortEdge.q;
        const int first = static_cast<int>(l > dc.scissorLeft ? l : dc.scissorLeft);
        const int x0 = static_cast<int>(l > left ? l : left);
        const int x1 = static_cast<int>(e < right ? e : right);
        if (x0 < x1) span(y, x0, x1, first);
        longEdge.Step();
        shortEdge.Step();
    }
}

}  // namespace host::raster::detail
