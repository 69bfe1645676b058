// The console's services that the rest of the game uses.
#pragma once

#include "host/api.h"

// Sets the display's gamma ramp from a percentage (no effect without a gamma control).
void SetGamma(WORD percent);

// Set while the level editor's property sheet is open; the main window then lets the framework
// handle every message.
extern DWORD g_bEditorSheetOpen;
