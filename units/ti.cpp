#include "units/ti.h"

#include "objects/proc_man.h"

int QTI::InitFromType(QTIType* def) {
    return QGameObj::Init(def);
}

void QTI::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeTI(poolIndex);
}
