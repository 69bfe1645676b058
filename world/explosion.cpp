#include "world/explosion.h"

#include "objects/proc_man.h"

int QExplosion::InitFromType(QExplosionType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    lightRadius = def->radius * 0.5f;
    return 1;
}

void QExplosion::Remove() {
    QGameObj::Release(1);
    g_procMan.FreeExplosion(poolIndex);
}
