// The level and save file: writing the game to a ".QSV" file, and the level's texts and flags.
#pragma once

#include "host/api.h"

// Writes the whole game to the level file of that name in the save folder; 0 or an error code.
int SaveLevel(const char* name, DWORD flags1, DWORD flags2);

// 0 when the loaded level is a campaign level.
extern DWORD g_bScenario;
// The level file of the next campaign level ("<End>" after the last one, empty in a scenario).
extern char g_nextLevel[64];
