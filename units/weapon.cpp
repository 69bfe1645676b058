#include "units/weapon.h"

#include <cstdio>

#include "objects/archive.h"
#include "objects/proc_man.h"
#include "shell/log.h"
#include "units/projectile.h"

void QWeaponType::Release() {
    char line[kResourceStringSize + 32];
    std::snprintf(line, sizeof line, "Release WEAPON : %s", name ? name : "");
    Log(line);
    delete[] projIds;
    projIds = nullptr;
    nProjIds = 0;
    Q3DObject::Release();
}

QWeaponType::~QWeaponType() {
    delete[] projIds;
}

int QWeapon::InitFromType(QWeaponType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    projType = nullptr;
    return 1;
}

void QWeapon::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeWeapon(poolIndex);
}

int QWeapon::SetProjectile(DWORD id) {
    Trace("SetProjectile(%u, %u)", poolIndex, id);
    KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, KIND_PROJECTILE);
    projType = r.ok == 1 ? dynamic_cast<QProjectileType*>(r.object) : nullptr;
    return projType ? 1 : 0;
}

float QWeapon::MaxRange() const {
    return projType ? static_cast<float>(projType->maxRange) : -1.0f;
}

float QWeapon::MinRange() const {
    return projType ? static_cast<float>(projType->minRange) : -1.0f;
}

void QWeapon::Fire(QGameObj* t) {
    Trace("Fire(%u, %d)", poolIndex, t ? static_cast<int>(t->poolIndex) : -1);
}
