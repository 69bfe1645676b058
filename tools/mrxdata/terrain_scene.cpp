/*
 * Draws one terrain of an archive off the game's normal start-up, by filling the globals that the
 * game's display, camera and terrain view work from. The constructor keeps the old values, builds
 * the display and the cell maps, and marks the scene ready as its last step, which Load requires.
 * After Load come PlaceCamera, SetVision if wanted, and Frame for each picture; WriteScreenshot
 * then asks the driver for the image. Since the state is global, only one scene may be alive at a
 * time.
 */
#include "tools/mrxdata/terrain_scene.h"

#include <cmath>
#include <cstring>

#include "host/machine_display.h"
#include "host/null/null_driver.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/vec_math.h"
#include "platform/flip.h"
#include "platform/surface_util.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/file_out.h"
#include "ui/vision_map.h"
#include "units/projectile_draw.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

namespace {

// One entry for each cell, indexed z * 512 + x; the height cache and both vision maps share this
// size.
constexpr int kCells = 512 * 512;
// Seconds of frame time between two refreshes of the vision map.
constexpr float kVisionPeriod = 2.0f;

// The log lines written since the offset (the log is kept in the working folder).
std::string LogText() {
    std::string log;
    return ReadWholeFile("MRXLOG.TXT", &log) ? log : "";
}

// The display mode of the size in 32 bits, offered by the machine's display driver.
void OfferMode(int width, int height) {
    auto& drivers = host::machine::Display().drivers;
    if (drivers.empty()) return;
    auto& modes = drivers[0].modes;
    // A mode already listed is kept, so further scenes of the same size add no duplicates.
    for (const host::machine::DisplayMode& m : modes)
        if (m.width == static_cast<DWORD>(width) && m.height == static_cast<DWORD>(height) && m.bpp == 32) return;
    modes.push_back({static_cast<DWORD>(width), static_cast<DWORD>(height), 32, {}});
}

// True only if all three names are in the open archive, so Load must open it first; the answer
// picks between PROJ_Init and LightSpot_Init.
bool HasSpotDAs() {
    for (const char* name : {"DASysElectricityTex", "DASysSpotLight", "DASysBloodPool"})
        if (!g_kdf.FindId(name, KIND_DA)) return false;
    return true;
}

}  // namespace

// The globals as they stood before the scene, for the destructor to put back. The texture device
// is no saved value: it is owned here and stays null until the display exists.
struct TerrainScene::Saved {
    QSettings settings;
    LONG multiTex;
    float fov;
    DWORD titleMode;
    DWORD loadingText;
    std::unique_ptr<TextureDevice> textures;
};

TerrainScene::TerrainScene(const TerrainSceneOptions& o)
    : saved_(new Saved{g_sysInfo.settings, g_sysInfo.MultiTex, g_fov, g_bTitleMode, g_bLoadingText, nullptr}) {
    // An existing null driver is reused, and the destructor leaves the driver installed.
    if (!host::null::Current()) host::SetDriver(host::null::CreateDriver());
    QSettings& s = g_sysInfo.settings;
    s.TextureDetail = 100;
    s.FogOn = s.AnimateLiquids = s.MipMapsOn = s.TexFilterOn = 1;
    s.DitherOn = s.ColorKeyDecals = 0;
    g_sysInfo.MultiTex = 0;
    // The parentheses zero all three arrays, so no cell counts as seen or explored until SetVision
    // fills the maps.
    g_heightCache = new float[kCells]();
    g_visionMap = new BYTE[kCells]();
    g_exploredMap = new BYTE[kCells]();
    // An early return still leaves a constructed object, so the destructor runs and has to cope
    // with whatever was not made.
    if (!CreateDisplay(o)) return;
    saved_->textures = std::make_unique<TextureDevice>();
    g_fov = o.fov;
    SetViewDistance();
    ResetRenderOptions();
    BuildViewMatrices();
    if (!CreateViewports()) return;
    InitTextureStages();
    SetDefaultRenderStates();
    // The loading log keeps its lines over the back surface in the small font.
    g_bLoadingText = 1;
    g_fontSmall = new CFont;
    g_fontSmall->CreatePointFont(80, "Arial");
    ready_ = true;
}

// Takes things down in reverse dependence: archive objects, font, viewports and textures go while
// the device still exists, then DirectX, then the arrays, and the saved values come back last.
TerrainScene::~TerrainScene() {
    g_kdf.Reset();
    g_pTerrain = nullptr;
    g_daElectricityTex = g_daSpotLight = g_daBloodPool = nullptr;
    g_curTexture0 = g_curTexture1 = nullptr;
    delete g_fontSmall;
    g_fontSmall = nullptr;
    for (IDirect3DViewport3** v : {&g_pViewport, &g_pViewport2}) {
        // A viewport is detached from the device before its release; either may be null if the
        // constructor stopped early.
        if (*v && g_pD3DDevice) g_pD3DDevice->DeleteViewport(*v);
        SafeRelease(*v);
    }
    saved_->textures.reset();
    ReleaseDirectX();  // as the start-up releases them
    delete[] g_heightCache;
    delete[] g_visionMap;
    delete[] g_exploredMap;
    g_heightCache = nullptr;
    g_visionMap = g_exploredMap = nullptr;
    g_sysInfo.settings = saved_->settings;
    g_sysInfo.MultiTex = saved_->multiTex;
    g_fov = saved_->fov;
    g_bTitleMode = saved_->titleMode;
    g_bLoadingText = saved_->loadingText;
}

// Stops at the first failure and returns false; what was made by then stays in the globals for the
// destructor to release.
bool TerrainScene::CreateDisplay(const TerrainSceneOptions& o) {
    OfferMode(o.width, o.height);
    g_screenW = o.width;
    g_screenH = o.height;
    g_screenBpp = 32;
    g_bHardwareDevice = 0;
    if (FAILED(DirectDrawCreate(nullptr, &g_pDD, nullptr)) ||
        FAILED(g_pDD->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&g_pDD4))) ||
        FAILED(g_pDD4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&g_pD3D))) ||
        FAILED(g_pDD4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) ||
        FAILED(g_pDD4->SetDisplayMode(static_cast<DWORD>(o.width), static_cast<DWORD>(o.height), 32, 0, 0)))
        return false;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (FAILED(g_pDD4->CreateSurface(&d, &g_pFrontSurf, nullptr))) return false;
    DDSURFACEDESC2 front{};
    front.dwSize = sizeof front;
    g_pFrontSurf->GetSurfaceDesc(&front);
    // The emulation device draws into a system-memory surface that the flip blits to the screen.
    DDSURFACEDESC2 r{};
    r.dwSize = sizeof r;
    r.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    r.dwWidth = static_cast<DWORD>(o.width);
    r.dwHeight = static_cast<DWORD>(o.height);
    r.ddpfPixelFormat = front.ddpfPixelFormat;
    r.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_3DDEVICE;
    if (FAILED(g_pDD4->CreateSurface(&r, &g_pBackSurf, nullptr))) return false;
    const host::machine::Device3D device = host::machine::StandardEmulationDevice();
    // Copying the back surface's description gives the depth buffer the same width and height. It
    // is attached before CreateDevice, because the device takes its depth buffer from the render
    // target.
    DDSURFACEDESC2 z = r;
    z.ddpfPixelFormat = device.depthFormats.at(0);
    z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
    if (FAILED(g_pDD4->CreateSurface(&z, &g_pZBuffer, nullptr)) || FAILED(g_pBackSurf->AddAttachedSurface(g_pZBuffer)))
        return false;
    return SUCCEEDED(g_pD3D->CreateDevice(device.guid, g_pBackSurf, &g_pD3DDevice, nullptr));
}

bool TerrainScene::Load(const std::string& base, const std::string& name, std::string* why) {
    if (!ready_) {
        *why = "no display to draw on";
        return false;
    }
    if (!g_kdf.Open(base.c_str())) {
        *why = g_kdf.LastError();
        return false;
    }
    if (!(HasSpotDAs() ? PROJ_Init() : LightSpot_Init())) {
        *why = "the light spots cannot be made";
        return false;
    }
    const LONG id = g_kdf.FindId(name.c_str(), KIND_TERRAIN);
    if (!id) {
        *why = base + ": no terrain \"" + name + "\"";
        return false;
    }
    // LogText returns the whole log, so its length now marks where the lines of this load will
    // begin.
    const size_t logged = LogText().size();
    auto* t = dynamic_cast<QTerrain*>(g_kdf.LoadRecord(id, 1, KIND_TERRAIN).object);
    // The cast gives null both for a record that did not load and for an object of another type,
    // so one test covers both.
    if (!t) {
        *why = base + ": the terrain \"" + name + "\" does not load:\n" + LogText().substr(logged);
        return false;
    }
    g_pTerrain = t;
    if (!g_terrainView.Init(t)) {
        *why = "the terrain view cannot be made";
        return false;
    }
    t->RebuildCellFlags();
    t->ResetTriDist();
    g_bViewChanged = 1;
    // The frames clear only depth: the loading lines go before the first one.
    SurfFill(g_pBackSurf, nullptr, 0);
    return true;
}

// Set by Load before the view is made, so it can be non-null although Load returned false.
QTerrain* TerrainScene::Terrain() const {
    return g_pTerrain;
}

// Builds the camera's axes from the direction alone, which must not be zero; its length does not
// matter.
void TerrainScene::PlaceCamera(const D3DVECTOR& position, const D3DVECTOR& forward) {
    D3DVECTOR f = forward;
    VecNormalize(&f);
    // Straight up or down is parallel to the usual up axis and the cross product would vanish, so
    // +z stands in. Looking down, (0, -1, 0), then gives an up vector of (0, 0, 1): +z is at the
    // top of the picture.
    const bool vertical = f.x == 0.0f && f.z == 0.0f;
    const D3DVECTOR worldUp = vertical ? D3DVECTOR{0, 0, 1} : D3DVECTOR{0, 1, 0};
    D3DVECTOR r, u;
    VecCross(&r, &worldUp, &f);
    VecCross(&u, &f, &r);
    VecNormalize(&r);
    VecNormalize(&u);
    g_cam.vPosition = position;
    g_cam.vDir = f;
    g_cam.vRight = r;
    g_cam.vUp = u;
    // As the level loader places it: the view matrix made here, the changed view locked, so that
    // the frame's camera step does not take the change for the mouse's.
    BuildCameraViewMatrix();
    g_bViewChanged = 1;
    g_bViewLock = 1;
}

// Rewrites both maps as discs around one centre, the rim included. With the centre (100, 100) and
// a seen radius of 5, cell (103, 104) lies at exactly 5 and is set, at index 53351; cell (104,
// 104), at about 5.66, is not.
void TerrainScene::SetVision(const SceneVision& v) {
    for (int z = 0; z < 512; ++z)
        for (int x = 0; x < 512; ++x) {
            const float d = std::hypot(static_cast<float>(x) - v.x, static_cast<float>(z) - v.z);
            g_visionMap[z * 512 + x] = d <= v.seen;
            g_exploredMap[z * 512 + x] = d <= v.explored;
        }
    visionSet_ = true;
}

void TerrainScene::Frame(float seconds) {
    g_frameTime = seconds;
    // Title mode holds until SetVision has been called once.
    g_bTitleMode = visionSet_ ? 0 : 1;
    visionClock_ += seconds;
    // The first frame refreshes whatever the clock says and takes nothing off it. From a clock of
    // 0 with frames of 0.5 s, frames 1 and 4 refresh. One period at most is taken off, so after a
    // very long frame the next one may refresh too.
    if (firstFrame_ || visionClock_ >= kVisionPeriod) {
        g_bVisionRefresh = 1;
        if (!firstFrame_) visionClock_ -= kVisionPeriod;
    }
    firstFrame_ = false;
    FrameCameraStep();
    g_terrainView.Update();
    BeginFrameScene();
    g_terrainView.Render(0);
    // The spots are added anew in each frame, between the two passes of the view.
    for (const LightSpot& s : spots)
        LightSpot_Add(&s.position, &s.colour, s.radius, s.value1, s.value2, s.flags);
    g_terrainView.Render(1);
    EndFrameScene();
    FlipScreen();
}

// False as well when no null driver is installed.
bool TerrainScene::WriteScreenshot(const std::string& path) const {
    const host::null::NullDriver* n = host::null::Current();
    return n && n->WriteScreenshot(path);
}
