// The occupancy squares of buildings and statics on the terrain's cell grid.
#pragma once

#include "host/api.h"

// Takes back the marking of the (2r + 3) x (2r + 3) square of cells around the cell of (x, z).
void UnmarkOccupancy(float x, float y, float z, LONG radius);
