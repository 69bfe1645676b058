/*
 * Builds and takes down what one run of the game needs, from the work buffers to the loaded level.
 * GameInit goes through StartUp, MakeResources, MakeDisplay and InitManagers in that order, stops
 * at the first that fails, then loads the level and updates the grid. The stages hand results on
 * through globals: the archive opened in the second one supplies the effects and textures of the
 * third. GameQuit takes the run down again. It leaves g_bResetHardware as it is, so the next
 * GameInit can tell a device reset from a fresh start and resume the running game.
 */
#include "shell/game_init.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "editor/console.h"
#include "levels/atmosphere.h"
#include "levels/batch_man.h"
#include "levels/batch_map_man.h"
#include "levels/grid_man.h"
#include "levels/level.h"
#include "levels/level_load.h"
#include "levels/net_session.h"
#include "levels/player_ai.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/cd_audio.h"
#include "platform/data_folders.h"
#include "platform/keyboard.h"
#include "platform/material.h"
#include "platform/render_states.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/lightning.h"
#include "shell/log.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "shell/startup_sound.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "ui/menu/menu_man.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "ui/screens/splash.h"
#include "ui/stats.h"
#include "ui/tactical_map.h"
#include "ui/vision_map.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"
#include "units/city_man.h"
#include "units/game_info.h"
#include "units/guts.h"
#include "units/player.h"
#include "units/projectile_draw.h"
#include "world/da.h"
#include "world/emitter.h"
#include "world/particle_system.h"
#include "world/terrain.h"

D3DMATRIX g_identityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
D3DMATRIX g_worldMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
D3DMATRIX g_projMatrix;
// Differs from g_projMatrix only in its two depth terms, which move the far plane out.
D3DMATRIX g_projMatrixFar;
float g_fov = 45.0f;
float g_viewDist;
float g_viewDistSq;
float g_terrainDistSq;
// A unit vector: 0.5 / sqrt(0.5) is 0.7071, and two such components squared add up to 1. StartUp
// computes the same value again for each run.
D3DVECTOR g_lightDir = {-0.70710677f, 0.70710677f, 0.0f};
QDA* g_daUnitElectricity;

D3DCOLOR g_ambientColour;
DWORD g_shadeMode;
DWORD g_fillMode;
DWORD g_texFilter;
DWORD g_perspectiveCorrect;
LONG g_viewPercent;
float g_fogDensity;
float g_fogStart;
float g_fogEnd;
float g_fogStart2;
float g_fogEnd2;
DWORD g_fogColour;
DWORD g_fogColour2;

IDirect3DViewport3* g_pViewport;
IDirect3DViewport3* g_pViewport2;
D3DRECT g_clearRect;
QMaterial* g_pMaterial;
QGameInfo* g_pGameInfo;
QBitmap* g_pLoadingBmp;
QBitmap* g_pProjListBmp;
QBitmap* g_pSpineBoneBmp;

CFont* g_fontSmall;
CFont* g_fontMono;
CPen* g_crossPen;
CPen* g_dragPen;

namespace {

// Compared with g_fov for exact equality, so 60 selects the wide distances and any other angle,
// even 59.9, the narrow ones.
constexpr float kWideFov = 60.0f;
constexpr float kNearPlane = 0.5f;
// Worked out as 1 / (1 - near / far) = 1 / (1 - 0.5 / 10000), about 1.00005. It has kNearPlane
// built in, so a new near plane needs a new value here.
constexpr float kFarQ = 1.00005f;  // the second projection's far plane, 10000
constexpr int kVisionBytes = kVisionMapSize * kVisionMapSize;
constexpr int kHeightCells = kHeightCacheSize * kHeightCacheSize;

// The position of a name is the slot of g_cursors that LoadSystemBitmaps fills with it, so moving
// an entry changes which cursor a slot shows.
const char* const kCursorNames[kCursorCount] = {
    "CurSysMenu",  "CurSysAttack", "CurSysMove", "CurSysCastSpellObj", "CurSysCastSpellGround",
    "CurSysRepair", "CurSysCapture", "CurSysGRS", "CurSysRescue",       "CurSysLinkFF"};

// Takes the pointer by reference and clears it, so a second call, or one for an object that was
// not made, deletes null and does nothing.
template <typename T>
void DeleteObject(T*& p) {
    delete p;
    p = nullptr;
}

void Show(const char* line) {
    LoadingLog(line, 1.0f);
}

// Step 4: the device's description; a device of one simultaneous texture cannot multitexture.
void ReadDeviceCaps() {
    g_bTwoTexturePreset = 0;
    g_bFullDetailTextures = 0;
    D3DDEVICEDESC hw, em;
    std::memset(&hw, 0, sizeof hw);
    std::memset(&em, 0, sizeof em);
    hw.dwSize = sizeof hw;
    em.dwSize = sizeof em;
    // The setting is only ever taken away here: a missing device, a failed query or a device with
    // two or more textures leaves MultiTex as it was.
    if (g_pD3DDevice && SUCCEEDED(g_pD3DDevice->GetCaps(&hw, &em)) && hw.wMaxSimultaneousTextures <= 1)
        g_sysInfo.MultiTex = 0;
}

// True only when every number of the line was read. A short line may leave some values in rec, but
// the caller then does not advance its count, so the next line is read into the same record.
bool ReadCamPathLine(const char* line, float* rec) {
    return std::sscanf(line, "%f %f %f %f %f %f %f %f %f %f %f %f", &rec[0], &rec[1], &rec[2], &rec[3], &rec[4],
                       &rec[5], &rec[6], &rec[7], &rec[8], &rec[9], &rec[10], &rec[11]) == kCamPathValues;
}

// Step 6: the title mode's camera path from "CAM.TXT" in the sound folder.
void ReadCameraPath() {
    g_nCamPath = 0;
    char dir[kPathSize];
    // Without the folder the path stays empty, with its count at 0, and the start goes on.
    if (!GetWavDir(dir)) return;
    ReadCameraPathFile((std::string(dir) + "CAM.TXT").c_str());
}

// Clears the handle after closing, because both StartUp and GameQuit call this and the second call
// must find nothing to close.
void CloseCameraRecording() {
    if (!g_camRecFile) return;
    host::fclose(g_camRecFile);
    g_camRecFile = nullptr;
}

// Steps 11 to 13: the frame's work buffers, each step behind a fault point of its own.
bool AllocWorkBuffers() {
    // The || chain stops at the first failure and leaves the blocks made so far in their globals;
    // FreeWorkBuffers gives them back, not this function.
    if (Fault("GameInit:objInfo") || !AllocWorkBlock(pObjInfo, kObjInfoRecords * kObjInfoCounters)) return false;
    Log("alloc obj info");
    if (Fault("GameInit:viewing") || !AllocWorkBlock(g_selection, kMaxSelection) || !AllocDrawBuffers()) return false;
    Log("alloc 3D viewing structs");
    if (Fault("GameInit:visMap") || !AllocSphereBuffers() || !AllocWorkBlock(g_visionMap, kVisionBytes) ||
        !AllocWorkBlock(g_visionCopy, kVisionBytes) || !AllocWorkBlock(g_exploredMap, kVisionBytes) ||
        !AllocWorkBlock(g_heightCache, kHeightCells))
        return false;
    Log("alloc vis map");
    return true;
}

void FreeWorkBuffers() {
    FreeWorkBlock(pObjInfo);
    FreeWorkBlock(g_selection);
    FreeDrawBuffers();
    FreeWorkBlock(g_visionMap);
    FreeWorkBlock(g_visionCopy);
    FreeWorkBlock(g_exploredMap);
    FreeWorkBlock(g_heightCache);
}

bool CreateFonts() {
    g_fontSmall = new CFont;
    // CreatePointFont counts in tenths of a point, so 80 is 8 points and the 100 below is 10.
    if (!g_fontSmall->CreatePointFont(80, "Arial")) return false;
    Log("create font arial 8");
    g_fontMono = new CFont;
    if (!g_fontMono->CreatePointFont(100, "Courier New")) return false;
    Log("create font courier new 10");
    return true;
}

// Steps 16 to 20: the camera and the view.
void InitCamera() {
    g_cam.Init();
    Log("init cam");
    const D3DVECTOR start = {10, 10, 10};
    g_cam.SetPosition(&start);
    // The distance comes before the matrices because BuildViewMatrices divides by g_viewDist,
    // which is 0 until it is set.
    SetViewDistance();
    BuildViewMatrices();
}

// Step 21: the five players and the local one.
bool InitPlayers() {
    for (QPlayer& p : g_players)
        if (!p.Init()) return false;
    for (int i = 0; i < kPlayerCount; ++i) {
        g_players[i].index = i;
        g_players[i].seat = static_cast<LONG>(g_sysInfo.slotIds[i]);
        g_players[i].type = static_cast<LONG>(g_sysInfo.slotStates[i]);
    }
    // The local player is found by its index. If none matches localPlayer the pointer stays null,
    // and the step still succeeds.
    g_pCurPlayer = nullptr;
    for (QPlayer& p : g_players)
        if (p.index == g_sysInfo.localPlayer) g_pCurPlayer = &p;
    return true;
}

void ConfineCursor() {
    g_screenRect = {0, 0, g_screenW, g_screenH};
    // Keeps the pointer two pixels inside each edge. At 640 x 480 the rectangle is 2, 2, 638, 478,
    // and as its right and bottom are exclusive, x runs from 2 to 637. The limit holds until
    // GameQuit calls ClipCursor with null.
    const RECT clip = {2, 2, g_screenW - 2, g_screenH - 2};
    ClipCursor(&clip);
    g_dragRect = {0, 0, 0, 0};
    g_dragState = 0;
}

// Steps 23 to 26: the archive of the level and the system resources.
bool OpenArchive() {
    char path[kPathSize];
    // A catalogue entry is required: without one there is no archive name, and the whole
    // initialisation fails here.
    if (!g_pCurLevelRec || !GetKdfPath(path, g_pCurLevelRec->archive)) return false;
    if (!g_kdf.Open(path)) return false;
    // The first resource taken from the archive just opened. ShowTitle reads g_pGameInfo without a
    // test, relying on this step having succeeded.
    g_pGameInfo = LoadSystemResource<QGameInfo>("GAME_INFO");
    if (!g_pGameInfo) return false;
    Log("open kdf");
    Log(g_pCurLevelRec->archive);
    return true;
}

bool LoadSystemBitmaps() {
    g_pProjListBmp = LoadSystemResource<QBitmap>("BMPSysProjList");
    if (!g_pProjListBmp) return false;
    for (int i = 0; i < kCursorCount; ++i) {
        g_cursors[i] = LoadSystemResource<QCursor>(kCursorNames[i]);
        if (!g_cursors[i]) return false;
    }
    Log("init cursors");
    g_pSpineBoneBmp = LoadSystemResource<QBitmap>("BMPSysSpineBone");
    g_pLoadingBmp = LoadSystemResource<QBitmap>("BMPSysLoading");
    QBitmap* mouseBack = LoadSystemResource<QBitmap>("BMPSysMouseBack");
    if (!g_pSpineBoneBmp || !g_pLoadingBmp || !mouseBack) return false;
    // Only the surface is kept, and it still belongs to the bitmap in the archive. It must not be
    // released through g_pCursorSave, and ForgetArchiveObjects clears it once the archive is
    // reset.
    g_pCursorSave = mouseBack->surface;
    return true;
}

// Step 27: after a hardware reset the title picture covers both buffers; otherwise the splash.
void ShowTitle() {
    if (g_bResetHardware) {
        QBitmap* title = g_pGameInfo->loadingBmp;
        if (title && title->surface) {
            if (g_pFrontSurf) g_pFrontSurf->Blt(nullptr, title->surface, nullptr, DDBLT_WAIT, nullptr);
            if (g_pBackSurf) g_pBackSurf->Blt(nullptr, title->surface, nullptr, DDBLT_WAIT, nullptr);
            // Tells Windows that the window needs no repainting, so no paint message follows for
            // the area just filled.
            ValidateRect(g_hWnd, nullptr);
        }
    } else {
        TitleScreen_Run();
    }
    Log("show game title");
}

void ShowDeviceLines() {
    LoadingLog("Create DD... OK", 0.0f);
    Show("Create D3D... OK");
    // Sound and input are optional at this point: a null pointer is reported in the loading text
    // and the initialisation goes on.
    Show(g_pDS ? "Create DS... OK" : "Create DS... FAILED");
    Show(g_pDI ? "Create DI... OK" : "Create DI... FAILED");
}

bool CreatePens() {
    g_crossPen = new CPen;
    if (!g_crossPen->CreatePen(PS_SOLID, 1, RGB(255, 255, 0))) {
        ErrorBox("Unable to create yellow pen!");
        return false;
    }
    Log("create yellow pen");
    g_dragPen = new CPen;
    if (!g_dragPen->CreatePen(PS_SOLID, 1, RGB(213, 158, 83))) {
        ErrorBox("Unable to create green dashed pen!");
        return false;
    }
    return true;
}


// One viewport made, added to the device and described; false with it released.
bool MakeViewport(IDirect3DViewport3*& vp, D3DVIEWPORT2& desc) {
    if (FAILED(g_pD3D->CreateViewport(&vp, nullptr))) {
        vp = nullptr;
        return false;
    }
    // The viewport joins the device first, since Direct3D refuses to set the description of a
    // viewport that has no device.
    if (FAILED(g_pD3DDevice->AddViewport(vp)) || FAILED(vp->SetViewport2(&desc))) {
        SafeRelease(vp);
        return false;
    }
    return true;
}

// Step 35: the electricity effect and its clock.
bool LoadElectricity() {
    g_daUnitElectricity = LoadSystemResource<QDA>("DASysUnitElectricity");
    g_elecClock = 0.0f;
    g_elecFrame = 0;
    return g_daUnitElectricity != nullptr;
}

bool CreateMaterial() {
    if (Fault("GameInit:material")) return false;
    // The nothrow form turns a lack of memory into a null pointer, so it ends the initialisation
    // through the return value like the other failures.
    g_pMaterial = new (std::nothrow) QMaterial(g_pD3D, g_pD3DDevice);
    return g_pMaterial != nullptr;
}

// Step 45: the interface quads' texture, loaded at full detail.
bool LoadHudTexture() {
    g_bFullDetailTextures = 1;
    g_pHudDA = LoadSystemResource<QDA>("DASysTransMenu");
    // Switched off again whether or not the load worked, so that the full detail applies to this
    // one resource.
    g_bFullDetailTextures = 0;
    return g_pHudDA != nullptr;
}

// One row of the manager table: the call, its log line and its loading line (null for none).
struct ManagerRow {
    // Returns 0 on failure. It is a plain function pointer, so member functions are wrapped in
    // lambdas without captures, which convert to one.
    int (*init)();
    const char* log;
    const char* line;
};

// The rows run from top to bottom, after the buffers, the archive and the device states are ready
// and before the level is loaded. A new manager goes below the ones it needs.
const ManagerRow kManagers[] = {
    {EVSOUND_Init, "EVSOUND_Init()", nullptr},
    {LIGHTNING_Init, "LIGHTNING_Init", "LIGHTNING_Init()... OK"},
    {PROJ_Init, "PROJ_Init", "PROJ_Init()... OK"},
    {GUTS_Init, "GUTS_Init", "GUTS_Init()... OK"},
    {PARTICLESYSTEM_Init, "PARTICLESYSTEM_Init", "PARTICLESYSTEM_Init()... OK"},
    {SOUND3D_Init, "SOUND3D_Init", "SOUND3D_Init()... OK"},
    {[] { return miniMapMan.Init(); }, "miniMapMan.Init", "miniMapMan.Init()... OK"},
    {[] { return projMan.Init(); }, "projMan.Init", "projMan.Init()... OK"},
    {[] { return uiMan.Init(); }, "uiMan.Init", "uiMan.Init()... OK"},
    {[] { return mapMan.Init(); }, "mapMan.Init", "mapMan.Init()... OK"},
    {[] { return netMan.Init(); }, "netMan.Init", "netMan.Init()... OK"},
    {[] { return g_procMan.Init(); }, "procMan.Init", "procMan.Init()... OK"},
    {[] { return batchMan.Init(); }, "batchMan.Init", "batchMan.Init()... OK"},
    {[] { return batchMapMan.Init(); }, "batchMapMan.Init", "batchMapMan.Init()... OK"},
    {[] { return eventMan.Init(); }, "eventMan.Init", "eventMan.Init()... OK"},
    {[] { return cityMan.Init(); }, "cityMan.Init", "cityMan.Init()... OK"},
    {[] {
         if (!menuMan.Init()) return 0;
         // Title mode starts with the menu open, a normal game with it closed.
         menuMan.open = g_bTitleMode;
         return 1;
     },
     "menuMan.Init", nullptr},
    {STATS_Init, nullptr, "STATS_Init()... OK"},
    {[] { return gridMan.Init(); }, nullptr, "gridMan.Init()... OK"},
};

bool InitManagers() {
    for (const ManagerRow& row : kManagers) {
        // A failing row ends the loop at once. The managers above it stay initialised, and its own
        // log and loading lines are not written.
        if (!row.init()) return false;
        if (row.log) Log(row.log);
        if (row.line) Show(row.line);
    }
    return true;
}

// Step 47: the level of the current catalogue entry, or the running game after a reset.
void LoadCurrentLevel() {
    if (g_bResetHardware) {
        g_bLoadingText = 1;
        LoadLevel("!RESET!");
        // Cleared only after the load. ShowTitle has read the flag earlier in the same
        // initialisation to skip the splash, so clearing it sooner would lose the reset.
        g_bResetHardware = 0;
    } else if (g_pCurLevelRec && g_pCurLevelRec->file[0]) {
        // An entry with an empty file name loads nothing, and the initialisation carries on
        // without a level.
        LoadLevel(g_pCurLevelRec->file);
    }
    Log("loading level...OK");
}

// Steps 1 to 10: the globals, the device's description, the camera path and the textures.
bool StartUp() {
    // Comes first because it nulls pointers and zeroes flags that the later steps fill in; run any
    // later it would drop their results.
    ResetGameGlobals();
    std::memset(g_atmosphere, 0, sizeof g_atmosphere);
    g_nOwnUnitDeaths = 0;
    g_nOtherUnitDeaths = 0;
    g_loseClock = 0.0f;
    CloseCameraRecording();
    ReadDeviceCaps();
    InitTextureStages();
    if (g_bTitleMode) ReadCameraPath();
    g_lightDir = {-0.5f / std::sqrt(0.5f), 0.5f / std::sqrt(0.5f), 0.0f};
    // The texture manager has to be up before MakeResources, which loads the first pictures from
    // the archive.
    if (!textureMan.Init()) return false;
    Log("textureMan.Init()");
    // Drops the managed textures from video memory; Direct3D brings each one back from its system
    // copy when it is next used.
    if (g_pD3D) g_pD3D->EvictManagedTextures();
    host::srand(static_cast<unsigned>(host::time(nullptr)));
    return true;
}

// Steps 11 to 30: buffers, fonts, camera, players, archive, title and the GDI objects.
bool MakeResources() {
    if (!AllocWorkBuffers()) return false;
    // A position off the screen, held until a real one is stored.
    g_cursorPos = {-1000, -1000};
    if (!CreateFonts()) return false;
    InitCamera();
    if (!InitPlayers()) return false;
    ConfineCursor();
    if (!OpenArchive() || !LoadSystemBitmaps()) return false;
    ShowTitle();
    ShowDeviceLines();
    if (!CreatePens()) return false;
    if (!g_console.Init()) return false;
    Log("init console");
    return true;
}

// Steps 31 to 45: the render options, the viewports, the level object, the controllers and the
// device's states.
bool MakeDisplay() {
    // Has to precede both users of its values: CreateViewports scales by g_viewPercent, and
    // SetDefaultRenderStates sends the fog range and the ambient colour.
    ResetRenderOptions();
    if (!CreateViewports()) return false;
    Log("create viewport");
    if (g_pCurLevelRec) Log(g_pCurLevelRec->displayName);
    g_pLevel = &g_level;
    for (int i = 0; i < kPlayerCount; ++i)
        g_aiCtl[i].Init(i);
    if (!LoadElectricity() || !CreateMaterial()) return false;
    SetDefaultRenderStates();
    return LoadHudTexture();
}

void ReleaseManagers() {
    // The order is not the reverse of kManagers. The two sound modules of that table are released
    // by GameQuit before this call.
    miniMapMan.Release();
    projMan.Release();
    uiMan.Release();
    mapMan.Release();
    netMan.Release();
    g_procMan.Release();
    batchMan.Release();
    batchMapMan.Release();
    menuMan.Release();
    gridMan.Dump();
    gridMan.Release();
    textureMan.Release();
    eventMan.Release();
    cityMan.Release();
    STATS_Release();
}

// The archive's reset has freed every definition: no global may point into it for the next game
// (the effects load theirs again at their next initialisation).
void ForgetArchiveObjects() {
    // The pointers are cleared without a release, as the archive owned the objects. A new global
    // that keeps a result of LoadSystemResource needs a line here too.
    g_pGameInfo = nullptr;
    g_pLoadingBmp = g_pProjListBmp = g_pSpineBoneBmp = nullptr;
    g_pCursorSave = nullptr;
    g_pHudDA = nullptr;
    g_daUnitElectricity = nullptr;
    g_daParticles = nullptr;
    g_daLBolt = nullptr;
    g_sndThunder = nullptr;
    g_daElectricityTex = g_daSpotLight = g_daBloodPool = nullptr;
    g_sndBuildingExp = g_sndProjDeflect = nullptr;
    g_daForceField = nullptr;
    g_skullFrames = nullptr;
    for (QSound*& s : g_evSounds)
        s = nullptr;
    for (QCursor*& c : g_cursors)
        c = nullptr;
    // The stage cache named textures of the freed definitions: a texture of the next game made
    // at the same address would otherwise never be set.
    g_curTexture0 = g_curTexture1 = nullptr;
}

void ReleaseViewports() {
    // The viewports are detached from the device before their references are dropped, so this must
    // run while the device still exists.
    if (g_pD3DDevice) {
        if (g_pViewport) g_pD3DDevice->DeleteViewport(g_pViewport);
        if (g_pViewport2) g_pD3DDevice->DeleteViewport(g_pViewport2);
    }
    SafeRelease(g_pViewport2);
    if (g_pViewport) {
        // Release returns the references that remain. Zero means the viewport is gone; any other
        // count is logged, for example "VIEW RC=2" when two holders are left.
        const ULONG rc = g_pViewport->Release();
        g_pViewport = nullptr;
        if (rc) {
            char line[32];
            std::snprintf(line, sizeof line, "VIEW RC=%d", static_cast<int>(rc));
            Log(line);
        }
    }
}

}  // namespace

int ReadCameraPathFile(const char* path) {
    g_nCamPath = 0;
    host::FILE* f = host::fopen(path, "rt");
    // A missing file returns before the camera is touched; only the record count has been set to
    // 0.
    if (!f) return 0;
    char line[512];
    // Lines that do not hold a full record, such as headings or blanks, are skipped and take no
    // slot. Reading stops when the table is full.
    while (g_nCamPath < kCamPathRecords && host::fgets(line, sizeof line, f))
        if (ReadCamPathLine(line, g_camPath[g_nCamPath])) g_nCamPath += 1;
    host::fclose(f);
    g_camPathPos = 0;
    g_camPathTimer = 0.0f;
    for (int i = 0; i < kCamPathValues; ++i)
        g_camPathRate[i] = g_nCamPath >= 2 ? 2.0f * (g_camPath[1][i] - g_camPath[0][i]) : 0.0f;
    const float* r = g_camPath[0];
    // A record holds four vectors of three values each: position, direction, up and right.
    g_cam.vPosition = {r[0], r[1], r[2]};
    g_cam.vDir = {r[3], r[4], r[5]};
    g_cam.vUp = {r[6], r[7], r[8]};
    g_cam.vRight = {r[9], r[10], r[11]};
    return g_nCamPath;
}

// Step 31: the render options' start values.
void ResetRenderOptions() {
    g_ambientColour = 0xFF8C8C8C;
    g_shadeMode = 2;
    g_fillMode = 3;
    g_texFilter = 2;
    g_perspectiveCorrect = 1;
    g_bShowStats = 0;
    g_viewPercent = 100;
    g_fogDensity = 1.0f;
    const bool wide = g_fov == kWideFov;
    g_fogStart = wide ? 100.0f : 80.0f;
    // The fog is full at or just before the view distance that SetViewDistance picks for the same
    // angle: 160 of 160 when wide, 99 of 100 otherwise. Change the two functions together.
    g_fogEnd = wide ? 160.0f : 99.0f;
    g_fogStart2 = 39000.0f;
    g_fogEnd2 = 40000.0f;
    g_editBrush.kind = 0;
}

void SetViewDistance() {
    const bool wide = g_fov == kWideFov;
    g_viewDist = wide ? 160.0f : 100.0f;
    // Squares of the distance above, 160 * 160 and 100 * 100, which let lengths be compared
    // without a square root. The terrain value is twice the square, so it reaches about 1.41 times
    // as far: 141 for 100. All three are written out by hand and must be changed together.
    g_viewDistSq = wide ? 25600.0f : 10000.0f;
    g_terrainDistSq = wide ? 51200.0f : 20000.0f;
    g_worldMatrix = g_identityMatrix;
}

void BuildViewMatrices() {
    D3DVECTOR dir, up, right;
    g_cam.GetBasis(&dir, &up, &right);
    const D3DVECTOR eye = g_cam.vPosition;
    MatLookAt(&g_viewMatrix, &eye, &dir, &up);
    // Half the field of view in radians: 45 degrees gives about 0.393, with a cosine of 0.924 and
    // a sine of 0.383.
    const float h = g_fov * 3.14159265358979f / 180.0f * 0.5f;
    const float c = std::cos(h), s = std::sin(h);
    // Scales depth so that it is 0 at the near plane and 1 at g_viewDist. With 45 degrees and 100,
    // q is 0.3827 / 0.995 = 0.3846; at z = 100 the depth is 0.3846 * 99.5 = 38.27, w is 0.3827 *
    // 100 = 38.27, and their quotient is 1.
    const float q = s / (1.0f - kNearPlane / g_viewDist);
    g_projMatrix = {};
    // Both axes get the same scale. The shape of the screen is not in this matrix but in the clip
    // volume that CreateViewports sets, so g_fov is the horizontal angle.
    g_projMatrix._11 = c;
    g_projMatrix._22 = c;
    g_projMatrix._33 = q;
    g_projMatrix._34 = s;
    g_projMatrix._43 = -kNearPlane * q;
    g_projMatrixFar = g_projMatrix;
    const float qFar = s * kFarQ;
    g_projMatrixFar._33 = qFar;
    // Both depth terms must use the same factor, or the depth at the near plane would no longer be
    // 0.
    g_projMatrixFar._43 = -kNearPlane * qFar;
}

int CreateViewports() {
    // The size test also protects the division by g_screenW below.
    if (!g_pD3D || !g_pD3DDevice || g_screenW <= 0 || g_screenH <= 0) return 0;
    D3DVIEWPORT2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    const float percent = static_cast<float>(g_viewPercent) * 0.01f;
    // The view shrinks with the percentage but keeps its top left corner at 0, 0: at 50 percent a
    // 640 x 480 screen gives 320 x 240. The cast drops fractions.
    desc.dwWidth = static_cast<DWORD>(static_cast<float>(g_screenW) * percent);
    desc.dwHeight = static_cast<DWORD>(static_cast<float>(g_screenH) * percent);
    const float a = static_cast<float>(g_screenH) / static_cast<float>(g_screenW);
    desc.dvClipX = -1.0f;
    // The clip volume carries the aspect ratio. On 640 x 480, a is 0.75, so x runs from -1 to 1
    // and y from 0.75 down to -0.75, which keeps pixels square with the equal scales of
    // g_projMatrix.
    desc.dvClipY = a;
    desc.dvClipWidth = 2.0f;
    desc.dvClipHeight = 2.0f * a;
    desc.dvMinZ = 0.0f;
    desc.dvMaxZ = 1.0f;
    // Covers the full screen whatever the view percentage.
    g_clearRect = {0, 0, g_screenW, g_screenH};
    D3DVIEWPORT2 desc2 = desc;
    if (!MakeViewport(g_pViewport, desc) || !MakeViewport(g_pViewport2, desc2)) return 0;
    // Only the first viewport becomes current; the second is attached to the device and waits.
    if (FAILED(g_pD3DDevice->SetCurrentViewport(g_pViewport))) {
        g_pD3DDevice->DeleteViewport(g_pViewport);
        SafeRelease(g_pViewport);
        return 0;
    }
    return 1;
}

void SetDefaultRenderStates() {
    // Must come first: it switches off the depth test, depth writes and perspective correction,
    // which the next lines turn on.
    ResetRenderStates();
    Log("set render states...");
    const QSettings& s = g_sysInfo.settings;
    RS_Set(D3DRENDERSTATE_ZENABLE, 1);
    RS_SetZWrite(1);
    RS_SetDither(s.DitherOn ? 1 : 0);
    RS_SetSpecular(0);
    RS_Set(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
    IDirect3DDevice3* d = g_pD3DDevice;
    d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &g_projMatrix);
    // The values are Direct3D's own enumerations, among them Gouraud shading (2), solid fill (3),
    // a less-or-equal depth test (4) and culling of counter-clockwise faces (3). The blend factors
    // and the alpha reference have no effect yet, because ResetRenderStates has left blending and
    // alpha testing off.
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } kDirect[] = {{D3DRENDERSTATE_SHADEMODE, 2},   {D3DRENDERSTATE_FILLMODE, 3},  {D3DRENDERSTATE_ZFUNC, 4},
                   {D3DRENDERSTATE_TEXTUREHANDLE, 0}, {D3DRENDERSTATE_WRAPU, 0},   {D3DRENDERSTATE_WRAPV, 0},
                   {D3DRENDERSTATE_TEXTUREADDRESS, 1}, {D3DRENDERSTATE_CULLMODE, 3}, {D3DRENDERSTATE_SUBPIXEL, 1},
                   {D3DRENDERSTATE_SRCBLEND, 2},    {D3DRENDERSTATE_DESTBLEND, 5}, {D3DRENDERSTATE_ALPHAREF, 15},
                   {D3DRENDERSTATE_ALPHAFUNC, 4}};
    for (const auto& r : kDirect)
        d->SetRenderState(r.state, r.value);
    // Each of the two stages reads its own set of texture coordinates, so vertices drawn with both
    // need two sets.
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    d->SetTextureStageState(0, D3DTSS_ADDRESS, 1);
    d->SetTextureStageState(1, D3DTSS_ADDRESS, 1);
    Log("set render states...OK");
    Log("set tex render mode...");
    TSS_ModulateDiffuseAlpha();
    Log("set tex render mode...OK");
    Log("set tex filters...");
    // 2 is linear and 1 is point sampling. The numbers mean the same for magnifying and minifying,
    // so one value serves both states.
    const DWORD filter = s.TexFilterOn ? 2 : 1;
    for (DWORD stage = 0; stage < 3; ++stage) {
        d->SetTextureStageState(stage, D3DTSS_MAGFILTER, filter);
        d->SetTextureStageState(stage, D3DTSS_MINFILTER, filter);
    }
    Log("set tex filters...OK");
    if (s.MipMapsOn) TSS_MipMapsOn();
    Log("set default render states");
    // 3 is linear fog, the mode that uses the start and end distances; 0 is none.
    d->SetLightState(D3DLIGHTSTATE_FOGMODE, s.FogOn ? 3 : 0);
    // SetLightState takes a DWORD but expects the bits of a float here: 80.0 has to arrive as
    // 0x42A00000. An ordinary conversion would pass the integer 80, which reads back as a number
    // close to zero.
    d->SetLightState(D3DLIGHTSTATE_FOGSTART, std::bit_cast<DWORD>(g_fogStart));
    d->SetLightState(D3DLIGHTSTATE_FOGEND, std::bit_cast<DWORD>(g_fogEnd));
    d->SetLightState(D3DLIGHTSTATE_AMBIENT, g_ambientColour);
    Log("set pixel fog");
    Log("init proj lights");
    Log("init explosion lights");
}

// Pointers are set to null without freeing anything, so the previous run must have gone through
// GameQuit first or its fonts, pens, material and viewports are lost. g_bTitleMode,
// g_bResetHardware and g_fov are deliberately absent: the initialisation reads them afterwards.
void ResetGameGlobals() {
    g_identityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g_billboardMatrix = g_identityMatrix;
    for (DWORD* flag : {&g_bPaused, &g_bInputEnabled, &g_bTestMode, &g_bConsoleOpen, &g_bMapOpen, &g_bMouseLook,
                        &g_bOrbit, &g_bScreenShot, &g_bInScene, &g_bInFrame, &g_bKeysRebuiltView, &g_bViewLock})
        *flag = 0;
    // Set, unlike the flags above, so the first frame treats the view as new.
    g_bViewChanged = 1;
    g_fps = 10;
    g_fpsFrames = 0;
    g_halfSecondClock = 0.0f;
    g_upkeepClock = 0.0f;
    g_msgMiddleTime = g_msgTopTime = g_msgBottomTime = 0.0f;
    g_overPanel = 0;
    g_dragState = 0;
    g_nSelected = 0;
    g_nPrevSelected = 0;
    g_nDraw = 0;
    g_nVisExplosions = g_nVisDAs = g_nVisEmitters = g_nVisDebris = 0;
    g_fontSmall = g_fontMono = nullptr;
    g_crossPen = g_dragPen = nullptr;
    g_pViewport = g_pViewport2 = nullptr;
    g_pMaterial = nullptr;
    g_pHover = g_pPlacing = nullptr;
    g_pGameInfo = nullptr;
    g_pTerrain = nullptr;
    g_pLevel = nullptr;
}

int GameInit() {
    // The || chain keeps the order and skips the remaining stages after a failure. Nothing is
    // undone here, so what the finished stages made stays in the globals that GameQuit releases.
    if (!StartUp() || !MakeResources() || !MakeDisplay() || !InitManagers()) return 0;
    LoadCurrentLevel();
    Log("grid man initial update...");
    // Follows the level load, so the grid's first update runs on the level's contents.
    gridMan.InitialUpdate();
    gridMan.Dump();
    Log("grid man initial update...OK");
    Log("IN GAME");
    g_bLoadingText = 0;
    return 1;
}

void GameQuit() {
    CloseCameraRecording();
    // During a hardware reset the music plays on, since the same game resumes afterwards.
    if (!g_bResetHardware) CD_Stop();
    FreeWorkBuffers();
    ClipCursor(nullptr);
    g_bCursorSaved = 0;
    EVSOUND_Release();
    SOUND3D_Release();
    for (QPlayerAI& ai : g_aiCtl)
        ai.Release();
    ReleaseManagers();
    // Null when the initialisation ended before CreateMaterial.
    if (g_pMaterial) g_pMaterial->Release();
    DeleteObject(g_pMaterial);
    DeleteObject(g_crossPen);
    DeleteObject(g_dragPen);
    DeleteObject(g_fontSmall);
    DeleteObject(g_fontMono);
    for (QPlayer& p : g_players)
        p.Release();
    // The side rules list archive definitions: released before the archive frees them, so the
    // next game's first level load does not clear bits in freed types.
    g_level.ReleaseSides();
    g_kdf.Reset();
    g_kdf.Close();
    // Only after the reset: the steps above may still reach archive objects through these globals.
    ForgetArchiveObjects();
    g_console.Release();
    ReleaseViewports();
    g_bInputEnabled = 0;
    Log("QUIT GAME");
    OutputDebugStringA("No mem error detected.");
}

// Leaves the depth test, depth writes and perspective correction off as well, so a caller that
// goes on to draw solid geometry has to turn them on again, as SetDefaultRenderStates does.
void ResetRenderStates() {
    for (D3DRENDERSTATETYPE state :
         {D3DRENDERSTATE_ALPHABLENDENABLE, D3DRENDERSTATE_ALPHATESTENABLE, D3DRENDERSTATE_COLORKEYENABLE,
          D3DRENDERSTATE_ZBIAS, D3DRENDERSTATE_ZWRITEENABLE, D3DRENDERSTATE_ZENABLE,
          D3DRENDERSTATE_DITHERENABLE, D3DRENDERSTATE_SPECULARENABLE, D3DRENDERSTATE_FOGENABLE,
          D3DRENDERSTATE_TEXTUREPERSPECTIVE})
        RS_Send(state, 0);
}
