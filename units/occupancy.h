// The footprints of buildings and statics on the terrain's cell grid: the cells a footprint
// covers are occupied, the ring of cells around it marks where units walk round it.
//
// A footprint of radius r at a point covers the square of (2r + 3) x (2r + 3) cells about the
// point's cell (WorldToCell), clipped to the grid: its border is the ring, the cells inside it are
// occupied. Each cell counts in its occupancy byte the rings over it (high nibble) and the
// footprints that cover it, ring or inside (low nibble), so that footprints may overlap and be
// taken back in any order. Cells whose flags are 0 are never touched.
#pragma once

#include "host/api.h"
#include "units/unit_movement.h"

// Marks the footprint: a ring cell gets the ring mark 0x1000, and 0x80 unless it is occupied;
// an inner cell gets 0x08 and loses 0x80. Nothing without a terrain.
void MarkOccupancy(float x, float y, float z, LONG radius);
// Takes the footprint back: what is left is what the other footprints over each cell make.
void UnmarkOccupancy(float x, float y, float z, LONG radius);
