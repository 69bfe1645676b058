// Free ground spots for objects set down in the world, and whether the ground may carry a
// building.
#pragma once

#include "host/api.h"

class QGameObj;

// A free ground spot for the object around (x, y, z) within the maximum radius, x and z kept
// within 20 to 490: 1 (or more) with the spot in `out`, else 0 or less. The spot needs terrain:
// without one, or without ground under the point, there is none. This form takes the point
// itself, kept within those bounds.
int FindFreeSpotAt(D3DVECTOR* out, float x, float y, float z, float maxRadius, QGameObj* obj);
// 1 when a building may stand on the ground under the point: the terrain's cell flags of the cell
// under it (WorldToCell) are not 0, have 0x800 and none of 0xF8. Without a terrain, 0.
int CanBuildAt(const D3DVECTOR& point);
