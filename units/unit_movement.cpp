/*
 * Turns world positions into cell indices for grid lookups.
 */
#include "units/unit_movement.h"

#include <algorithm>

#include "objects/float_int.h"

POINT WorldToCell(const D3DVECTOR& point) {
    // World z lands in POINT.y; x = 600.2 gives 511.
    return {std::clamp(TruncToIntClamped(point.x), 0, 511), std::clamp(TruncToIntClamped(point.z), 0, 511)};
}
