// One frame of the game and the globals it keeps: the frame time and the title mode.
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
// The electricity animation: its clock (0 to 0.5 s) and the frame of "DASysUnitElectricity"
// that the object renderer draws.
extern float g_elecClock;
extern DWORD g_elecFrame;
