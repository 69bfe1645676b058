// The pixel pipeline's internal contract. A triangle's set-up gives its planes (every attribute
// as a linear function of the pixel position); the edge walk cuts it into spans; each span is
// processed in batches of up to kBatch pixels by a chain of stages chosen once per draw from the
// state block, each specialised for its state: interpolation with the depth test, texture
// sampling per stage, the colour cascade, specular, fog, the alpha test, the deferred depth
// write, and blending with the write to the target's format. No stage looks at a state or a
// format per pixel.
#pragma once

#include <cstdint>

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
    // Pixels in groups of four from index 0; a group holds at least one pixel that passed the
    // depth test, and kill marks those that failed or were dropped since.
    int n = 0;
    alignas(16) int x[kBatch] = {};
    alignas(16) int y[kBatch] = {};
    alignas(16) float w[kBatch] = {};      // 1/q, or 1 for affine interpolation
    alignas(16) float uv[4][kBatch] = {};  // u0, v0, u1, v1
    alignas(16) uint32_t diffuse[kBatch] = {};
    alignas(16) uint32_t specular[kBatch] = {};  // alpha: the fog factor
    alignas(16) uint32_t tex[kStageCount][kBatch] = {};
    alignas(16) uint32_t work[2][kBatch] = {};  // the cascade's results
    uint32_t* color = nullptr;                  // the colour after the cascade (one of work)
    alignas(16) uint32_t depth[kBatch] = {};
    uint8_t kill[kBatch] = {};
};

struct DrawContext;
struct Sampler;

using InterpFn = void (*)(const DrawContext& dc, const Planes& p, int y, int x0, int count, Batch& b);
using SampleFn = void (*)(const Sampler& s, const Planes& p, Batch& b, uint32_t* out);
using BatchFn = void (*)(const DrawContext& dc, Batch& b);

struct Sampler {
    const Texture* texture = nullptr;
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

    Batch* batch = nullptr;
    uint64_t* pixelCount = nullptr;  // counts the pixels written
};

// Stage selection (each in the file of its concern).
InterpFn SelectInterp(bool perspective, bool textured, bool specularOrFog, int depthMode, int depthBytes);
SampleFn SelectSampler(const Texture& t, DWORD magFilter, DWORD minFilter, DWORD mipFilter, bool key,
                       bool clampU, bool clampV);
BatchFn SelectWrite(const PixelFormat& target, bool blend, DWORD srcBlend, DWORD destBlend);
BatchFn SelectDepthWrite(int depthBytes);

void RunCascade(const DrawContext& dc, Batch& b);
void AddSpecular(Batch& b);
void ApplyFog(const DrawContext& dc, Batch& b);
void AlphaTest(const DrawContext& dc, Batch& b);

// Runs every stage after interpolation on one batch.
void ProcessBatch(const DrawContext& dc, const Planes& p, Batch& b);
// Fills pixels x0 <= x < x1 of row y. The pixels of several spans of one primitive gather in
// one batch; FlushBatch runs the stages on what is left at the primitive's end.
void FillSpan(const DrawContext& dc, const Planes& p, int y, int x0, int x1);
void FlushBatch(const DrawContext& dc, const Planes& p);

// Triangle set-up and edge walk; lines and points.
void DrawTriangle(const DrawContext& dc, const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2);
void DrawLine(const DrawContext& dc, const SetupVertex& v0, const SetupVertex& v1);
void DrawPoint(const DrawContext& dc, const SetupVertex& v);
// Twice the signed area in 1/256 pixel units squared after snapping: positive when the vertices
// run clockwise on the screen (y down).
int64_t SnappedArea(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2);

// (a x b + 127) / 255, the rounding of MODULATE.
constexpr uint32_t Mul255(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}

}  // namespace host::raster::detail
