#include "units/occupancy.h"

void UnmarkOccupancy(float x, float y, float z, LONG radius) {
    Trace("UnmarkOccupancy(%g, %g, %g, %d)", x, y, z, radius);
}
