// A draw queued for the worker threads: what the drawing thread captured of it (its context, its
// vertices and indices copied), the processing of its geometry on whichever thread gets to it
// first (vertex processing, projection, clipping, and binning of its primitives by tile), and the
// filling of its primitives within one tile.
#pragma once

#include <cstdint>
#include <vector>

#include "host/raster/assemble.h"
#include "host/raster/arena.h"
#include "host/raster/transform.h"

namespace host::raster::detail {

// A rectangle of a colour or depth target set to one stored value.
struct ClearSetup {
    PixelView view;
    RECT rect;
    uint32_t value;
};
// Sets the pixels of the rectangle within r.
void Fill(const ClearSetup& c, const FillRect& r);

// The tiles of a run: squares of 2^shift pixels, columns x rows of them.
struct TileGrid {
    int shift = 6;
    int columns = 0, rows = 0;
};

// A primitive of a draw reaching a tile, while the draw's primitives are binned.
struct BinEntry {
    uint32_t tile;
    uint32_t item;
};

// A triangle to fill, snapped and culled: its vertices, among the draw's own or (extra) among
// those that clipping and flat shading made, and its positions snapped.
struct BinnedTriangle {
    uint32_t v[3];
    uint32_t extra;
    int32_t x[3], y[3];
};

// Vertices first .. first + count - 1 of a model-space job processed under matrices of their own:
// draws under one context and one fog, each with its own matrices, joined in one job.
struct ModelSegment {
    DWORD first = 0, count = 0;
    D3DMATRIX worldViewProjection{}, worldView{};
};

struct DrawJob {
    enum Source : uint32_t { kClear, kClipVertices, kScreenVertices, kModelVertices };

    Source source = kClear;
    const DrawContext* dc = nullptr;
    // The draw's primitive type, states and planes from its set-up; the processing fills in
    // its vertices, codes and indices.
    DrawGeometry geometry;
    // The inputs, copied: clip-space vertices (geometry.clip), screen-space ones, or model-space
    // streams with the matrices and the vertex fog that process them into clip space.
    const ScreenVertex* screen = nullptr;
    VertexStreams streams;
    D3DMATRIX worldViewProjection{}, worldView{};
    FogParams fog;
    // When there are any, the model-space vertices are processed segment by segment under each
    // segment's matrices (the job's own are then not read).
    const ModelSegment* segments = nullptr;
    DWORD segmentCount = 0;
    ClearSetup clear{};

    // The output, read once the job is processed: the triangles to fill with the vertices that
    // clipping and flat shading made, or the lines or points set up, and for each tile of the
    // rectangle of tiles it reaches the items that reach it.
    const BinnedTriangle* triangles = nullptr;
    const SetupVertex* extra = nullptr;
    const LineSetup* lines = nullptr;
    const PointSetup* points = nullptr;
    int tileLeft = 0, tileTop = 0, tileRight = -1, tileBottom = -1;  // inclusive
    const uint32_t* offsets = nullptr;  // per tile of the rectangle, row by row, and one more
    const uint32_t* items = nullptr;

    // Makes it ready for another draw (the element stays where it is).
    void Reset();
};

// What one thread needs to process draws: room that outlives the processing until the queue has
// run, and scratch lists. (On cache lines of its own: each thread writes its own.)
struct alignas(64) GeometryScratch {
    Arena arena;
    std::vector<BinEntry> bins;
    std::vector<BinnedTriangle> triangles;
    std::vector<SetupVertex> extra;
    std::vector<LineSetup> lines;
    std::vector<PointSetup> points;
};

// Processes a draw's geometry and bins its primitives by the grid's tiles; the triangles it will
// fill (after culling and clipping) are counted in `triangles`.
void ProcessDraw(DrawJob& job, const TileGrid& grid, GeometryScratch& scratch, uint64_t& triangles);
// Fills the primitives of a processed draw that reach tile (tx, ty), within r (a tile within the
// draw's rectangle of tiles).
void FillDraw(const DrawJob& job, int tx, int ty, const FillRect& r, Batch& b);

}  // namespace host::raster::detail
