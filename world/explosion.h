// Explosions: the explosion type (archive kind 6) and the explosion, a game object made in the
// explosion pool of g_procMan where a projectile or a spell takes effect.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QExplosionType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_EXPLOSION;
};

class QExplosion : public QGameObj {
public:
    // Sets the explosion up from its type; the light spot starts at half the type's radius.
    // 1, or 0 on failure.
    int InitFromType(QExplosionType* def);
    // The explosion ends: released as killed, its slot returned to the pool.
    void Remove();

    QExplosionType* type = nullptr;
    float lightRadius = 0;
};
