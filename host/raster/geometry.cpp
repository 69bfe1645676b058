#include "host/raster/geometry.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace host::raster::detail {

namespace {

// A row of one pixel value, sixteen bytes at a store: std::fill of 8- and 16-bit pixels is a store
// per pixel, and a frame's clears write every pixel of the colour and the depth target.
template <typename Pixel>
void FillRow(Pixel* p, size_t n, Pixel value) {
    for (; n && (reinterpret_cast<uintptr_t>(p) & 15); --n)
        *p++ = value;
    constexpr size_t kPer = 16 / sizeof(Pixel);
    if (n >= kPer) {
        Pixel lanes[kPer];
        std::fill(lanes, lanes + kPer, value);
        const __m128i pattern = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
        for (; n >= kPer; n -= kPer, p += kPer)
            _mm_store_si128(reinterpret_cast<__m128i*>(p), pattern);
    }
    for (; n; --n)
        *p++ = value;
}

}  // namespace

void Fill(const ClearSetup& c, const FillRect& within) {
    const RECT r = {std::max<LONG>(c.rect.left, within.left), std::max<LONG>(c.rect.top, within.top),
                    std::min<LONG>(c.rect.right, within.right), std::min<LONG>(c.rect.bottom, within.bottom)};
    if (r.left >= r.right) return;
    auto rows = [&](auto value) {
        using Pixel = decltype(value);
        for (LONG y = r.top; y < r.bottom; ++y) {
            Pixel* row = reinterpret_cast<Pixel*>(c.view.Row(static_cast<int>(y)));
            FillRow(row + r.left, static_cast<size_t>(r.right - r.left), value);
        }
    };
    switch (c.view.format.bitCount) {
        case 8:
            rows(static_cast<uint8_t>(c.value));
            break;
        case 16:
            rows(static_cast<uint16_t>(c.value));
            break;
        case 32:
            rows(c.value);
            break;
        default:
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x)
                    WritePixel(c.view, static_cast<int>(x), static_cast<int>(y), c.value);
            break;
    }
}

void DrawJob::Reset() {
    source = kClear;
    dc = nullptr;
    // Each kind of job writes all the inputs it reads (a draw its whole geometry and its
    // vertices or streams, a clear its rectangle), so of the inputs only the pointers are
    // cleared here: the states and planes of the geometry, a few hundred bytes, are not
    // zeroed for every job only to be copied over.
    geometry.vertices = nullptr, geometry.codes = nullptr, geometry.clip = nullptr, geometry.indices = nullptr;
    geometry.vertexCount = geometry.indexCount = 0;
    screen = nullptr;
    streams = VertexStreams{};
    segments = nullptr, segmentCount = 0;
    clear = ClearSetup{};
    triangles = nullptr, extra = nullptr;
    lines = nullptr, points = nullptr;
    tileLeft = tileTop = 0, tileRight = tileBottom = -1;
    offsets = items = nullptr;
}

namespace {

// What the processing of a draw bins: its items, each within a rectangle of pixels.
struct Binner {
    const TileGrid& grid;
    GeometryScratch& s;

    void Bin(uint32_t item, const FillRect& r) {
        if (r.left >= r.right || r.top >= r.bottom) return;
        const int left = r.left >> grid.shift, right = (r.right - 1) >> grid.shift;
        const int top = r.top >> grid.shift, bottom = (r.bottom - 1) >> grid.shift;
        if (left == right && top == bottom) {  // most often
            s.bins.push_back({static_cast<uint32_t>(top * grid.columns + left), item});
            return;
        }
        for (int ty = top; ty <= bottom; ++ty)
            for (int tx = left; tx <= right; ++tx)
                s.bins.push_back({static_cast<uint32_t>(ty * grid.columns + tx), item});
    }
};

// Lines and points, set up and binned (the lines and points of wire and point fill too).
struct SetupSink {
    const DrawContext& dc;
    Binner& binner;

    bool MayTouch(const SetupVertex&, const SetupVertex&, const SetupVertex&) const { return true; }
    void Triangle(const SetupVertex&, const SetupVertex&, const SetupVertex&, const SnappedTriangle&) {}
    void Line(const SetupVertex& a, const SetupVertex& b) {
        LineSetup l;
        if (!SetupLine(dc, a, b, l)) return;
        binner.Bin(static_cast<uint32_t>(binner.s.lines.size()), Bounds(l));
        binner.s.lines.push_back(l);
    }
    void Point(const SetupVertex& v) {
        PointSetup p;
        if (!SetupPoint(dc, v, p)) return;
        binner.Bin(static_cast<uint32_t>(binner.s.points.size()), Bounds(p));
        binner.s.points.push_back(p);
    }
};

// A triangle snapped and culled, binned by its box of pixels and counted.
void BinTriangle(const DrawContext& dc, Binner& binner, const uint32_t* v, bool extra, const SnappedTriangle& s,
                 uint64_t& counted) {
    std::vector<BinnedTriangle>& out = binner.s.triangles;
    BinnedTriangle& t = out.emplace_back();
    for (int k = 0; k < 3; ++k)
        t.v[k] = v[k], t.x[k] = static_cast<int32_t>(s.x[k]), t.y[k] = static_cast<int32_t>(s.y[k]);
    t.extra = extra;
    // Bounds of the snapped positions (set-up's range fits 32 bits): the pixels whose
    // centres lie within their box, (p + 127) >> 8 being the first at or after p.
    auto first = [](int32_t p) { return (p + 127) >> 8; };
    const FillRect box{std::max(first(std::min({t.x[0], t.x[1], t.x[2]})), dc.scissorLeft),
                       std::max(first(std::min({t.y[0], t.y[1], t.y[2]})), dc.scissorTop),
                       std::min(first(std::max({t.x[0], t.x[1], t.x[2]})), dc.scissorRight),
                       std::min(first(std::max({t.y[0], t.y[1], t.y[2]})), dc.scissorBottom)};
    binner.Bin(static_cast<uint32_t>(out.size() - 1), box);
    ++counted;
}

// The triangles that clipping or flat shading make of one, kept among the extra vertices.
struct ExtraSink {
    const DrawContext& dc;
    Binner& binner;
    uint64_t& counted;

    bool MayTouch(const SetupVertex&, const SetupVertex&, const SetupVertex&) const { return true; }
    void Triangle(const SetupVertex& a, const SetupVertex& b, const SetupVertex& c, const SnappedTriangle& s) {
        std::vector<SetupVertex>& extra = binner.s.extra;
        const uint32_t k = static_cast<uint32_t>(extra.size());
        const uint32_t v[3] = {k, k + 1, k + 2};
        extra.push_back(a), extra.push_back(b), extra.push_back(c);
        BinTriangle(dc, binner, v, true, s, counted);
    }
    // Only solid fill comes here.
    void Line(const SetupVertex&, const SetupVertex&) {}
    void Point(const SetupVertex&) {}
};

// Solid triangles, in order: each snapped and culled here, counted, and binned by its box of
// pixels; those that need clipping or flat shading assembled into extra vertices first.
void BinTriangles(const DrawContext& dc, DrawJob& job, Binner& binner, uint64_t& counted) {
    const DrawGeometry& g = job.geometry;
    const DWORD n = TriangleCount(g);
    ExtraSink extraSink{dc, binner, counted};
    for (DWORD t = 0; t < n; ++t) {
        DWORD ids[3], flat;
        if (!TriangleAt(g, t, ids, &flat)) continue;
        const uint32_t c0 = g.codes[ids[0]], c1 = g.codes[ids[1]], c2 = g.codes[ids[2]];
        if ((c0 & c1 & c2 & kRejectMask) || ((c0 | c1 | c2) & kBad)) continue;
        if (g.flat || ((c0 | c1 | c2) & kClipMask)) {
            if (g.screen)
                AssembleScreenTriangle(g, ids, flat, extraSink);
            else
                AssembleClipTriangle(g, ids, flat, extraSink);
            continue;
        }
        const SetupVertex* v = g.vertices;
        SnappedTriangle snapped;
        if (!SnapPositions(v[ids[0]], v[ids[1]], v[ids[2]], snapped)) continue;
        if ((g.cull == D3DCULL_CCW && snapped.area < 0) || (g.cull == D3DCULL_CW && snapped.area > 0)) continue;
        const uint32_t vs[3] = {ids[0], ids[1], ids[2]};
        BinTriangle(dc, binner, vs, false, snapped, counted);
    }
    GeometryScratch& s = binner.s;
    if (!s.triangles.empty()) job.triangles = s.arena.Copy(s.triangles.data(), s.triangles.size());
    if (!s.extra.empty()) job.extra = s.arena.Copy(s.extra.data(), s.extra.size());
}

// The bins sorted by tile, each tile's items in order, within the rectangle of tiles reached.
void SortBins(DrawJob& job, const TileGrid& grid, GeometryScratch& s) {
    if (s.bins.empty()) return;
    int left = grid.columns, top = grid.rows, right = -1, bottom = -1;
    for (const BinEntry& e : s.bins) {
        const int tx = static_cast<int>(e.tile) % grid.columns, ty = static_cast<int>(e.tile) / grid.columns;
        left = std::min(left, tx), right = std::max(right, tx);
        top = std::min(top, ty), bottom = std::max(bottom, ty);
    }
    const int width = right - left + 1, tiles = width * (bottom - top + 1);
    uint32_t* offsets = s.arena.Allocate<uint32_t>(static_cast<size_t>(tiles) + 1);
    std::fill(offsets, offsets + tiles + 1, 0u);
    auto local = [&](uint32_t tile) {
        const int tx = static_cast<int>(tile) % grid.columns, ty = static_cast<int>(tile) / grid.columns;
        return static_cast<size_t>((ty - top) * width + (tx - left));
    };
    for (const BinEntry& e : s.bins)
        ++offsets[local(e.tile) + 1];
    for (int i = 0; i < tiles; ++i)
        offsets[i + 1] += offsets[i];
    uint32_t* items = s.arena.Allocate<uint32_t>(s.bins.size());
    // Counting down from each tile's end keeps its items in order when they go in backwards.
    for (size_t k = s.bins.size(); k-- > 0;) {
        const BinEntry& e = s.bins[k];
        items[--offsets[local(e.tile) + 1]] = e.item;
    }
    // offsets[i + 1] now holds the start of tile i; shift back to starts.
    for (int i = 0; i < tiles; ++i)
        offsets[i] = offsets[i + 1];
    offsets[tiles] = static_cast<uint32_t>(s.bins.size());
    job.tileLeft = left, job.tileTop = top, job.tileRight = right, job.tileBottom = bottom;
    job.offsets = offsets, job.items = items;
}

}  // namespace

void ProcessDraw(DrawJob& job, const TileGrid& grid, GeometryScratch& s, uint64_t& triangles) {
    const DrawContext& dc = *job.dc;
    DrawGeometry& g = job.geometry;
    const DWORD n = g.vertexCount;
    if (job.source == DrawJob::kModelVertices) {
        ClipVertex* clip = s.arena.Allocate<ClipVertex>(n);
        if (job.segmentCount == 0) {
            ProcessVertices(job.worldViewProjection, job.worldView, job.fog, job.streams, n, clip);
        } else {
            for (DWORD k = 0; k < job.segmentCount; ++k) {
                const ModelSegment& m = job.segments[k];
                ProcessVertices(m.worldViewProjection, m.worldView, job.fog, StreamsFrom(job.streams, m.first),
                                m.count, clip + m.first);
            }
        }
        g.clip = clip;
    }
    SetupVertex* setup = s.arena.Allocate<SetupVertex>(n);
    uint32_t* codes = s.arena.Allocate<uint32_t>(n);
    if (g.screen)
        ProjectScreenVertices(job.screen, n, dc, g.planes, g.perspective, setup, codes);
    else
        ProjectClipVertices(g.clip, n, g.planes, g.perspective, setup, codes);
    g.vertices = setup, g.codes = codes;

    s.bins.clear(), s.triangles.clear(), s.extra.clear(), s.lines.clear(), s.points.clear();
    Binner binner{grid, s};
    const DWORD triangleCount = TriangleCount(g);
    if (triangleCount && g.fill == D3DFILL_SOLID) {
        BinTriangles(dc, job, binner, triangles);
    } else {
        SetupSink sink{dc, binner};
        if (triangleCount)
            AssembleTriangles(g, 0, triangleCount, sink);
        else
            AssemblePointsAndLines(g, sink);
        if (!s.lines.empty()) job.lines = s.arena.Copy(s.lines.data(), s.lines.size());
        if (!s.points.empty()) job.points = s.arena.Copy(s.points.data(), s.points.size());
    }
    SortBins(job, grid, s);
}

void FillDraw(const DrawJob& job, int tx, int ty, const FillRect& r, Batch& b) {
    if (job.source == DrawJob::kClear) {
        FlushBatch(b);  // the draws before it are written first
        Fill(job.clear, r);
        return;
    }
    const int width = job.tileRight - job.tileLeft + 1;
    const size_t local = static_cast<size_t>((ty - job.tileTop) * width + (tx - job.tileLeft));
    const DrawContext& dc = *job.dc;
    const uint32_t* item = job.items + job.offsets[local];
    const uint32_t* end = job.items + job.offsets[local + 1];
    if (job.lines) {
        for (; item < end; ++item)
            Fill(dc, job.lines[*item], r, b);
    } else if (job.points) {
        for (; item < end; ++item)
            Fill(dc, job.points[*item], r, b);
    } else {
        for (; item < end; ++item) {
            const BinnedTriangle& t = job.triangles[*item];
            const SetupVertex* v = t.extra ? job.extra : job.geometry.vertices;
            SnappedTriangle s;
            for (int k = 0; k < 3; ++k)
                s.x[k] = t.x[k], s.y[k] = t.y[k];
            TriangleSetup setup;
            if (SetupTriangle(dc, v[t.v[0]], v[t.v[1]], v[t.v[2]], s, setup)) Fill(dc, setup, r, b);
        }
    }
}

}  // namespace host::raster::detail
