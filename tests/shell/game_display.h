// What the start-up gives game initialisation, for the tests of game initialisation, the frame
// and the scene: DirectDraw, Direct3D, the front and back surfaces of the display mode, the depth
// buffer and the 3D device, in the game's globals, over an install holding the fixture archive,
// with the intro of its catalogue as the current level (no level file: Level().file names one). The destructor releases them as
// the start-up does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/sysinfo.h"
#include "shell/startup.h"
#include "tests/fixtures/game_archive.h"

struct DisplayOptions {
    DWORD width = 640;
    DWORD height = 480;
    DWORD bpp = 16;
    bool hardware = true;  // a flip chain in video memory; else the emulation device's surface
    // A mode the standard machine lacks is added to its driver first (a small one keeps the
    // presentation of thousands of frames cheap).
    bool addMode = false;
};

class GameDisplay {
public:
    explicit GameDisplay(host::testkit::Harness& h, const FixtureOptions& fixture = {},
                         const DisplayOptions& options = {})
        : h_(h) {
        if (options.addMode)
            host::machine::Display().drivers.at(0).modes.push_back({options.width, options.height, options.bpp});
        install_ = InstallFixture(h, fixture);
        EXPECT_FALSE(install_.empty());
        g_sysInfo.Reset();
        g_sysInfo.Analyse();
        g_sysInfo.LoadSettings();
        g_sysInfo.SaveSettings();
        level_ = {};
        std::snprintf(level_.archive, sizeof level_.archive, "MRXDEMO");
        level_.file[0] = '\0';  // as the fixture catalogue's "*": no level is loaded
        std::snprintf(level_.displayName, sizeof level_.displayName, "Intro");
        g_pCurLevelRec = &level_;
        ok = Create(options);
    }
    ~GameDisplay() { Release(); }
    GameDisplay(const GameDisplay&) = delete;
    GameDisplay& operator=(const GameDisplay&) = delete;

    const std::string& Install() const { return install_; }
    QLevelEntry& Level() { return level_; }

    // The start-up's release of the display objects.
    static void Release() {
        SafeRelease(g_pD3DDevice);
        SafeRelease(g_pZBuffer);
        SafeRelease(g_pBackSurf);
        SafeRelease(g_pFrontSurf);
        SafeRelease(g_pD3D);
        SafeRelease(g_pDD4);
        SafeRelease(g_pDD);
    }

    bool ok = false;

private:
    static DDSURFACEDESC2 Desc() {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        return d;
    }

    bool Create(const DisplayOptions& o) {
        g_screenW = static_cast<LONG>(o.width);
        g_screenH = static_cast<LONG>(o.height);
        g_screenBpp = static_cast<LONG>(o.bpp);
        g_bHardwareDevice = o.hardware ? 1 : 0;
        if (FAILED(DirectDrawCreate(nullptr, &g_pDD, nullptr))) return false;
        if (FAILED(g_pDD->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&g_pDD4)))) return false;
        if (FAILED(g_pDD4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&g_pD3D)))) return false;
        if (FAILED(g_pDD4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE))) return false;
        if (FAILED(g_pDD4->SetDisplayMode(o.width, o.height, o.bpp, 0, 0))) return false;
        DDSURFACEDESC2 d = Desc();
        if (o.hardware) {
            d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
            d.dwBackBufferCount = 1;
            d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
            if (FAILED(g_pDD4->CreateSurface(&d, &g_pFrontSurf, nullptr))) return false;
            DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
            if (FAILED(g_pFrontSurf->GetAttachedSurface(&caps, &g_pBackSurf))) return false;
        } else {
            d.dwFlags = DDSD_CAPS;
            d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
            if (FAILED(g_pDD4->CreateSurface(&d, &g_pFrontSurf, nullptr))) return false;
            DDSURFACEDESC2 front = Desc();
            g_pFrontSurf->GetSurfaceDesc(&front);
            DDSURFACEDESC2 r = Desc();
            r.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
            r.dwWidth = o.width;
            r.dwHeight = o.height;
            r.ddpfPixelFormat = front.ddpfPixelFormat;
            r.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_3DDEVICE;
            if (FAILED(g_pDD4->CreateSurface(&r, &g_pBackSurf, nullptr))) return false;
        }
        const host::machine::Device3D dev =
            o.hardware ? host::machine::StandardHardwareDevice() : host::machine::StandardEmulationDevice();
        DDSURFACEDESC2 z = Desc();
        z.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        z.dwWidth = o.width;
        z.dwHeight = o.height;
        z.ddpfPixelFormat = dev.depthFormats.at(0);
        z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (o.hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
        if (FAILED(g_pDD4->CreateSurface(&z, &g_pZBuffer, nullptr))) return false;
        if (FAILED(g_pBackSurf->AddAttachedSurface(g_pZBuffer))) return false;
        return SUCCEEDED(g_pD3D->CreateDevice(dev.guid, g_pBackSurf, &g_pD3DDevice, nullptr));
    }

    host::testkit::Harness& h_;
    std::string install_;
    QLevelEntry level_{};
};
