#include "units/occupancy.h"

void MarkOccupancy(float x, float y, float z, LONG radius) {
    Trace("MarkOccupancy(%g, %g, %g, %d)", x, y, z, radius);
}

void UnmarkOccupancy(float x, float y, float z, LONG radius) {
    Trace("UnmarkOccupancy(%g, %g, %g, %d)", x, y, z, radius);
}
