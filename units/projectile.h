// Projectiles: the projectile type (archive kind 7) and the projectile, made in the projectile
// pool of g_procMan.
//
// These forms hold what the game object reads and calls: the type's damage, timings, range and
// launch sound, the projectile flags, the attached DA object and the smoke clock, and LaunchAt.
// The record after the model, the flight and the hits join them later in this file.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QDAObj;
class QSound;

// prjFlags bits used by the game object.
constexpr DWORD PRJ_LAUNCHED = 0x10000000;

class QProjectileType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_PROJECTILE;

    DWORD prjFlags = 0;
    LONG damage = 0;
    LONG maxRange = 0;
    LONG minRange = 0;
    LONG price = 0;  // projectile-production points of one purchase
    float rechargeTime = 0;
    float acceleration = 0;  // 0: the projectile starts at full speed
    float reloadTime = 0;
    QSound* launchSound = nullptr;
};

class QProjectile : public QGameObj {
public:
    // Sets the object up from its type; 1, or 0 on failure.
    int InitFromType(QProjectileType* def);
    // Returns the slot to the pool.
    void Release(int killed) override;
    // Poses the nodes and draws.
    void Render() override;
    // Fires at the target.
    void LaunchAt(QGameObj* target);
    // Fires along the direction, at no target.
    void LaunchAlong(const D3DVECTOR& direction);

    QProjectileType* type = nullptr;
    DWORD prjFlags = 0;
    QDAObj* pDA = nullptr;  // the attached effect that follows the projectile
    float smokeReleaseTime = 0;
};
