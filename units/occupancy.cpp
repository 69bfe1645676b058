#include "units/occupancy.h"

#include <algorithm>
#include <cstdlib>

#include "world/terrain.h"

namespace {

constexpr BYTE kOneRing = 0x10;
constexpr BYTE kOneCover = 0x01;
constexpr LONG kMaxRadius = 2 * kTerrainCells;

// Visits every cell of the footprint's square that lies on the grid and has flags, telling
// whether it is on the square's border.
template <typename Visit>
void ForEachCell(float x, float z, LONG radius, Visit visit) {
    if (!g_pTerrain || !g_pTerrain->cellFlags || !g_pTerrain->occupancy || radius < 0) return;
    // A radius from a damaged model can come near 2^31: past the grid's width every cell of the
    // grid lies inside the square and none on its border, so the square stops growing there and
    // its sums cannot overflow.
    const LONG n = std::min<LONG>(radius, kMaxRadius) + 1;
    const POINT c = WorldToCell({x, 0, z});
    const LONG x0 = std::max<LONG>(c.x - n, 0), x1 = std::min<LONG>(c.x + n, kTerrainCells - 1);
    const LONG z0 = std::max<LONG>(c.y - n, 0), z1 = std::min<LONG>(c.y + n, kTerrainCells - 1);
    for (LONG cz = z0; cz <= z1; ++cz)
        for (LONG cx = x0; cx <= x1; ++cx) {
            const size_t i = static_cast<size_t>(cz) * kTerrainCells + static_cast<size_t>(cx);
            if (g_pTerrain->cellFlags[i] == 0) continue;
            const bool ring = std::labs(cx - c.x) == n || std::labs(cz - c.y) == n;
            visit(g_pTerrain->cellFlags[i], g_pTerrain->occupancy[i], ring);
        }
}

}  // namespace

void MarkOccupancy(float x, float y, float z, LONG radius) {
    Trace("MarkOccupancy(%g, %g, %g, %d)", x, y, z, radius);
    ForEachCell(x, z, radius, [](WORD& f, BYTE& occ, bool ring) {
        if (ring) {
            if (!(f & CELL_OCCUPIED)) f |= CELL_RING;
            f |= CELL_RING_MARK;
            occ = static_cast<BYTE>(occ + kOneRing + kOneCover);
        } else {
            f = static_cast<WORD>((f | CELL_OCCUPIED) & ~CELL_RING);
            occ = static_cast<BYTE>(occ + kOneCover);
        }
    });
}

void UnmarkOccupancy(float x, float y, float z, LONG radius) {
    Trace("UnmarkOccupancy(%g, %g, %g, %d)", x, y, z, radius);
    ForEachCell(x, z, radius, [](WORD& f, BYTE& occ, bool ring) {
        if (ring) occ = static_cast<BYTE>(occ - kOneRing);
        occ = static_cast<BYTE>(occ - kOneCover);
        const int rings = occ >> 4, covers = occ & 0x0F;
        if (f & CELL_RING_MARK) {
            if (rings >= 1 && rings >= covers)
                f = static_cast<WORD>((f | CELL_RING) & ~CELL_OCCUPIED);
            else if (rings == 0)
                f &= static_cast<WORD>(~(CELL_RING | CELL_RING_MARK));
        } else if ((f & CELL_OCCUPIED) && covers == 0) {
            f &= static_cast<WORD>(~(CELL_OCCUPIED | CELL_RING | CELL_RING_MARK));
        }
    });
}
