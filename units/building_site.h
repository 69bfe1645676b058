// Free ground spots for objects set down in the world, and whether the ground may carry a
// building.
#pragma once

#include "host/api.h"

class QGameObj;

// A free spot for `obj` next to `near`: rings from the near object's occupancy radius + 2.0 out
// to 50.0 in steps of 2.0, 36 angles each (every 10 degrees from a random start, one draw of the
// generator). 1 with the spot in `out`, else 0; 0 at once, without the draw, when the first ring
// lies beyond 50.0.
int FindFreeSpotNear(D3DVECTOR* out, QGameObj* near, QGameObj* obj);
// The same search around (x, y, z) on the rings 1.0, 3.0, 5.0 ... up to the maximum radius; 0 at
// once when that is below 1.0.
int FindFreeSpotAt(D3DVECTOR* out, float x, float y, float z, float maxRadius, QGameObj* obj);
// The test of one candidate of the searches: x and z within 20 to 490, ground under it (its
// height becomes y), no other object than `obj` in the square of obj's radius + 1.0 about it,
// and for a unit a cell it may stand on (a flyer's spot raised by its travel height). 1 when
// free, with `spot` completed.
int IsFreeSpot(D3DVECTOR* spot, QGameObj* obj);
// 1 when a building may stand on the ground under the point: the terrain's cell flags of the cell
// under it (WorldToCell) are not 0, have 0x800 and none of 0xF8. Without a terrain, 0.
int CanBuildAt(const D3DVECTOR& point);
