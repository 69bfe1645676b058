// The orders that buildings carry out, and the copies of units they make.
#include <cstring>

#include "objects/proc_man.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/unit.h"
#include "units/weapon.h"

QUnit* CloneUnit(QUnit* unit) {
    if (!unit || !unit->definition) return nullptr;
    SpawnInfo spawn;
    spawn.defId = static_cast<DWORD>(unit->definition->id);
    spawn.player = unit->iPlayer;
    QUnit* copy = g_procMan.CreateUnit(spawn);
    if (!copy) return nullptr;
    static_assert(sizeof copy->name == sizeof unit->name);
    std::memcpy(copy->name, unit->name, sizeof copy->name);
    copy->uFlags = unit->uFlags;
    copy->u2Flags = unit->u2Flags;
    copy->speedAir = unit->speedAir;
    copy->speedLiquid = unit->speedLiquid;
    copy->speedLand = unit->speedLand;
    copy->hitpoints = unit->hitpoints;
    copy->maxHitPoints = unit->maxHitPoints;
    copy->armor = unit->armor;
    copy->maxArmor = unit->maxArmor;
    for (int i = 0; i < 2; ++i) {
        copy->attackDamage[i] = unit->attackDamage[i];
        copy->attackRange[i] = unit->attackRange[i];
        copy->attackVar[i] = unit->attackVar[i];
    }
    CopyDockedWeapons(copy, unit);
    return copy;
}

void CopyDockedWeapons(QUnit* copy, QUnit* source) {
    const QPlayerObj* type = source->type;
    for (LONG d = 0; type && d < source->nDocks && d < kDockCount; ++d) {
        auto* weapon = dynamic_cast<QWeapon*>(source->docks[d].object);
        if (type->dockKind[d] != DOCK_WEAPON || !weapon || !weapon->definition) continue;
        if (copy->CreateDocked(static_cast<int>(d), static_cast<DWORD>(weapon->definition->id)) != 1) continue;
        auto* made = dynamic_cast<QWeapon*>(copy->docks[d].object);
        if (made && weapon->pProjType) made->SetProjectile(static_cast<DWORD>(weapon->pProjType->id));
    }
}
