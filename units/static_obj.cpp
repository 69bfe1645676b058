#include "units/static_obj.h"

#include "objects/proc_man.h"

int QStatic::InitFromType(QStaticType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    for (int r = 0; r < 5; ++r)
        amounts[r] = def->cost[r];
    return 1;
}

void QStatic::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeStatic(poolIndex);
}
