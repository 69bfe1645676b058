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
#include "host/raster/pipeline.h"
#include "host/raster/target.h"
#include "host/raster/workers.h"

namespace host::raster {

using namespace detail;

namespace {

// Clip-space points keep w at least this, so that every projection is finite.
constexpr float kMinW = 1.0e-6f;

bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The attributes of a clip-space vertex (Attrs), times q when perspective-correct, four at a time.
void VertexAttrs(const ClipVertex& c, bool perspective, float q, float* a) {
    const __m128i zero = _mm_setzero_si128();
    auto channels = [&](D3DCOLOR colour) {  // b, g, r, a
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(colour));
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    };
    __m128 diffuse = channels(c.diffuse), uv = _mm_loadu_ps(&c.u0), specular = channels(c.specular);
    // The fog factor takes the specular alpha's place.
    const __m128 fog = _mm_set_ss(c.fog * 255.0f);
    specular = _mm_shuffle_ps(specular, _mm_shuffle_ps(fog, specular, _MM_SHUFFLE(2, 2, 0, 0)),
                              _MM_SHUFFLE(0, 2, 1, 0));
    if (perspective) {
        const __m128 Q = _mm_set1_ps(q);
        diffuse = _mm_mul_ps(diffuse, Q), uv = _mm_mul_ps(uv, Q), specular = _mm_mul_ps(specular, Q);
    }
    _mm_storeu_ps(a + kB, diffuse);
    _mm_storeu_ps(a + kU0, uv);
    _mm_storeu_ps(a + kSB, specular);
}

// Flat shading: `to` takes the colours (not the fog) of `from`, which leads its primitive.
constexpr int kColourAttrs[] = {kB, kG, kR, kA, kSB, kSG, kSR};
void TakeColours(const SetupVertex& from, SetupVertex& to) {
    for (int i : kColourAttrs)
        to.a[i] = from.a[i] / from.q * to.q;
}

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

// The clip planes four at a time: a bit of the clip code for each plane a point is outside of.
struct PlaneLanes {
    __m128 a[2], b[2], c[2], d[2], e[2];

    explicit PlaneLanes(const ClipPlane* planes) {
        float v[5][8];
        for (int p = 0; p < 8; ++p) {
            // The eighth lane is a plane nothing is outside of.
            const ClipPlane pl = p < static_cast<int>(kPlaneCount) ? planes[p] : ClipPlane{0, 0, 0, 0, 1.0f};
            v[0][p] = pl.a, v[1][p] = pl.b, v[2][p] = pl.c, v[3][p] = pl.d, v[4][p] = pl.e;
        }
        for (int h = 0; h < 2; ++h) {
            a[h] = _mm_loadu_ps(v[0] + 4 * h), b[h] = _mm_loadu_ps(v[1] + 4 * h);
            c[h] = _mm_loadu_ps(v[2] + 4 * h), d[h] = _mm_loadu_ps(v[3] + 4 * h);
            e[h] = _mm_loadu_ps(v[4] + 4 * h);
        }
    }
    // a x + b y + c z + d w + e < 0, summed in that order.
    uint32_t Outside(const ClipVertex& p) const {
        const __m128 X = _mm_set1_ps(p.x), Y = _mm_set1_ps(p.y), Z = _mm_set1_ps(p.z), W = _mm_set1_ps(p.w);
        uint32_t code = 0;
        for (int h = 0; h < 2; ++h) {
            __m128 dist = _mm_add_ps(_mm_mul_ps(a[h], X), _mm_mul_ps(b[h], Y));
            dist = _mm_add_ps(_mm_add_ps(_mm_add_ps(dist, _mm_mul_ps(c[h], Z)), _mm_mul_ps(d[h], W)), e[h]);
            code |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(dist, _mm_setzero_ps()))) << (4 * h);
        }
        return code;
    }
};
static_assert(kPlaneCount <= 8);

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
    Arena arena;  // the queued draws' vertices, codes and indices
    DrawPool draws;
    std::vector<Batch> batches;
    bool pending = false;  // known to FinishDrawing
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
    if (work_->queue.Running()) RunQueue();
    CountPixels();
    if (work_->pending) {
        RemovePending(this);
        work_->pending = false;
    }
}

const Rasterizer::Stats& Rasterizer::GetStats() {
    Finish();
    return stats_;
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
    work_->queue.Finish();
    // Only the current draw's context may still be needed, and its vertices while it goes on.
    work_->draws.KeepLast();
    if (!drawing_) work_->arena.Clear();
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

template <typename T>
T* Rasterizer::DrawArray(std::vector<T>& own, DWORD count) {
    if (threads_ <= 1) {
        own.resize(count);
        return own.data();
    }
    return work_->arena.Allocate<T>(count);
}

template <typename T>
const T* Rasterizer::Keep(const T* data, DWORD count) {
    return threads_ <= 1 || !data ? data : work_->arena.Copy(data, count);
}

template <typename Setup>
void Rasterizer::Queue(const DrawContext* dc, const Setup& s) {
    JobQueue& q = ReadyQueue(Bounds(s));
    if constexpr (std::is_same_v<Setup, ClearSetup>)
        q.Add(s);
    else
        q.Add(dc, s);
}

// A draw or clear has been given: without deferring, its pixels are filled before it returns.
void Rasterizer::CallDone() {
    drawing_ = false;
    // Filled on this thread, the last pixels may still wait in the batch.
    if (threads_ <= 1) FlushBatch(work_->batches[0]);
    if (work_->queue.Running()) work_->queue.PublishIfIdle();
    if (!deferred_) Finish();
}

QueuedDraw& Rasterizer::NewDraw() {
    // Without queued work no draw or what it kept is referred to any more.
    if (work_->queue.Empty()) {
        work_->draws.Clear();
        work_->arena.Clear();
    }
    return work_->draws.New();
}

template <typename Setup>
void Rasterizer::Emit(const Setup& s) {
    if (threads_ <= 1) {
        Fill(*dc_, s, FillRect{}, work_->batches[0]);
        return;
    }
    Queue(dc_, s);
}

void Rasterizer::EmitLine(const SetupVertex& a, const SetupVertex& b) {
    LineSetup l;
    if (SetupLine(*dc_, a, b, l)) Emit(l);
}

void Rasterizer::EmitPoint(const SetupVertex& v) {
    PointSetup p;
    if (SetupPoint(*dc_, v, p)) Emit(p);
}

void Rasterizer::Clear(const PixelView& view, const RECT* rect, uint32_t value) {
    const RECT r = Intersect(rect, view);
    if (r.left >= r.right || r.top >= r.bottom) return;
    const ClearSetup c{view, r, value};
    if (threads_ <= 1) {
        Fill(c, FillRect{});
    } else {
        Queue(nullptr, c);
    }
    CallDone();
}

void Rasterizer::SetColorTarget(const PixelView& color) {
    color_ = color;
}

void Rasterizer::SetDepthTarget(const PixelView* depth) {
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
    Clear(depth_, rect, value);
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

bool Rasterizer::Prepare(bool screen, bool clipToViewport) {
    if (!color_.bits || color_.width <= 0 || color_.height <= 0) return false;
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
        if (st.colorOp == D3DTOP_DISABLE || st.colorOp == 0) break;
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
    }
    return true;
}

namespace {

// Calls point(i) and line(a, b) for the points and lines of a draw, in order, skipping those
// with an index beyond the vertices.
template <typename Point, typename Line>
void AssemblePointsAndLines(D3DPRIMITIVETYPE type, const WORD* indices, DWORD indexCount, DWORD vertexCount,
                            Point point, Line line) {
    const DWORD n = indices ? indexCount : vertexCount;
    auto index = [&](DWORD k) -> DWORD { return indices ? indices[k] : k; };
    auto valid = [&](DWORD i) { return i < vertexCount; };
    if (type == D3DPT_POINTLIST) {
        for (DWORD k = 0; k < n; ++k)
            if (valid(index(k))) point(index(k));
        return;
    }
    if (type == D3DPT_LINELIST || type == D3DPT_LINESTRIP) {
        const bool list = type == D3DPT_LINELIST;
        const DWORD lines = list ? n / 2 : (n ? n - 1 : 0);
        for (DWORD l = 0; l < lines; ++l) {
            const DWORD a = index(list ? 2 * l : l), b = index(list ? 2 * l + 1 : l + 1);
            if (valid(a) && valid(b)) line(a, b);
        }
    }
}

bool IsTriangles(D3DPRIMITIVETYPE type) {
    return type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN;
}

}  // namespace

// The triangles the drawing thread assembles itself: filled at once on one thread; otherwise
// only those of fill modes other than solid come here, as lines and points for the queue.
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

namespace {

// The triangles a clipped triangle becomes, gathered for the queue.
struct ClippedSink {
    SetupVertex out[3 * (kMaxPolygon - 2)];
    DWORD n = 0;

    bool MayTouch(const SetupVertex&, const SetupVertex&, const SetupVertex&) const { return true; }
    void Triangle(const SetupVertex& a, const SetupVertex& b, const SetupVertex& c, const SnappedTriangle&) {
        out[n++] = a, out[n++] = b, out[n++] = c;
    }
    // Queued for solid fill alone.
    void Line(const SetupVertex&, const SetupVertex&) {}
    void Point(const SetupVertex&) {}
};

}  // namespace

// Queues a triangle of a geometry within the box of its vertices.
inline void Rasterizer::QueueTriangle(const DrawGeometry& g, const DWORD* ids, DWORD flat) {
    const FillRect bounds = PixelBox(*dc_, g.vertices[ids[0]], g.vertices[ids[1]], g.vertices[ids[2]]);
    JobQueue& q = work_->queue;
    if (!q.Running() || q.Full() || !q.Fits(bounds)) ReadyQueue(bounds);
    q.Add(dc_, TriangleJob{&g, {ids[0], ids[1], ids[2]}, flat}, bounds);
}

// A triangle that needs clipping is clipped here, once, and queued as the triangles it becomes.
void Rasterizer::QueueClipped(const DrawGeometry& g, const DWORD* ids, DWORD flat) {
    ClippedSink sink;
    if (g.screen)
        AssembleScreenTriangle(g, ids, flat, sink);
    else
        AssembleClipTriangle(g, ids, flat, sink);
    if (!sink.n) return;
    DrawGeometry& clipped = *work_->arena.Allocate<DrawGeometry>(1);
    clipped = g;
    clipped.type = D3DPT_TRIANGLELIST;
    clipped.vertices = work_->arena.Copy(sink.out, sink.n);
    uint32_t* codes = work_->arena.Allocate<uint32_t>(sink.n);
    std::fill(codes, codes + sink.n, 0u);
    clipped.codes = codes;
    clipped.vertexCount = sink.n;
    clipped.indices = nullptr, clipped.indexCount = 0;
    // Assembled as they are: already clipped, flat-shaded and projected.
    clipped.screen = true, clipped.flat = false, clipped.clip = nullptr;
    for (DWORD k = 0; k < sink.n; k += 3) {
        const DWORD sub[3] = {k, k + 1, k + 2};
        QueueTriangle(clipped, sub, k);
    }
}

void Rasterizer::DrawTriangles() {
    DrawGeometry& g = *g_;
    const DWORD n = TriangleCount(g);
    if (threads_ <= 1 || g.fill != D3DFILL_SOLID) {
        DrawingSink sink{*this};
        AssembleTriangles(g, 0, n, sink);
        return;
    }
    // What the threads that fill will read stays until the queue has run.
    g.indices = Keep(g.indices, g.indexCount);
    for (DWORD t = 0; t < n; ++t) {
        DWORD ids[3], flat;
        if (!TriangleAt(g, t, ids, &flat)) continue;
        const uint32_t c0 = g.codes[ids[0]], c1 = g.codes[ids[1]], c2 = g.codes[ids[2]];
        if ((c0 & c1 & c2 & kRejectMask) || ((c0 | c1 | c2) & kBad)) continue;
        if ((c0 | c1 | c2) & kClipMask)
            QueueClipped(g, ids, flat);
        else
            QueueTriangle(g, ids, flat);
    }
}

void Rasterizer::Draw(D3DPRIMITIVETYPE type, const ClipVertex* v, DWORD vertexCount, const WORD* indices,
                      DWORD indexCount) {
    ++stats_.draws;
    if (!v || vertexCount == 0 || !Prepare(false, true)) return;
    drawing_ = true;
    DrawGeometry& g = *g_;
    const PlaneSet& ps = g.planes;
    const float depthMax = ps.depthMax;
    const bool perspective = g.perspective;
    SetupVertex* setup = DrawArray(setup_, vertexCount);
    uint32_t* codes = DrawArray(codes_, vertexCount);
    const PlaneLanes lanes(ps.planes);
    uint32_t any = 0;
    for (DWORD i = 0; i < vertexCount; ++i) {
        const ClipVertex& c = v[i];
        uint32_t code = lanes.Outside(c);
        if (!Finite(c.x, c.y, c.z, c.w)) code = kBad;
        if (c.x < viewport_.clipX * c.w) code |= kOutLeft;
        if (c.x > (viewport_.clipX + viewport_.clipWidth) * c.w) code |= kOutRight;
        if (c.y > viewport_.clipY * c.w) code |= kOutTop;
        if (c.y < (viewport_.clipY - viewport_.clipHeight) * c.w) code |= kOutBottom;
        codes[i] = code;
        any |= code;
        if (code & (kClipMask | kBad)) continue;
        SetupVertex& s = setup[i];
        const float q = 1.0f / c.w;
        s.x = c.x * q * ps.map.scaleX + ps.map.offsetX;
        s.y = c.y * q * ps.map.scaleY + ps.map.offsetY;
        s.z = (c.z * q * ps.map.scaleZ + ps.map.offsetZ) * depthMax;
        s.q = perspective ? q : 1.0f;
        VertexAttrs(c, perspective, q, s.a);
    }
    g.type = type;
    g.vertices = setup, g.codes = codes, g.vertexCount = vertexCount;
    g.indices = indices, g.indexCount = indexCount;
    if (IsTriangles(type)) {
        // Clipping and flat shading read the clip-space vertices.
        g.clip = (any & kClipMask) || g.flat ? Keep(v, vertexCount) : nullptr;
        DrawTriangles();
    } else {
        AssemblePointsAndLines(
            type, indices, indexCount, vertexCount,
            [&](DWORD i) {
                if (!(codes[i] & (kRejectMask | kBad))) EmitPoint(setup[i]);
            },
            [&](DWORD a, DWORD b) { DrawClipLine(v, a, b); });
    }
    CallDone();
}

void Rasterizer::DrawClipLine(const ClipVertex* v, DWORD i0, DWORD i1) {
    const DrawGeometry& g = *g_;
    const uint32_t c0 = g.codes[i0], c1 = g.codes[i1];
    if ((c0 & c1 & kRejectMask) || ((c0 | c1) & kBad)) return;
    if (!((c0 | c1) & kClipMask)) {
        SetupVertex b = g.vertices[i1];
        if (g.flat) TakeColours(g.vertices[i0], b);
        EmitLine(g.vertices[i0], b);
        return;
    }
    ClipPoint p[2];
    ToClipPoint(v[i0], p[0]);
    ToClipPoint(v[i1], p[1]);
    if (g.flat)
        for (int i : kColourAttrs)
            p[1].a[i] = p[0].a[i];
    if (!ClipLine(p[0], p[1], g.planes.planes, (c0 | c1) & kClipMask)) return;
    SetupVertex s[2];
    for (int k = 0; k < 2; ++k)
        Project(p[k], g.planes, g.perspective, s[k]);
    EmitLine(s[0], s[1]);
}

void Rasterizer::DrawScreen(D3DPRIMITIVETYPE type, const ScreenVertex* v, DWORD vertexCount,
                            const WORD* indices, DWORD indexCount, bool clipToViewport) {
    ++stats_.draws;
    if (!v || vertexCount == 0 || !Prepare(true, clipToViewport)) return;
    drawing_ = true;
    const DrawContext& dc = *dc_;
    DrawGeometry& g = *g_;
    const PlaneSet& ps = g.planes;
    const bool perspective = g.perspective;
    SetupVertex* setup = DrawArray(setup_, vertexCount);
    uint32_t* codes = DrawArray(codes_, vertexCount);
    for (DWORD i = 0; i < vertexCount; ++i) {
        const ScreenVertex& c = v[i];
        SetupVertex& s = setup[i];
        s.x = c.sx, s.y = c.sy, s.z = c.sz * dc.depthMax;
        // The fog factor of a screen-space vertex is its specular alpha.
        Attrs(c.diffuse, c.specular, c.u0, c.v0, c.u1, c.v1, static_cast<float>(c.specular >> 24), s.a);
        s.q = perspective ? c.rhw : 1.0f;
        if (perspective)
            for (float& a : s.a)
                a *= c.rhw;
        uint32_t code = 0;
        for (uint32_t p = kGuardLeft; p <= kGuardBottom; ++p)
            if (ps.planes[p].Distance(s) < 0.0f) code |= 1u << p;
        if (s.x < dc.scissorLeft) code |= kOutLeft;
        if (s.x > dc.scissorRight) code |= kOutRight;
        if (s.y < dc.scissorTop) code |= kOutTop;
        if (s.y > dc.scissorBottom) code |= kOutBottom;
        if (!Finite(c.sx, c.sy, c.sz, 0.0f)) code = kBad;
        codes[i] = code;
    }
    g.type = type;
    g.vertices = setup, g.codes = codes, g.vertexCount = vertexCount;
    g.indices = indices, g.indexCount = indexCount;
    g.clip = nullptr;
    if (IsTriangles(type)) {
        DrawTriangles();
    } else {
        AssemblePointsAndLines(
            type, indices, indexCount, vertexCount,
            [&](DWORD i) {
                if (!(codes[i] & (kClipMask | kBad))) EmitPoint(setup[i]);
            },
            [&](DWORD a, DWORD b) { DrawScreenLine(a, b); });
    }
    CallDone();
}

void Rasterizer::DrawScreenLine(DWORD i0, DWORD i1) {
    const DrawGeometry& g = *g_;
    const uint32_t c0 = g.codes[i0], c1 = g.codes[i1];
    if ((c0 & c1 & kRejectMask) || ((c0 | c1) & kBad)) return;
    SetupVertex a = g.vertices[i0], b = g.vertices[i1];
    if (g.flat) TakeColours(a, b);
    if (((c0 | c1) & kClipMask) && !ClipLine(a, b, g.planes.planes, (c0 | c1) & kClipMask)) return;
    EmitLine(a, b);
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
