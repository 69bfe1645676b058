#include "units/unit.h"

#include "objects/proc_man.h"

int QUnit::Init(QUnitType* def, DWORD) {
    return QGameObj::Init(def);
}

void QUnit::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeUnit(poolIndex);
}
