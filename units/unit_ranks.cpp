// The ranks' cost and set operations. This form keeps the type's costs and build time and only
// marks the rank's bit; the ranks' factors join it later here.
#include "units/unit_ranks.h"

#include "units/unit.h"

namespace {

void TypeCost(const QUnit* unit, LONG cost[5]) {
    for (int i = 0; i < 5; ++i)
        cost[i] = unit && unit->def ? unit->def->cost[i] : 0;
}

void SetRank(QUnit* unit, DWORD bit, float* time, LONG cost[5]) {
    if (!unit) return;
    unit->u2Flags |= bit;
    if (time && unit->def) *time = unit->def->buildTime;
    TypeCost(unit, cost);
}

}  // namespace

#define MURROX_RANK(Name, bit)                                                         \
    void UnitMod_##Name##Cost(QUnit* unit, LONG cost[5]) { TypeCost(unit, cost); }      \
    void UnitMod_Set##Name(QUnit* unit, float* time, LONG cost[5]) { SetRank(unit, bit, time, cost); }

MURROX_RANK(Recon, 0x100)
MURROX_RANK(Mage, 0x200)
MURROX_RANK(Elite, 0x400)
MURROX_RANK(Engineer, 0x800)
MURROX_RANK(Warrior, 0x1000)
MURROX_RANK(Undeveloped, 0x2000)
MURROX_RANK(Gladiator, 0x4000)
MURROX_RANK(Berserker, 0x8000)
MURROX_RANK(Conjurer, 0x10000)
MURROX_RANK(Rabid, 0x20000)
