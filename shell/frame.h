// One frame of the game and the globals it keeps: the frame time, the clocks and their ticks, the
// per-frame flags and the run-state switches.
#pragma once

#include "host/api.h"

// One turn of the game, run by the game loop whenever no message waits.
void GameFrame();

extern float g_timeScale;  // game time scale, 1.0
extern float g_frameTime;  // seconds of the last frame times the time scale
extern int g_fps;          // frames counted in the last full second
// The multimedia clock at the last frame, for frames without a high-resolution counter.
extern DWORD g_frameLastMs;
// The attract mode behind the title screen (1 at program start).
extern DWORD g_bTitleMode;

// The clocks: accumulators of frame time, set back to 0 when they pass their period.
extern float g_gameClock;         // game seconds; runs while the world is not paused
extern float g_loseClock;         // the losing check, every 10 s outside title mode
extern float g_halfSecondClock;   // the half-second tick
extern float g_upkeepClock;       // unit upkeep and regeneration, every 5 s of running world
extern float g_weaponTickClock;   // the weapons' half-second tick
extern float g_titleBattleClock;  // the title battle's spawns, every 2 s

// The ticks of this frame and the flags the frame keeps.
extern DWORD g_bHalfSecondTick;  // read by the unit, building and emitter updates
extern DWORD g_bWeaponTick;      // read by the weapons
extern DWORD g_bVisionRefresh;   // every 2 s, read by the terrain view
extern DWORD g_bMiniMapRefresh;  // every 2 s, the minimap refresh runs while it is set
// The half-second ticks counted since game initialisation (every fourth refreshes the maps).
extern DWORD g_halfSecondCount;
extern DWORD g_bInFrame;      // 1 from the panel hover test to the end of the frame
extern DWORD g_bInScene;      // 1 between the scene's begin and end
extern DWORD g_bViewChanged;  // the camera moved; cleared when the scene ends

// The run-state switches that keys and console commands set.
extern DWORD g_bPaused;        // the frame's own pause: nothing after the keyboard poll runs
extern DWORD g_bScreenShot;    // write a screenshot after the next flip
extern DWORD g_bConsoleOpen;   // the console is shown and takes characters
extern DWORD g_bMapOpen;       // the tactical map is shown
extern DWORD g_bTestMode;      // the whole map is revealed at every half-second tick
extern DWORD g_bShowAIDebug;   // the cities are drawn over the scene
extern DWORD g_bShowStats;     // the statistics line

// The refresh of the vision window every two seconds: the seen objects drawn into the minimap's
// working picture (unless the command-centre screen stands in for the view), that picture copied
// onto the one the screen shows, the vision map into the copy the objects read, and a fresh
// vision map.
void RefreshMiniMap(bool drawObjects);

// The step of the frame that turns the camera into the view: the camera's movement of this
// frame, then g_viewMatrix and g_billboardMatrix rebuilt from g_cam.
void FrameCameraStep();
// Begins the 3D scene: a depth-only clear of the whole viewport, the ambient light state and
// texture perspective on.
void BeginFrameScene();
// The interface quads with the restoration of the render states, and the end of the scene.
void EndFrameScene();

// The electricity animation: its clock (0 to 0.5 s) and the frame of "DASysUnitElectricity"
// that the object renderer draws.
extern float g_elecClock;
extern DWORD g_elecFrame;
