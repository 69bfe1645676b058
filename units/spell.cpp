#include "units/spell.h"

#include "objects/proc_man.h"

int QSpell::InitFromType(QSpellType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    splFlags = def->spellFlags;
    bStart = 0;
    lifetime = 0;
    return 1;
}

void QSpell::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeSpell(poolIndex);
}

void QSpell::Apply(int force) {
    Trace("Apply(%u, %d)", poolIndex, force);
}
