#include "units/projectile.h"

#include "objects/proc_man.h"

int QProjectile::InitFromType(QProjectileType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    prjFlags = def->prjFlags;
    pDA = nullptr;
    target = attacker = nullptr;
    SetAnimation(0, 1);
    return 1;
}

void QProjectile::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeProjectile(poolIndex);
}

void QProjectile::LaunchAt(QGameObj* t) {
    Trace("LaunchAt(%u, %d)", poolIndex, t ? static_cast<int>(t->poolIndex) : -1);
    if (!t) return;
    target = t;
    prjFlags |= PRJ_LAUNCHED;
}

void QProjectile::LaunchAlong(const D3DVECTOR& d) {
    Trace("LaunchAlong(%u, %g, %g, %g)", poolIndex, d.x, d.y, d.z);
    prjFlags |= PRJ_LAUNCHED;
}
