#include "units/retaliate.h"

#include "platform/sysinfo.h"
#include "units/building.h"
#include "units/unit.h"

namespace {

constexpr BYTE kLastFightingPlayer = 2;

// A unit strikes back unless its orders hold it (other bits for the local player's units), it
// is casting, or it cannot hit the attacker.
void UnitStrikesBack(QUnit* u, QGameObj* attacker) {
    const DWORD calm = u->iPlayer == g_sysInfo.localPlayer ? UF_NO_STRIKE_BACK_LOCAL : UF_NO_STRIKE_BACK;
    if ((u->uFlags & calm) || (u->poFlags & PO_CASTING) || !u->CanAttack(attacker)) return;
    u->Attack(attacker, 1, 1);
}

// A building strikes back unless it is attacking already.
void BuildingStrikesBack(QBuilding* b, QGameObj* attacker) {
    if ((b->poFlags & PO_ATTACKING) || !b->CanAttack(attacker)) return;
    b->Attack(attacker, 1, 1);
}

}  // namespace

void Retaliate(QGameObj* victim, QGameObj* attacker) {
    Trace("Retaliate(%u, %d)", victim->poolIndex, attacker ? static_cast<int>(attacker->poolIndex) : -1);
    if (!QGameObj::IsObjectActive(victim) || !QGameObj::IsObjectActive(attacker)) return;
    if (victim->target || victim->iPlayer > kLastFightingPlayer) return;
    victim->attacker = attacker;
    if (attacker->iPlayer == victim->iPlayer) return;
    if (victim->Kind() == KIND_UNIT) {
        if (auto* u = dynamic_cast<QUnit*>(victim)) UnitStrikesBack(u, attacker);
    } else if (victim->Kind() == KIND_BUILDING) {
        if (auto* b = dynamic_cast<QBuilding*>(victim)) BuildingStrikesBack(b, attacker);
    }
}
