// The console's services that the rest of the game uses.
#pragma once

#include "host/api.h"

// Sets the display's gamma ramp from a percentage (no effect without a gamma control).
void SetGamma(WORD percent);

// Set while the level editor's property sheet is open; the main window then lets the framework
// handle every message.
extern DWORD g_bEditorSheetOpen;

// The in-game console.
//
// This form answers what tests set; the console's lines and commands join it later here.
class QConsole {
public:
    // Pen, font and ten empty lines; `initResult` (1).
    int Init();
    // Deletes the font and the pen.
    void Release();

    int initResult = 1;
};

extern QConsole g_console;
