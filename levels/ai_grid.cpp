#include "levels/ai_grid.h"

#include "levels/player_ai.h"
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

void AIGrid_CellCorner(float out[3], DWORD) {
    out[0] = out[1] = out[2] = 0;
}

void AIGrid_CellCenter(float out[3], DWORD) {
    out[0] = out[1] = out[2] = 0;
}

DWORD AIGrid_CellOfPos(const float*) {
    return 0;
}

int AIGrid_CompareCells(DWORD, DWORD) {
    return 0;
}

void AIGrid_SortCells() {}

void AI_StableSort(DWORD*, int, int (*)(DWORD, DWORD, const void*), const void*) {}

int AI_NearerFirst(const QGameObj*, const QGameObj*) {
    return 0;
}
