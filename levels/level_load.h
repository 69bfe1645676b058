// Level loading: rebuilding the game from a ".QSV" file (its layout in levels/level_save.h and
// tools/writers/level_writer.h).
//
// The load tears the running game down before it reads anything, then reads every block in file
// order. This form reads the whole file; it refuses what it cannot rebuild yet: objects of any
// kind (each kind's count code), cities (303) and side lists naming types that do not load (500).
#pragma once

#include "host/api.h"
#include "ui/screens/item_buy.h"

// Reads the level file of that name and rebuilds the game from it; 0 or an error code. Every
// failure after the pools were made again is logged and shown as "load level...FAILED(%d)"; 8
// (the pools not made again) is returned without either.
int LoadLevel(const char* name);

// Set by the console while it loads a level for editing: the campaign carry-over, the screens
// and the music are skipped.
extern DWORD g_bLoadForEdit;

// The bought items of one side as the last loaded file gave them.
using QLoadedItems = QBoughtItems;
extern QLoadedItems g_loadedHumanItems;
extern QLoadedItems g_loadedComputerItems;
