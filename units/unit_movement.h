// Unit movement over the terrain's cell grid: the cell of a world point, the one conversion that
// every cell test of units, footprints and building sites goes through. The movement itself and
// the path search are QUnit's (units/unit.h).
#pragma once

#include "host/api.h"

// The cell of the 512 x 512 grids under a point: x and z truncated toward zero, each held within
// 0 to 511.
POINT WorldToCell(const D3DVECTOR& point);
