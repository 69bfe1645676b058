#include "units/retaliate.h"

#include "objects/game_obj.h"

void Retaliate(QGameObj* victim, QGameObj* attacker) {
    Trace("Retaliate(%u, %d)", victim->poolIndex, attacker ? static_cast<int>(attacker->poolIndex) : -1);
}
