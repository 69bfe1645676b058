/*
 * Runs one frame of the game: it measures the time, moves the clocks on, updates camera, objects
 * and managers, then draws either the command centre or the 3D scene with the 2D layers over it,
 * and flips the screen. GameFrame sets the order, and the steps pass state on through globals.
 * g_frameTime, set early in the frame, feeds the periodic clocks; these raise g_bHalfSecondTick
 * and g_bWeaponTick, which stay up through the object pass and are cleared later in the same
 * frame. The 3D drawing has to happen between BeginFrameScene and EndFrameScene, while the
 * device's scene is open.
 */
#include "shell/frame.h"

#include <cstdio>
#include <cstring>

#include "levels/atmosphere.h"
#include "levels/batch_man.h"
#include "levels/batch_map_man.h"
#include "levels/grid_man.h"
#include "levels/net_session.h"
#include "levels/objectives.h"
#include "levels/player_ai.h"
#include "levels/unit_ai.h"
#include "objects/frame.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/flip.h"
#include "platform/keyboard.h"
#include "platform/render_states.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "shell/object_pass.h"
#include "shell/overlay.h"
#include "shell/scene_draw.h"
#include "shell/selection.h"
#include "shell/startup.h"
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
#include "units/building_site.h"
#include "units/city_man.h"
#include "units/game_info.h"
#include "units/player.h"
#include "units/unit.h"
#include "world/da.h"
#include "world/emitter.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

float g_timeScale = 1.0f;
float g_frameTime;
int g_fps;
DWORD g_bTitleMode = 1;
DWORD g_frameLastMs;
float g_elecClock;
DWORD g_elecFrame;

float g_gameClock;
float g_loseClock;
float g_halfSecondClock;
float g_upkeepClock;
float g_weaponTickClock;
float g_titleBattleClock;

DWORD g_bHalfSecondTick;
DWORD g_bWeaponTick;
DWORD g_bVisionRefresh;
DWORD g_bMiniMapRefresh;
DWORD g_halfSecondCount;
DWORD g_bInFrame;
DWORD g_bInScene;
DWORD g_bViewChanged = 1;

// Ends GameFrame right after the key poll, so nothing is updated or drawn; g_procMan.bPaused is
// the milder pause, under which frames go on but the game clock, upkeep clock, weather and
// objectives stand still.
DWORD g_bPaused;
DWORD g_bScreenShot;
DWORD g_bConsoleOpen;
DWORD g_bMapOpen;
DWORD g_bTestMode;
DWORD g_bShowAIDebug;
DWORD g_bShowStats;

namespace {

constexpr float kLosePeriod = 10.0f;
constexpr float kTwoMinutes = 120.0f;
constexpr float kHalfSecond = 0.5f;
constexpr float kTitleBattlePeriod = 2.0f;
constexpr int kRefreshEvery = 4;       // half-second ticks between two map refreshes
constexpr int kTitleBattleCrowd = 60;  // an even battle of this many units gets no more
constexpr float kTitleSpawnScatter = 10.0f;
constexpr LONG kLowResource = 1000;
constexpr float kRandScale = 3.051851e-05f;  // 1 / 32767
constexpr DWORD kWeatherEmitter = 5;
const DWORD kTitleBattleUnits[] = {463, 693, 605, 1078, 731, 1095, 454};

// Seconds since the last frame. Without a usable counter frequency (the counter calls failed
// when the clock started) the multimedia clock measures the frame instead of a division by 0.
float ElapsedSeconds() {
    // The unsigned difference stays right when timeGetTime wraps past 0. The base is renewed even
    // while the performance counter is in use, so a frame that has to fall back measures just
    // itself.
    DWORD nowMs = timeGetTime();
    DWORD ms = nowMs - g_frameLastMs;
    g_frameLastMs = nowMs;
    LARGE_INTEGER now;
    if (g_perfFreq <= 0 || !QueryPerformanceCounter(&now)) return static_cast<float>(ms) / 1000.0f;
    double elapsed = static_cast<double>(now.QuadPart - g_perfLast) / static_cast<double>(g_perfFreq);
    g_perfLast = now.QuadPart;
    return static_cast<float>(elapsed);
}

void MeasureFrame() {
    float elapsed = ElapsedSeconds();
    // The frame rate counts real time, g_frameTime scaled time: with g_timeScale 0.5 a 20 ms frame
    // advances the clocks by 10 ms but still adds 20 ms here.
    g_fpsFrames += 1;
    g_fpsTime += elapsed;
    if (g_fpsTime >= 1.0f) {
        g_fps = g_fpsFrames;
        g_fpsTime = 0.0f;
        g_fpsFrames = 0;
    }
    g_frameTime = g_timeScale * elapsed;
}

// Voices whose duplicate stopped playing (or cannot say) are freed.
void ReapVoices() {
    for (QVoice& v : g_voices) {
        if (!v.duplicate) continue;
        DWORD status = 0;
        if (FAILED(v.duplicate->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) {
            v.duplicate->Release();
            v.duplicate = nullptr;
            v.source = nullptr;
        }
    }
}

// Adds the frame time to the clock; true (and the clock back to 0) once it passes the period.
bool Passed(float& clock, float period) {
    // The overshoot is dropped: with a period of 0.5 and frames of 0.3 s the clock goes 0.3, 0.6,
    // fires and restarts at 0. It fires at most once per call, however long the frame.
    clock += g_frameTime;
    if (clock <= period) return false;
    clock = 0.0f;
    return true;
}

// The warning when the local side loses many more units than the others.
void LosingCheck() {
    // Both counts must be at least 2: 5 own losses against 2 others warn (5 > 4), 4 against 2 do
    // not, nor do 9 against 1. The counts restart whatever the outcome.
    if (g_nOwnUnitDeaths > 1 && g_nOtherUnitDeaths > 1 && g_nOwnUnitDeaths > 2 * g_nOtherUnitDeaths)
        EVSOUND_Play(g_evSounds[EVSND_GETTING_ASS_KICKED]);
    g_nOwnUnitDeaths = 0;
    g_nOtherUnitDeaths = 0;
}

void AdvanceElectricity() {
    if (!Passed(g_elecClock, kHalfSecond)) return;
    const DWORD count = g_daUnitElectricity ? g_daUnitElectricity->frameCount : 0;
    g_elecFrame += 1;
    if (g_elecFrame >= count) g_elecFrame = 0;
}

void HalfSecondTick() {
    if (!Passed(g_halfSecondClock, kHalfSecond)) return;
    g_bHalfSecondTick = 1;
    g_halfSecondCount += 1;
    if (g_halfSecondCount % kRefreshEvery == 0) {
        g_bVisionRefresh = 1;
        g_bMiniMapRefresh = 1;
        // GameFrame returns before its own refresh while the command centre is open, so the
        // refresh happens here, without drawing the objects into the picture.
        if (batchMapMan.IsOpen()) RefreshMiniMap(false);
    }
    if (g_bTestMode) miniMapMan.RevealAll();
}

void AdvanceClocks() {
    const bool running = !g_procMan.bPaused;
    if (running) g_gameClock += g_frameTime;
    // The order inside the test matters: in title mode Passed is not called, so this clock stands
    // still; the camera recording's clock below works the same way.
    if (!g_bTitleMode && Passed(g_loseClock, kLosePeriod)) LosingCheck();
    // The two-minute tick: the new-city clock of the computer players' workers, who read and
    // clear the flag.
    if (Passed(g_aiNewCityClock, kTwoMinutes)) g_aiNewCityDue = 1;
    if (g_camRecFile && Passed(g_camRecTimer, kHalfSecond)) RecordCameraStep();
    AdvanceElectricity();
    HalfSecondTick();
    if (running) g_upkeepClock += g_frameTime;
}

void WeaponTick() {
    g_weaponTickClock += g_frameTime;
    if (g_weaponTickClock >= kHalfSecond) {
        g_bWeaponTick = 1;
        g_weaponTickClock = 0.0f;
    }
}

// Which panel the cursor is over, and the panels' mouse-move handlers.
void PanelHover(const POINT& p) {
    if (uiMan.HitTest(p.x, p.y))
        g_overPanel = 1;
    else if (projMan.HitTest(p.x, p.y))
        g_overPanel = 2;
    else if (miniMapMan.HitTest(p.x, p.y))
        g_overPanel = 4;
    else
        g_overPanel = 0;
    g_bInFrame = 1;
    if (g_bMapOpen) {
        mapMan.OnMouseMove(p.x, p.y);
        return;
    }
    uiMan.OnMouseMove(p.x, p.y);
    projMan.OnMouseMove(p.x, p.y);
    miniMapMan.OnMouseMove(p.x, p.y);
}

void UpdateManagers() {
    // Lowered after ObjectPass has run with it and before the managers, which thus find it at 0.
    g_bHalfSecondTick = 0;
    g_terrainView.Update();
    netMan.Update();
    gridMan.Update();
    for (int p = 0; p < 3; ++p)
        if (g_aiPlayerActive[p] && p != g_sysInfo.localPlayer) g_aiCtl[p].Update();
    batchMan.Update();
}

float RandUnit() {
    return 2.0f * static_cast<float>(host::rand()) * kRandScale - 1.0f;
}

// Rain and storm: now and then an emitter on the ground somewhere within the view distance.
void Weather() {
    if (g_procMan.bPaused || g_atmosphere[ATMOS_STORM] == 0) return;
    const int r = host::rand();
    // Remainders 81 to 99 pass, about 19 frames in 100; the chance is per frame, so more frames
    // per second bring more emitters.
    if ((r & 0xFFFF) % 100 <= 80) return;
    // Each axis is drawn on its own, so the points fill a square around the camera whose corners
    // lie about 1.41 times g_viewDist away.
    const float x = g_cam.vPosition.x + RandUnit() * g_viewDist;
    const float z = g_cam.vPosition.z + RandUnit() * g_viewDist;
    float height;
    if (!g_pTerrain || g_pTerrain->GetHeight({x, 0, z}, &height, nullptr, 0, nullptr) != 1) return;
    EmitterSpawn spawn;
    spawn.kind = kWeatherEmitter;
    spawn.start = spawn.end = {x, height, z};
    g_procMan.CreateEmitter(&spawn);
}

// The command-centre screen in place of the 3D view.
void DrawCommandCentre(const POINT& p) {
    batchMapMan.DrawUnitList();
    batchMapMan.Draw();
    batchMapMan.DrawOverlay(nullptr);
    g_cursorAction = 0;
    if (QCursor* c = g_cursors[0]) {
        c->Advance();
        if (g_pBackSurf) c->Draw(p.x, p.y, g_pBackSurf, g_screenRect);
    }
    FlipScreen();
}

void DrawAIDebug() {
    if (!g_bShowAIDebug) return;
    g_curTexture0 = nullptr;
    if (g_pD3DDevice) g_pD3DDevice->SetTexture(0, nullptr);
    RS_SetAlphaBlend(0);
    RS_SetFog(0);
    cityMan.DrawDebug();
    RS_SetFog(g_sysInfo.settings.FogOn ? 1 : 0);
}

void SetWorldTransform() {
    if (g_pD3DDevice) g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &g_worldMatrix);
}

void DrawScene(const POINT& p) {
    BeginFrameScene();
    g_terrainView.Render(0);
    BuildDrawLists();
    UpdateCursorAction(p.x, p.y);
    SortDrawList();
    RebuildSelectionAndHover(p.x, p.y);
    DrawSortedObjects();
    DrawProjectilesAndDebris();
    // Puts g_worldMatrix back for the second terrain pass, whatever matrix the object drawing left
    // on the device.
    SetWorldTransform();
    g_terrainView.Render(1);
    DrawPlacementGhost(p.x, p.y);
    // BeginFrameScene switched this on for the ground and the objects; explosions and blended
    // effects are drawn without it.
    if (RS_Cached(D3DRENDERSTATE_TEXTUREPERSPECTIVE)) RS_Set(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 0);
    DrawExplosions();
    DrawBlendedEffects();
    DrawAIDebug();
    EndFrameScene();
}

// One spawn of the attract mode's battle: a new unit for the weaker side beside a unit picked at
// random, until both sides are even and crowded.
void TitleBattleSpawn() {
    auto& pool = g_procMan.units;
    if (!pool.objects) return;
    int a = 0, b = 0;
    for (int i = 0; i < pool.count; ++i)
        (pool.objects[pool.active[i]].iPlayer == 0 ? a : b) += 1;
    // Here b counts the units of everyone but player 0. 12 against 10 spawns for side 1, 10
    // against 12 for side 0, and a tie is settled by one random bit. A tie at 30 against 30 or
    // more ends the spawning until losses upset it.
    const int side = b < a ? 1 : (a < b ? 0 : (host::rand() & 1));
    if (a == b && a + b >= kTitleBattleCrowd) return;
    if (pool.count == 0) return;
    const QUnit* near = g_procMan.GetUnit(g_procMan.GetUnitIndex(host::rand() % pool.count));
    if (!near) return;
    D3DVECTOR at = near->vPos;
    at.x += RandSigned() * kTitleSpawnScatter;
    at.z += RandSigned() * kTitleSpawnScatter;
    SpawnInfo spawn;
    spawn.Reset();
    // The 7 is the length of kTitleBattleUnits and has to change with it.
    spawn.defId = kTitleBattleUnits[host::rand() % 7];
    spawn.player = static_cast<BYTE>(side);
    QUnit* unit = g_procMan.CreateUnit(spawn);
    if (!unit) return;
    D3DVECTOR spot;
    // The search takes the new unit as an argument, so the unit is made first; with no free spot
    // it is released again rather than left in the pool unplaced.
    if (FindFreeSpotAt(&spot, at.x, at.y, at.z, kTitleSpawnScatter, unit) <= 0) {
        unit->Release(1);
        return;
    }
    unit->SetInView();
    unit->Update();
    unit->SetPosition(spot, 1);
    unit->DropToTerrain(1);
    unit->PlayIdleAnimation();
    unit->vStartPos = unit->vPos;
    unit->ChangePlayer(side);
}

void TitleBattle() {
    if (Passed(g_titleBattleClock, kTitleBattlePeriod)) TitleBattleSpawn();
}

void DrawTextLayer() {
    HDC dc = nullptr;
    if (!g_pBackSurf || FAILED(g_pBackSurf->GetDC(&dc))) return;
    DrawTextOverlay(dc);
    g_pBackSurf->ReleaseDC(dc);
}

void DrawMenu() {
    // Comes before GetDC, since DirectDraw keeps the surface locked from GetDC to ReleaseDC and a
    // blit to it would fail meanwhile.
    menuMan.Draw();
    HDC dc = nullptr;
    if (!g_pBackSurf || FAILED(g_pBackSurf->GetDC(&dc))) return;
    menuMan.DrawOverlay(dc);
    g_pBackSurf->ReleaseDC(dc);
}

void Draw2D() {
    if (g_bTitleMode)
        TitleBattle();
    else
        DrawResourceIcons();
    if (g_bMapOpen) mapMan.Draw();
    // Later steps cover earlier ones: the text lies over the panels of this pass and under what
    // uiMan.Draw(1) draws, and an open menu, drawn last, lies over everything.
    uiMan.Draw(0);
    projMan.Draw();
    miniMapMan.Draw();
    eventMan.Draw();
    DrawTextLayer();
    uiMan.Draw(1);
    if (!g_bMouseLook && !menuMan.open) DrawSoftwareCursor();
    if (menuMan.open) DrawMenu();
}

// "%s Low" for every resource of the local player below 1000.
void LowResourceEvents() {
    if (!g_pCurPlayer) return;
    for (int i = 0; i < kResourceCount; ++i) {
        // Exactly 1000 is not low. The event is offered again on every frame while the amount
        // stays below; resource 0 gives kind 3, resource 1 kind 4.
        if (g_pCurPlayer->resAmount[i] >= kLowResource) continue;
        QEvent event;
        const char* name = g_pGameInfo && g_pGameInfo->resNames[i] ? g_pGameInfo->resNames[i] : "";
        std::snprintf(event.text, sizeof event.text, "%s Low", name);
        event.kind = static_cast<DWORD>(i + 3);
        eventMan.Add(event);
    }
}

}  // namespace

void RefreshMiniMap(bool drawObjects) {
    if (drawObjects) miniMapMan.DrawObjects();
    QBitmap* work = miniMapMan.mapPicture;
    QBitmap* display = miniMapMan.displayPicture;
    if (work && display && work->surface && display->surface)
        display->surface->BltFast(0, 0, work->surface, nullptr, DDBLTFAST_WAIT);
    // The snapshot comes before ClearVision, so it keeps the vision as it stood at this refresh.
    if (g_visionCopy && g_visionMap) std::memcpy(g_visionCopy, g_visionMap, kVisionMapSize * kVisionMapSize);
    g_bMiniMapRefresh = 0;
    miniMapMan.ClearVision();
}

void FrameCameraStep() {
    UpdateCameraView();
    if (g_pD3DDevice) g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &g_viewMatrix);
    SetWorldTransform();
}

void BeginFrameScene() {
    // The colour too: where the view shows nothing 3D (past the ground's edge, outside the sky's
    // dome) the last picture would show through, and the figures drawn there would pile up.
    if (g_pViewport) g_pViewport->Clear(1, &g_clearRect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    g_bInScene = 1;
    if (g_pD3DDevice) {
        g_pD3DDevice->BeginScene();
        g_pD3DDevice->SetLightState(D3DLIGHTSTATE_AMBIENT, g_ambientColour);
    }
    RS_Set(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
}

void EndFrameScene() {
    DrawInterfaceQuads();
    if (g_pD3DDevice) g_pD3DDevice->EndScene();
    g_bInScene = 0;
    // A changed view counts as handled once a 3D scene has been drawn; command-centre frames do
    // not come here, so the flag waits through them.
    g_bViewChanged = 0;
}

void GameFrame() {
    Sleep(0);
    // Measured before the pause test: the time base keeps moving during a pause, so the first
    // frame after it is not one huge step.
    MeasureFrame();
    ReapVoices();
    KEYB_Poll();
    if (g_bPaused) return;
    AdvanceClocks();
    STATS_Sample();
    if (!batchMapMan.IsOpen()) CameraKeys();
    WeaponTick();
    CameraMouseLookSwitch();
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    PanelHover(cursor);
    FrameCameraStep();
    ObjectPass();
    g_bWeaponTick = 0;
    PruneSelection();
    UpdateManagers();
    Weather();
    if (batchMapMan.IsOpen()) {
        DrawCommandCentre(cursor);
        return;
    }
    if (g_bMiniMapRefresh) RefreshMiniMap(true);
    DrawScene(cursor);
    Draw2D();
    if (!g_bEditPlace && !g_bTitleMode && !g_procMan.bPaused) {
        OBJECTIVES_Update();
        RFORCE_Update();
    }
    FlipScreen();
    if (g_bScreenShot) {
        SaveScreenShot();
        g_bScreenShot = 0;
    }
    uiMan.Update();
    // Runs after Draw2D has drawn the events, so a new warning first appears in the next frame.
    LowResourceEvents();
    eventMan.Update();
    g_bInFrame = 0;
}
