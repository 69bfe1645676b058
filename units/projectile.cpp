#include "units/projectile.h"

#include "objects/proc_man.h"

int QProjectile::InitFromType(QProjectileType* def) {
    return QGameObj::Init(def);
}

void QProjectile::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeProjectile(poolIndex);
}
