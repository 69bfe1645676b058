// Damage taken by game objects.
#include "objects/game_obj.h"

void QGameObj::TakeDamage(int damage, int spread, int kill, int armourMode, int pierce, DWORD damageFlags) {
    Trace("TakeDamage(%u, %d, %d, %d, %d, %d, 0x%X)", poolIndex, damage, spread, kill, armourMode, pierce,
          damageFlags);
    if (owner || damage == 0) return;
    hitpoints -= damage;
}
