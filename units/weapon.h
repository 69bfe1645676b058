// Weapons: the weapon type (archive kind 8) and the weapon, made in the weapon pool of g_procMan.
//
// These forms hold what the game object calls: the default projectile type, loading a round
// type, the range and firing. The weapon's own update and rounds join them later in this file.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QProjectileType;

class QWeaponType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_WEAPON;

    // Logs "Release WEAPON : <name>", frees the projectile list, then the model type's release.
    void Release() override;
    ~QWeaponType() override;

    DWORD defaultProjectile = 0;  // id of the projectile type a new weapon is loaded with
    DWORD* projIds = nullptr;     // the projectile types the weapon can load (new[], owned)
    LONG nProjIds = 0;
};

class QWeapon : public QGameObj {
public:
    // Sets the object up from its type; 1, or 0 on failure.
    int InitFromType(QWeaponType* def);
    // Returns the slot to the pool.
    void Release(int killed) override;
    // Poses the nodes and draws.
    void Render() override;

    // Loads rounds of that projectile type; 1, or 0 when the type cannot be loaded.
    int SetProjectile(DWORD projTypeId);
    // The range of the loaded projectile type, -1.0 when the weapon cannot fire.
    float MaxRange() const;
    // The minimum range of the loaded projectile type, -1.0 without one.
    float MinRange() const;
    // Fires at the target.
    void Fire(QGameObj* target);

    QProjectileType* projType = nullptr;
};
