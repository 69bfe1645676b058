// Free ground spots for objects set down in the world.
#pragma once

#include "host/api.h"

class QGameObj;

// A free ground spot for the object around (x, y, z) within the maximum radius, x and z kept
// within 20 to 490: 1 (or more) with the spot in `out`, else 0 or less. This form takes the
// point itself, kept within those bounds.
int FindFreeSpotAt(D3DVECTOR* out, float x, float y, float z, float maxRadius, QGameObj* obj);
