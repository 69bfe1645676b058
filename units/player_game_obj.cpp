#include "units/player_game_obj.h"

#include "units/player_obj.h"

void QPlayerGameObj::Attack(QGameObj* t, int forced, int fromAI) {
    Trace("Attack(%u, %d, %d, %d)", poolIndex, t ? static_cast<int>(t->poolIndex) : -1, forced, fromAI);
    target = t;
}

void QPlayerGameObj::Stop() {
    Trace("Stop(%u)", poolIndex);
}

int QPlayerGameObj::HasWeapons() const {
    return attackDamage[0] > 0 || attackDamage[1] > 0 ? 1 : 0;
}

void QPlayerGameObj::CopyTemplates(const QPlayerObj* type) {
    poFlags = type->poFlags;
    for (int i = 0; i < 2; ++i) {
        attackDamage[i] = type->attackDamage[i];
        attackRange[i] = type->attackRange[i];
        attackVar[i] = type->attackVar[i];
    }
}
