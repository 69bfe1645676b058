// Our side of the benchmark, on the game's path: the null host's DirectDraw gives a 640 x 480
// 5-6-5 back surface in system memory with an attached 16-bit depth buffer, the emulation device
// draws into it through a viewport of the game's clip volume, the textures are texture surfaces
// with their mip chains written through Lock and queried as IDirect3DTexture2, and every state
// goes through SetRenderState, SetTextureStageState and SetLightState. The ground is drawn with
// DrawIndexedPrimitive, the objects with DrawIndexedPrimitiveStrided from per-part arrays as the
// mesh renderer keeps them, the particles as four-vertex fans of the transformed-and-lit layout
// with the flags that skip clipping (their corners placed by the viewport's TransformVertices),
// the lines as a line list.
//
// The null host's driver must be in place before Init.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/bench_scene.h"
#include "host/ddraw.h"
#include "host/machine_display.h"
#include "host/raster/rasterizer.h"
#include "host/raster/transform.h"

namespace bench {

// The device's calls answer D3D_OK during set-up; anything else ends the benchmark.
inline bool Check(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr)) return true;
    std::fprintf(stderr, "%s failed: %s\n", what, ResultName(hr));
    return false;
}

// An object's mesh as the game's meshes keep it for strided drawing: one array per part.
struct StridedMesh {
    std::vector<D3DVECTOR> positions;
    std::vector<D3DCOLOR> diffuse, specular;
    std::vector<float> uv;
    D3DDRAWPRIMITIVESTRIDEDDATA data{};
};

class OurDevice {
public:
    // Called after a pass has set its states and before it draws; it may change states, and
    // its false leaves the pass's draws out. Tests break a feature with it.
    using Tamper = std::function<bool(IDirect3DDevice3& device, Pass pass)>;

    explicit OurDevice(Scene& s) : scene_(s) {}
    ~OurDevice() {
        for (IDirect3DTexture2* t : textures_)
            SafeRelease(t);
        SafeRelease(vp_);
        SafeRelease(dev_);
        SafeRelease(back_);
        SafeRelease(d3d_);
        SafeRelease(dd4_);
        SafeRelease(dd_);
    }
    OurDevice(const OurDevice&) = delete;
    OurDevice& operator=(const OurDevice&) = delete;

    bool Init() {
        if (!Check(DirectDrawCreate(nullptr, &dd_, nullptr), "DirectDrawCreate") ||
            !Check(dd_->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4_)), "IDirectDraw4") ||
            !Check(dd4_->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d_)), "IDirect3D3") ||
            !CreateBackSurface() ||
            !Check(d3d_->CreateDevice(machine::StandardEmulationDevice().guid, back_, &dev_, nullptr),
                   "CreateDevice") ||
            !CreateViewport() || !CreateTextures())
            return false;
        MakeStridedObjects();
        MakeParticleQuads();
        SetStates();
        return true;
    }

    void SetTamper(Tamper t) { tamper_ = std::move(t); }
    IDirect3DDevice3& Device() { return *dev_; }

    // The timed frame: the viewport's depth clear, BeginScene, the four passes, EndScene.
    void Frame() {
        ClearDepth();
        dev_->BeginScene();
        for (Pass p : kPasses)
            Draw(p);
        dev_->EndScene();
    }

    // One pass alone into a target cleared to the sentinel colour and the farthest depth.
    std::vector<uint16_t> PassPicture(Pass p) {
        ClearColor();
        ClearDepth();
        dev_->BeginScene();
        Draw(p);
        dev_->EndScene();
        return Pixels();
    }

    void ClearColor() {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        if (FAILED(back_->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) return;
        for (DWORD y = 0; y < d.dwHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch);
            std::fill(row, row + d.dwWidth, kSentinel);
        }
        back_->Unlock(nullptr);
    }
    void PrintStats() {
        const raster::Rasterizer::Stats& st = dev_->Raster().GetStats();
        std::printf("our frame: %llu draws, %llu triangles filled, %llu pixels written\n",
                    static_cast<unsigned long long>(st.draws), static_cast<unsigned long long>(st.triangles),
                    static_cast<unsigned long long>(st.pixels));
    }
    // The back surface's pixels, read through Lock.
    std::vector<uint16_t> Pixels() {
        std::vector<uint16_t> px(static_cast<size_t>(kWidth) * kHeight, kSentinel);
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        if (FAILED(back_->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return px;
        for (DWORD y = 0; y < d.dwHeight; ++y) {
            const auto* row =
                reinterpret_cast<const uint16_t*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch);
            std::copy(row, row + d.dwWidth, px.begin() + static_cast<ptrdiff_t>(y) * kWidth);
        }
        back_->Unlock(nullptr);
        return px;
    }

private:
    static constexpr DWORD kDrawFlags = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;
    static constexpr DWORD kSkipClipping = D3DDP_DONOTCLIP | kDrawFlags;

    void ClearDepth() {
        D3DRECT all{0, 0, kWidth, kHeight};
        vp_->Clear(1, &all, D3DCLEAR_ZBUFFER);
    }

    bool Tampered(Pass p) { return tamper_ && !tamper_(*dev_, p); }

    void Draw(Pass p) {
        const PassStates st = StatesOf(p);
        dev_->SetTransform(D3DTRANSFORMSTATE_VIEW, &scene_.view);
        dev_->SetRenderState(D3DRENDERSTATE_FOGENABLE, st.fog);
        dev_->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, st.depthWrite);
        dev_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, st.blend);
        DrawPassOf(*this, p);
    }

    template <typename Side>
    friend void bench::DrawPassOf(Side& side, Pass p);

    // The ground: texture 0, times texture 1, times the vertex colour.
    void DrawGround() {
        Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        Stage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        Stage(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        dev_->SetTexture(0, textures_[0]);
        dev_->SetTexture(1, textures_[1]);
        if (Tampered(Pass::kGround)) return;
        for (Mesh& m : scene_.ground) {
            dev_->SetTransform(D3DTRANSFORMSTATE_WORLD, &m.world);
            dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kTerrainFvf, m.terrain.data(),
                                       static_cast<DWORD>(m.terrain.size()), m.indices.data(),
                                       static_cast<DWORD>(m.indices.size()), kDrawFlags);
        }
    }

    // Objects: one texture times the vertex colour, alpha from the vertex; strided, as the mesh
    // renderer draws them.
    void DrawObjects() {
        Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        Stage(1, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        Stage(2, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        dev_->SetTexture(1, nullptr);
        if (Tampered(Pass::kObjects)) return;
        for (size_t i = 0; i < scene_.objects.size(); ++i) {
            Mesh& m = scene_.objects[i];
            StridedMesh& sm = strided_[i];
            dev_->SetTexture(0, textures_[static_cast<size_t>(m.texture)]);
            dev_->SetTransform(D3DTRANSFORMSTATE_WORLD, &m.world);
            dev_->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, &sm.data,
                                              static_cast<DWORD>(sm.positions.size()), m.indices.data(),
                                              static_cast<DWORD>(m.indices.size()), kDrawFlags);
        }
    }

    // Particles: screen quads of the transformed-and-lit layout, their corners placed by the
    // viewport's TransformVertices, each a four-vertex fan that skips clipping; texture times
    // vertex colour, alpha from the texture, blended ONE/SRCALPHA.
    void DrawParticles() {
        Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        Stage(1, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        dev_->SetTexture(1, nullptr);
        dev_->SetTexture(0, textures_[10]);
        if (Tampered(Pass::kParticles)) return;
        dev_->SetTransform(D3DTRANSFORMSTATE_WORLD, &scene_.particles.world);
        D3DTRANSFORMDATA td{};
        td.dwSize = sizeof td;
        td.lpIn = scene_.particles.lit.data();
        td.dwInSize = sizeof(D3DLVERTEX);
        td.lpOut = quads_.data();
        td.dwOutSize = sizeof(D3DTLVERTEX);
        vp_->TransformVertices(static_cast<DWORD>(quads_.size()), &td, D3DTRANSFORM_UNCLIPPED, nullptr);
        for (size_t q = 0; q < quads_.size(); q += 4)
            dev_->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, &quads_[q], 4, kSkipClipping);
    }

    // Lines in their vertex colours.
    void DrawLines() {
        Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        Stage(1, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        dev_->SetTexture(1, nullptr);
        dev_->SetTexture(0, nullptr);
        if (Tampered(Pass::kLines)) return;
        dev_->SetTransform(D3DTRANSFORMSTATE_WORLD, &scene_.lines.world);
        dev_->DrawIndexedPrimitive(D3DPT_LINELIST, D3DFVF_LVERTEX, scene_.lines.lit.data(),
                                   static_cast<DWORD>(scene_.lines.lit.size()), scene_.lines.indices.data(),
                                   static_cast<DWORD>(scene_.lines.indices.size()), kDrawFlags);
    }

    // The software device's back surface: 5-6-5 in system memory with a 16-bit depth buffer.
    bool CreateBackSurface() {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = kWidth;
        d.dwHeight = kHeight;
        d.ddpfPixelFormat = MakeRgbPixelFormat(kFormat565);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
        if (!Check(dd4_->CreateSurface(&d, &back_, nullptr), "CreateSurface (back)")) return false;
        d.ddpfPixelFormat = MakeDepthPixelFormat(16);
        d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface4* z = nullptr;
        if (!Check(dd4_->CreateSurface(&d, &z, nullptr), "CreateSurface (depth)")) return false;
        const HRESULT hr = back_->AddAttachedSurface(z);
        z->Release();
        return Check(hr, "AddAttachedSurface");
    }

    // The game's clip volume: x from -1, width 2; y from H/W, height 2H/W; z 0 to 1.
    bool CreateViewport() {
        if (!Check(d3d_->CreateViewport(&vp_, nullptr), "CreateViewport") ||
            !Check(dev_->AddViewport(vp_), "AddViewport"))
            return false;
        const float aspect = static_cast<float>(kHeight) / kWidth;
        D3DVIEWPORT2 desc = {sizeof(D3DVIEWPORT2), 0,    0,   kWidth, kHeight, -1.0f, aspect, 2.0f,
                             2.0f * aspect,        0.0f, 1.0f};
        return Check(vp_->SetViewport2(&desc), "SetViewport2") &&
               Check(dev_->SetCurrentViewport(vp_), "SetCurrentViewport");
    }

    // Texture surfaces with their mip chains, each level written through Lock, then queried as
    // IDirect3DTexture2.
    bool CreateTextures() {
        for (const Image& img : scene_.images) {
            const DWORD levels = static_cast<DWORD>(img.levels.size());
            DDSURFACEDESC2 d{};
            d.dwSize = sizeof d;
            d.dwFlags =
                DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | (levels > 1 ? DDSD_MIPMAPCOUNT : 0);
            d.dwWidth = static_cast<DWORD>(img.width);
            d.dwHeight = static_cast<DWORD>(img.height);
            d.dwMipMapCount = levels;
            d.ddpfPixelFormat = MakeRgbPixelFormat(img.format);
            d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | (levels > 1 ? DDSCAPS_MIPMAP | DDSCAPS_COMPLEX : 0);
            d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
            IDirectDrawSurface4* top = nullptr;
            if (!Check(dd4_->CreateSurface(&d, &top, nullptr), "CreateSurface (texture)")) return false;
            size_t level = 0;
            for (IDirectDrawSurface4* s = top; s && level < img.levels.size();
                 s = s->NextMipLevel(), ++level) {
                DDSURFACEDESC2 l{};
                l.dwSize = sizeof l;
                if (!Check(s->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), "Lock (texture)")) {
                    top->Release();
                    return false;
                }
                const uint16_t* src = img.levels[level].data();
                for (DWORD y = 0; y < l.dwHeight; ++y)
                    std::memcpy(static_cast<BYTE*>(l.lpSurface) + y * l.lPitch, src + y * l.dwWidth,
                                l.dwWidth * sizeof(uint16_t));
                s->Unlock(nullptr);
            }
            IDirect3DTexture2* t = nullptr;
            const HRESULT hr = top->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&t));
            top->Release();
            if (!Check(hr, "QueryInterface (IDirect3DTexture2)")) return false;
            textures_.push_back(t);
        }
        return true;
    }

    // The objects' vertices split into the arrays of the game's meshes.
    void MakeStridedObjects() {
        strided_.resize(scene_.objects.size());
        for (size_t i = 0; i < scene_.objects.size(); ++i) {
            StridedMesh& sm = strided_[i];
            for (const D3DLVERTEX& v : scene_.objects[i].lit) {
                sm.positions.push_back({v.x, v.y, v.z});
                sm.diffuse.push_back(v.color);
                sm.specular.push_back(v.specular);
                sm.uv.push_back(v.tu);
                sm.uv.push_back(v.tv);
            }
            sm.data.position = {sm.positions.data(), sizeof(D3DVECTOR)};
            sm.data.diffuse = {sm.diffuse.data(), sizeof(D3DCOLOR)};
            sm.data.specular = {sm.specular.data(), sizeof(D3DCOLOR)};
            sm.data.textureCoords[0] = {sm.uv.data(), 2 * sizeof(float)};
        }
    }

    // The particles' screen quads: colours and texture coordinates now, positions every frame.
    void MakeParticleQuads() {
        for (const D3DLVERTEX& v : scene_.particles.lit)
            quads_.push_back({0, 0, 0, 1, v.color, 0xFF000000u, v.tu, v.tv});
    }

    void SetStates() {
        dev_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &scene_.projection);
        dev_->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
        dev_->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        dev_->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
        dev_->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE);
        dev_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        dev_->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, FALSE);
        dev_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        dev_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCALPHA);
        dev_->SetRenderState(D3DRENDERSTATE_FOGCOLOR, kFogColor);
        dev_->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
        dev_->SetLightState(D3DLIGHTSTATE_FOGSTART, raster::DwordOf(kFogStart));
        dev_->SetLightState(D3DLIGHTSTATE_FOGEND, raster::DwordOf(kFogEnd));
        for (DWORD st = 0; st < 2; ++st) {
            dev_->SetTextureStageState(st, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
            dev_->SetTextureStageState(st, D3DTSS_MINFILTER, D3DTFN_LINEAR);
            dev_->SetTextureStageState(st, D3DTSS_MIPFILTER, D3DTFP_POINT);
            dev_->SetTextureStageState(st, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
            dev_->SetTextureStageState(st, D3DTSS_TEXCOORDINDEX, st);
        }
    }

    void Stage(DWORD s, DWORD op, DWORD a1, DWORD a2, DWORD aop, DWORD aa1, DWORD aa2) {
        dev_->SetTextureStageState(s, D3DTSS_COLOROP, op);
        dev_->SetTextureStageState(s, D3DTSS_COLORARG1, a1);
        dev_->SetTextureStageState(s, D3DTSS_COLORARG2, a2);
        dev_->SetTextureStageState(s, D3DTSS_ALPHAOP, aop);
        dev_->SetTextureStageState(s, D3DTSS_ALPHAARG1, aa1);
        dev_->SetTextureStageState(s, D3DTSS_ALPHAARG2, aa2);
    }

    Scene& scene_;
    Tamper tamper_;
    IDirectDraw* dd_ = nullptr;
    IDirectDraw4* dd4_ = nullptr;
    IDirect3D3* d3d_ = nullptr;
    IDirectDrawSurface4* back_ = nullptr;
    IDirect3DDevice3* dev_ = nullptr;
    IDirect3DViewport3* vp_ = nullptr;
    std::vector<IDirect3DTexture2*> textures_;
    std::vector<StridedMesh> strided_;
    std::vector<D3DTLVERTEX> quads_;
};

}  // namespace bench
