// Projectiles: the projectile type (archive kind 7) and the projectile, made in the projectile pool of
// g_procMan.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QProjectileType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_PROJECTILE;
};

class QProjectile : public QGameObj {
public:
    // Sets the object up from its type; 1, or 0 on failure.
    int InitFromType(QProjectileType* def);
    // Returns the slot to the pool.
    void Release(int killed) override;
};
