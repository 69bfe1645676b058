// What the game's texture loading needs outside the game (for "mrxdata show" and the tests): a
// DirectDraw object as g_pDD4 (the one there already, when there is one), the current texture format (8-8-8 in 32 bits unless another is
// chosen), a current device whose alpha format is 8-8-8-8, full-size textures, and an empty
// texture manager. Everything is undone at the end.
#pragma once

#include "host/api.h"
#include "host/machine_display.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "shell/startup.h"

struct TextureDevice {
    IDirectDraw* dd = nullptr;
    QTexFormatInfo format{};
    QDeviceInfo device{};

    TextureDevice() {
        if (!g_pDD4 && DirectDrawCreate(nullptr, &dd, nullptr) == DD_OK)
            dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&g_pDD4));
        UseFormat(kFormat888);
        device.alphaFormat = FormatInfo(kFormat8888);
        device.hasAlphaFormat = 1;
        g_sysInfo.pCurDevice = &device;
        g_sysInfo.settings.TextureDetail = 100;
        g_bFullDetailTextures = 0;
        textureMan.Init();
    }
    ~TextureDevice() {
        textureMan.Release();
        g_sysInfo.pCurTexFormat = nullptr;
        g_sysInfo.pCurDevice = nullptr;
        if (dd) SafeRelease(g_pDD4);
        SafeRelease(dd);
    }
    TextureDevice(const TextureDevice&) = delete;
    TextureDevice& operator=(const TextureDevice&) = delete;

    void UseFormat(const PixelFormat& f) {
        format = FormatInfo(f);
        g_sysInfo.pCurTexFormat = &format;
    }

    static QTexFormatInfo FormatInfo(const PixelFormat& f) {
        QTexFormatInfo info{};
        info.pf = MakeRgbPixelFormat(f);
        auto bits = [](DWORD m) {
            LONG n = 0;
            for (; m; m >>= 1)
                n += m & 1;
            return n;
        };
        info.redBits = bits(f.rMask);
        info.greenBits = bits(f.gMask);
        info.blueBits = bits(f.bMask);
        info.alphaBits = bits(f.aMask);
        return info;
    }
};

// With a TextureDevice: the software 3D device over a 1 x 1 surface as the game's Direct3D object
// and device, for what makes materials (the DA effects' frames). Undone at the end.
struct RenderDevice {
    IDirectDrawSurface4* target = nullptr;

    RenderDevice() {
        if (!g_pDD4 || FAILED(g_pDD4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&g_pD3D))))
            return;
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = d.dwHeight = 1;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
        if (SUCCEEDED(g_pDD4->CreateSurface(&d, &target, nullptr)))
            g_pD3D->CreateDevice(machine::StandardEmulationDevice().guid, target, &g_pD3DDevice, nullptr);
    }
    ~RenderDevice() {
        SafeRelease(g_pD3DDevice);
        SafeRelease(target);
        SafeRelease(g_pD3D);
    }
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
};
