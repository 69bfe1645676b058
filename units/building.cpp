#include "units/building.h"

#include "objects/proc_man.h"

int QBuilding::Init(QBuildingType* def, DWORD) {
    if (QGameObj::Init(def) != 1) return 0;
    CopyTemplates(def);
    return 1;
}

void QBuilding::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeBuilding(poolIndex);
}

void QBuilding::ReleaseSlaves() {
    Trace("QBuilding::ReleaseSlaves(%u)", poolIndex);
}
