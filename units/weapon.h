// Weapons: the weapon type (archive kind 8) and the weapon, made in the weapon pool of g_procMan.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QWeaponType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_WEAPON;
};

class QWeapon : public QGameObj {
public:
    // Sets the object up from its type; 1, or 0 on failure.
    int InitFromType(QWeaponType* def);
    // Returns the slot to the pool.
    void Release(int killed) override;
};
