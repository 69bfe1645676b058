#include "units/spell.h"

#include "objects/proc_man.h"

int QSpell::InitFromType(QSpellType* def) {
    return QGameObj::Init(def);
}

void QSpell::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeSpell(poolIndex);
}
