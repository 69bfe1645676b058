#include "levels/ai_grid.h"

#include <algorithm>

#include "levels/grid_man.h"
#include "levels/player_ai.h"
#include "objects/float_int.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "units/building.h"
#include "units/unit.h"

namespace {

template <typename Pool>
void MarkOwners(const Pool& pool) {
    for (int i = 0; pool.objects && i < pool.count; ++i) {
        const int owner = pool.objects[pool.active[i]].iPlayer;
        if (owner < 3 && owner != g_sysInfo.localPlayer) g_aiPlayerActive[owner] = 1;
    }
}

}  // namespace

void AI_ScanPlayersPresent() {
    Trace("AI_ScanPlayersPresent()");
    for (DWORD& flag : g_aiPlayerActive)
        flag = 0;
    MarkOwners(g_procMan.units);
    MarkOwners(g_procMan.buildings);
}

float g_aiSortPoint[3] = {};

namespace {

// The axis's cell of a position (x x 0.03125, whole part), clamped to 0..15.
DWORD AxisCell(float v) {
    const int32_t n = TruncToIntClamped(v * 0.03125f);
    return static_cast<DWORD>(std::clamp(n, 0, kAIGridSide - 1));
}

int Sign(int64_t v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

int CompareCellsOf(DWORD a, DWORD b, const void*) {
    return AIGrid_CompareCells(a, b);
}

}  // namespace

void AIGrid_CellCorner(float out[3], DWORD cell) {
    out[0] = static_cast<float>(cell % kAIGridSide * kAIGridCellSize);
    out[1] = 0;
    out[2] = static_cast<float>(cell / kAIGridSide * kAIGridCellSize);
}

void AIGrid_CellCenter(float out[3], DWORD cell) {
    AIGrid_CellCorner(out, cell);
    out[0] += kAIGridCellSize / 2;
    out[2] += kAIGridCellSize / 2;
}

DWORD AIGrid_CellOfPos(const float pos[3]) {
    return AxisCell(pos[2]) * kAIGridSide + AxisCell(pos[0]);
}

int AIGrid_CompareCells(DWORD a, DWORD b) {
    if (!gridMan.localUnits) return 0;
    const LONG pa = gridMan.localUnits[a].values[GRID_POWER];
    const LONG pb = gridMan.localUnits[b].values[GRID_POWER];
    const LONG ia = gridMan.localBuildings[a].values[GRID_IMPORTANCE];
    const LONG ib = gridMan.localBuildings[b].values[GRID_IMPORTANCE];
    if (pa == 0 && pb != 0) return -1;
    if (pa != 0 && pb == 0) return 1;
    if (pa == 0) return Sign(static_cast<int64_t>(ib) - ia);
    // Importance per unit of power, the higher first; ratios less than 1 apart compare equal.
    const double diff = static_cast<double>(ib) / pb - static_cast<double>(ia) / pa;
    return diff >= 1.0 ? 1 : diff <= -1.0 ? -1 : 0;
}

void AIGrid_SortCells() {
    if (!gridMan.localUnits) return;
    AI_StableSort(gridMan.aiOrder, kAIGridCells, CompareCellsOf, nullptr);
}

// An insertion sort: an entry moves before its neighbour only while it compares strictly
// before it, so equal entries keep their order, and every step stays inside the entries and
// ends whatever the comparison answers (the cell order's comparison is not transitive).
void AI_StableSort(DWORD* entries, int count, int (*compare)(DWORD a, DWORD b, const void* ctx),
                   const void* ctx) {
    for (int i = 1; i < count; ++i) {
        const DWORD entry = entries[i];
        int j = i;
        for (; j > 0 && compare(entry, entries[j - 1], ctx) < 0; --j)
            entries[j] = entries[j - 1];
        entries[j] = entry;
    }
}

int AI_NearerFirst(const QGameObj* a, const QGameObj* b) {
    auto distSq = [](const QGameObj* o) {
        const double dx = static_cast<double>(o->vPos.x) - g_aiSortPoint[0];
        const double dz = static_cast<double>(o->vPos.z) - g_aiSortPoint[2];
        return dx * dx + dz * dz;
    };
    const double da = distSq(a);
    const double db = distSq(b);
    return da < db ? -1 : da > db ? 1 : 0;
}
