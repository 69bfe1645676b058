// The start-up's globals: the window, the instance and the frame object of the running pass,
// the DirectX objects, and the flags that decide what follows a pass.
#pragma once

#include "host/api.h"

class CQMainFrame;

extern HWND g_hWnd;
extern HINSTANCE g_hInstance;
extern CQMainFrame* g_pMainFrame;
extern LPDIRECTDRAW4 g_pDD4;

// Set by the game loop on a hardware reset; cleared by game initialisation after it has
// reloaded the running game.
extern DWORD g_bResetHardware;
// Set by the game loop when the player quits; cleared when a pass ends with a reset.
extern DWORD g_bQuitGame;
