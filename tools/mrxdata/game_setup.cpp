/*
 * Brings up the display globals the game draws with and gives a tool a temporary profile.
 * CreateGameDisplay goes from DirectDraw through the display mode, surfaces and depth buffer to
 * the 3D device, each step using what the earlier ones left in the globals. ToolProfile switches
 * the process-wide profile path for as long as the object lives, so it has to exist before the
 * code that reads the profile runs.
 */
#include "tools/mrxdata/game_setup.h"

#include <filesystem>
#include <unistd.h>

#include "host/profile.h"

#include "host/machine_display.h"
#include "shell/startup.h"

namespace {

DDSURFACEDESC2 Desc() {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    return d;
}

// Needs the display mode set. The hardware path makes one flip chain and takes the back surface
// from it; the other path makes a lone primary and a separate system-memory surface of the
// requested size.
bool CreateSurfaces(const GameDisplayRequest& o) {
    DDSURFACEDESC2 d = Desc();
    if (o.hardware) {
        d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        d.dwBackBufferCount = 1;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        if (FAILED(g_pDD4->CreateSurface(&d, &g_pFrontSurf, nullptr))) return false;
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
        return SUCCEEDED(g_pFrontSurf->GetAttachedSurface(&caps, &g_pBackSurf));
    }
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (FAILED(g_pDD4->CreateSurface(&d, &g_pFrontSurf, nullptr))) return false;
    // The off-screen surface copies the primary's pixel format, so both have the same layout
    // whatever bpp was asked for.
    DDSURFACEDESC2 front = Desc();
    g_pFrontSurf->GetSurfaceDesc(&front);
    DDSURFACEDESC2 r = Desc();
    r.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    r.dwWidth = o.width;
    r.dwHeight = o.height;
    r.ddpfPixelFormat = front.ddpfPixelFormat;
    r.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_3DDEVICE;
    return SUCCEEDED(g_pDD4->CreateSurface(&r, &g_pBackSurf, nullptr));
}

}  // namespace

// Stops at the first failure and undoes nothing, so the caller runs ReleaseGameDisplay after a
// false result too.
bool CreateGameDisplay(const GameDisplayRequest& o) {
    g_screenW = static_cast<LONG>(o.width);
    g_screenH = static_cast<LONG>(o.height);
    g_screenBpp = static_cast<LONG>(o.bpp);
    g_bHardwareDevice = o.hardware ? 1 : 0;
    if (FAILED(DirectDrawCreate(nullptr, &g_pDD, nullptr))) return false;
    if (FAILED(g_pDD->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&g_pDD4)))) return false;
    if (FAILED(g_pDD4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&g_pD3D)))) return false;
    if (FAILED(g_pDD4->SetCooperativeLevel(o.window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE))) return false;
    if (FAILED(g_pDD4->SetDisplayMode(o.width, o.height, o.bpp, 0, 0))) return false;
    if (!CreateSurfaces(o)) return false;
    // The same flag picks the device and the memory its depth buffer lives in: video memory for
    // hardware, system memory for emulation. The depth format is the first one that device lists.
    const host::machine::Device3D dev =
        o.hardware ? host::machine::StandardHardwareDevice() : host::machine::StandardEmulationDevice();
    DDSURFACEDESC2 z = Desc();
    z.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    z.dwWidth = o.width;
    z.dwHeight = o.height;
    z.ddpfPixelFormat = dev.depthFormats.at(0);
    z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (o.hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    if (FAILED(g_pDD4->CreateSurface(&z, &g_pZBuffer, nullptr))) return false;
    // The depth buffer is attached before CreateDevice because a Direct3D device takes its depth
    // buffer from the render target it is created on.
    if (FAILED(g_pBackSurf->AddAttachedSurface(g_pZBuffer))) return false;
    return SUCCEEDED(g_pD3D->CreateDevice(dev.guid, g_pBackSurf, &g_pD3DDevice, nullptr));
}

void ReleaseGameDisplay() {
    ReleaseDisplayObjects();
}

// The old path is saved before the switch, since the destructor needs it. The process id keeps
// tools running side by side apart: process 1234 uses mrxdata-game-1234.ini. The install folder is
// stored as an absolute path, so it still holds if the working folder changes.
ToolProfile::ToolProfile(const std::string& install) {
    namespace fs = std::filesystem;
    saved_ = host::profile::Path();
    path_ = (fs::temp_directory_path() / ("mrxdata-game-" + std::to_string(::getpid()) + ".ini")).string();
    host::profile::SetPath(path_);
    host::profile::WriteString("General", "appPath", fs::absolute(install).string().c_str());
}

ToolProfile::~ToolProfile() {
    // With an error code, remove reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    host::profile::SetPath(saved_);
}
