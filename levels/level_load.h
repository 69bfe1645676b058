// Level loading: rebuilding the game from a ".QSV" file.
#pragma once

#include "host/api.h"

// Reads the level file of that name and rebuilds the game from it; 0 or an error code.
int LoadLevel(const char* name);

// Set by the console while it loads a level for editing: the campaign carry-over, the screens
// and the music are skipped.
extern DWORD g_bLoadForEdit;
