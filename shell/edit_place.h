// Placing objects by hand in the level editor: a right click on the ground places one object of
// the brush, the console's object commands place one at a point, and the arrow keys turn the
// selected objects.
//
// A placed object stands on the ground (a random heading under the cursor, a given one at a
// point). Statics, the types that yield resources and the unit types that travel submerged
// belong to player 4; a unit must stand on a cell it may enter; buildings and statics (unless
// placed flat with Shift) mark their footprint on the terrain's cell grid; a unit or building of
// a computer side wakes that side's controller.
#pragma once

#include "host/api.h"
#include "objects/proc_man.h"

// The editor's placement mode: the start-up sets it for the built-in base scenario.
extern DWORD g_bEditPlace;

// The brush of the editor: the kind of object to place (0 none, 12 unit, 13 building, 14 static)
// and one spawn record per kind, with the definition and the player (set by the console and the
// editor's pages).
struct QEditBrush {
    DWORD kind = 0;
    SpawnInfo unitSpawn;
    SpawnInfo buildingSpawn;
    SpawnInfo staticSpawn;
};
extern QEditBrush g_editBrush;

// Places one object of the brush's record of that kind (12, 13 or 14) on the ground under the
// screen point, turned by a random whole number of degrees. 0 when the pool refused it (with a
// message on the middle status line); 1 otherwise, also when nothing could be placed.
int SpawnAtCursor(int x, int y, DWORD kind);
// Places one at the point, facing along forward with the world's up; units and buildings go
// down onto the ground, a static keeps the point's height and takes the ground's shade. The
// result as SpawnAtCursor's.
int SpawnAtPoint(float x, float y, float z, float fx, float fy, float fz, DWORD kind);
// The arrow keys turn every selected object by a quarter turn per second of frame time: left
// and right about its up axis, up and down about its right axis; the first held key of that
// order. The camera keys' step calls it in placement mode, outside mouse-look and with the
// in-game menu closed, while something is selected.
void EditTurnSelection();
