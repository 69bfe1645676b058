// The software rasterizer: draws clip-space or screen-space primitives into a colour target and
// an optional depth target under a state block, the current viewport and up to three textures.
//
// Everything the device's render, texture-stage and light states switch on is honoured:
// clipping against the view volume (and, always, the target rectangle); perspective-correct
// interpolation of colours, specular, fog and two texture-coordinate sets (affine while
// TEXTUREPERSPECTIVE is 0); depth test, write and bias; the three-stage colour and alpha
// cascade; point and bilinear filtering with point mip selection; wrap and clamp; the colour
// key; specular add; fog; the alpha test; blending by the two blend factors; cull modes; flat
// and Gouraud shading; point, wire and solid fill.
//
// On one thread a draw's vertices are processed and its primitives set up and filled on the
// thread that draws. With more than one, the drawing thread only captures each draw (its states,
// its vertices and indices copied) as a job of a queue (jobs.h); the worker threads process the
// jobs' geometry and bin their primitives by tiles of the target, and fill the tiles, each tile by
// one thread at a time, job after job in the order of the draws. A pixel's value does not depend
// on which thread fills it or how the target is split: the picture is the same byte for byte on
// any number of threads. A Rasterizer is used from one thread.
//
// The inner loops run on the SSE2 baseline or, where the processor has AVX2 and FMA, on an AVX2
// path chosen at run time (isa.h; MURROX_RASTER_ISA=sse2 forces the baseline). The two paths give
// equal pictures, byte for byte, not merely within a unit: each lane does the same operations in
// the same order on both, and no product is fused with a sum.
#pragma once

#include <memory>
#include <vector>

#include "host/raster/isa.h"
#include "host/raster/state.h"
#include "host/raster/texture.h"
#include "host/raster/transform.h"
#include "host/raster/vertex.h"
#include "host/raster/viewport.h"
#include "host/raster/workers.h"

namespace host::raster {

namespace detail {
struct DrawContext;
struct DrawGeometry;
struct FillRect;
struct DrawJob;
struct QueuedDraw;
struct SetupVertex;
class JobQueue;
}  // namespace detail

class Rasterizer {
public:
    Rasterizer();
    ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    RenderStateBlock& States() { return states_; }
    const RenderStateBlock& States() const { return states_; }

    // Targets: colour 5-6-5, 5-5-5 or 8-8-8 in 32 bits (others work through a slower path);
    // depth 16 or 32 bits, or none. The views must stay valid while drawing.
    void SetColorTarget(const PixelView& color);
    void SetDepthTarget(const PixelView* depth);
    void SetViewport(const Viewport& vp);
    const Viewport& GetViewport() const { return viewport_; }
    // A clip rectangle of its own inside the target (null: none): every draw stays inside it as
    // well as inside the viewport's rectangle or the target.
    void SetClipRect(const RECT* rect);
    // A texture for stage 0, 1 or 2 (null unbinds). Not owned.
    void SetTexture(DWORD stage, Texture* texture);
    Texture* GetTexture(DWORD stage) const { return stage < kStageCount ? textures_[stage] : nullptr; }

    // Primitives of clip-space vertices: point, line and triangle lists, line strips, triangle
    // strips and fans; with indices (16-bit, into vertices) or in vertex order.
    void Draw(D3DPRIMITIVETYPE type, const ClipVertex* vertices, DWORD vertexCount,
              const WORD* indices = nullptr, DWORD indexCount = 0);
    // Primitives of model-space vertices: processed into clip space as ProcessVertices does
    // (transform.h), then drawn as Draw draws them. On more than one thread the processing, too,
    // is done by the threads that fill.
    void DrawProcessed(D3DPRIMITIVETYPE type, const D3DMATRIX& worldViewProjection, const D3DMATRIX& worldView,
                       const FogParams& fog, const VertexStreams& in, DWORD vertexCount, const WORD* indices = nullptr,
                       DWORD indexCount = 0);
    // Primitives of screen-space vertices. They are kept inside the viewport's rectangle when
    // clipToViewport is set, and always inside the target.
    void DrawScreen(D3DPRIMITIVETYPE type, const ScreenVertex* vertices, DWORD vertexCount,
                    const WORD* indices = nullptr, DWORD indexCount = 0, bool clipToViewport = true);

    // Clears a rectangle of the target (null: all of it). Depth z 1.0 is the buffer's maximum.
    // Deferred, a clear of the whole depth target is kept as its value alone until something
    // needs the depth (FinishFor): a frame whose draws never come (the raster skip) writes none
    // of it, and a new whole clear replaces it.
    void ClearDepth(const RECT* rect, float z = 1.0f);
    void ClearColor(const RECT* rect, D3DCOLOR color);

    // The instruction set of the inner loops (one the processor lacks gives SSE2); by default
    // DefaultIsa(). The pictures are the same on each.
    void SetIsa(Isa isa);
    Isa GetIsa() const { return isa_; }
    // The threads that fill (1: the drawing thread alone); by default DefaultThreadCount().
    void SetThreads(int threads);
    int Threads() const { return threads_; }
    // The side of the square tiles of the parallel filling, 2^shift pixels; for tests, as the
    // picture does not depend on it.
    void SetTileShift(int shift);
    // Deferred, the draws' pixels are filled when Finish is called (or when much is waiting);
    // otherwise every draw and clear returns with its pixels written.
    void SetDeferred(bool deferred);
    // Fills everything that waits.
    void Finish();
    // Fills every draw and clear that waits when one of them writes `bits` (memory about to be
    // read: a target's pixels), except a deferred depth clear of the whole depth target (below),
    // which waits on until a draw or a partial depth clear comes, the depth target changes, or
    // `bits` is that target's.
    void FinishFor(const void* bits);

    struct Stats {
        uint64_t draws = 0;
        uint64_t triangles = 0;  // set up for filling, after culling and clipping
        uint64_t pixels = 0;     // written to the target
        // With more than one thread: the wall time during which at least one thread was
        // filling (the rest of a frame is the drawing thread's alone).
        uint64_t fillingNs = 0;
    };
    // Finishes first, so that the pixels are counted.
    const Stats& GetStats();
    void ResetStats();
    // Where each filling thread's time went since the last call (finishes first); for measuring
    // the parallel filling.
    std::vector<FillTimes> TakeThreadTimes();

private:
    struct Work;
    struct DrawingSink;
    detail::QueuedDraw& NewDraw();
    detail::JobQueue& ReadyQueue(const detail::FillRect& bounds);
    detail::DrawJob& NewJob(int source, D3DPRIMITIVETYPE type, DWORD vertexCount, const WORD* indices,
                            DWORD indexCount);
    void DrawNow(detail::SetupVertex* setup, uint32_t* codes, DWORD vertexCount, D3DPRIMITIVETYPE type,
                 const WORD* indices, DWORD indexCount);
    void EmitLine(const detail::SetupVertex& a, const detail::SetupVertex& b);
    void EmitPoint(const detail::SetupVertex& v);
    void Clear(const PixelView& view, const RECT* rect, uint32_t value);
    void RunQueue();
    void CallDone();
    void FinishQueued();
    void WriteWaitingDepthClear();
    void CountPixels();
    bool Prepare(bool screen, bool clipToViewport);
    bool JoinOpen(D3DPRIMITIVETYPE type, const D3DMATRIX& worldViewProjection, const D3DMATRIX& worldView,
                  const FogParams& fog, const VertexStreams& in, DWORD vertexCount, const WORD* indices,
                  DWORD indexCount);
    bool JoinOpenScreen(D3DPRIMITIVETYPE type, const ScreenVertex* v, DWORD vertexCount, const WORD* indices,
                        DWORD indexCount);
    detail::DrawJob* OpenJobFor(int source, D3DPRIMITIVETYPE type, DWORD vertexCount,
                                const WORD* indices, DWORD indexCount);
    void AppendJoined(D3DPRIMITIVETYPE type, DWORD vertexCount, const WORD* indices, DWORD indexCount, DWORD base);
    void LeaveOpen(detail::DrawJob& job, bool joins);
    // The open job's triangles as an indexed list, the first time a draw joins it.
    void GatherOpen();
    void PublishOpen();
    bool SameAsPrepared(bool screen, bool clipToViewport);
    void RememberPrepared(bool screen, bool clipToViewport);

    // What the current draw's context was made from. A draw under the same states, targets,
    // viewport, clip, instruction set and texture images goes on with that context (draws
    // of one mesh after another under one texture mostly do), as making it again would give
    // the same context.
    struct PreparedFrom {
        bool valid = false;
        bool screen = false, clipToViewport = false;
        Isa isa = Isa::kSse2;
        uint64_t states = 0;  // the state block's stamp
        PixelView color{}, depth{};
        Viewport viewport{};
        bool hasClip = false;
        RECT clip{};
        // Per stage of the cascade, up to its first disabled one: the texture, whether it has
        // levels, and its image once prepared (the context holds the images it samples).
        int stages = 0;
        Texture* textures[kStageCount] = {};
        bool textured[kStageCount] = {};
        const void* images[kStageCount] = {};
    };

    RenderStateBlock states_;
    PixelView color_{};
    PixelView depth_{};
    bool hasDepth_ = false;
    Viewport viewport_{};
    bool hasClip_ = false;
    RECT clip_{};
    Texture* textures_[kStageCount] = {};
    std::unique_ptr<Work> work_;
    detail::DrawContext* dc_ = nullptr;  // the current draw's, within work_
    detail::DrawGeometry* g_ = nullptr;  // and its primitives' states and planes
    int threads_ = 1;
    Isa isa_ = DefaultIsa();
    bool deferred_ = false;
    // The whole-target depth clear kept waiting, and its value.
    bool depthClearWaits_ = false;
    uint32_t depthClearValue_ = 0;
    Stats stats_;
    PreparedFrom prepared_;

    // On one thread, the current draw's vertices processed into clip space, projected once, and
    // their clip codes.
    std::vector<ClipVertex> processed_;
    std::vector<detail::SetupVertex> setup_;
    std::vector<uint32_t> codes_;
};

// Whether the cascade of the state block uses only operations and arguments the rasterizer
// offers (the answer for ValidateDevice).
bool CascadeSupported(const RenderStateBlock& states);

}  // namespace host::raster
