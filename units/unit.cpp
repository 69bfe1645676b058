#include "units/unit.h"

#include "objects/proc_man.h"
#include "world/terrain.h"

int QUnit::Init(QUnitType* d, DWORD) {
    if (InitFromType(d) != 1) return 0;
    uFlags = d->uFlagsTemplate;
    u2Flags = 0;
    groupID = 0;
    pSite = nullptr;
    return 1;
}

void QUnit::Release(int killed) {
    QPlayerGameObj::Release(killed);
    g_procMan.FreeUnit(poolIndex);
}

QUnitType* QUnit::UnitType() const {
    return dynamic_cast<QUnitType*>(type);
}

int QUnit::IsCellPassable(const D3DVECTOR& p) {
    Trace("IsCellPassable(%u, %g, %g)", poolIndex, p.x, p.z);
    // A point off the grid lies on no cell.
    if (!(p.x >= 0.0f && p.x < kTerrainCells && p.z >= 0.0f && p.z < kTerrainCells)) return 0;
    if (!g_pTerrain || !g_pTerrain->cellFlags) return 0;
    const WORD f = g_pTerrain->cellFlags[static_cast<int>(p.z) * kTerrainCells + static_cast<int>(p.x)];
    return f != 0 && !(f & CELL_OCCUPIED) ? 1 : 0;
}

void QUnit::PlayIdleAnimation() {
    int action = ACTION_IDLE;
    if ((oFlags & OF_IN_LIQUID) && !(uFlags & UF_SUBMERGED) && (oFlags & OF_SWIMMER)) action = ACTION_SWIM;
    if (iAction != action) SetAnimation(action, 1);
}
