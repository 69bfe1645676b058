#include "units/static_obj.h"

#include "objects/proc_man.h"

int QStatic::InitFromType(QStaticType* def) {
    return QGameObj::Init(def);
}

void QStatic::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeStatic(poolIndex);
}
