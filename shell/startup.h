// The start-up: the program's real main routine (CQMainFrame::OnGo) with its globals: the
// window, the instance and the frame object of the running pass, the DirectX objects, the
// display mode, and the flags that decide what follows a pass.
#pragma once

#include "host/api.h"

class CQMainFrame;
struct QLevelEntry;

extern HWND g_hWnd;
extern HINSTANCE g_hInstance;
extern CQMainFrame* g_pMainFrame;
extern LPDIRECTDRAW g_pDD;
extern LPDIRECTDRAW4 g_pDD4;
extern LPDIRECT3D3 g_pD3D;
extern LPDIRECTDRAWSURFACE4 g_pFrontSurf;
// The surface the 3D scene and all 2D drawing go to: the back buffer of the flip chain, or the
// system-memory render surface of the emulation device (which reaches the screen by a blit to
// the primary surface in place of the flip).
extern LPDIRECTDRAWSURFACE4 g_pBackSurf;
extern LPDIRECTDRAWSURFACE4 g_pZBuffer;
extern LPDIRECT3DDEVICE3 g_pD3DDevice;
extern LPDIRECTDRAWGAMMACONTROL g_pGammaControl;
extern LONG g_screenW;
extern LONG g_screenH;
extern LONG g_screenBpp;
// The 3D device of this pass is a hardware device (a flip chain in video memory).
extern DWORD g_bHardwareDevice;
// Set by the game loop on a hardware reset; cleared by game initialisation after it has
// reloaded the running game.
extern DWORD g_bResetHardware;
// Set by the game loop when the player quits; cleared when a pass ends with a reset.
extern DWORD g_bQuitGame;
// The level game initialisation starts: the catalogue's intro level or the scenario named on
// the command line.
extern QLevelEntry* g_pCurLevelRec;

// The switches of the command line (already upper-cased).
struct QCommandLine {
    bool config;        // "/CONFIG": the configuration dialog; nothing else is looked at
    bool noStory;       // "/NOSTORY": accepted, no further effect
    char scenario[65];  // the name after the first "/S" (underscores as blanks), or empty
};
QCommandLine ParseCommandLine(const char* line);

// The text of an analysis error code.
const char* AnalysisErrorText(int code);

// Step 27 of a pass: releases the sound, the 3D device, the gamma control, the surfaces,
// Direct3D and DirectDraw (the cooperative level back to normal first), logging the references
// the 3D device and DirectDraw still report. Every pointer becomes null.
void ReleaseDirectX();
// Releases the 3D device, the depth buffer, the surfaces, Direct3D and DirectDraw, last made
// first, with no logging. Every pointer becomes null.
void ReleaseDisplayObjects();

// Runs one pass; a framework exception or a standard one thrown inside it is logged (its
// message) and the answer is false.
bool GuardPass(void (*pass)(void*), void* context);
