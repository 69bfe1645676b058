#include "units/building_site.h"

#include <algorithm>

#include "world/terrain.h"

namespace {

bool GroundUnder(const D3DVECTOR& point) {
    float height;
    return g_pTerrain && g_pTerrain->GetHeight(point, &height, nullptr, 0, nullptr) == 1;
}

}  // namespace

int FindFreeSpotAt(D3DVECTOR* out, float x, float y, float z, float maxRadius, QGameObj*) {
    Trace("FindFreeSpotAt(%g, %g, %g, %g)", x, y, z, maxRadius);
    const D3DVECTOR spot = {std::clamp(x, 20.0f, 490.0f), y, std::clamp(z, 20.0f, 490.0f)};
    if (!GroundUnder(spot)) return 0;
    *out = spot;
    return 1;
}

int CanBuildAt(const D3DVECTOR& point) {
    return GroundUnder(point) ? 1 : 0;
}
