#include "host/raster/geometry.h"

#include <algorithm>

namespace host::raster::detail {

void Fill(const ClearSetup& c, const FillRect& within) {
    const RECT r = {std::max<LONG>(c.rect.left, within.left), std::max<LONG>(c.rect.top, within.top),
                    std::min<LONG>(c.rect.right, within.right), std::min<LONG>(c.rect.bottom, within.bottom)};
    if (r.left >= r.right) return;
    auto rows = [&](auto value) {
        using Pixel = decltype(value);
        for (LONG y = r.top; y < r.bottom; ++y) {
            Pixel* row = reinterpret_cast<Pixel*>(c.view.Row(static_cast<int>(y)));
            std::fill(row + r.left, row + r.right, value);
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
    geometry = DrawGeometry{};
    screen = nullptr;
    streams = VertexStreams{};
    clear = ClearSetup{};
    state.store(kWaiting, std::memory_order_relaxed);
    clipped = DrawGeometry{};
    triangleCount = 0;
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

// The triangles a clipped triangle becomes.
struct ClippedSink {
    std::vector<SetupVertex>& out;

    bool MayTouch(const SetupVertex&, const SetupVertex&, const SetupVertex&) const { return true; }
    void Triangle(const SetupVertex& a, const SetupVertex& b, const SetupVertex& c, const SnappedTriangle&) {
        out.push_back(a), out.push_back(b), out.push_back(c);
    }
    // Only solid fill clips triangles here.
    void Line(const SetupVertex&, const SetupVertex&) {}
    void Point(const SetupVertex&) {}
};

// Solid triangles: each binned within the box of its positions, those that need clipping
// clipped first (their pieces numbered after the draw's own triangles, in order).
void BinTriangles(const DrawContext& dc, DrawJob& job, Binner& binner) {
    const DrawGeometry& g = job.geometry;
    const DWORD n = job.triangleCount;
    GeometryScratch& s = binner.s;
    ClippedSink clippedSink{s.clipped};
    for (DWORD t = 0; t < n; ++t) {
        DWORD ids[3], flat;
        if (!TriangleAt(g, t, ids, &flat)) continue;
        const uint32_t c0 = g.codes[ids[0]], c1 = g.codes[ids[1]], c2 = g.codes[ids[2]];
        if ((c0 & c1 & c2 & kRejectMask) || ((c0 | c1 | c2) & kBad)) continue;
        const SetupVertex* v = g.vertices;
        if (!((c0 | c1 | c2) & kClipMask)) {
            binner.Bin(t, PixelBox(dc, v[ids[0]], v[ids[1]], v[ids[2]]));
            continue;
        }
        const size_t from = s.clipped.size();
        if (g.screen)
            AssembleScreenTriangle(g, ids, flat, clippedSink);
        else
            AssembleClipTriangle(g, ids, flat, clippedSink);
        for (size_t k = from; k < s.clipped.size(); k += 3) {
            const SetupVertex* c = s.clipped.data() + k;
            binner.Bin(n + static_cast<uint32_t>(k / 3), PixelBox(dc, c[0], c[1], c[2]));
        }
    }
    if (s.clipped.empty()) return;
    DrawGeometry& c = job.clipped;
    c = g;
    c.type = D3DPT_TRIANGLELIST;
    c.vertexCount = static_cast<DWORD>(s.clipped.size());
    c.vertices = s.arena->Copy(s.clipped.data(), s.clipped.size());
    uint32_t* codes = s.arena->Allocate<uint32_t>(s.clipped.size());
    std::fill(codes, codes + s.clipped.size(), 0u);
    c.codes = codes;
    c.indices = nullptr, c.indexCount = 0;
    // Assembled as they are: already clipped, flat-shaded and projected.
    c.screen = true, c.flat = false, c.clip = nullptr;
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
    uint32_t* offsets = s.arena->Allocate<uint32_t>(static_cast<size_t>(tiles) + 1);
    std::fill(offsets, offsets + tiles + 1, 0u);
    auto local = [&](uint32_t tile) {
        const int tx = static_cast<int>(tile) % grid.columns, ty = static_cast<int>(tile) / grid.columns;
        return static_cast<size_t>((ty - top) * width + (tx - left));
    };
    for (const BinEntry& e : s.bins)
        ++offsets[local(e.tile) + 1];
    for (int i = 0; i < tiles; ++i)
        offsets[i + 1] += offsets[i];
    uint32_t* items = s.arena->Allocate<uint32_t>(s.bins.size());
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

void ProcessDraw(DrawJob& job, const TileGrid& grid, GeometryScratch& s) {
    const DrawContext& dc = *job.dc;
    DrawGeometry& g = job.geometry;
    const DWORD n = g.vertexCount;
    if (job.source == DrawJob::kModelVertices) {
        ClipVertex* clip = s.arena->Allocate<ClipVertex>(n);
        ProcessVertices(job.worldViewProjection, job.worldView, job.fog, job.streams, n, clip);
        g.clip = clip;
    }
    SetupVertex* setup = s.arena->Allocate<SetupVertex>(n);
    uint32_t* codes = s.arena->Allocate<uint32_t>(n);
    if (g.screen)
        ProjectScreenVertices(job.screen, n, dc, g.planes, g.perspective, setup, codes);
    else
        ProjectClipVertices(g.clip, n, g.planes, g.perspective, setup, codes);
    g.vertices = setup, g.codes = codes;

    s.bins.clear(), s.clipped.clear(), s.lines.clear(), s.points.clear();
    Binner binner{grid, s};
    job.triangleCount = TriangleCount(g);
    if (job.triangleCount && g.fill == D3DFILL_SOLID) {
        BinTriangles(dc, job, binner);
    } else {
        SetupSink sink{dc, binner};
        if (job.triangleCount)
            AssembleTriangles(g, 0, job.triangleCount, sink);
        else
            AssemblePointsAndLines(g, sink);
        if (!s.lines.empty()) job.lines = s.arena->Copy(s.lines.data(), s.lines.size());
        if (!s.points.empty()) job.points = s.arena->Copy(s.points.data(), s.points.size());
    }
    SortBins(job, grid, s);
}

void FillDraw(const DrawJob& job, int tx, int ty, const FillRect& r, Batch& b) {
    if (job.source == DrawJob::kClear) {
        FlushBatch(b);  // the draws before it are written first
        Fill(job.clear, r);
        return;
    }
    if (tx < job.tileLeft || tx > job.tileRight || ty < job.tileTop || ty > job.tileBottom) return;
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
        const DWORD n = job.triangleCount;
        for (; item < end; ++item) {
            if (*item < n)
                Fill(dc, job.geometry, *item, r, b);
            else
                Fill(dc, job.clipped, *item - n, r, b);
        }
    }
}

}  // namespace host::raster::detail
