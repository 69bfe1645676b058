/*
 * Runs the game as a series of passes, each of which loads the settings, reads the command line,
 * builds the DirectX display and sound, plays through GameRun and releases the objects again.
 * CQMainFrame::OnGo loops over the passes through GuardPass, which turns a thrown exception into
 * false, and reads global flags to choose between another pass and Quit. The display objects live
 * in globals that CreateDisplay fills in order of dependency; a failed step goes to Fail, which
 * releases what exists and ends the program. The system analysis runs in the first pass alone, and
 * its result is carried to later ones.
 */
#include "shell/startup.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "levels/objectives.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/app.h"
#include "shell/config_dialogs.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/log.h"
#include "shell/main_frame.h"
#include "shell/startup_sound.h"

HWND g_hWnd;
HINSTANCE g_hInstance;
CQMainFrame* g_pMainFrame;
LPDIRECTDRAW g_pDD;
LPDIRECTDRAW4 g_pDD4;
LPDIRECT3D3 g_pD3D;
LPDIRECTDRAWSURFACE4 g_pFrontSurf;
LPDIRECTDRAWSURFACE4 g_pBackSurf;
LPDIRECTDRAWSURFACE4 g_pZBuffer;
LPDIRECT3DDEVICE3 g_pD3DDevice;
LPDIRECTDRAWGAMMACONTROL g_pGammaControl;
LONG g_screenW;
LONG g_screenH;
LONG g_screenBpp;
DWORD g_bHardwareDevice;
DWORD g_bResetHardware;
DWORD g_bQuitGame;
QLevelEntry* g_pCurLevelRec;

// Serves both a half-finished creation, from Fail, and the start of each pass. The gamma control
// is not in the list because RunPass queries it only after CreateDisplay has returned.
void ReleaseDisplayObjects() {
    SafeRelease(g_pD3DDevice);
    SafeRelease(g_pZBuffer);
    SafeRelease(g_pBackSurf);
    SafeRelease(g_pFrontSurf);
    SafeRelease(g_pD3D);
    SafeRelease(g_pDD4);
    SafeRelease(g_pDD);
}

namespace {

// The failures of the DirectX creation, each with its box; `surface` marks the surface steps,
// after which the exclusive cooperative level is given back first.
enum Failure {
    kNoDD,
    kNoDD4,
    kNoD3D3,
    kNoCoopSet,
    kNoVidModeSet,
    kNoFrontBuffer,
    kNoBackBuffer,
    kNoFrontDesc,
    kNoPrimarySurface,
    kNoPrimaryDesc,
    kNoRenderingSurf,
    kNoRenderingSurfDesc,
    kNoZAbility,
    kNoZ,
    kNoZAttach,
    kNoZDesc,
    kNoZInVram,
    kNoD3DDev2,
};

struct FailureRow {
    const char* text;
    const char* caption;
    bool surface;
};

// Indexed by Failure, so the rows must keep the order of the enum: kNoCoopSet is 3 and picks the
// fourth row. A new failure needs its row at the same position.
const FailureRow kFailures[] = {
    {"Failed to create IDirectDraw!", "NO DD", false},
    {"Failed to create IDirectDraw4!", "NO DD4", false},
    {"Failed to create IDirect3D2!", "NO D3D3", false},
    {"Failed to set coop mode exclusive!", "NO COOP SET", false},
    {"Failed to set vid mode!", "NO VID MODE SET", false},
    {"Failed to create front buffer!", "NO FRONT BUFFER", true},
    {"Failed to get attached back buffer!", "NO BACK BUFFER", true},
    {"Failed to get front surface description!", "NO FRONT DESC", true},
    {"Failed to get primary suface!", "NO PRIMARY SURFACE", true},
    {"Failed to get primary surface description!", "NO PRIMARY DESC", true},
    {"Failed to create rendering surface!", "NO RENDERING SURF", true},
    {"Failed to get rendering surface description!", "NO RENDERING SURF DESC", true},
    {"This game requires a driver that can do Z buffers!", "NO Z ABILITY", true},
    {"Failed to create Z buffer!", "NO Z", true},
    {"Failed to attach Z buffer to back buffer!", "NO Z ATTACH", true},
    {"Failed to get Z buffer description!", "NO Z DESC", true},
    {"Failed to alloc Z buffer in VRAM for hardware device!", "NO Z IN VRAM", true},
    {"Failed to create IDirect3DDevice2!", "NO D3DDEV2", false},
};

// Builds the display of one pass and is then thrown away; the objects it makes outlive it in the
// globals.
class StartupPass {
public:
    explicit StartupPass(CQMainFrame* frame) : frame_(frame) {}
    void CreateDisplay();

private:
    [[noreturn]] void Fail(Failure f);
    void CreateSurfaces();
    void CreateDepthBuffer();

    CQMainFrame* frame_;
    // Turns true once the exclusive level is held, so Fail knows whether there is a level to give
    // back.
    bool exclusive_ = false;
};

// Does not return, so the creation steps can use their results without a further check.
void StartupPass::Fail(Failure f) {
    const FailureRow& row = kFailures[f];
    // Needs g_pDD4, so it has to come before the release below.
    if (row.surface && exclusive_ && g_pDD4) g_pDD4->SetCooperativeLevel(g_hWnd, DDSCL_NORMAL);
    ReleaseDisplayObjects();
    // The window gives the desktop back before the box, so the box is seen.
    frame_->RestoreWindow();
    MessageBoxA(g_hWnd, row.text, row.caption, MB_OK | MB_ICONEXCLAMATION);
    frame_->RestoreWindow();
    SetExitReason(row.text);
    ExitProgram(1);
}

// DirectDraw tells the version of the structure by dwSize and refuses a wrong one; the zeroed rest
// keeps unset fields from carrying stray values.
DDSURFACEDESC2 ClearedDesc() {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    return d;
}

// Leaves g_pFrontSurf and g_pBackSurf set on both paths, so the later steps need not know whether
// the back surface is part of a flip chain.
void StartupPass::CreateSurfaces() {
    DDSURFACEDESC2 desc = ClearedDesc();
    if (g_bHardwareDevice) {
        // One call makes the front buffer and its single back buffer. No size is given, as a
        // primary surface takes that of the display mode, which must therefore be set before.
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        if (FAILED(g_pDD4->CreateSurface(&desc, &g_pFrontSurf, nullptr))) Fail(kNoFrontBuffer);
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
        // GetAttachedSurface adds a reference, so g_pBackSurf is released on its own although the
        // chain made it.
        if (FAILED(g_pFrontSurf->GetAttachedSurface(&caps, &g_pBackSurf))) Fail(kNoBackBuffer);
        DDSURFACEDESC2 front = ClearedDesc();
        if (FAILED(g_pFrontSurf->GetSurfaceDesc(&front))) Fail(kNoFrontDesc);
    } else {
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (FAILED(g_pDD4->CreateSurface(&desc, &g_pFrontSurf, nullptr))) Fail(kNoPrimarySurface);
        DDSURFACEDESC2 front = ClearedDesc();
        if (FAILED(g_pFrontSurf->GetSurfaceDesc(&front))) Fail(kNoPrimaryDesc);
        // The render surface copies the size and pixel format of the primary, so a blit between
        // them needs neither scaling nor conversion.
        DDSURFACEDESC2 render = ClearedDesc();
        render.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        render.dwHeight = front.dwHeight;
        render.dwWidth = front.dwWidth;
        render.ddpfPixelFormat = front.ddpfPixelFormat;
        render.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_3DDEVICE;
        if (FAILED(g_pDD4->CreateSurface(&render, &g_pBackSurf, nullptr))) Fail(kNoRenderingSurf);
    }
    Log("create DD buffers");
    DDSURFACEDESC2 back = ClearedDesc();
    if (FAILED(g_pBackSurf->GetSurfaceDesc(&back))) Fail(kNoRenderingSurfDesc);
    Log("get surf desc");
}

void StartupPass::CreateDepthBuffer() {
    QDeviceInfo* dev = g_sysInfo.pCurDevice;
    // A device that says it renders with depth buffers but reported no format cannot have one.
    if (!dev->zBuffer || dev->depthFormats.empty()) Fail(kNoZAbility);
    DDSURFACEDESC2 desc = ClearedDesc();
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwHeight = static_cast<DWORD>(g_screenH);
    desc.dwWidth = static_cast<DWORD>(g_screenW);
    // The first format the device reported is taken; the check above guarantees there is one.
    desc.ddpfPixelFormat = dev->depthFormats[0];
    // The depth buffer has to lie in the same kind of memory as the render target: video memory
    // for the flip chain, system memory for the emulation device.
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (g_bHardwareDevice ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    if (FAILED(g_pDD4->CreateSurface(&desc, &g_pZBuffer, nullptr))) Fail(kNoZ);
    // Must happen before CreateDevice, because the 3D device takes its depth buffer from the
    // render target it is created on.
    if (FAILED(g_pBackSurf->AddAttachedSurface(g_pZBuffer))) Fail(kNoZAttach);
    DDSURFACEDESC2 z = ClearedDesc();
    if (FAILED(g_pZBuffer->GetSurfaceDesc(&z))) Fail(kNoZDesc);
    // Reads back where the buffer really lies instead of relying on the request alone.
    if (g_bHardwareDevice && !(z.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY)) Fail(kNoZInVram);
    Log("create Z buffer");
}

// Steps 11 to 19: DirectDraw, Direct3D, the display mode, the surfaces, the depth buffer and the
// 3D device. Every failure ends the program with its box.
void StartupPass::CreateDisplay() {
    // RunPass has already checked that the current driver, device and mode are not null.
    QDriverInfo* driver = g_sysInfo.pCurDriver;
    // A null GUID asks DirectDraw for the active display driver; a secondary one is named by its
    // own GUID.
    if (FAILED(DirectDrawCreate(driver->primary ? nullptr : &driver->guid, &g_pDD, nullptr))) Fail(kNoDD);
    Log("create DD");
    if (FAILED(g_pDD->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&g_pDD4)))) Fail(kNoDD4);
    Log("create DD4");
    if (FAILED(g_pDD4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&g_pD3D)))) Fail(kNoD3D3);
    Log("create D3D3");
    // SetDisplayMode and the flip chain below need the exclusive full-screen level, so this step
    // comes first.
    if (FAILED(g_pDD4->SetCooperativeLevel(g_hWnd, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE |
                                                       DDSCL_ALLOWMODEX | DDSCL_FPUSETUP)))
        Fail(kNoCoopSet);
    exclusive_ = true;
    Log("set DD coop level");
    QModeInfo* mode = g_sysInfo.pCurMode;
    // Stored before the surfaces are made, since CreateDepthBuffer takes its size from these
    // globals.
    g_screenW = mode->width;
    g_screenH = mode->height;
    g_screenBpp = mode->bpp;
    if (FAILED(g_pDD4->SetDisplayMode(static_cast<DWORD>(g_screenW), static_cast<DWORD>(g_screenH),
                                      static_cast<DWORD>(g_screenBpp), 0, 0)))
        Fail(kNoVidModeSet);
    Log("set vid mode");
    CreateSurfaces();
    CreateDepthBuffer();
    // Comes last because it needs the back surface with its depth buffer already attached.
    if (FAILED(g_pD3D->CreateDevice(g_sysInfo.pCurDevice->guid, g_pBackSurf, &g_pD3DDevice, nullptr)))
        Fail(kNoD3DDev2);
    Log("create D3D device");
}

}  // namespace

void ReleaseDirectX() {
    ReleaseSound();
    if (g_pD3DDevice) {
        // Release returns the references that remain. A count other than zero means something else
        // still holds the device, and it is logged as a hint to a leak.
        ULONG rc = g_pD3DDevice->Release();
        g_pD3DDevice = nullptr;
        if (rc) {
            char line[64];
            std::snprintf(line, sizeof line, "D3DDEV RC = %d", static_cast<int>(rc));
            Log(line);
        }
    }
    // The gamma control was queried from the front surface and holds a reference to it, so it goes
    // before the surfaces.
    SafeRelease(g_pGammaControl);
    SafeRelease(g_pZBuffer);
    SafeRelease(g_pBackSurf);
    SafeRelease(g_pFrontSurf);
    SafeRelease(g_pD3D);
    // Must come before g_pDD4 is released, as the call goes through it.
    if (g_pDD4) g_pDD4->SetCooperativeLevel(g_hWnd, DDSCL_NORMAL);
    SafeRelease(g_pDD4);
    if (g_pDD) {
        ULONG rc = g_pDD->Release();
        g_pDD = nullptr;
        if (rc) {
            char line[64];
            std::snprintf(line, sizeof line, "DD RC = %d", static_cast<int>(rc));
            Log(line);
        }
    }
}

namespace {

// The command line: the configuration dialog, or a scenario by name. Every path that goes on
// has saved the settings, so a driver, device, mode and sound driver are current.
void EvaluateCommandLine(CQMainFrame* frame) {
    if (g_cmdLine[0] == '\0') {
        g_sysInfo.SaveSettings();
        return;
    }
    // Upper-cases the global line in place, because ParseCommandLine searches for its switches in
    // capitals only.
    host::strupr(g_cmdLine);
    QCommandLine cl = ParseCommandLine(g_cmdLine);
    if (cl.config) {
        frame->RestoreWindow();
        CQConfigDlg dlg(frame);
        // Starts as 1, so OK goes on to the game unless the dialog clears it. Cancel leaves
        // without saving; OK with the flag cleared saves and then leaves.
        dlg.m_bRunGame = 1;
        if (dlg.DoModal() != IDOK) host::_exit(0);
        g_sysInfo.SaveSettings();
        if (!dlg.m_bRunGame) host::_exit(0);
        return;
    }
    if (cl.scenario[0]) {
        QLevelEntry* level = g_sysInfo.FindScenario(cl.scenario);
        if (!level) {
            frame->RestoreWindow();
            MessageBoxA(g_hWnd, "Scenario not found!", "NO SCENARIO", MB_OK);
            SetExitReason("Scenario not found!");
            ExitProgram(1);
        }
        g_pCurLevelRec = level;
        g_bTitleMode = 0;
        g_sysInfo.SaveSettings();
        Log(level->displayName);
        // The comparison ignores case because the name was upper-cased with the rest of the line.
        if (host::stricmp(cl.scenario, "mrxbase") == 0) {
            // The built-in base scenario opens in the level editor.
            g_bObjectivesOff = 1;
            g_bEditPlace = 1;
        }
        return;
    }
    g_sysInfo.SaveSettings();
}

// Ends the program through its quit steps.
[[noreturn]] void Quit(CQMainFrame* frame, int status) {
    Log("quit game");
    g_sysInfo.Release();
    frame->RestoreWindow();
    ShowCursor(TRUE);
    ExitProgram(status);
}

// One pass of the start-up, from the analysis to the release after the game loop.
void RunPass(CQMainFrame* frame, bool first, int& analysis) {
    CWnd* main = AfxGetMainWnd();
    g_hWnd = main ? main->m_hWnd : nullptr;
    g_hInstance = AfxGetInstanceHandle();
    g_pMainFrame = frame;
    // Later passes reuse what the first found. The code in analysis belongs to OnGo, so it
    // survives between passes.
    if (first) {
        g_sysInfo.Reset();
        analysis = g_sysInfo.Analyse();
        Log("analize system");
    }
    g_sysInfo.LoadSettings();
    // The default, set before the command line is read so that a named scenario can replace it.
    g_pCurLevelRec = &g_sysInfo.intro;
    Log("parsing command line...");
    EvaluateCommandLine(frame);
    Log("parsing command line...OK");

    // Checked only after the command line, so the configuration dialog can open even when the
    // analysis failed.
    if (analysis != 0) {
        const char* text = AnalysisErrorText(analysis);
        Log(text);
        frame->RestoreWindow();
        MessageBoxA(g_hWnd, text, "GENERAL ERROR", MB_OK | MB_ICONEXCLAMATION);
        ExitProgram(1);
    }
    // A driver without a usable device, mode or texture format gives nothing to run on.
    if (!g_sysInfo.pCurDriver || !g_sysInfo.pCurDevice || !g_sysInfo.pCurMode || !g_sysInfo.pCurTexFormat) {
        Log("No usable 3D device or display mode found.");
        frame->RestoreWindow();
        MessageBoxA(g_hWnd, "No usable 3D device or display mode found.", "NO DEVICE",
                    MB_OK | MB_ICONEXCLAMATION);
        ExitProgram(1);
    }

    ShowCursor(FALSE);
    // Must be set before CreateDisplay, whose surface and depth buffer steps branch on it.
    g_bHardwareDevice = g_sysInfo.pCurDevice->hardware;
    Log("hardware rendering");
    ReleaseDisplayObjects();
    ReleaseSound();
    StartupPass(frame).CreateDisplay();
    CreateSound();
    Log("create DS");

    // Gamma control is optional: without it the pointer stays null and the pass goes on.
    if (SUCCEEDED(g_pFrontSurf->QueryInterface(IID_IDirectDrawGammaControl,
                                               reinterpret_cast<void**>(&g_pGammaControl)))) {
        Log("GAMMA CONTROL FOUND!!!");
    } else {
        g_pGammaControl = nullptr;
        Log("NO GAMMA CONTROL");
    }
    KEYB_Init();
    KEYB_Acquire(1);
    SetCapture(g_hWnd);

    // Returns when the game loop ends; OnGo then decides from the flags it left what happens next.
    GameRun();

    ReleaseCapture();
    KEYB_Acquire(0);
    KEYB_Release();
    ReleaseDirectX();
}

}  // namespace

// For "/NOSTORY /SOLD_MILL 2" noStory is true and scenario becomes "OLD MILL": copying starts
// right behind "/S", turns the underscore into a blank and stops at the space before the 2. A null
// line gives an empty result.
QCommandLine ParseCommandLine(const char* line) {
    QCommandLine cl{};
    if (!line) return cl;
    if (std::strstr(line, "/CONFIG")) {
        cl.config = true;
        return cl;
    }
    cl.noStory = std::strstr(line, "/NOSTORY") != nullptr;
    if (const char* s = std::strstr(line, "/S")) {
        s += 2;
        size_t n = 0;
        // At most 64 characters are copied, which leaves the last of the 65 places for the
        // terminator.
        while (n < 64 && s[n] && s[n] != ' ') {
            cl.scenario[n] = s[n] == '_' ? ' ' : s[n];
            ++n;
        }
        cl.scenario[n] = '\0';
    }
    return cl;
}

const char* AnalysisErrorText(int code) {
    static const char* const kTexts[] = {
        "Unable to get DD drivers.",       "Unable to create DD.",
        "Unable to create DD2.",           "Unable to get DD caps.",
        "No 3D hardware detected.",        "Unable to get vid modes.",
        "Unable to set vid mode.",         "3D hardware error.",
        "Unable to set DD coop level.",    "Unable to create front buffer.",
        "Unable to create back buffer.",   "Unable to create 12 point font.",
        "Unable to create 20 point font.", "Unable to open game KDF.",
        "KDF registry key not found.",
    };
    // Codes count from 1, so 15 picks the last text, kTexts[14]; 0, 16 or a negative code gets the
    // general one.
    if (code >= 1 && code <= 15) return kTexts[code - 1];
    return "General init error.";
}

// Exceptions of other types are not caught here and pass on to the caller.
bool GuardPass(void (*pass)(void*), void* context) {
    try {
        pass(context);
        return true;
    } catch (CException* e) {
        char text[511];
        if (!e->GetErrorMessage(text, sizeof text)) text[0] = '\0';
        // The framework throws its exceptions by pointer, so the catcher has to free them, and
        // only after the message has been read.
        e->Delete();
        Log(text);
        SetExitReason(text);
    } catch (const std::exception& e) {
        Log(e.what());
        SetExitReason(e.what());
    }
    return false;
}

namespace {
// Carries the arguments of RunPass through the single void pointer that GuardPass hands on.
struct PassArgs {
    CQMainFrame* frame;
    bool first;
    int* analysis;
};
void RunPassOf(void* context) {
    auto* a = static_cast<PassArgs*>(context);
    RunPass(a->frame, a->first, *a->analysis);
}
}  // namespace

// Runs passes until the player quits; a hardware reset, or the end of a campaign, runs another.
void CQMainFrame::OnGo() {
    LogReset();
    SetMenu(nullptr);
    DrawMenuBar();
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(g_currentStyle));
    UpdateWindow();

    int analysis = 0;
    for (bool first = true;; first = false) {
        PassArgs args{this, first, &analysis};
        // An exception is a failure: the quit steps run and the status says so.
        if (!GuardPass(RunPassOf, &args)) Quit(this, 1);
        // A game that cannot be initialised ends the program, also in the pass after a reset,
        // whose flag game initialisation clears only once the saved game is back.
        if (g_bGameInitFailed) break;
        // Tested before the quit flag, so a pass that ended with both set runs again. The reset
        // flag itself stays set for the next game initialisation.
        if (g_bResetHardware) {
            g_bQuitGame = 0;
            continue;
        }
        // With neither flag set the loop simply starts the next pass.
        if (g_bQuitGame) break;
    }
    Quit(this, g_bGameInitFailed ? 1 : 0);
}
