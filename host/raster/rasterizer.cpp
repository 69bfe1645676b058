#include "host/raster/rasterizer.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>

#include "host/raster/assemble.h"
#include "host/raster/clip.h"
#include "host/raster/jobs.h"
#include "host/raster/transform.h"
#include "host/raster/pipeline.h"
#include "host/raster/target.h"
#include "host/raster/workers.h"

namespace host::raster {

using namespace detail;

namespace {

// Clip-space points keep w at least this, so that every projection is finite.
constexpr float kMinW = 1.0e-6f;
// The most vertices a job of joined draws gathers: enough to make the per-job costs small beside
// its own, few enough that the workers start on it soon (and within reach of 16-bit indices).
constexpr DWORD kMaxJoinedVertices = 1024;

bool UsesArg(DWORD op, int which) {
    switch (op) {
        case D3DTOP_DISABLE:
            return false;
        case D3DTOP_SELECTARG1:
            return which == 1;
        case D3DTOP_SELECTARG2:
            return which == 2;
        default:
            return true;
    }
}

bool StageReadsTexture(const CascadeStage& s) {
    auto tex = [](DWORD a) { return (a & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    return (UsesArg(s.colorOp, 1) && tex(s.colorArg1)) || (UsesArg(s.colorOp, 2) && tex(s.colorArg2)) ||
           s.colorOp == D3DTOP_BLENDTEXTUREALPHA || (UsesArg(s.alphaOp, 1) && tex(s.alphaArg1)) ||
           (UsesArg(s.alphaOp, 2) && tex(s.alphaArg2));
}

void CompareFlags(DWORD func, uint32_t& less, uint32_t& equal, uint32_t& greater) {
    less = equal = greater = 0;
    switch (func) {
        case D3DCMP_NEVER:
            break;
        case D3DCMP_LESS:
            less = 1;
            break;
        case D3DCMP_EQUAL:
            equal = 1;
            break;
        case D3DCMP_LESSEQUAL:
            less = equal = 1;
            break;
        case D3DCMP_GREATER:
            greater = 1;
            break;
        case D3DCMP_NOTEQUAL:
            less = greater = 1;
            break;
        case D3DCMP_GREATEREQUAL:
            greater = equal = 1;
            break;
        default:  // ALWAYS
            less = equal = greater = 1;
            break;
    }
}

RECT Intersect(const RECT* rect, const PixelView& v) {
    RECT r = rect ? *rect : RECT{0, 0, v.width, v.height};
    r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, v.width), r.bottom = std::min<LONG>(r.bottom, v.height);
    return r;
}

}  // namespace

// What the filling of a draw reads: its context and, for its triangles, its geometry.
struct detail::QueuedDraw {
    DrawContext context;
    DrawGeometry geometry;
};

namespace {

// The draws, kept from one run of the queue to the next: the first `used` are the queued draws.
// Those given back let go of their textures' images at once.
class DrawPool {
public:
    QueuedDraw& New() {
        if (used_ == store_.size())
            store_.push_back(std::make_unique<QueuedDraw>());
        else
            *store_[used_] = QueuedDraw{};
        return *store_[used_++];
    }
    // Whether `dc` is the last draw's context, still held.
    bool HoldsLast(const DrawContext* dc) const { return used_ > 0 && &store_[used_ - 1]->context == dc; }
    // Keeps the last context alone (it stays where it is).
    void KeepLast() {
        if (used_ <= 1) return;
        std::swap(store_[0], store_[used_ - 1]);
        Release(1);
    }
    void Clear() { Release(0); }

private:
    void Release(size_t keep) {
        for (size_t i = keep; i < used_; ++i)
            for (auto& image : store_[i]->context.images)
                image.reset();
        used_ = keep;
    }

    std::vector<std::unique_ptr<QueuedDraw>> store_;
    size_t used_ = 0;
};

}  // namespace

// What waits to be filled, its draws and what they read, and each filling thread's batch.
struct Rasterizer::Work {
    JobQueue queue;
    DrawPool draws;
    std::vector<Batch> batches;
    bool pending = false;  // known to FinishDrawing
    // The memory the queued jobs write (their colour and depth targets), so that reading other
    // memory need not wait for them.
    std::vector<const void*> targets;

    // The newest job, not yet published while the draws that follow it may be added to it:
    // triangle lists and fans of model-space vertices under the same context and fog. Once a
    // second draw joins, the job's streams, its triangles as an indexed list and the matrices of
    // each run of its vertices gather here (each stream packed) until it is published.
    DrawJob* open = nullptr;
    bool openJoins = false;
    bool gathered = false;
    std::vector<BYTE> streams[5];
    std::vector<ScreenVertex> screen;  // for a job of screen-space vertices
    std::vector<WORD> indices;
    std::vector<ModelSegment> segments;

    void Writes(const void* bits) {
        if (bits && std::find(targets.begin(), targets.end(), bits) == targets.end()) targets.push_back(bits);
    }
    bool WritesTo(const void* bits) const {
        return std::find(targets.begin(), targets.end(), bits) != targets.end();
    }
};

Rasterizer::Rasterizer() : work_(std::make_unique<Work>()) {
    SetThreads(DefaultThreadCount());
}

Rasterizer::~Rasterizer() {
    Finish();
}

void Rasterizer::SetThreads(int threads) {
    Finish();
    threads_ = std::clamp(threads, 1, 64);
    work_->batches.resize(static_cast<size_t>(threads_));
}

void Rasterizer::SetIsa(Isa isa) {
    isa_ = IsaSupported(isa) ? isa : Isa::kSse2;
}

void Rasterizer::SetTileShift(int shift) {
    Finish();
    work_->queue.SetTileShift(shift);
}

void Rasterizer::SetDeferred(bool deferred) {
    deferred_ = deferred;
    if (!deferred_) Finish();
}

void Rasterizer::Finish() {
    WriteWaitingDepthClear();
    FinishQueued();
}

void Rasterizer::FinishFor(const void* bits) {
    if (depthClearWaits_ && bits && bits == depth_.bits) WriteWaitingDepthClear();
    // Memory that no queued job writes can be read now: the jobs read only their own copies and
    // texture images (so a cursor drawn on the front surface between a frame's draws does not
    // wait for the back surface's filling).
    if (bits && !work_->WritesTo(bits)) return;
    FinishQueued();
}

void Rasterizer::FinishQueued() {
    if (work_->queue.Running()) RunQueue();
    CountPixels();
    // A waiting depth clear keeps the rasterizer known to FinishDrawing.
    if (work_->pending && !depthClearWaits_) {
        RemovePending(this);
        work_->pending = false;
    }
}

void Rasterizer::WriteWaitingDepthClear() {
    if (!depthClearWaits_) return;
    depthClearWaits_ = false;
    Clear(depth_, nullptr, depthClearValue_);
}

const Rasterizer::Stats& Rasterizer::GetStats() {
    Finish();
    return stats_;
}

std::vector<FillTimes> Rasterizer::TakeThreadTimes() {
    Finish();
    return work_->queue.TakeTimes();
}

void Rasterizer::ResetStats() {
    Finish();
    stats_ = {};
}

void Rasterizer::CountPixels() {
    stats_.fillingNs += work_->queue.TakeFillingNs();
    for (Batch& b : work_->batches) {
        stats_.pixels += b.written;
        stats_.triangles += b.triangles;
        b.written = b.triangles = 0;
    }
}

void Rasterizer::RunQueue() {
    PublishOpen();
    work_->queue.Finish();
    work_->targets.clear();
    // Only the current draw's context may still be needed.
    work_->draws.KeepLast();
}

// The queue, running with room for a job within `bounds`: the first job of a run starts the
// workers (once other rasterizers' work is done, as the pool serves one run at a time).
JobQueue& Rasterizer::ReadyQueue(const FillRect& bounds) {
    JobQueue& q = work_->queue;
    if (q.Running() && (q.Full() || !q.Fits(bounds))) RunQueue();
    if (!q.Running()) {
        FinishDrawing();
        if (!work_->pending) {
            AddPending(this);
            work_->pending = true;
        }
        q.Begin(threads_, std::max({color_.width, depth_.width, bounds.right}),
                std::max({color_.height, depth_.height, bounds.bottom}), work_->batches);
    }
    return q;
}

// A draw or clear has been given: without deferring, its pixels are filled before it returns.
void Rasterizer::CallDone() {
    // Filled on this thread, the last pixels may still wait in the batch.
    if (threads_ <= 1) FlushBatch(work_->batches[0]);
    if (!deferred_) Finish();
}

QueuedDraw& Rasterizer::NewDraw() {
    // Without queued work no draw is referred to any more.
    if (work_->queue.Empty()) work_->draws.Clear();
    return work_->draws.New();
}

void Rasterizer::EmitLine(const SetupVertex& a, const SetupVertex& b) {
    LineSetup l;
    if (SetupLine(*dc_, a, b, l)) Fill(*dc_, l, FillRect{}, work_->batches[0]);
}

void Rasterizer::EmitPoint(const SetupVertex& v) {
    PointSetup p;
    if (SetupPoint(*dc_, v, p)) Fill(*dc_, p, FillRect{}, work_->batches[0]);
}

void Rasterizer::Clear(const PixelView& view, const RECT* rect, uint32_t value) {
    const RECT r = Intersect(rect, view);
    if (r.left >= r.right || r.top >= r.bottom) return;
    const ClearSetup c{view, r, value};
    if (threads_ <= 1) {
        Fill(c, FillRect{});
    } else {
        PublishOpen();
        JobQueue& q = ReadyQueue(FillRect{static_cast<int>(r.left), static_cast<int>(r.top),
                                          static_cast<int>(r.right), static_cast<int>(r.bottom)});
        work_->Writes(view.bits);
        q.NextJob().clear = c;
        q.PublishClear();
    }
    CallDone();
}

void Rasterizer::SetColorTarget(const PixelView& color) {
    color_ = color;
}

void Rasterizer::SetDepthTarget(const PixelView* depth) {
    // The waiting clear belongs to the target it was given for.
    if (depthClearWaits_ && !(depth && depth->bits == depth_.bits && depth->pitch == depth_.pitch &&
                              depth->width == depth_.width && depth->height == depth_.height &&
                              depth->format == depth_.format))
        WriteWaitingDepthClear();
    hasDepth_ = depth && depth->bits && (depth->format.bitCount == 16 || depth->format.bitCount == 32);
    depth_ = hasDepth_ ? *depth : PixelView{};
}

void Rasterizer::SetViewport(const Viewport& vp) {
    viewport_ = vp;
}

void Rasterizer::SetTexture(DWORD stage, Texture* texture) {
    if (stage < kStageCount) textures_[stage] = texture;
}

void Rasterizer::ClearDepth(const RECT* rect, float z) {
    if (!hasDepth_) return;
    z = z > 0.0f ? std::min(z, 1.0f) : 0.0f;  // not-a-number gives 0
    const uint32_t value = depth_.format.bitCount == 16
                               ? static_cast<uint16_t>(z * 65535.0f + 0.5f)
                               : static_cast<uint32_t>(static_cast<double>(z) * 4294967295.0 + 0.5);
    const RECT r = Intersect(rect, depth_);
    const bool whole = r.left == 0 && r.top == 0 && r.right == depth_.width && r.bottom == depth_.height;
    if (!deferred_ || !whole) {
        WriteWaitingDepthClear();
        Clear(depth_, rect, value);
        return;
    }
    // Whatever the last whole clear left is covered by this one.
    depthClearWaits_ = true;
    depthClearValue_ = value;
    if (!work_->pending) {
        AddPending(this);
        work_->pending = true;
    }
}

void Rasterizer::ClearColor(const RECT* rect, D3DCOLOR color) {
    if (!color_.bits) return;
    const DWORD p =
        PackPixel(color_.format, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, color >> 24);
    Clear(color_, rect, p);
}

void Rasterizer::SetClipRect(const RECT* rect) {
    hasClip_ = rect != nullptr;
    if (rect) clip_ = *rect;
}

namespace {

bool SameView(const PixelView& a, const PixelView& b) {
    return a.bits == b.bits && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
           a.format == b.format;
}

bool StageOn(const RenderStateBlock& rs, DWORD s) {
    const DWORD op = rs.Stage(s, D3DTSS_COLOROP);
    return op != D3DTOP_DISABLE && op != 0;
}

}  // namespace

// Whether the current context is what Prepare would make now. The textures of the stages the
// cascade reaches are brought up to date as Prepare would; an image still held by the context
// cannot have been replaced by another at its address.
bool Rasterizer::SameAsPrepared(bool screen, bool clipToViewport) {
    const PreparedFrom& p = prepared_;
    if (!p.valid || p.screen != screen || p.clipToViewport != clipToViewport || p.isa != isa_) return false;
    if (!work_->draws.HoldsLast(dc_)) return false;
    if (!SameView(color_, p.color) || !SameView(depth_, p.depth)) return false;
    if (std::memcmp(&viewport_, &p.viewport, sizeof viewport_) != 0) return false;
    if (hasClip_ != p.hasClip || (hasClip_ && std::memcmp(&clip_, &p.clip, sizeof clip_) != 0)) return false;
    if (states_.Stamp() != p.states) return false;
    for (int s = 0; s < p.stages; ++s) {
        Texture* t = textures_[s];
        if (t != p.textures[s]) return false;
        if (!t) continue;
        t->Prepare();
        if (t->Image().get() != p.images[s] || (t->LevelCount() > 0) != p.textured[s]) return false;
    }
    return true;
}

void Rasterizer::RememberPrepared(bool screen, bool clipToViewport) {
    PreparedFrom& p = prepared_;
    p.screen = screen, p.clipToViewport = clipToViewport, p.isa = isa_;
    p.states = states_.Stamp();
    p.color = color_, p.depth = depth_, p.viewport = viewport_;
    p.hasClip = hasClip_, p.clip = hasClip_ ? clip_ : RECT{};
    p.stages = 0;
    for (DWORD s = 0; s < kStageCount && StageOn(states_, s); ++s, ++p.stages) {
        Texture* t = textures_[s];
        p.textures[s] = t;
        p.textured[s] = t && t->LevelCount() > 0;
        p.images[s] = t ? t->Image().get() : nullptr;
    }
    p.valid = true;
}

bool Rasterizer::Prepare(bool screen, bool clipToViewport) {
    WriteWaitingDepthClear();
    if (!color_.bits || color_.width <= 0 || color_.height <= 0) return false;
    if (SameAsPrepared(screen, clipToViewport)) {
        // Without queued work the other draws are referred to no more.
        if (work_->queue.Empty()) work_->draws.KeepLast();
        return true;
    }
    prepared_.valid = false;
    // The open job keeps its context; a new one may reuse the pool's draws only once it is out.
    PublishOpen();
    QueuedDraw& draw = NewDraw();
    dc_ = &draw.context;
    g_ = &draw.geometry;
    DrawContext& dc = *dc_;
    const RenderStateBlock& rs = states_;
    const Kernels& kernels = isa_ == Isa::kAvx2 ? avx2::kKernels : sse2::kKernels;
    dc.color = static_cast<BYTE*>(color_.bits);
    dc.colorPitch = color_.pitch;
    dc.targetFormat = color_.format;

    // The scissor: the viewport's rectangle within the target (the target alone for
    // screen-space draws that skip clipping).
    dc.scissorLeft = 0, dc.scissorTop = 0, dc.scissorRight = color_.width, dc.scissorBottom = color_.height;
    if (!screen || clipToViewport) {
        dc.scissorLeft = std::max<int>(0, static_cast<int>(viewport_.x));
        dc.scissorTop = std::max<int>(0, static_cast<int>(viewport_.y));
        dc.scissorRight = std::min<int>(color_.width, static_cast<int>(viewport_.x + viewport_.width));
        dc.scissorBottom = std::min<int>(color_.height, static_cast<int>(viewport_.y + viewport_.height));
    }
    if (hasClip_) {
        dc.scissorLeft = std::max<int>(dc.scissorLeft, clip_.left);
        dc.scissorTop = std::max<int>(dc.scissorTop, clip_.top);
        dc.scissorRight = std::min<int>(dc.scissorRight, clip_.right);
        dc.scissorBottom = std::min<int>(dc.scissorBottom, clip_.bottom);
    }
    if (dc.scissorLeft >= dc.scissorRight || dc.scissorTop >= dc.scissorBottom) return false;

    // The cascade and the textures it samples.
    dc.textureFactor = rs.Render(D3DRENDERSTATE_TEXTUREFACTOR);
    bool anyKey = false;
    const bool keyOn = rs.Render(D3DRENDERSTATE_COLORKEYENABLE) != 0;
    for (DWORD s = 0; s < kStageCount; ++s) {
        CascadeStage st{rs.Stage(s, D3DTSS_COLOROP),
                        rs.Stage(s, D3DTSS_COLORARG1),
                        rs.Stage(s, D3DTSS_COLORARG2),
                        rs.Stage(s, D3DTSS_ALPHAOP),
                        rs.Stage(s, D3DTSS_ALPHAARG1),
                        rs.Stage(s, D3DTSS_ALPHAARG2),
                        false};
        if (!StageOn(rs, s)) break;
        Texture* t = textures_[s];
        if (t) t->Prepare();
        st.textured = t && t->LevelCount() > 0;
        if (st.textured && StageReadsTexture(st)) {
            Sampler& sm = dc.samplers[dc.samplerCount];
            dc.images[s] = t->Image();
            sm.texture = dc.images[s].get();
            sm.set = std::min<DWORD>(rs.Stage(s, D3DTSS_TEXCOORDINDEX) & 0xFFFF, 1);
            sm.clampU = rs.Stage(s, D3DTSS_ADDRESSU) == D3DTADDRESS_CLAMP ||
                        rs.Stage(s, D3DTSS_ADDRESSU) == D3DTADDRESS_BORDER;
            sm.clampV = rs.Stage(s, D3DTSS_ADDRESSV) == D3DTADDRESS_CLAMP ||
                        rs.Stage(s, D3DTSS_ADDRESSV) == D3DTADDRESS_BORDER;
            const DWORD mag = rs.Stage(s, D3DTSS_MAGFILTER), min = rs.Stage(s, D3DTSS_MINFILTER);
            sm.magLinear = mag != D3DTFG_POINT;
            sm.minLinear = min != D3DTFN_POINT;
            const bool key = keyOn && t->HasColorKey();
            anyKey = anyKey || key;
            const SamplerChoice choice =
                ChooseSampler(*sm.texture, mag, min, rs.Stage(s, D3DTSS_MIPFILTER), sm.clampU, sm.clampV);
            sm.fn = kernels.sampler(choice, key);
            sm.index = dc.samplerCount;
            PrepareSampler(sm, choice);
            dc.samplerStage[dc.samplerCount++] = static_cast<int>(s);
        }
        dc.cascade[dc.cascadeCount++] = st;
    }

    // Per-pixel operations after the cascade.
    dc.specular = rs.Render(D3DRENDERSTATE_SPECULARENABLE) != 0;
    dc.fog = rs.Render(D3DRENDERSTATE_FOGENABLE) != 0 && rs.Light(D3DLIGHTSTATE_FOGMODE) != D3DFOG_NONE;
    dc.fogColor = rs.Render(D3DRENDERSTATE_FOGCOLOR);
    const DWORD alphaFunc = rs.Render(D3DRENDERSTATE_ALPHAFUNC);
    dc.alphaTest = rs.Render(D3DRENDERSTATE_ALPHATESTENABLE) != 0 && alphaFunc != D3DCMP_ALWAYS;
    dc.alphaRef = rs.Render(D3DRENDERSTATE_ALPHAREF) & 0xFF;
    CompareFlags(alphaFunc, dc.alphaLess, dc.alphaEqual, dc.alphaGreater);
    dc.mayKill = anyKey || dc.alphaTest;

    // Depth.
    int depthMode = 0, depthBytes = 2;
    if (hasDepth_ && rs.Render(D3DRENDERSTATE_ZENABLE) != D3DZB_FALSE) {
        dc.depth = static_cast<BYTE*>(depth_.bits);
        dc.depthPitch = depth_.pitch;
        dc.depthRowPixels = depth_.pitch / (depth_.format.bitCount / 8);
        depthBytes = depth_.format.bitCount == 32 ? 4 : 2;
        dc.depthMax = depthBytes == 4 ? 4294967040.0f : 65535.0f;
        dc.depthBias = rs.Render(D3DRENDERSTATE_ZBIAS);
        CompareFlags(rs.Render(D3DRENDERSTATE_ZFUNC), dc.depthLess, dc.depthEqual, dc.depthGreater);
        depthMode = rs.Render(D3DRENDERSTATE_ZWRITEENABLE) ? (dc.mayKill ? 3 : 2) : 1;
        if (depthMode == 3) dc.depthWrite = kernels.depthWrite(depthBytes);
        // Depths outside the buffer's range (screen-space vertices are not clipped in depth)
        // are clamped to it.
    }
    g_->perspective = rs.Render(D3DRENDERSTATE_TEXTUREPERSPECTIVE) != 0;
    InterpChoice interp;
    interp.perspective = g_->perspective;
    for (int i = 0; i < dc.samplerCount; ++i)
        interp.uvSets = std::max(interp.uvSets, dc.samplers[i].set + 1);
    interp.specFog = dc.specular ? 2 : dc.fog ? 1 : 0;
    interp.depthMode = depthMode;
    interp.depthBytes = depthBytes;
    dc.interp = kernels.interp(interp);
    dc.fillTriangle = kernels.triangle(interp);
    dc.attributes = AttributesOf(interp);

    dc.blend = rs.Render(D3DRENDERSTATE_ALPHABLENDENABLE) != 0;
    dc.srcBlend = rs.Render(D3DRENDERSTATE_SRCBLEND);
    dc.destBlend = rs.Render(D3DRENDERSTATE_DESTBLEND);
    dc.write = kernels.write(color_.format, dc.blend, dc.srcBlend, dc.destBlend);
    dc.mixPrimitives = !dc.blend && depthMode != 3;
    dc.process = kernels.process;
    dc.makePlanes = kernels.planes;

    g_->screen = screen;
    g_->flat = rs.Render(D3DRENDERSTATE_SHADEMODE) == D3DSHADE_FLAT;
    g_->cull = rs.Render(D3DRENDERSTATE_CULLMODE);
    g_->fill = rs.Render(D3DRENDERSTATE_FILLMODE);

    // Clip planes: the view volume's depth range and w >= 0, and a guard band far enough
    // beyond the scissor rectangle that positions stay exact in fixed point.
    PlaneSet& ps = g_->planes;
    ps.depthMax = dc.depthMax;
    const float guardLeft = static_cast<float>(dc.scissorLeft) - kGuardBand;
    const float guardRight = static_cast<float>(dc.scissorRight) + kGuardBand;
    const float guardTop = static_cast<float>(dc.scissorTop) - kGuardBand;
    const float guardBottom = static_cast<float>(dc.scissorBottom) + kGuardBand;
    if (screen) {
        ps.planes[kPlaneW] = {0, 0, 0, 1};
        ps.planes[kPlaneNear] = {0, 0, 0, 1};
        ps.planes[kPlaneFar] = {0, 0, 0, 1};
        ps.planes[kGuardLeft] = {1, 0, 0, -guardLeft};
        ps.planes[kGuardRight] = {-1, 0, 0, guardRight};
        ps.planes[kGuardTop] = {0, 1, 0, -guardTop};
        ps.planes[kGuardBottom] = {0, -1, 0, guardBottom};
    } else {
        const ScreenMapping m = MappingOf(viewport_);
        ps.map = m;
        ps.planes[kPlaneW] = {0, 0, 0, 1, -kMinW};
        ps.planes[kPlaneNear] = {0, 0, 1, -viewport_.minZ};
        ps.planes[kPlaneFar] = {0, 0, -1, viewport_.maxZ};
        ps.planes[kGuardLeft] = {m.scaleX, 0, 0, m.offsetX - guardLeft};
        ps.planes[kGuardRight] = {-m.scaleX, 0, 0, guardRight - m.offsetX};
        ps.planes[kGuardTop] = {0, m.scaleY, 0, m.offsetY - guardTop};
        ps.planes[kGuardBottom] = {0, -m.scaleY, 0, guardBottom - m.offsetY};
        SideClipPlanes(viewport_, ps.sides);
    }
    RememberPrepared(screen, clipToViewport);
    return true;
}

// On one thread the drawing thread assembles, sets up and fills each primitive itself.
struct Rasterizer::DrawingSink {
    Rasterizer& r;

    bool MayTouch(const SetupVertex&, const SetupVertex&, const SetupVertex&) const { return true; }
    void Triangle(const SetupVertex& a, const SetupVertex& b, const SetupVertex& c, const SnappedTriangle& s) {
        ++r.stats_.triangles;
        TriangleSetup t;
        if (SetupTriangle(*r.dc_, a, b, c, s, t)) Fill(*r.dc_, t, FillRect{}, r.work_->batches[0]);
    }
    void Line(const SetupVertex& a, const SetupVertex& b) { r.EmitLine(a, b); }
    void Point(const SetupVertex& v) { r.EmitPoint(v); }
};

// The current draw's primitives on one thread, its vertices projected.
void Rasterizer::DrawNow(SetupVertex* setup, uint32_t* codes, DWORD vertexCount, D3DPRIMITIVETYPE type,
                         const WORD* indices, DWORD indexCount) {
    DrawGeometry& g = *g_;
    g.type = type;
    g.vertices = setup, g.codes = codes, g.vertexCount = vertexCount;
    g.indices = indices, g.indexCount = indexCount;
    DrawingSink sink{*this};
    if (const DWORD n = TriangleCount(g))
        AssembleTriangles(g, 0, n, sink);
    else
        AssemblePointsAndLines(g, sink);
}

// A job for the current draw in the queue, its primitives, states and planes filled in; the
// caller adds the vertices and publishes it.
DrawJob& Rasterizer::NewJob(int source, D3DPRIMITIVETYPE type, DWORD vertexCount, const WORD* indices,
                            DWORD indexCount) {
    PublishOpen();
    JobQueue& q = ReadyQueue(FillRect{dc_->scissorLeft, dc_->scissorTop, dc_->scissorRight, dc_->scissorBottom});
    DrawJob& job = q.NextJob();
    work_->Writes(dc_->color);
    work_->Writes(dc_->depth);
    job.source = static_cast<DrawJob::Source>(source);
    job.dc = dc_;
    job.geometry = *g_;
    // What a draw on one thread left in the context's geometry is its own.
    job.geometry.vertices = nullptr, job.geometry.codes = nullptr, job.geometry.clip = nullptr;
    job.geometry.type = type;
    job.geometry.vertexCount = vertexCount;
    job.geometry.indices = indices && indexCount ? q.Copies().Copy(indices, indexCount) : indices;
    job.geometry.indexCount = indexCount;
    return job;
}

void Rasterizer::Draw(D3DPRIMITIVETYPE type, const ClipVertex* v, DWORD vertexCount, const WORD* indices,
                      DWORD indexCount) {
    ++stats_.draws;
    if (!v || vertexCount == 0 || !Prepare(false, true)) return;
    if (threads_ > 1) {
        DrawJob& job = NewJob(DrawJob::kClipVertices, type, vertexCount, indices, indexCount);
        job.geometry.clip = work_->queue.Copies().Copy(v, vertexCount);
        work_->queue.Publish();
    } else {
        setup_.resize(vertexCount);
        codes_.resize(vertexCount);
        ProjectClipVertices(v, vertexCount, g_->planes, g_->perspective, setup_.data(), codes_.data());
        g_->clip = v;
        DrawNow(setup_.data(), codes_.data(), vertexCount, type, indices, indexCount);
    }
    CallDone();
}

namespace {

// Whether a draw's triangles can follow another's in one job: a triangle list of whole triangles
// or a fan, with every index within its vertices (so that none reaches another draw's).
bool JoinableTriangles(D3DPRIMITIVETYPE type, DWORD vertexCount, const WORD* indices, DWORD indexCount) {
    const DWORD n = indices ? indexCount : vertexCount;
    if (type == D3DPT_TRIANGLELIST) {
        if (n == 0 || n % 3 != 0) return false;
    } else if (type != D3DPT_TRIANGLEFAN || n < 3) {
        return false;
    }
    if (indices)
        for (DWORD i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) return false;
    return true;
}

// A joinable draw's triangles appended to an indexed triangle list, its vertices `base` on: each
// triangle's vertices in the order the draw alone would assemble them, so that it keeps its
// winding, and the first of them the one whose colours it takes under flat shading (a fan's
// triangle t is t + 1, t + 2, 0 and takes t + 1's).
void AppendListIndices(D3DPRIMITIVETYPE type, DWORD vertexCount, const WORD* indices, DWORD indexCount, DWORD base,
                       std::vector<WORD>& out) {
    const DWORD n = indices ? indexCount : vertexCount;
    auto at = [&](DWORD k) { return static_cast<WORD>((indices ? indices[k] : k) + base); };
    const size_t start = out.size();
    if (type == D3DPT_TRIANGLEFAN) {
        out.resize(start + 3 * static_cast<size_t>(n - 2));
        WORD* o = out.data() + start;
        for (DWORD t = 0; t + 2 < n; ++t, o += 3)
            o[0] = at(t + 1), o[1] = at(t + 2), o[2] = at(0);
    } else {
        out.resize(start + n);
        WORD* o = out.data() + start;
        for (DWORD k = 0; k < n; ++k)
            o[k] = at(k);
    }
}

// Each present stream copied side by side.
VertexStreams CopyStreams(const VertexStreams& in, DWORD n, Arena& arena) {
    auto copy = [&](const void* from, DWORD stride, DWORD bytes) -> const void* {
        if (!from) return nullptr;
        float* to = arena.Allocate<float>(static_cast<size_t>(n) * bytes / sizeof(float));
        const BYTE* src = static_cast<const BYTE*>(from);
        BYTE* dst = reinterpret_cast<BYTE*>(to);
        if (stride == bytes) {
            std::memcpy(dst, src, static_cast<size_t>(n) * bytes);
        } else {
            for (DWORD i = 0; i < n; ++i)
                std::memcpy(dst + static_cast<size_t>(i) * bytes, src + static_cast<size_t>(i) * stride, bytes);
        }
        return to;
    };
    VertexStreams out;
    out.position = copy(in.position, in.positionStride, 12), out.positionStride = 12;
    out.diffuse = copy(in.diffuse, in.diffuseStride, 4), out.diffuseStride = 4;
    out.specular = copy(in.specular, in.specularStride, 4), out.specularStride = 4;
    for (int t = 0; t < 2; ++t)
        out.tex[t] = copy(in.tex[t], in.texStride[t], 8), out.texStride[t] = 8;
    return out;
}

}  // namespace

void Rasterizer::DrawProcessed(D3DPRIMITIVETYPE type, const D3DMATRIX& worldViewProjection,
                               const D3DMATRIX& worldView, const FogParams& fog, const VertexStreams& in,
                               DWORD vertexCount, const WORD* indices, DWORD indexCount) {
    if (threads_ <= 1 || !in.position || vertexCount == 0) {
        processed_.resize(vertexCount);
        if (in.position) ProcessVertices(worldViewProjection, worldView, fog, in, vertexCount, processed_.data());
        Draw(type, in.position ? processed_.data() : nullptr, vertexCount, indices, indexCount);
        return;
    }
    ++stats_.draws;
    if (!Prepare(false, true)) return;
    if (!JoinOpen(type, worldViewProjection, worldView, fog, in, vertexCount, indices, indexCount)) {
        DrawJob& job = NewJob(DrawJob::kModelVertices, type, vertexCount, indices, indexCount);
        job.streams = CopyStreams(in, vertexCount, work_->queue.Copies());
        job.worldViewProjection = worldViewProjection, job.worldView = worldView, job.fog = fog;
        LeaveOpen(job, JoinableTriangles(type, vertexCount, indices, indexCount));
    }
    CallDone();
}

// Adds the draw to the open job when it would be filled just as a job of its own: a triangle
// list or fan under the open job's context (every state, target and texture image the same) and
// fog, with the same streams present, every index within its own vertices and the whole still
// reachable by 16-bit indices. Its vertices are processed under its own matrices, and its
// triangles follow the open job's as an indexed list, each with its vertices in the order the
// draw alone gives them, then processed, clipped, culled and filled as before: every pixel sees
// the same primitives in the same order.
bool Rasterizer::JoinOpen(D3DPRIMITIVETYPE type, const D3DMATRIX& worldViewProjection, const D3DMATRIX& worldView,
                          const FogParams& fog, const VertexStreams& in, DWORD vertexCount, const WORD* indices,
                          DWORD indexCount) {
    Work& w = *work_;
    DrawJob* open = OpenJobFor(DrawJob::kModelVertices, type, vertexCount, indices, indexCount);
    if (!open) return false;
    DrawJob& job = *open;
    const DWORD base = job.geometry.vertexCount;
    const FogParams& f = job.fog;
    if (f.mode != fog.mode || f.range != fog.range || std::memcmp(&f.start, &fog.start, sizeof f.start) != 0 ||
        std::memcmp(&f.end, &fog.end, sizeof f.end) != 0 ||
        std::memcmp(&f.density, &fog.density, sizeof f.density) != 0)
        return false;
    const VertexStreams& s = job.streams;
    if (!s.diffuse != !in.diffuse || !s.specular != !in.specular || !s.tex[0] != !in.tex[0] ||
        !s.tex[1] != !in.tex[1])
        return false;
    const void* from[5] = {s.position, s.diffuse, s.specular, s.tex[0], s.tex[1]};
    const void* add[5] = {in.position, in.diffuse, in.specular, in.tex[0], in.tex[1]};
    const DWORD strides[5] = {in.positionStride, in.diffuseStride, in.specularStride, in.texStride[0],
                              in.texStride[1]};
    static constexpr DWORD kBytes[5] = {12, 4, 4, 8, 8};
    if (!w.gathered) {
        for (int i = 0; i < 5; ++i) {
            const BYTE* b = static_cast<const BYTE*>(from[i]);
            w.streams[i].assign(b, b ? b + static_cast<size_t>(base) * kBytes[i] : b);
        }
        w.segments.resize(1);
        w.segments[0] = ModelSegment{0, base, job.worldViewProjection, job.worldView};
        GatherOpen();
    }
    for (int i = 0; i < 5; ++i) {
        if (!add[i]) continue;
        std::vector<BYTE>& to = w.streams[i];
        const size_t at = to.size();
        to.resize(at + static_cast<size_t>(vertexCount) * kBytes[i]);
        const BYTE* src = static_cast<const BYTE*>(add[i]);
        if (strides[i] == kBytes[i]) {
            std::memcpy(to.data() + at, src, static_cast<size_t>(vertexCount) * kBytes[i]);
        } else {
            for (DWORD v = 0; v < vertexCount; ++v)
                std::memcpy(to.data() + at + static_cast<size_t>(v) * kBytes[i], src + static_cast<size_t>(v) * strides[i],
                            kBytes[i]);
        }
    }
    // A run of draws under the same matrices is processed as one.
    ModelSegment& last = w.segments.back();
    if (std::memcmp(&last.worldViewProjection, &worldViewProjection, sizeof worldViewProjection) == 0 &&
        std::memcmp(&last.worldView, &worldView, sizeof worldView) == 0)
        last.count += vertexCount;
    else
        w.segments.push_back(ModelSegment{base, vertexCount, worldViewProjection, worldView});
    AppendJoined(type, vertexCount, indices, indexCount, base);
    return true;
}

// Adds a draw of screen-space vertices to the open job of such vertices, as JoinOpen does for
// model-space ones: a triangle list or fan under the same context (which holds the viewport the
// vertices are projected into and whether they are clipped to it). Each vertex is projected
// alone, so the job's vertices come out as the draws' own.
bool Rasterizer::JoinOpenScreen(D3DPRIMITIVETYPE type, const ScreenVertex* v, DWORD vertexCount,
                                const WORD* indices, DWORD indexCount) {
    Work& w = *work_;
    DrawJob* open = OpenJobFor(DrawJob::kScreenVertices, type, vertexCount, indices, indexCount);
    if (!open) return false;
    const DWORD base = open->geometry.vertexCount;
    if (!w.gathered) {
        w.screen.assign(open->screen, open->screen + base);
        GatherOpen();
    }
    w.screen.insert(w.screen.end(), v, v + vertexCount);
    AppendJoined(type, vertexCount, indices, indexCount, base);
    return true;
}

// The open job when a triangle list or fan of vertexCount vertices with vertices of the given
// source may join it: same context, joins allowed, room left for 16-bit indices.
DrawJob* Rasterizer::OpenJobFor(int source, D3DPRIMITIVETYPE type, DWORD vertexCount,
                                const WORD* indices, DWORD indexCount) {
    Work& w = *work_;
    if (!w.open || !w.openJoins || w.open->dc != dc_ || static_cast<int>(w.open->source) != source) return nullptr;
    if (w.open->geometry.vertexCount + vertexCount > kMaxJoinedVertices ||
        !JoinableTriangles(type, vertexCount, indices, indexCount))
        return nullptr;
    return w.open;
}

// A joining draw's triangles after the open job's, its vertices numbered from base.
void Rasterizer::AppendJoined(D3DPRIMITIVETYPE type, DWORD vertexCount, const WORD* indices, DWORD indexCount,
                              DWORD base) {
    Work& w = *work_;
    DrawGeometry& g = w.open->geometry;
    AppendListIndices(type, vertexCount, indices, indexCount, base, w.indices);
    g.vertexCount = base + vertexCount;
    g.indexCount = static_cast<DWORD>(w.indices.size());
}

// The new job is left open for the draws that may join it.
void Rasterizer::LeaveOpen(DrawJob& job, bool joins) {
    Work& w = *work_;
    w.open = &job;
    w.openJoins = joins;
    w.gathered = false;
}

void Rasterizer::GatherOpen() {
    Work& w = *work_;
    DrawGeometry& g = w.open->geometry;
    w.indices.clear();
    AppendListIndices(g.type, g.vertexCount, g.indices, g.indexCount, 0, w.indices);
    g.type = D3DPT_TRIANGLELIST;
    w.gathered = true;
}

// Hands the open job to the workers, its gathered vertices, indices and segments copied where
// the queue keeps its jobs' inputs.
void Rasterizer::PublishOpen() {
    Work& w = *work_;
    if (!w.open) return;
    DrawJob& job = *w.open;
    w.open = nullptr;
    if (w.gathered && job.source == DrawJob::kScreenVertices) {
        Arena& arena = w.queue.Copies();
        job.screen = arena.Copy(w.screen.data(), w.screen.size());
        job.geometry.indices = arena.Copy(w.indices.data(), w.indices.size());
    } else if (w.gathered) {
        Arena& arena = w.queue.Copies();
        const void** to[5] = {&job.streams.position, &job.streams.diffuse, &job.streams.specular,
                              &job.streams.tex[0], &job.streams.tex[1]};
        for (int i = 0; i < 5; ++i)
            if (*to[i]) *to[i] = arena.Copy(w.streams[i].data(), w.streams[i].size());
        job.geometry.indices = arena.Copy(w.indices.data(), w.indices.size());
        // One segment is the job's own matrices.
        if (w.segments.size() > 1) {
            job.segments = arena.Copy(w.segments.data(), w.segments.size());
            job.segmentCount = static_cast<DWORD>(w.segments.size());
        }
    }
    w.queue.Publish();
}

void Rasterizer::DrawScreen(D3DPRIMITIVETYPE type, const ScreenVertex* v, DWORD vertexCount,
                            const WORD* indices, DWORD indexCount, bool clipToViewport) {
    ++stats_.draws;
    if (!v || vertexCount == 0 || !Prepare(true, clipToViewport)) return;
    if (threads_ > 1) {
        if (!JoinOpenScreen(type, v, vertexCount, indices, indexCount)) {
            DrawJob& job = NewJob(DrawJob::kScreenVertices, type, vertexCount, indices, indexCount);
            job.screen = work_->queue.Copies().Copy(v, vertexCount);
            LeaveOpen(job, JoinableTriangles(type, vertexCount, indices, indexCount));
        }
    } else {
        setup_.resize(vertexCount);
        codes_.resize(vertexCount);
        ProjectScreenVertices(v, vertexCount, *dc_, g_->planes, g_->perspective, setup_.data(), codes_.data());
        g_->clip = nullptr;
        DrawNow(setup_.data(), codes_.data(), vertexCount, type, indices, indexCount);
    }
    CallDone();
}

bool CascadeSupported(const RenderStateBlock& rs) {
    for (DWORD s = 0; s < kStageCount; ++s) {
        const DWORD op = rs.Stage(s, D3DTSS_COLOROP);
        if (op == D3DTOP_DISABLE) break;
        auto opOk = [](DWORD o) {
            switch (o) {
                case D3DTOP_DISABLE:
                case D3DTOP_SELECTARG1:
                case D3DTOP_SELECTARG2:
                case D3DTOP_MODULATE:
                case D3DTOP_MODULATE2X:
                case D3DTOP_MODULATE4X:
                case D3DTOP_ADD:
                case D3DTOP_SUBTRACT:
                case D3DTOP_BLENDDIFFUSEALPHA:
                case D3DTOP_BLENDTEXTUREALPHA:
                case D3DTOP_BLENDCURRENTALPHA:
                    return true;
                default:
                    return false;
            }
        };
        auto argOk = [](DWORD a) { return (a & ~D3DTA_SELECTMASK) == 0 && a <= D3DTA_TFACTOR; };
        const DWORD aop = rs.Stage(s, D3DTSS_ALPHAOP);
        if (!opOk(op) || !opOk(aop)) return false;
        if (!argOk(rs.Stage(s, D3DTSS_COLORARG1)) || !argOk(rs.Stage(s, D3DTSS_COLORARG2)) ||
            !argOk(rs.Stage(s, D3DTSS_ALPHAARG1)) || !argOk(rs.Stage(s, D3DTSS_ALPHAARG2)))
            return false;
    }
    return true;
}

}  // namespace host::raster
