// The strategic strength grid of the computer players: 16 x 16 cells of 32 world units.
//
// This form holds the cell record that the game objects add their strength into and the
// manager's calls; the grids join it later in these files.
#pragma once

#include "host/api.h"

// The values of a cell record that AddStrength sums.
enum GridCellValue {
    GRID_AIR_ATTACK = 0,
    GRID_AIR_DEFEND = 1,
    GRID_GRND_ATTACK = 2,
    GRID_IMPORTANCE = 3,
    GRID_HITPOINTS_ARMOR = 4,
    GRID_DPS = 5,
    GRID_SPEED = 6,
    GRID_OBJECTS = 7,
    GRID_POWER = 8,
};

constexpr int kGridBlockSize = 4 * 10240 + 5120 + 2 * 1024 + 4 + 4 + 4 * 4 + 1024;

// One cell: ten 32-bit values (the last is spare).
struct GridCellRecord {
    LONG values[10];
};

class QGridMan {
public:
    // Allocates the grids; `initResult` (1).
    int Init();
    void Release();
    // Rebuilds every grid from the objects of the loaded level.
    void InitialUpdate();
    // The per-frame refresh of the grids.
    void Update();
    // Writes the grids to "GMAN.TXT"; this form writes nothing.
    void Dump();
    // The grids' block of the level file (49,176 bytes); this form reads it and keeps nothing.
    // 1, or 0 at a short read.
    int Load(host::FILE* f);
    // Writes the grids' block as Init leaves the manager: every grid value, order entry, the
    // cursor, the timer and the four totals 0. 1, or 0 at a short write.
    int Save(host::FILE* f);

    int initResult = 1;  // what Init answers (tests set it)
};

extern QGridMan gridMan;
