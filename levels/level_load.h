// Level loading: rebuilding the game from a ".QSV" file.
#pragma once

// Reads the level file of that name and rebuilds the game from it; 0 or an error code.
int LoadLevel(const char* name);
