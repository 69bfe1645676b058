#include "units/spell.h"

#include "objects/proc_man.h"
#include "units/projectile.h"

int QSpell::InitFromType(QSpellType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    splFlags = def->spellFlags;
    bStart = 0;
    lifetime = 0;
    return 1;
}

void QSpell::Release(int killed) {
    // A carrier still in flight carries no spell any more.
    auto& carriers = g_procMan.projectiles;
    for (LONG i = 0; carriers.objects && i < carriers.count; ++i) {
        QProjectile& p = carriers.objects[carriers.active[i]];
        if (p.pSpellOwner == this) p.pSpellOwner = nullptr;
    }
    QGameObj::Release(killed);
    g_procMan.FreeSpell(poolIndex);
}

QGameObj* QSpell::Apply(int force) {
    Trace("Apply(%u, %d)", poolIndex, force);
    return target;
}
