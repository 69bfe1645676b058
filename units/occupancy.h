// The occupancy squares of buildings and statics on the terrain's cell grid.
#pragma once

#include "host/api.h"

// Marks the (2r + 3) x (2r + 3) square of cells around the cell of (x, z) as taken by a footprint.
void MarkOccupancy(float x, float y, float z, LONG radius);
// Takes back the marking of the (2r + 3) x (2r + 3) square of cells around the cell of (x, z).
void UnmarkOccupancy(float x, float y, float z, LONG radius);
