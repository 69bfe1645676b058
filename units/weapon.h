// Weapons: the weapon type (archive kind 8) and the weapon, made in the weapon pool of g_procMan.
//
// A weapon sits in a weapon dock of a unit or building (its host) and holds one shell, a
// projectile in the weapon's own dock 0. It reloads a shell from its owner's stock after a reload
// time, may fire it after a recharge time (both drawn at random when the shell type is set), and
// an interceptor shoots down enemy projectiles near its host on its own.
//
// Type record, after the model type's: u32 wFlags; u32 count and count u32 projectile ids;
// u32 idDefaultProj.
//
// Raw record in the level file, after the game object's (388 bytes), 24 bytes: u32 wFlags;
// f32 rechargeMaxTime, rechargeTime, reloadMaxTime, reloadTime; u32 the shell type's id (0 none).
// Named fields: the game object's, then a section with "rechargeMaxTime", "rechargeTime",
// "reloadMaxTime", "reloadTime" and "idProj".
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QProjectile;
class QProjectileType;

constexpr int kWeaponRawSize = 24;  // after the game object's
// The interceptor's reach around its host.
constexpr float kInterceptorReach = 40.0f;

class QWeaponType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_WEAPON;

    // The model type's init, then the own fields cleared; 1, or 0 when the base fails.
    int Init() override;
    // Logs "Release WEAPON : <name>", frees the projectile list, then the model type's release.
    void Release() override;
    // The model type's record, then wFlags, the count, the ids and idDefaultProj; 1, or 0 at a
    // short read, a count the bytes left cannot hold, a failed allocation or a failed base.
    int Load(KdfRecord& rec) override;
    ~QWeaponType() override;

    DWORD wFlags = 0;              // copied into each weapon
    DWORD* projIds = nullptr;      // the projectile types the weapon can load (new[], owned)
    LONG nProjIds = 0;
    DWORD idDefaultProj = 0;       // the projectile type a new weapon is loaded with
};

class QWeapon : public QGameObj {
public:
    int SaveFields(QSaveFile* save) override;
    int SaveRaw(host::FILE* f) override;
    int LoadFields(QSaveFile* save) override;
    // The game object's record, then this part; the id loads as a projectile type. 1, or 0 at
    // the first short read.
    int LoadRaw(host::FILE* f) override;
    // The game object's release, then the slot goes back to the pool.
    void Release(int killed) override;
    // The host's owner and colour, the game object's update, then the reload, the recharge and
    // the interceptor's scan.
    void Update() override;
    // Poses the nodes and draws.
    void Render() override;

    // Sets the object up from its type: its flags, animation 0, no shell type; 1, or 0 on failure.
    int InitFromType(QWeaponType* def);
    // Loads a new shell of that projectile type (0 only takes the shell out): 1, or 0 without a
    // dock or when the shell cannot be made or docked.
    int SetProjectile(DWORD projTypeId);
    // Fires the shell at the target when it is recharged and the target is within reach.
    void Fire(QGameObj* target);
    // The shell type's ranges while it can fire (an unlimited type, stock held or a shell
    // loaded), else -1.0.
    float MaxRange() const;
    float MinRange() const;

    // The loaded shell, or null.
    QProjectile* Shell() const;

    QWeaponType* type = nullptr;
    QProjectileType* pProjType = nullptr;
    float rechargeMaxTime = 0;  // seconds between shots
    float rechargeTime = 0;     // seconds since the last shell was set
    float reloadMaxTime = 0;    // seconds to reload a shell
    float reloadTime = 0;       // seconds spent reloading
    DWORD wFlags = 0;

private:
    void Reload();
    void Intercept();
    // The range while the weapon can fire, else -1.0.
    float RangeOf(LONG range) const;
};
