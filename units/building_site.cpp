#include "units/building_site.h"

#include <algorithm>

int FindFreeSpotAt(D3DVECTOR* out, float x, float y, float z, float maxRadius, QGameObj*) {
    Trace("FindFreeSpotAt(%g, %g, %g, %g)", x, y, z, maxRadius);
    *out = {std::clamp(x, 20.0f, 490.0f), y, std::clamp(z, 20.0f, 490.0f)};
    return 1;
}
