// The drawing side of the 3D device: states, transforms, textures, scenes, draw calls, clears
// and the sphere test, on the software rasterizer.
#include <algorithm>
#include <cstring>

#include "host/d3d.h"
#include "host/d3d_recorder.h"
#include "host/raster/rasterizer.h"

namespace host {

namespace {

// These are the bits of a vertex format that say what kind of position it has. Masking 0x1C4
// (screen position, diffuse, specular, one texture set) leaves 0x004, D3DFVF_XYZRHW. A
// blend-weight format such as 0x006 keeps both bits, so it equals neither accepted position kind
// and Draw refuses it.
constexpr DWORD kPositionMask = 0x00E;

// Costs one check when no recorder is active. Callers pass the result they are about to return, so
// refused calls are recorded as well as accepted ones.
void Record(D3DCall call, DWORD stage, DWORD state, DWORD value, const void* object = nullptr,
            HRESULT result = D3D_OK) {
    if (D3DRecorder* r = D3DRecorder::Active()) r->Add({call, stage, state, value, object, -1, result});
}

// Gives the address of the device's own matrix, so SetTransform and GetTransform share one choice
// of slot. Null for a state other than these three, which both callers turn into
// DDERR_INVALIDPARAMS.
D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state, D3DMATRIX& world, D3DMATRIX& view, D3DMATRIX& proj) {
    switch (state) {
        case D3DTRANSFORMSTATE_WORLD:
            return &world;
        case D3DTRANSFORMSTATE_VIEW:
            return &view;
        case D3DTRANSFORMSTATE_PROJECTION:
            return &proj;
        default:
            return nullptr;
    }
}

// The streams of strided input that the vertex format names; missing arrays stay absent.
raster::VertexStreams StreamsOf(DWORD fvf, const D3DDRAWPRIMITIVESTRIDEDDATA& d) {
    // The normal is left out because nothing is lit; CopyVertices takes it from the strided data
    // itself when it fills a record.
    raster::VertexStreams s;
    s.position = d.position.lpvData;
    s.positionStride = d.position.dwStride;
    if (fvf & D3DFVF_DIFFUSE) s.diffuse = d.diffuse.lpvData, s.diffuseStride = d.diffuse.dwStride;
    if (fvf & D3DFVF_SPECULAR) s.specular = d.specular.lpvData, s.specularStride = d.specular.dwStride;
    // The set count sits in its own bit field of the format: 0x200 masked and shifted gives 2.
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // At most two sets are taken. A format naming three sets still fills only tex[0] and tex[1].
    for (DWORD t = 0; t < 2 && t < sets; ++t) {
        s.tex[t] = d.textureCoords[t].lpvData;
        s.texStride[t] = d.textureCoords[t].dwStride;
    }
    return s;
}

// The vertices of a draw in the interleaved layout of its format: as given, or gathered from
// the strided arrays.
void CopyVertices(D3DDrawRecord& d, DWORD fvf, const void* vertices, const D3DDRAWPRIMITIVESTRIDEDDATA* strided,
                  DWORD count) {
    const raster::FvfLayout to(fvf);
    const DWORD stride = to.stride;
    // Zero-filled first, so a part the format names but the caller gave no array for reads as
    // zeros in the record.
    d.vertices.assign(static_cast<size_t>(count) * stride, 0);
    if (!strided) {
        // Interleaved input already has the layout of the format, so count x stride bytes are
        // taken in one piece. The caller's buffer must hold that many.
        if (vertices) std::memcpy(d.vertices.data(), vertices, d.vertices.size());
        return;
    }
    const raster::VertexStreams from = StreamsOf(fvf, *strided);
    BYTE* out = d.vertices.data();
    // Scatters one array into its place in each interleaved vertex. With a stride of 32 and an
    // offset of 12, the element of vertex 2 lands at byte 2 x 32 + 12 = 76. A source stride of 0
    // repeats the first element for every vertex.
    auto copy = [&](const void* src, DWORD srcStride, DWORD offset, size_t size) {
        if (!src) return;
        for (DWORD i = 0; i < count; ++i)
            std::memcpy(out + static_cast<size_t>(i) * stride + offset,
                        static_cast<const BYTE*>(src) + static_cast<size_t>(i) * srcStride, size);
    };
    // Three floats at the start of the vertex. Strided draws are accepted for D3DFVF_XYZ only, so
    // the position is 12 bytes here and the normal, when present, follows directly at offset 12.
    copy(from.position, from.positionStride, 0, 12);
    if (fvf & D3DFVF_NORMAL) copy(strided->normal.lpvData, strided->normal.dwStride, 12, 12);
    // An offset of 0 means the format lacks the part: the position occupies the start of each
    // vertex, so no colour can lie there.
    if (to.diffuseAt) copy(from.diffuse, from.diffuseStride, to.diffuseAt, 4);
    if (to.specularAt) copy(from.specular, from.specularStride, to.specularAt, 4);
    for (DWORD t = 0; t < 2 && t < to.sets; ++t)
        copy(from.tex[t], from.texStride[t], to.texAt[t], 8);
}

// Takes the states as they stand when the draw is recorded, so later state changes do not alter
// the record. Fog mode and material come from the light states, the rest from render and
// texture-stage states.
void FillDrawRecord(D3DDrawRecord& d, const raster::RenderStateBlock& rs) {
    for (DWORD s = 0; s < 3; ++s) {
        d.colorOp[s] = rs.Stage(s, D3DTSS_COLOROP);
        d.alphaOp[s] = rs.Stage(s, D3DTSS_ALPHAOP);
    }
    d.alphaBlend = rs.Render(D3DRENDERSTATE_ALPHABLENDENABLE);
    d.srcBlend = rs.Render(D3DRENDERSTATE_SRCBLEND);
    d.destBlend = rs.Render(D3DRENDERSTATE_DESTBLEND);
    d.alphaTest = rs.Render(D3DRENDERSTATE_ALPHATESTENABLE);
    d.alphaRef = rs.Render(D3DRENDERSTATE_ALPHAREF);
    d.alphaFunc = rs.Render(D3DRENDERSTATE_ALPHAFUNC);
    d.colorKey = rs.Render(D3DRENDERSTATE_COLORKEYENABLE);
    d.zEnable = rs.Render(D3DRENDERSTATE_ZENABLE);
    d.zWrite = rs.Render(D3DRENDERSTATE_ZWRITEENABLE);
    d.zFunc = rs.Render(D3DRENDERSTATE_ZFUNC);
    d.zBias = rs.Render(D3DRENDERSTATE_ZBIAS);
    d.fog = rs.Render(D3DRENDERSTATE_FOGENABLE);
    d.fogMode = rs.Light(D3DLIGHTSTATE_FOGMODE);
    d.specular = rs.Render(D3DRENDERSTATE_SPECULARENABLE);
    d.perspective = rs.Render(D3DRENDERSTATE_TEXTUREPERSPECTIVE);
    d.cull = rs.Render(D3DRENDERSTATE_CULLMODE);
    d.fill = rs.Render(D3DRENDERSTATE_FILLMODE);
    d.shade = rs.Render(D3DRENDERSTATE_SHADEMODE);
    d.material = rs.Light(D3DLIGHTSTATE_MATERIAL);
}

}  // namespace

// Defined here because the header only forward-declares the rasterizer class.
const raster::RenderStateBlock& IDirect3DDevice3::States() const {
    return raster_->States();
}

// ---------------------------------------------------------------------------------------------
// States and transforms

HRESULT IDirect3DDevice3::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The state number is checked against the size of the state block before anything is stored. A
    // refused call is recorded but leaves the block untouched.
    const HRESULT hr = state < raster::kRenderStateCount ? D3D_OK : DDERR_INVALIDPARAMS;
    Record(D3DCall::SetRenderState, 0, state, value, nullptr, hr);
    if (SUCCEEDED(hr)) raster_->States().SetRender(state, value);
    return hr;
}

HRESULT IDirect3DDevice3::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || state >= raster::kRenderStateCount) return DDERR_INVALIDPARAMS;
    *value = States().Render(state);
    return D3D_OK;
}

HRESULT IDirect3DDevice3::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    // Both the stage and the state must be in range, as together they pick the entry in the state
    // block.
    const HRESULT hr =
        stage < raster::kStageCount && state < raster::kStageStateCount ? D3D_OK : DDERR_INVALIDPARAMS;
    Record(D3DCall::SetTextureStageState, stage, state, value, nullptr, hr);
    if (SUCCEEDED(hr)) raster_->States().SetStage(stage, state, value);
    return hr;
}

HRESULT IDirect3DDevice3::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) {
    if (!value || stage >= raster::kStageCount || state >= raster::kStageStateCount)
        return DDERR_INVALIDPARAMS;
    *value = States().Stage(stage, state);
    return D3D_OK;
}

HRESULT IDirect3DDevice3::SetLightState(D3DLIGHTSTATETYPE state, DWORD value) {
    const HRESULT hr = state < raster::kLightStateCount ? D3D_OK : DDERR_INVALIDPARAMS;
    Record(D3DCall::SetLightState, 0, state, value, nullptr, hr);
    if (SUCCEEDED(hr)) raster_->States().SetLight(state, value);
    return hr;
}

HRESULT IDirect3DDevice3::GetLightState(D3DLIGHTSTATETYPE state, DWORD* value) {
    if (!value || state >= raster::kLightStateCount) return DDERR_INVALIDPARAMS;
    *value = States().Light(state);
    return D3D_OK;
}

HRESULT IDirect3DDevice3::SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    // Null for an unsupported state; it is only written through after the check below has passed.
    D3DMATRIX* slot = TransformSlot(state, world_, view_, projection_);
    const HRESULT hr = slot && matrix ? D3D_OK : DDERR_INVALIDPARAMS;
    // Built by hand instead of through Record because the entry also carries the matrix. A null
    // matrix is refused, but the call is still recorded, without matrix contents.
    if (D3DRecorder* r = D3DRecorder::Active()) {
        D3DCallRecord call{D3DCall::SetTransform, 0, static_cast<DWORD>(state), 0, nullptr, -1, hr};
        if (matrix) call.matrix = *matrix;
        r->Add(call);
    }
    if (SUCCEEDED(hr)) {
        *slot = *matrix;
        // The products are not made here: setting world, view and projection in a row costs one
        // recomputation, at the next untransformed draw.
        productsStale_ = true;
    }
    return hr;
}

HRESULT IDirect3DDevice3::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    D3DMATRIX* slot = TransformSlot(state, world_, view_, projection_);
    if (!slot || !matrix) return DDERR_INVALIDPARAMS;
    *matrix = *slot;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Textures

HRESULT IDirect3DDevice3::SetTexture(DWORD stage, IDirect3DTexture2* texture) {
    const HRESULT hr = stage < raster::kStageCount ? D3D_OK : DDERR_INVALIDPARAMS;
    Record(D3DCall::SetTexture, stage, 0, 0, texture, hr);
    if (FAILED(hr)) return hr;
    IDirect3DTexture2*& slot = textures_[stage];
    // Binding the texture that is already bound leaves the reference count alone, so each occupied
    // stage holds exactly one reference.
    if (slot == texture) return D3D_OK;
    // The old texture may be the last reference to its surface: take the new one first.
    if (texture) texture->Surface()->IUnknown::AddRef();
    // References are taken and dropped on the surface, whose count the texture interface shares.
    // This release may end the old surface, so the old pointer must not be used afterwards.
    if (slot) slot->Surface()->IUnknown::Release();
    slot = texture;
    return D3D_OK;
}

HRESULT IDirect3DDevice3::GetTexture(DWORD stage, IDirect3DTexture2** out) {
    if (!out || stage >= raster::kStageCount) return DDERR_INVALIDPARAMS;
    *out = textures_[stage];
    // The caller owns this reference and has to release it; the stage keeps its own.
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

// Runs before each draw that reaches the rasterizer, so pixels or colour keys changed since the
// last draw are picked up by Prepared. Empty stages are unbound explicitly, or the rasterizer
// would keep an earlier texture.
void IDirect3DDevice3::BindTextures() {
    for (DWORD s = 0; s < raster::kStageCount; ++s)
        raster_->SetTexture(s, textures_[s] ? &textures_[s]->Prepared() : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Scenes and draws

HRESULT IDirect3DDevice3::BeginScene() {
    // A nested BeginScene is refused but does not end the open scene: one EndScene still closes
    // it.
    const HRESULT hr = inScene_ ? D3DERR_SCENE_IN_SCENE : D3D_OK;
    Record(D3DCall::BeginScene, 0, 0, 0, nullptr, hr);
    inScene_ = true;
    return hr;
}

// An unmatched call returns the error, yet still finishes the rasterizer's outstanding work.
HRESULT IDirect3DDevice3::EndScene() {
    const HRESULT hr = inScene_ ? D3D_OK : D3DERR_SCENE_NOT_IN_SCENE;
    Record(D3DCall::EndScene, 0, 0, 0, nullptr, hr);
    inScene_ = false;
    // The scene's pixels are all there when it ends (a whole depth clear that no draw followed
    // waits on until the depth is looked at).
    raster_->FinishFor(nullptr);
    return hr;
}

bool IDirect3DDevice3::BindTargets(const IDirect3DViewport3* viewport) {
    // The views without waiting: the rasterizer keeps the order of its own draws and clears.
    const PixelView color = target_->DrawingView();
    raster_->SetColorTarget(color);
    PixelView depth{};
    if (depth_) depth = depth_->DrawingView();
    // A device without a depth buffer passes null, which clears any depth target set before.
    raster_->SetDepthTarget(depth_ ? &depth : nullptr);
    if (viewport && viewport->HasDesc()) {
        raster_->SetViewport(viewport->Mapping());
        return true;
    }
    // Without a usable viewport the whole target stands in. Already transformed vertices can be
    // drawn through that, while untransformed ones have no mapping to the screen, hence the false
    // result.
    raster::Viewport whole;
    whole.width = static_cast<DWORD>(color.width);
    whole.height = static_cast<DWORD>(color.height);
    raster_->SetViewport(whole);
    return false;
}

HRESULT IDirect3DDevice3::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD vertexCount,
                                        DWORD flags) {
    return Draw("DrawPrimitive", type, fvf, vertices, nullptr, vertexCount, nullptr, 0, flags);
}

HRESULT IDirect3DDevice3::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices,
                                               DWORD vertexCount, WORD* indices, DWORD indexCount,
                                               DWORD flags) {
    return Draw("DrawIndexedPrimitive", type, fvf, vertices, nullptr, vertexCount, indices, indexCount,
                flags);
}

HRESULT IDirect3DDevice3::DrawPrimitiveStrided(D3DPRIMITIVETYPE type, DWORD fvf,
                                               D3DDRAWPRIMITIVESTRIDEDDATA* data, DWORD vertexCount,
                                               DWORD flags) {
    return Draw("DrawPrimitiveStrided", type, fvf, nullptr, data, vertexCount, nullptr, 0, flags);
}

HRESULT IDirect3DDevice3::DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE type, DWORD fvf,
                                                      D3DDRAWPRIMITIVESTRIDEDDATA* data, DWORD vertexCount,
                                                      WORD* indices, DWORD indexCount, DWORD flags) {
    return Draw("DrawIndexedPrimitiveStrided", type, fvf, nullptr, data, vertexCount, indices, indexCount,
                flags);
}

HRESULT IDirect3DDevice3::Draw(const char* method, D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices,
                               const D3DDRAWPRIMITIVESTRIDEDDATA* strided, DWORD vertexCount,
                               const WORD* indices, DWORD indexCount, DWORD flags) {
    // The checks below run in order and the first failure decides the result. BindTargets comes
    // last because it changes the rasterizer's targets and viewport, which should happen only once
    // the other arguments have passed.
    const DWORD position = fvf & kPositionMask;
    const bool screen = position == D3DFVF_XYZRHW;
    const bool indexed = indexCount > 0 || indices;
    HRESULT hr = D3D_OK;
    if (!inScene_)
        hr = D3DERR_SCENE_NOT_IN_SCENE;
    else if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
        hr = D3DERR_INVALIDPRIMITIVETYPE;
    else if ((position != D3DFVF_XYZ && !screen) || (strided && screen))
        hr = D3DERR_INVALIDVERTEXFORMAT;
    else if ((vertexCount && !vertices && !strided) ||
             (strided && vertexCount && !strided->position.lpvData) || (indexCount && !indices))
        hr = DDERR_INVALIDPARAMS;
    else if (!screen && !BindTargets(current_))
        hr = D3DERR_NOCURRENTVIEWPORT;

    D3DDrawRecord rec;
    D3DRecorder* recorder = D3DRecorder::Active();
    // A recorded draw counts its own pixels: its filling is finished before and after it.
    const raster::Rasterizer::Stats before = recorder ? raster_->GetStats() : raster::Rasterizer::Stats{};
    // A draw of zero vertices, or one made while drawing is switched off, succeeds without
    // reaching the rasterizer.
    if (SUCCEEDED(hr) && vertexCount && !skipDrawing_) {
        // Untransformed draws were bound by the check above. Screen-space draws bind here and
        // ignore the result, since the whole target serves when there is no viewport.
        if (screen) BindTargets(current_);
        BindTextures();
        const WORD* idx = indexed ? indices : nullptr;
        if (screen) {
            // The buffer belongs to the device, so its storage is reused from draw to draw.
            screenVertices_.resize(vertexCount);
            raster::ReadScreenVertices(fvf, vertices, vertexCount, screenVertices_.data());
            raster_->DrawScreen(type, screenVertices_.data(), vertexCount, idx, indexCount,
                                !(flags & D3DDP_DONOTCLIP));
        } else {
            const raster::VertexStreams in =
                strided ? StreamsOf(fvf, *strided) : raster::StreamsOfFvf(fvf, vertices);
            // Row vectors make the order world, then view, then projection; swapping the factors
            // would give a different transform.
            if (productsStale_) {
                worldView_ = raster::Multiply(world_, view_);
                worldViewProjection_ = raster::Multiply(worldView_, projection_);
                productsStale_ = false;
            }
            raster_->DrawProcessed(type, worldViewProjection_, worldView_, raster::VertexFogOf(States()), in,
                                   vertexCount, idx, indexCount);
        }
    }
    if (recorder) {
        rec.method = method;
        rec.type = type;
        rec.fvf = fvf;
        rec.vertexCount = vertexCount;
        rec.indexCount = indexCount;
        rec.flags = flags;
        rec.strided = strided != nullptr;
        rec.result = hr;
        for (int s = 0; s < 3; ++s)
            rec.texture[s] = textures_[s];
        FillDrawRecord(rec, States());
        // For a draw refused before its targets were bound, this is the viewport left by an
        // earlier draw or clear.
        const raster::Viewport& vp = raster_->GetViewport();
        rec.viewportX = vp.x, rec.viewportY = vp.y, rec.viewportWidth = vp.width,
        rec.viewportHeight = vp.height;
        const raster::Rasterizer::Stats& after = raster_->GetStats();
        // The counters run on across draws, so the difference is this draw's share; it is zero
        // when nothing was drawn.
        rec.triangles = after.triangles - before.triangles;
        rec.pixels = after.pixels - before.pixels;
        // Vertex data is copied only for accepted draws: a refused one may have null pointers or a
        // format whose layout cannot be relied on.
        if (SUCCEEDED(hr)) {
            CopyVertices(rec, fvf, vertices, strided, vertexCount);
            if (indices) rec.indices.assign(indices, indices + indexCount);
        }
        recorder->AddDraw({D3DCall::Draw, 0, type, vertexCount, nullptr, -1, hr}, rec);
    }
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Clears and the sphere test

HRESULT IDirect3DDevice3::ClearRects(const IDirect3DViewport3* viewport, DWORD count, const D3DRECT* rects,
                                     DWORD flags, D3DCOLOR color, D3DVALUE z) {
    HRESULT hr = D3D_OK;
    if (!viewport->HasDesc())
        hr = D3DERR_INVALIDVIEWPORT;
    else if (count && !rects)
        hr = DDERR_INVALIDPARAMS;
    else if ((flags & D3DCLEAR_ZBUFFER) && !depth_)
        hr = D3DERR_ZBUFFER_NOTPRESENT;
    // Recorded before the skip test, so clears appear in the recording even when drawing is
    // switched off.
    Record(D3DCall::Clear, 0, count, flags, viewport, hr);
    if (FAILED(hr) || skipDrawing_) return hr;
    // The viewport being cleared need not be the device's current one. The next draw that reaches
    // the rasterizer binds its own again.
    BindTargets(viewport);
    const D3DVIEWPORT2& d = viewport->Desc();
    const LONG vx0 = static_cast<LONG>(d.dwX), vy0 = static_cast<LONG>(d.dwY);
    // Right and bottom edges are exclusive: x 10 with width 100 gives the columns 10 to 109 and
    // vx1 = 110.
    const LONG vx1 = vx0 + static_cast<LONG>(d.dwWidth), vy1 = vy0 + static_cast<LONG>(d.dwHeight);
    for (DWORD i = 0; i < count; ++i) {
        // Intersects the rectangle with the viewport. With the viewport spanning 10 to 110, a
        // rectangle from 0 to 50 becomes 10 to 50, and one from 120 to 150 becomes 120 to 110,
        // which is empty and skipped below.
        const RECT r = {std::max(rects[i].x1, vx0), std::max(rects[i].y1, vy0), std::min(rects[i].x2, vx1),
                        std::min(rects[i].y2, vy1)};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        if (flags & D3DCLEAR_TARGET) raster_->ClearColor(&r, color);
        if (flags & D3DCLEAR_ZBUFFER) raster_->ClearDepth(&r, z);
    }
    return D3D_OK;
}

// The flags argument is ignored. No open scene is needed, as nothing is drawn. A count of 0 allows
// null arrays but still requires a current viewport with a description.
HRESULT IDirect3DDevice3::ComputeSphereVisibility(D3DVECTOR* centres, D3DVALUE* radii, DWORD count, DWORD,
                                                  DWORD* results) {
    HRESULT hr = D3D_OK;
    if (Fault("IDirect3DDevice3::ComputeSphereVisibility"))
        hr = DDERR_GENERIC;
    else if (count && (!centres || !radii || !results))
        hr = DDERR_INVALIDPARAMS;
    else if (!current_ || !current_->HasDesc())
        hr = D3DERR_NOCURRENTVIEWPORT;
    Record(D3DCall::ComputeSphereVisibility, 0, 0, count, nullptr, hr);
    if (FAILED(hr)) return hr;
    // Passes the three matrices themselves, not the cached products, so the answer is right even
    // when a SetTransform has left those stale.
    raster::ComputeSphereVisibility(current_->Mapping(), world_, view_, projection_, centres, radii, count,
                                    results);
    return D3D_OK;
}

}  // namespace host
