#include "units/weapon.h"

#include "objects/proc_man.h"

int QWeapon::InitFromType(QWeaponType* def) {
    return QGameObj::Init(def);
}

void QWeapon::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeWeapon(poolIndex);
}
