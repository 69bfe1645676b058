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
