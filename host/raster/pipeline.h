// The pixel pipeline's internal contract. A triangle's set-up gives its planes (every attribute
// as a linear function of the pixel position); the edge walk cuts it into spans; each span is
// processed in batches of up to kBatch pixels by a chain of stages chosen once per draw from the
// state block, each specialised for its state: interpolation with the depth test, texture
// sampling per stage, the colour cascade, specular, fog, the alpha test, the deferred depth
// write, and blending with the write to the target's format. No stage looks at a state or a
// format per pixel.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "host/raster/state.h"
#include "host/raster/texture.h"

namespace host::raster::detail {

constexpr int kBatch = 128;
constexpr int kSubPixelBits = 8;       // vertex positions snap to 1/256 pixel
constexpr float kGuardBand = 8192.0f;  // pixels beyond the target that need no geometric clip
// The farthest from the origin, in pixels, that set-up takes a position; clipping keeps every
// position well inside (the guard band), so this only turns away numbers that would overflow the
// fixed-point edge walk.
constexpr float kSetupLimit = 1048576.0f;

// Interpolated attributes, in groups of four lanes. Colours are 0..255; the specular group
// carries the fog factor (0..255) in its alpha lane, as a screen-space vertex does.
enum Attr { kB, kG, kR, kA, kU0, kV0, kU1, kV1, kSB, kSG, kSR, kFog, kAttrCount };

// A vertex in screen space ready for set-up: position in pixels, depth in depth-buffer units,
// q = 1/w, and the attributes (multiplied by q when interpolation is perspective-correct).
struct alignas(16) SetupVertex {
    float a[kAttrCount];
    float x, y, z, q;
};

// value(px, py) = base + dx (px - rx) + dy (py - ry) at the centre of pixel (px, py).
struct alignas(16) Planes {
    float a0[kAttrCount], adx[kAttrCount], ady[kAttrCount];
    float z0, zdx, zdy;
    float q0, qdx, qdy;
    int rx, ry;
};

struct DrawContext;

// The pixels one filling may touch, left <= x < right and top <= y < bottom: a tile of the
// parallel filling, or the whole target. Nothing is read or written outside it, so tiles can be
// filled by different threads at once.
struct FillRect {
    int left = INT_MIN, top = INT_MIN, right = INT_MAX, bottom = INT_MAX;
};

// Pixels waiting for the stages after interpolation, from index 0 to n - 1, one draw's at a
// time. The spans are stored one after another; a span's pixels are worked kLanes at a time
// (four or eight), so up to kLanes - 1 entries past n may be written and computed, never used.
// kill marks the pixels that failed the depth test or were dropped since.
struct alignas(64) Batch {
    static constexpr int kRoom = kBatch + 8;  // kBatch and the slack of the last lanes

    int n = 0;
    const DrawContext* dc = nullptr;  // whose pixels it holds
    alignas(32) int x[kRoom] = {};
    alignas(32) int y[kRoom] = {};
    alignas(32) float uv[4][kRoom] = {};  // u0, v0, u1, v1
    // For each sampler that needs it: the larger squared screen step of its coordinates, in
    // texels of level 0, from which the mip level and the filter follow.
    alignas(32) float step[kStageCount][kRoom] = {};
    alignas(32) uint32_t diffuse[kRoom] = {};
    alignas(32) uint32_t specular[kRoom] = {};  // alpha: the fog factor
    alignas(32) uint32_t tex[kStageCount][kRoom] = {};
    alignas(32) uint32_t work[2][kRoom] = {};  // the cascade's results
    uint32_t* color = nullptr;                 // the colour after the cascade (one of work)
    alignas(32) uint32_t depth[kRoom] = {};
    uint8_t kill[kRoom] = {};
    uint64_t written = 0;  // pixels stored in the target, counted over every batch filled here
    uint64_t triangles = 0;  // triangles to fill, counted by the thread of this batch as it bins them
};

struct Sampler;

// Appends `count` pixels of the span of row y that starts at x0, from its pixel x0 + offset on;
// nothing at or right of column `right` is touched. The values at a pixel depend on the span and
// the pixel only, not on how the span is cut into batches or tiles. The batch has room for
// `count` pixels.
using InterpFn = void (*)(const DrawContext& dc, const Planes& p, int y, int x0, int offset, int count,
                          int right, Batch& b);
using SampleFn = void (*)(const Sampler& s, Batch& b, uint32_t* out);
using BatchFn = void (*)(const DrawContext& dc, Batch& b);
// Runs every stage after interpolation on one batch.
using ProcessFn = void (*)(const DrawContext& dc, Batch& b);
struct TriangleSetup;
// The planes of a triangle's attributes (those in the bit set) over its snapped positions.
using PlanesFn = void (*)(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2,
                          const int64_t* x, const int64_t* y, uint32_t attributes, Planes& p);
// Fills the pixels of a triangle within a rectangle.
using TriangleFn = void (*)(const DrawContext& dc, const TriangleSetup& t, const FillRect& r, Batch& b);

struct Sampler {
    const TextureImage* texture = nullptr;
    SampleFn fn = nullptr;
    int index = 0;  // among the draw's samplers: its row of Batch::step
    int set = 0;    // texture-coordinate set
    bool clampU = false, clampV = false;
    bool magLinear = false, minLinear = false;  // read when the two filters differ
    // The screen step: needed for the mip level or the choice of filter; taken as the lanes'
    // maximum (the second step where either is not a number) or as std::max does it (the first).
    bool needsStep = false, laneMax = false;
    float w0sq = 0, h0sq = 0;  // level 0's width and height, squared
    const LevelTables* levels = nullptr;  // the texture's
};

struct CascadeStage {
    DWORD colorOp, colorArg1, colorArg2;
    DWORD alphaOp, alphaArg1, alphaArg2;
    bool textured;  // a texture is bound to the stage
};

// Everything the filling of one draw's primitives reads. Made by the submitting thread before the
// draw's first primitive and not changed after, so the primitives can be filled later and on
// other threads; it holds the images of its textures.
struct DrawContext {
    // Targets and the rectangle pixels may be written in.
    BYTE* color = nullptr;
    LONG colorPitch = 0;
    PixelFormat targetFormat{};
    BYTE* depth = nullptr;
    LONG depthPitch = 0;
    int depthRowPixels = 0;  // values from one row's start to the next's
    int scissorLeft = 0, scissorTop = 0, scissorRight = 0, scissorBottom = 0;

    // Depth: the buffer's maximum value, the bias pulled toward the viewer, and the comparison
    // as three flags (pass when less, equal, greater).
    float depthMax = 65535.0f;
    uint32_t depthBias = 0;
    uint32_t depthLess = 0, depthEqual = 0, depthGreater = 0;

    InterpFn interp = nullptr;  // spans of lines and points
    TriangleFn fillTriangle = nullptr;
    uint32_t attributes = ~0u;  // those set-up computes planes for (the others stay 0)
    PlanesFn makePlanes = nullptr;
    ProcessFn process = nullptr;
    Sampler samplers[kStageCount];
    int samplerCount = 0;
    int samplerStage[kStageCount] = {};  // the stage each sampler serves
    CascadeStage cascade[kStageCount] = {};
    int cascadeCount = 0;
    uint32_t textureFactor = 0;

    bool specular = false;
    bool fog = false;
    uint32_t fogColor = 0;
    bool alphaTest = false;
    uint32_t alphaRef = 0;
    uint32_t alphaLess = 0, alphaEqual = 0, alphaGreater = 0;
    bool mayKill = false;  // colour key or alpha test can drop pixels after the depth test
    // Pixels of several primitives may wait in one batch: nothing reads the target before the
    // write (no blending) and the depth is written at the test. Otherwise a primitive's pixels
    // are written before the next one's are tested.
    bool mixPrimitives = false;
    BatchFn depthWrite = nullptr;  // deferred depth write, when pixels may be dropped
    BatchFn write = nullptr;       // blend and store

    DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
    bool blend = false;

    std::shared_ptr<const TextureImage> images[kStageCount];  // kept while the draw is filled
};

// The samplers that work one pixel at a time (sample.cpp), which both instruction sets use for
// all but bilinear filtering on power-of-two levels.
struct SamplerChoice {
    int filter = 0;  // 0 point, 1 bilinear, 2 chosen per pixel (the two filters differ)
    bool mip = false;
    bool pow2 = false;   // every level's sides are powers of two
    bool clamp = false;  // either axis clamps
    bool fast = false;   // wrap on both axes and power-of-two levels
};
SamplerChoice ChooseSampler(const TextureImage& t, DWORD magFilter, DWORD minFilter, DWORD mipFilter,
                            bool clampU, bool clampV);
SampleFn SelectScalarSampler(const SamplerChoice& c, bool key);
// The choices the kernels sample on lanes, wrapped or clamped.
inline bool LanesSample(const SamplerChoice& c) {
    return c.filter == 1 && c.pow2;
}
// Fills in what the sampler's kernels read of its texture (its texture and index set).
void PrepareSampler(Sampler& s, const SamplerChoice& c);

// What the interpolation of a draw computes: perspective-correct or not; the texture-coordinate
// sets the samplers read (0, 1 or 2); 0 no specular colour or fog factor, 1 the fog factor alone,
// 2 both; the depth mode (0 none, 1 test, 2 test and write, 3 test now and write after the stages
// that may drop a pixel) and the depth buffer's bytes per value.
struct InterpChoice {
    bool perspective = true;
    int uvSets = 0;
    int specFog = 0;
    int depthMode = 0;
    int depthBytes = 2;
};
// The attributes of a choice whose planes set-up computes (a bit for each Attr).
uint32_t AttributesOf(const InterpChoice& c);

// The kernels of one instruction set (kernels_sse2.cpp, kernels_avx2.cpp), each stage chosen
// for the states of a draw.
struct Kernels {
    InterpFn (*interp)(const InterpChoice& c);
    TriangleFn (*triangle)(const InterpChoice& c);
    SampleFn (*sampler)(const SamplerChoice& c, bool key);
    BatchFn (*write)(const PixelFormat& target, bool blend, DWORD srcBlend, DWORD destBlend);
    BatchFn (*depthWrite)(int depthBytes);
    ProcessFn process;
    PlanesFn planes;
};
namespace sse2 {
extern const Kernels kKernels;
}
namespace avx2 {
extern const Kernels kKernels;
}

// Fills pixels x0 <= x < x1 of row y, touching nothing at or right of column `right`. The pixels
// of several spans gather in one batch, which runs through the stages when it is full;
// EndPrimitive runs it at a primitive's end unless the draw mixes primitives; FlushBatch runs
// what is left (before anything else touches the target).
void FillSpan(const DrawContext& dc, const Planes& p, int y, int x0, int x1, int right, Batch& b);
void EndPrimitive(const DrawContext& dc, Batch& b);
void FlushBatch(Batch& b);

// A primitive after set-up: its planes and what the filling needs to find its pixels. Filling
// may be limited to a rectangle; the pixels of a primitive are the same however the target is
// split, so its parts can be filled by different threads.
struct alignas(16) TriangleSetup {
    Planes p;
    int64_t x[3], y[3];            // top, middle and bottom vertex, snapped
    int rowStart, rowMid, rowEnd;  // rows within the scissor; the lower part starts at rowMid
    bool midOnLeft;
};
struct alignas(16) LineSetup {
    Planes p;
    double a0, b0, slope;  // along the major axis
    int first, last, step;
    int rowTop, rowBottom;    // the rows it may touch, within the scissor
    int colLeft, colRight;    // and the columns
    bool xMajor;
};
struct alignas(16) PointSetup {
    Planes p;
    int x, y;
};

// A triangle's positions snapped to 1/256 pixel and twice its signed area in those units
// (positive when the vertices run clockwise on the screen, y down); false, with area 0, when it
// has no area or a position lies beyond set-up's range.
struct SnappedTriangle {
    int64_t x[3], y[3];
    int64_t area;
};
bool SnapTriangle(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2, SnappedTriangle& out);
// Set-up: false when the primitive has no pixel to fill.
bool SetupTriangle(const DrawContext& dc, const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2,
                   const SnappedTriangle& snapped, TriangleSetup& out);
bool SetupLine(const DrawContext& dc, const SetupVertex& v0, const SetupVertex& v1, LineSetup& out);
bool SetupPoint(const DrawContext& dc, const SetupVertex& v, PointSetup& out);
// Filling within a rectangle.
void Fill(const DrawContext& dc, const TriangleSetup& t, const FillRect& r, Batch& b);
void Fill(const DrawContext& dc, const LineSetup& l, const FillRect& r, Batch& b);
void Fill(const DrawContext& dc, const PointSetup& pt, const FillRect& r, Batch& b);
// The pixels a line or point may touch (within the scissor).
FillRect Bounds(const LineSetup& l);
inline FillRect Bounds(const PointSetup& pt) {
    return {pt.x, pt.y, pt.x + 1, pt.y + 1};
}
// Twice the signed area in 1/256 pixel units squared after snapping: positive when the vertices
// run clockwise on the screen (y down).
int64_t SnappedArea(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2);

// (a x b + 127) / 255, the rounding of MODULATE.
constexpr uint32_t Mul255(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}

}  // namespace host::raster::detail
