#include "units/building_site.h"

#include <algorithm>

#include "units/unit_movement.h"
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
    constexpr WORD kBuildable = 0x800;
    constexpr WORD kRefused = 0xF8;  // occupied, borders, edges and the like
    if (!g_pTerrain || !g_pTerrain->cellFlags) return 0;
    const POINT c = WorldToCell(point);
    const WORD f = g_pTerrain->cellFlags[c.y * 512 + c.x];
    return f != 0 && (f & kBuildable) && !(f & kRefused) ? 1 : 0;
}
