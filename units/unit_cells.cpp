// The cells a unit may stand on: its passability tests, its contour classes, and the free cell
// before an occupied goal.
#include <cmath>

#include "objects/mesh.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace {

constexpr int kMaxFreeCellSteps = 1024;  // more than the map's diagonal

// The flags of a cell of the grid, or 0 without a terrain.
WORD CellFlagsAt(LONG x, LONG z) {
    if (!g_pTerrain || !g_pTerrain->cellFlags || x < 0 || z < 0 || x >= kTerrainCells || z >= kTerrainCells) return 0;
    return g_pTerrain->cellFlags[z * kTerrainCells + x];
}

// The triangle flags' bytes a unit reads: the classes of flying, of the fourth class and of
// liquid ground in the high byte.
constexpr WORD kFlyerClasses = 0x7;
constexpr WORD kSpecialClasses = 0x3;
constexpr WORD kSpecialRefused = 0x14;

}  // namespace

int QUnit::IsCellPassableAt(LONG x, LONG z) {
    const WORD f = CellFlagsAt(x, z);
    return f != 0 && (f & moveMask) && !(f & CELL_OCCUPIED) ? 1 : 0;
}

int QUnit::IsCellPassable(const D3DVECTOR& p) {
    // A point off the grid lies on no cell.
    if (!(p.x >= 0.0f && p.x < kTerrainCells && p.z >= 0.0f && p.z < kTerrainCells)) return 0;
    return IsCellPassableAt(static_cast<LONG>(p.x), static_cast<LONG>(p.z));
}

int QUnit::CanStandOn(DWORD triangle) {
    const DWORD meshIndex = triangle >> 16, tri = triangle & 0xFFFF;
    if (!g_pTerrain || meshIndex >= static_cast<DWORD>(g_pTerrain->meshCount)) return 0;
    const QMesh* mesh = g_pTerrain->meshes[meshIndex];
    if (!mesh || !mesh->pTriFlags || tri >= mesh->nFaces || mesh->pTriFlags[tri] == 0) return 0;
    const WORD flags = mesh->pTriFlags[tri], t = flags >> 8;
    if ((oFlags & OF_FLYING_TYPE) && (t & kFlyerClasses)) return 1;
    if ((uFlags & UF_CROSS_SPECIAL) && (t & kSpecialClasses) && !(t & kSpecialRefused)) return 1;
    if ((oFlags & OF_SWIMMER) && (flags & CELL_CLASS4)) return 1;
    return (oFlags & OF_WALKS) && (flags & CELL_CLASS1) && !(flags & CELL_CLASS4) ? 1 : 0;
}

DWORD QUnit::OwnContours() const {
    if (oFlags & OF_FLYING_TYPE) return CELL_EDGE1 | CELL_EDGE4 | CELL_EDGE_SPECIAL;
    DWORD own = 0;
    if (oFlags & OF_WALKS) own |= CELL_EDGE1;
    if (oFlags & OF_SWIMMER) own |= CELL_EDGE4;
    if (uFlags & UF_CROSS_SPECIAL) own |= CELL_EDGE_SPECIAL;
    return own;
}

DWORD QUnit::ForeignContours() const {
    DWORD foreign = 0;
    if (!(oFlags & OF_WALKS)) foreign |= CELL_EDGE1;
    if (!(oFlags & OF_SWIMMER)) foreign |= CELL_EDGE4;
    if (!(uFlags & UF_CROSS_SPECIAL)) foreign |= CELL_EDGE_SPECIAL;
    return foreign;
}

D3DVECTOR* FindFreeCell(D3DVECTOR* out, int* found, QUnit* unit, const D3DVECTOR& p) {
    float dx = unit->vPos.x - p.x, dz = unit->vPos.z - p.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d > 0.0f) {
        dx /= d;
        dz /= d;
    } else {
        dx = dz = 0.0f;
    }
    D3DVECTOR at = p;
    for (int steps = 0;;) {
        at.x += dx;
        at.z += dz;
        ++steps;
        if (unit->IsCellPassable(at)) {
            *found = 1;
            *out = {std::floor(at.x) + 0.5f, 0.0f, std::floor(at.z) + 0.5f};
            return out;
        }
        if (!(static_cast<float>(steps) < d) || steps >= kMaxFreeCellSteps) break;
    }
    *found = 0;
    *out = p;
    return out;
}
