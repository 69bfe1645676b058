// Unit movement over the terrain's cell grid.
//
// This form holds the cell of a point; the movement and the path search join it later here.
#pragma once

#include "host/api.h"

// The cell of the 512 x 512 grids under a point: x and z truncated toward zero, each held within
// 0 to 511.
POINT WorldToCell(const D3DVECTOR& point);
