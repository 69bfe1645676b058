#include "host/raster/rasterizer.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <type_traits>

#include "host/raster/clip.h"
#include "host/raster/jobs.h"
#include "host/raster/pipeline.h"
#include "host/raster/target.h"
#include "host/raster/workers.h"

namespace host::raster {

using namespace detail;

namespace {

// Clip planes, in the order of their bits in a vertex's code.
enum : uint32_t {
    kPlaneW,
    kPlaneNear,
    kPlaneFar,
    kGuardLeft,
    kGuardRight,
    kGuardTop,
    kGuardBottom,
    kPlaneCount,
};
constexpr uint32_t kClipMask = (1u << kPlaneCount) - 1;
// Outside the viewport's sides: such triangles are not clipped against them (the scissor
// rectangle keeps their pixels in), only rejected when all vertices lie beyond one side.
constexpr uint32_t kOutLeft = 1u << 8, kOutRight = 1u << 9, kOutTop = 1u << 10, kOutBottom = 1u << 11;
constexpr uint32_t kRejectMask = kClipMask | kOutLeft | kOutRight | kOutTop | kOutBottom;
// A position that is not a finite number: its primitives are dropped.
constexpr uint32_t kBad = 1u << 12;
// Clip-space points keep w at least this, so that every projection is finite.
constexpr float kMinW = 1.0e-6f;

bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

void ColorAttrs(D3DCOLOR c, float* a) {
    a[0] = static_cast<float>(c & 0xFF);
    a[1] = static_cast<float>((c >> 8) & 0xFF);
    a[2] = static_cast<float>((c >> 16) & 0xFF);
    a[3] = static_cast<float>(c >> 24);
}

void Attrs(D3DCOLOR diffuse, D3DCOLOR specular, float u0, float v0, float u1, float v1, float fog, float* a) {
    ColorAttrs(diffuse, a + kB);
    a[kU0] = u0, a[kV0] = v0, a[kU1] = u1, a[kV1] = v1;
    ColorAttrs(specular, a + kSB);
    a[kFog] = fog;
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

struct Rasterizer::PlaneSet {
    ClipPlane planes[kPlaneCount];
    ScreenMapping map;
    float guardLeft, guardRight, guardTop, guardBottom;
};

// What waits to be filled, the contexts of its draws and each filling thread's batch.
struct Rasterizer::Work {
    JobQueue queue;
    std::deque<DrawContext> contexts;
    std::vector<Batch> batches;
    bool pending = false;  // known to FinishDrawing
};

Rasterizer::Rasterizer() : work_(std::make_unique<Work>()), planes_(std::make_unique<PlaneSet>()) {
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

void Rasterizer::SetBandRows(int rows) {
    Finish();
    work_->queue.SetBandRows(rows);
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
    for (Batch& b : work_->batches) {
        stats_.pixels += b.written;
        b.written = 0;
    }
}

void Rasterizer::RunQueue() {
    work_->queue.Finish();
    // Only the current draw's context may still be needed.
    while (work_->contexts.size() > 1)
        work_->contexts.pop_front();
}

// The queue, running with room for a job down to row `bottom`: the first job of a run starts the
// workers (once other rasterizers' work is done, as the pool serves one run at a time).
JobQueue& Rasterizer::ReadyQueue(int bottom) {
    JobQueue& q = work_->queue;
    if (q.Running() && (q.Full() || !q.Fits(bottom))) RunQueue();
    if (!q.Running()) {
        FinishDrawing();
        if (!work_->pending) {
            AddPending(this);
            work_->pending = true;
        }
        q.Begin(threads_, std::max({color_.height, depth_.height, bottom}), work_->batches);
    }
    return q;
}

template <typename Setup>
void Rasterizer::Queue(const DrawContext* dc, const Setup& s) {
    JobQueue& q = ReadyQueue(BottomRow(s));
    if constexpr (std::is_same_v<Setup, ClearSetup>)
        q.Add(s);
    else
        q.Add(dc, s);
}

// A draw or clear has been given: without deferring, its pixels are filled before it returns.
void Rasterizer::CallDone() {
    // Filled on this thread, the last pixels may still wait in the batch.
    if (threads_ <= 1) FlushBatch(work_->batches[0]);
    if (!deferred_) Finish();
}

DrawContext& Rasterizer::NewContext() {
    // Without queued work no context is referred to any more.
    if (work_->queue.Empty()) work_->contexts.clear();
    return work_->contexts.emplace_back();
}

template <typename Setup>
void Rasterizer::Emit(const Setup& s) {
    if (threads_ <= 1) {
        Fill(*dc_, s, INT_MIN, INT_MAX, work_->batches[0]);
        return;
    }
    Queue(dc_, s);
}

void Rasterizer::EmitTriangle(const SetupVertex& a, const SetupVertex& b, const SetupVertex& c,
                              const SnappedTriangle& snapped) {
    if (threads_ <= 1) {
        TriangleSetup t;
        if (SetupTriangle(*dc_, a, b, c, snapped, t)) Emit(t);
        return;
    }
    // Set up where the workers will read it: its rows lie within the scissor.
    JobQueue& q = ReadyQueue(dc_->scissorBottom);
    if (SetupTriangle(*dc_, a, b, c, snapped, q.NextTriangle())) q.AddNextTriangle(dc_);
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
        Fill(c, INT_MIN, INT_MAX);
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
    dc_ = &NewContext();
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
    perspective_ = rs.Render(D3DRENDERSTATE_TEXTUREPERSPECTIVE) != 0;
    InterpChoice interp;
    interp.perspective = perspective_;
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

    flat_ = rs.Render(D3DRENDERSTATE_SHADEMODE) == D3DSHADE_FLAT;
    cull_ = rs.Render(D3DRENDERSTATE_CULLMODE);
    fill_ = rs.Render(D3DRENDERSTATE_FILLMODE);

    // Clip planes: the view volume's depth range and w >= 0, and a guard band far enough
    // beyond the scissor rectangle that positions stay exact in fixed point.
    PlaneSet& ps = *planes_;
    ps.guardLeft = static_cast<float>(dc.scissorLeft) - kGuardBand;
    ps.guardRight = static_cast<float>(dc.scissorRight) + kGuardBand;
    ps.guardTop = static_cast<float>(dc.scissorTop) - kGuardBand;
    ps.guardBottom = static_cast<float>(dc.scissorBottom) + kGuardBand;
    if (screen) {
        ps.planes[kPlaneW] = {0, 0, 0, 1};
        ps.planes[kPlaneNear] = {0, 0, 0, 1};
        ps.planes[kPlaneFar] = {0, 0, 0, 1};
        ps.planes[kGuardLeft] = {1, 0, 0, -ps.guardLeft};
        ps.planes[kGuardRight] = {-1, 0, 0, ps.guardRight};
        ps.planes[kGuardTop] = {0, 1, 0, -ps.guardTop};
        ps.planes[kGuardBottom] = {0, -1, 0, ps.guardBottom};
    } else {
        const ScreenMapping m = MappingOf(viewport_);
        ps.map = m;
        ps.planes[kPlaneW] = {0, 0, 0, 1, -kMinW};
        ps.planes[kPlaneNear] = {0, 0, 1, -viewport_.minZ};
        ps.planes[kPlaneFar] = {0, 0, -1, viewport_.maxZ};
        ps.planes[kGuardLeft] = {m.scaleX, 0, 0, m.offsetX - ps.guardLeft};
        ps.planes[kGuardRight] = {-m.scaleX, 0, 0, ps.guardRight - m.offsetX};
        ps.planes[kGuardTop] = {0, m.scaleY, 0, m.offsetY - ps.guardTop};
        ps.planes[kGuardBottom] = {0, -m.scaleY, 0, ps.guardBottom - m.offsetY};
    }
    return true;
}

namespace {

// Index of vertex k of triangle t of a list, strip or fan, and the vertex whose colours a flat
// triangle takes.
struct TriangleOrder {
    DWORD count;
    void (*get)(DWORD t, DWORD* i, DWORD* flat);
};

TriangleOrder OrderOf(D3DPRIMITIVETYPE type, DWORD n) {
    switch (type) {
        case D3DPT_TRIANGLELIST:
            return {n / 3, [](DWORD t, DWORD* i, DWORD* flat) {
                        i[0] = 3 * t, i[1] = 3 * t + 1, i[2] = 3 * t + 2, *flat = i[0];
                    }};
        case D3DPT_TRIANGLESTRIP:
            // Odd triangles swap their first two vertices to keep the strip's winding.
            return {n >= 3 ? n - 2 : 0, [](DWORD t, DWORD* i, DWORD* flat) {
                        i[0] = (t & 1) ? t + 1 : t, i[1] = (t & 1) ? t : t + 1, i[2] = t + 2, *flat = t;
                    }};
        case D3DPT_TRIANGLEFAN:
            return {n >= 3 ? n - 2 : 0, [](DWORD t, DWORD* i, DWORD* flat) {
                        i[0] = t + 1, i[1] = t + 2, i[2] = 0, *flat = t + 1;
                    }};
        default:
            return {0, nullptr};
    }
}

// Calls point(i), line(a, b) and triangle(i0, i1, i2, flat) for the primitives of a draw, in
// order, skipping those with an index beyond the vertices.
template <typename Point, typename Line, typename Tri>
void Assemble(D3DPRIMITIVETYPE type, const WORD* indices, DWORD indexCount, DWORD vertexCount, Point point,
              Line line, Tri triangle) {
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
        return;
    }
    const TriangleOrder order = OrderOf(type, n);
    for (DWORD t = 0; t < order.count; ++t) {
        DWORD k[3], flat;
        order.get(t, k, &flat);
        const DWORD i0 = index(k[0]), i1 = index(k[1]), i2 = index(k[2]), f = index(flat);
        if (valid(i0) && valid(i1) && valid(i2)) triangle(i0, i1, i2, f);
    }
}

}  // namespace

void Rasterizer::Triangle(const SetupVertex& a, const SetupVertex& b, const SetupVertex& c) {
    SnappedTriangle snapped;
    if (!SnapTriangle(a, b, c, snapped)) return;
    const int64_t area = snapped.area;
    if (cull_ == D3DCULL_CCW && area < 0) return;
    if (cull_ == D3DCULL_CW && area > 0) return;
    switch (fill_) {
        case D3DFILL_POINT:
            EmitPoint(a), EmitPoint(b), EmitPoint(c);
            break;
        case D3DFILL_WIREFRAME:
            EmitLine(a, b), EmitLine(b, c), EmitLine(c, a);
            break;
        default:
            ++stats_.triangles;
            EmitTriangle(a, b, c, snapped);
            break;
    }
}

void Rasterizer::Draw(D3DPRIMITIVETYPE type, const ClipVertex* v, DWORD vertexCount, const WORD* indices,
                      DWORD indexCount) {
    ++stats_.draws;
    if (!v || vertexCount == 0 || !Prepare(false, true)) return;
    const PlaneSet& ps = *planes_;
    const float depthMax = dc_->depthMax;
    setup_.resize(vertexCount);
    codes_.resize(vertexCount);
    const PlaneLanes lanes(ps.planes);
    for (DWORD i = 0; i < vertexCount; ++i) {
        const ClipVertex& c = v[i];
        uint32_t code = lanes.Outside(c);
        if (!Finite(c.x, c.y, c.z, c.w)) code = kBad;
        if (c.x < viewport_.clipX * c.w) code |= kOutLeft;
        if (c.x > (viewport_.clipX + viewport_.clipWidth) * c.w) code |= kOutRight;
        if (c.y > viewport_.clipY * c.w) code |= kOutTop;
        if (c.y < (viewport_.clipY - viewport_.clipHeight) * c.w) code |= kOutBottom;
        codes_[i] = code;
        if (code & (kClipMask | kBad)) continue;
        SetupVertex& s = setup_[i];
        const float q = 1.0f / c.w;
        s.x = c.x * q * ps.map.scaleX + ps.map.offsetX;
        s.y = c.y * q * ps.map.scaleY + ps.map.offsetY;
        s.z = (c.z * q * ps.map.scaleZ + ps.map.offsetZ) * depthMax;
        s.q = perspective_ ? q : 1.0f;
        VertexAttrs(c, perspective_, q, s.a);
    }
    Assemble(
        type, indices, indexCount, vertexCount,
        [&](DWORD i) {
            if (!(codes_[i] & (kRejectMask | kBad))) EmitPoint(setup_[i]);
        },
        [&](DWORD a, DWORD b) { DrawClipLine(v, a, b); },
        [&](DWORD i0, DWORD i1, DWORD i2, DWORD flat) { DrawClipTriangle(v, i0, i1, i2, flat); });
    CallDone();
}

void Rasterizer::DrawClipTriangle(const ClipVertex* v, DWORD i0, DWORD i1, DWORD i2, DWORD flat) {
    const uint32_t c0 = codes_[i0], c1 = codes_[i1], c2 = codes_[i2];
    if ((c0 & c1 & c2 & kRejectMask) || ((c0 | c1 | c2) & kBad)) return;
    auto flatten = [&](SetupVertex& s, float q) {
        // Flat shading: every vertex takes the colours of the flat vertex.
        float a[kAttrCount];
        const ClipVertex& f = v[flat];
        Attrs(f.diffuse, f.specular, 0, 0, 0, 0, 0, a);
        for (int i : {kB, kG, kR, kA, kSB, kSG, kSR})
            s.a[i] = a[i] * q;
    };
    if (!((c0 | c1 | c2) & kClipMask)) {
        if (!flat_) {
            Triangle(setup_[i0], setup_[i1], setup_[i2]);
            return;
        }
        SetupVertex s[3] = {setup_[i0], setup_[i1], setup_[i2]};
        for (SetupVertex& x : s)
            flatten(x, x.q);
        Triangle(s[0], s[1], s[2]);
        return;
    }
    ClipPoint poly[kMaxPolygon];
    const DWORD ids[3] = {i0, i1, i2};
    for (int k = 0; k < 3; ++k) {
        const ClipVertex& c = v[ids[k]];
        ClipPoint& p = poly[k];
        p.x = c.x, p.y = c.y, p.z = c.z, p.w = c.w;
        Attrs(c.diffuse, c.specular, c.u0, c.v0, c.u1, c.v1, c.fog * 255.0f, p.a);
    }
    const int n = ClipPolygon(poly, 3, planes_->planes, (c0 | c1 | c2) & kClipMask);
    if (n < 3) return;
    const PlaneSet& ps = *planes_;
    SetupVertex s[kMaxPolygon];
    for (int k = 0; k < n; ++k) {
        const ClipPoint& c = poly[k];
        const float q = 1.0f / c.w;
        SetupVertex& o = s[k];
        o.x = c.x * q * ps.map.scaleX + ps.map.offsetX;
        o.y = c.y * q * ps.map.scaleY + ps.map.offsetY;
        o.z = (c.z * q * ps.map.scaleZ + ps.map.offsetZ) * dc_->depthMax;
        o.q = perspective_ ? q : 1.0f;
        for (int i = 0; i < kAttrCount; ++i)
            o.a[i] = c.a[i] * o.q;
        if (flat_) flatten(o, o.q);
    }
    if (fill_ == D3DFILL_WIREFRAME) {
        // The outline of the clipped polygon, when it faces the right way.
        int64_t area = 0;
        for (int k = 1; k + 1 < n; ++k)
            area += SnappedArea(s[0], s[k], s[k + 1]);
        if (area == 0 || (cull_ == D3DCULL_CCW && area < 0) || (cull_ == D3DCULL_CW && area > 0)) return;
        for (int k = 0; k < n; ++k)
            EmitLine(s[k], s[(k + 1) % n]);
        return;
    }
    for (int k = 1; k + 1 < n; ++k)
        Triangle(s[0], s[k], s[k + 1]);
}

void Rasterizer::DrawClipLine(const ClipVertex* v, DWORD i0, DWORD i1) {
    const uint32_t c0 = codes_[i0], c1 = codes_[i1];
    if ((c0 & c1 & kRejectMask) || ((c0 | c1) & kBad)) return;
    if (!((c0 | c1) & kClipMask)) {
        SetupVertex b = setup_[i1];
        if (flat_) TakeColours(setup_[i0], b);
        EmitLine(setup_[i0], b);
        return;
    }
    ClipPoint p[2];
    const DWORD ids[2] = {i0, i1};
    for (int k = 0; k < 2; ++k) {
        const ClipVertex& c = v[ids[k]];
        p[k].x = c.x, p[k].y = c.y, p[k].z = c.z, p[k].w = c.w;
        Attrs(c.diffuse, c.specular, c.u0, c.v0, c.u1, c.v1, c.fog * 255.0f, p[k].a);
    }
    if (flat_)
        for (int i : kColourAttrs)
            p[1].a[i] = p[0].a[i];
    if (!ClipLine(p[0], p[1], planes_->planes, (c0 | c1) & kClipMask)) return;
    const PlaneSet& ps = *planes_;
    SetupVertex s[2];
    for (int k = 0; k < 2; ++k) {
        const float q = 1.0f / p[k].w;
        s[k].x = p[k].x * q * ps.map.scaleX + ps.map.offsetX;
        s[k].y = p[k].y * q * ps.map.scaleY + ps.map.offsetY;
        s[k].z = (p[k].z * q * ps.map.scaleZ + ps.map.offsetZ) * dc_->depthMax;
        s[k].q = perspective_ ? q : 1.0f;
        for (int i = 0; i < kAttrCount; ++i)
            s[k].a[i] = p[k].a[i] * s[k].q;
    }
    EmitLine(s[0], s[1]);
}

void Rasterizer::DrawScreen(D3DPRIMITIVETYPE type, const ScreenVertex* v, DWORD vertexCount,
                            const WORD* indices, DWORD indexCount, bool clipToViewport) {
    ++stats_.draws;
    if (!v || vertexCount == 0 || !Prepare(true, clipToViewport)) return;
    const DrawContext& dc = *dc_;
    const PlaneSet& ps = *planes_;
    setup_.resize(vertexCount);
    codes_.resize(vertexCount);
    for (DWORD i = 0; i < vertexCount; ++i) {
        const ScreenVertex& c = v[i];
        SetupVertex& s = setup_[i];
        s.x = c.sx, s.y = c.sy, s.z = c.sz * dc.depthMax;
        // The fog factor of a screen-space vertex is its specular alpha.
        Attrs(c.diffuse, c.specular, c.u0, c.v0, c.u1, c.v1, static_cast<float>(c.specular >> 24), s.a);
        s.q = perspective_ ? c.rhw : 1.0f;
        if (perspective_)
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
        codes_[i] = code;
    }
    Assemble(
        type, indices, indexCount, vertexCount,
        [&](DWORD i) {
            if (!(codes_[i] & (kClipMask | kBad))) EmitPoint(setup_[i]);
        },
        [&](DWORD a, DWORD b) { DrawScreenLine(a, b); },
        [&](DWORD i0, DWORD i1, DWORD i2, DWORD flat) { DrawScreenTriangle(i0, i1, i2, flat); });
    CallDone();
}

void Rasterizer::DrawScreenTriangle(DWORD i0, DWORD i1, DWORD i2, DWORD flat) {
    const uint32_t c0 = codes_[i0], c1 = codes_[i1], c2 = codes_[i2];
    if ((c0 & c1 & c2 & kRejectMask) || ((c0 | c1 | c2) & kBad)) return;
    SetupVertex poly[kMaxPolygon] = {setup_[i0], setup_[i1], setup_[i2]};
    if (flat_) {
        const SetupVertex& f = setup_[flat];
        for (SetupVertex& s : poly)
            for (int i : {kB, kG, kR, kA, kSB, kSG, kSR})
                s.a[i] = f.a[i] / f.q * s.q;
    }
    int n = 3;
    if ((c0 | c1 | c2) & kClipMask) n = ClipPolygon(poly, 3, planes_->planes, (c0 | c1 | c2) & kClipMask);
    for (int k = 1; k + 1 < n; ++k)
        Triangle(poly[0], poly[k], poly[k + 1]);
}

void Rasterizer::DrawScreenLine(DWORD i0, DWORD i1) {
    const uint32_t c0 = codes_[i0], c1 = codes_[i1];
    if ((c0 & c1 & kRejectMask) || ((c0 | c1) & kBad)) return;
    SetupVertex a = setup_[i0], b = setup_[i1];
    if (flat_) TakeColours(a, b);
    if (((c0 | c1) & kClipMask) && !ClipLine(a, b, planes_->planes, (c0 | c1) & kClipMask)) return;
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
