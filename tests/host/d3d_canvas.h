// A 3D device over a small render surface with a depth buffer, for the golden-image tests of
// the device: surfaces, textures over surfaces, viewports and quads, all through the device's
// own calls. Expected pixels are computed in the tests from the rasterizer's rules.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"

namespace d3dtest {

using namespace host;

inline uint32_t Mod(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}
inline uint32_t Ch(uint32_t c, int shift) {
    return (c >> shift) & 0xFF;
}
inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return (r << 16) | (g << 8) | b;
}
inline uint32_t ModRgb(uint32_t x, uint32_t y) {
    return Rgb(Mod(Ch(x, 16), Ch(y, 16)), Mod(Ch(x, 8), Ch(y, 8)), Mod(Ch(x, 0), Ch(y, 0)));
}

inline D3DMATRIX Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The game's projection: 60 degrees, near 0.5, far 160 (z/w from 0 at the near plane to 1).
inline D3DMATRIX GameProjection() {
    const float h = 60.0f * 3.14159265f / 180.0f * 0.5f, c = std::cos(h), s = std::sin(h);
    const float q = s / (1.0f - 0.5f / 160.0f);
    D3DMATRIX m{};
    m._11 = c, m._22 = c, m._33 = q, m._34 = s, m._43 = -0.5f * q;
    return m;
}

// The game's viewport on a w x h rectangle at (x, y): clip x -1, width 2, clip y h/w, height 2h/w.
inline D3DVIEWPORT2 GameViewport(DWORD x, DWORD y, DWORD w, DWORD h) {
    const float a = static_cast<float>(h) / static_cast<float>(w);
    return {sizeof(D3DVIEWPORT2), x, y, w, h, -1.0f, a, 2.0f, 2.0f * a, 0.0f, 1.0f};
}

struct Device {
    testkit::Harness h;
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;
    IDirect3D3* d3d = nullptr;
    IDirectDrawSurface4* target = nullptr;
    IDirect3DDevice3* dev = nullptr;
    IDirect3DViewport3* vp = nullptr;
    int width, height;

    // The emulation device on a system-memory target of the format (8-8-8 in 32 bits unless
    // given), with a 16-bit depth buffer, the whole target as the current viewport (clip volume
    // -1..1 on both axes), culling off; rows are padded by `padding` bytes.
    Device(int w, int hgt, PixelFormat format = kFormat888, int padding = 0) : width(w), height(hgt) {
        machine::Display().pitchPadding = padding;
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        EXPECT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
        EXPECT_EQ(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)), DD_OK);
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = static_cast<DWORD>(w);
        d.dwHeight = static_cast<DWORD>(hgt);
        d.ddpfPixelFormat = MakeRgbPixelFormat(format);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
        EXPECT_EQ(dd4->CreateSurface(&d, &target, nullptr), DD_OK);
        d.ddpfPixelFormat = MakeDepthPixelFormat(16);
        d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface4* z = nullptr;
        EXPECT_EQ(dd4->CreateSurface(&d, &z, nullptr), DD_OK);
        EXPECT_EQ(target->AddAttachedSurface(z), DD_OK);
        z->Release();
        EXPECT_EQ(d3d->CreateDevice(machine::StandardEmulationDevice().guid, target, &dev, nullptr), D3D_OK);
        EXPECT_EQ(d3d->CreateViewport(&vp, nullptr), D3D_OK);
        EXPECT_EQ(dev->AddViewport(vp), D3D_OK);
        SetViewport({sizeof(D3DVIEWPORT2), 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(hgt), -1.0f, 1.0f,
                     2.0f, 2.0f, 0.0f, 1.0f});
        EXPECT_EQ(dev->SetCurrentViewport(vp), D3D_OK);
        dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        ClearDepth();
    }
    ~Device() {
        SafeRelease(vp);
        SafeRelease(dev);
        SafeRelease(target);
        SafeRelease(d3d);
        SafeRelease(dd4);
        SafeRelease(dd);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    void SetViewport(D3DVIEWPORT2 desc) { EXPECT_EQ(vp->SetViewport2(&desc), D3D_OK); }
    void ClearDepth() {
        D3DRECT all{0, 0, width, height};
        EXPECT_EQ(vp->Clear(1, &all, D3DCLEAR_ZBUFFER), D3D_OK);
    }
    void Fill(uint32_t rgb) {
        D3DRECT all{0, 0, width, height};
        EXPECT_EQ(vp->Clear2(1, &all, D3DCLEAR_TARGET, 0xFF000000u | rgb, 1.0f, 0), D3D_OK);
    }

    // The pixel as 0xRRGGBB (channels widened to 8 bits).
    uint32_t At(int x, int y) {
        BYTE r, g, b, a;
        UnpackPixel(target->Format(), ReadPixel(target->Pixels(), x, y), r, g, b, a);
        return Rgb(r, g, b);
    }
    DWORD DepthAt(int x, int y) { return ReadPixel(dev->DepthBuffer()->Pixels(), x, y); }
    // How many pixels have the colour.
    int Count(uint32_t rgb) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += At(x, y) == rgb;
        return n;
    }

    // A screen quad of the 0x1C4 layout as a four-vertex fan (top-left, top-right, bottom-right,
    // bottom-left) with the game's flags 0x1C.
    HRESULT Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR c, float u0 = 0, float v0 = 0,
                 float u1 = 1, float v1 = 1, float rhw0 = 1, float rhw1 = 1, DWORD flags = 0x1C) {
        D3DTLVERTEX q[4] = {{x0, y0, z, rhw0, c, 0xFF000000u, u0, v0},
                            {x1, y0, z, rhw1, c, 0xFF000000u, u1, v0},
                            {x1, y1, z, rhw1, c, 0xFF000000u, u1, v1},
                            {x0, y1, z, rhw0, c, 0xFF000000u, u0, v1}};
        return dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, q, 4, flags);
    }

    // A texture surface of `levels` levels in a format, each level filled by `texel`(level, x, y)
    // giving the raw pixel, through Lock and Unlock; its texture interface.
    template <typename F>
    IDirect3DTexture2* Texture(int w, int hgt, int levels, PixelFormat format, F texel,
                               IDirectDrawSurface4** surfaceOut = nullptr) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags =
            DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | (levels > 1 ? DDSD_MIPMAPCOUNT : 0);
        d.dwWidth = static_cast<DWORD>(w);
        d.dwHeight = static_cast<DWORD>(hgt);
        d.dwMipMapCount = static_cast<DWORD>(levels);
        d.ddpfPixelFormat = MakeRgbPixelFormat(format);
        d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | (levels > 1 ? DDSCAPS_MIPMAP | DDSCAPS_COMPLEX : 0);
        d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        IDirectDrawSurface4* top = nullptr;
        EXPECT_EQ(dd4->CreateSurface(&d, &top, nullptr), DD_OK);
        Write(top, texel);
        IDirect3DTexture2* t = nullptr;
        EXPECT_EQ(top->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&t)), S_OK);
        if (surfaceOut)
            *surfaceOut = top;
        else
            top->Release();
        return t;
    }
    // Writes every level of a texture surface again.
    template <typename F>
    static void Write(IDirectDrawSurface4* top, F texel) {
        int level = 0;
        for (IDirectDrawSurface4* s = top; s; s = s->NextMipLevel(), ++level) {
            DDSURFACEDESC2 l{};
            l.dwSize = sizeof l;
            EXPECT_EQ(s->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
            PixelView v{l.lpSurface, l.lPitch, static_cast<int>(l.dwWidth), static_cast<int>(l.dwHeight),
                        PixelFormatOf(l.ddpfPixelFormat)};
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x)
                    WritePixel(v, x, y, texel(level, x, y));
            EXPECT_EQ(s->Unlock(nullptr), DD_OK);
        }
    }

    void Stage(DWORD stage, DWORD colorOp, DWORD arg1, DWORD arg2, DWORD alphaOp,
               DWORD alphaArg1 = D3DTA_TEXTURE, DWORD alphaArg2 = D3DTA_DIFFUSE) {
        dev->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
        dev->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
        dev->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
        dev->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
        dev->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
        dev->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
    }
};

}  // namespace d3dtest
