// The pixel pipeline's internal contract. A triangle's set-up gives its planes (every attribute
// as a linear function of the pixel position); the edge walk cuts it into spans; each span is
// processed in batches of up to kBatch pixels by a chain of stages chosen once per draw from the
// state block, each specialised for its state: interpolation with the depth test, texture
// sampling per stage, the colour cascade, specular, fog, the alpha test, the deferred depth
// write, and blending with the write to the target's format. No stage looks at a state or a
// format per pixel.
#pragma once

#include <cstdint>
#include <memory>

#include "host/raster/state.h"
#include "host/raster/texture.h"

namespace host::raster::detail {

constexpr int kBatch = 64;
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

struct alignas(64) Batch {
    // Pixels in groups of the lanes of the instruction set (four or eight) from index 0; a group
    // holds at least one pixel that passed the depth test, and kill marks those that failed or
    // were dropped since (and those past the end of their span).
    int n = 0;
    alignas(32) int x[kBatch] = {};
    alignas(32) int y[kBatch] = {};
    alignas(32) float w[kBatch] = {};      // 1/q, or 1 for affine interpolation
    alignas(32) float uv[4][kBatch] = {};  // u0, v0, u1, v1
    alignas(32) uint32_t diffuse[kBatch] = {};
    alignas(32) uint32_t specular[kBatch] = {};  // alpha: the fog factor
    alignas(32) uint32_t tex[kStageCount][kBatch] = {};
    alignas(32) uint32_t work[2][kBatch] = {};  // the cascade's results
    uint32_t* color = nullptr;                  // the colour after the cascade (one of work)
    alignas(32) uint32_t depth[kBatch] = {};
    uint8_t kill[kBatch] = {};
    uint64_t written = 0;  // pixels stored in the target, counted over every batch filled here
};

struct DrawContext;
struct Sampler;

// Appends `count` pixels of the span of row y that starts at x0, from its pixel x0 + offset on
// (offset a multiple of four). The values at a pixel depend on the span and the pixel only, not
// on how the span is cut into batches.
using InterpFn = void (*)(const DrawContext& dc, const Planes& p, int y, int x0, int offset, int count,
                          Batch& b);
using SampleFn = void (*)(const Sampler& s, const Planes& p, Batch& b, uint32_t* out);
using BatchFn = void (*)(const DrawContext& dc, Batch& b);
// Runs every stage after interpolation on one batch.
using ProcessFn = void (*)(const DrawContext& dc, const Planes& p, Batch& b);

struct Sampler {
    const TextureImage* texture = nullptr;
    SampleFn fn = nullptr;
    int set = 0;  // texture-coordinate set
    bool clampU = false, clampV = false;
    bool magLinear = false, minLinear = false;  // read when the two filters differ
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
    int scissorLeft = 0, scissorTop = 0, scissorRight = 0, scissorBottom = 0;

    // Depth: the buffer's maximum value, the bias pulled toward the viewer, and the comparison
    // as three flags (pass when less, equal, greater).
    float depthMax = 65535.0f;
    uint32_t depthBias = 0;
    uint32_t depthLess = 0, depthEqual = 0, depthGreater = 0;

    InterpFn interp = nullptr;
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
    bool mayKill = false;          // colour key or alpha test can drop pixels after the depth test
    BatchFn depthWrite = nullptr;  // deferred depth write, when pixels may be dropped
    BatchFn write = nullptr;       // blend and store

    DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
    bool blend = false;

    std::shared_ptr<const TextureImage> images[kStageCount];  // kept while the draw is filled
};

// The kernels of one instruction set (kernels_sse2.cpp, kernels_avx2.cpp), each stage chosen
// for the states of a draw.
struct Kernels {
    InterpFn (*interp)(bool perspective, bool textured, bool specularOrFog, int depthMode, int depthBytes);
    SampleFn (*sampler)(const TextureImage& t, DWORD magFilter, DWORD minFilter, DWORD mipFilter, bool key,
                        bool clampU, bool clampV);
    BatchFn (*write)(const PixelFormat& target, bool blend, DWORD srcBlend, DWORD destBlend);
    BatchFn (*depthWrite)(int depthBytes);
    ProcessFn process;
};
namespace sse2 {
extern const Kernels kKernels;
}
namespace avx2 {
extern const Kernels kKernels;
}

// The samplers that work one pixel at a time (sample.cpp), which both instruction sets use for
// all but bilinear filtering with wrap addressing on power-of-two levels.
struct SamplerChoice {
    int filter = 0;  // 0 point, 1 bilinear, 2 chosen per pixel (the two filters differ)
    bool mip = false;
    bool fast = false;  // wrap on both axes and power-of-two levels
};
SamplerChoice ChooseSampler(const TextureImage& t, DWORD magFilter, DWORD minFilter, DWORD mipFilter,
                            bool clampU, bool clampV);
SampleFn SelectScalarSampler(const SamplerChoice& c, bool key);

// Fills pixels x0 <= x < x1 of row y. The pixels of several spans of one primitive gather in
// one batch; FlushBatch runs the stages on what is left at the primitive's end.
void FillSpan(const DrawContext& dc, const Planes& p, int y, int x0, int x1, Batch& b);
void FlushBatch(const DrawContext& dc, const Planes& p, Batch& b);

// A primitive after set-up: its planes and what the filling needs to find its pixels. Filling
// may be limited to a range of rows; the pixels of a primitive are the same however its rows
// are split, so rows can be filled by different threads.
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
    int rowTop, rowBottom;  // the rows it may touch, within the scissor
    bool xMajor;
};
struct alignas(16) PointSetup {
    Planes p;
    int x, y;
};

// Set-up: false when the primitive has no pixel to fill.
bool SetupTriangle(const DrawContext& dc, const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2,
                   TriangleSetup& out);
bool SetupLine(const DrawContext& dc, const SetupVertex& v0, const SetupVertex& v1, LineSetup& out);
bool SetupPoint(const DrawContext& dc, const SetupVertex& v, PointSetup& out);
// Filling of the rows rowBegin <= y < rowEnd.
void Fill(const DrawContext& dc, const TriangleSetup& t, int rowBegin, int rowEnd, Batch& b);
void Fill(const DrawContext& dc, const LineSetup& l, int rowBegin, int rowEnd, Batch& b);
void Fill(const DrawContext& dc, const PointSetup& pt, int rowBegin, int rowEnd, Batch& b);
inline int TopRow(const TriangleSetup& t) {
    return t.rowStart;
}
inline int BottomRow(const TriangleSetup& t) {  // one past the last
    return t.rowEnd;
}
inline int TopRow(const LineSetup& l) {
    return l.rowTop;
}
inline int BottomRow(const LineSetup& l) {
    return l.rowBottom;
}
inline int TopRow(const PointSetup& pt) {
    return pt.y;
}
inline int BottomRow(const PointSetup& pt) {
    return pt.y + 1;
}
// Twice the signed area in 1/256 pixel units squared after snapping: positive when the vertices
// run clockwise on the screen (y down).
int64_t SnappedArea(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2);

// (a x b + 127) / 255, the rounding of MODULATE.
constexpr uint32_t Mul255(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}

}  // namespace host::raster::detail
