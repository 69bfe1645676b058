#include "units/building.h"

#include "objects/proc_man.h"

int QBuilding::Init(QBuildingType* def, DWORD) {
    return InitFromType(def);
}

void QBuilding::CancelClone() {
    Trace("CancelClone(%u)", poolIndex);
}

void QBuilding::Release(int killed) {
    QPlayerGameObj::Release(killed);
    g_procMan.FreeBuilding(poolIndex);
}

void QBuilding::ReleaseSlaves() {
    Trace("QBuilding::ReleaseSlaves(%u)", poolIndex);
}
