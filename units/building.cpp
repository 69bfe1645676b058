#include "units/building.h"

#include "objects/proc_man.h"

int QBuilding::Init(QBuildingType* def, DWORD) {
    return QGameObj::Init(def);
}

void QBuilding::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeBuilding(poolIndex);
}
