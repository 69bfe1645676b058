// Spells held by game objects: the five slots, the numbers a held spell adds and takes back, and
// the spells that turn their target into a unit of another type.
#include <algorithm>

#include "objects/proc_man.h"
#include "units/player.h"
#include "units/player_obj.h"
#include "units/spell.h"
#include "units/unit.h"

namespace {

// The poFlags changes of a spell type's flags, in the order they are tested: the flag, the bit,
// and whether the bit is set (else cleared).
struct PoChange {
    DWORD spellFlag;
    DWORD bit;
    bool set;
};
constexpr PoChange kPoChanges[] = {
    {0x40, 0x40, true},   {0x400, 0x80, true},   {0x80, 0x40, false},   {0x800, 0x80, false},
    {0x100, 0x100, true}, {0x1000, 0x200, true}, {0x200, 0x100, false}, {0x2000, 0x200, false},
};
// RemoveSpell: the spell flags whose bit comes back from the type's template.
struct PoRestore {
    DWORD spellFlags;
    DWORD bit;
};
constexpr PoRestore kPoRestores[] = {
    {0x40 | 0x80, 0x40}, {0x400 | 0x800, 0x80}, {0x100 | 0x200, 0x100}, {0x1000 | 0x2000, 0x200}};

QPlayerGameObj* PlayerObject(QGameObj* o) {
    DWORD k = o->Kind();
    return k == KIND_UNIT || k == KIND_BUILDING ? dynamic_cast<QPlayerGameObj*>(o) : nullptr;
}

}  // namespace

namespace {

// A turning spell: a unit of the new type takes the object's place. 1 whether or not it could
// be made (the spell is used up either way).
int TurnInto(QGameObj* o, const QSpell* spell, const QSpellType* t) {
    SpawnInfo spawn;
    spawn.defId = t->transformUnit;
    spawn.player = o->iPlayer;
    spawn.param = 0;
    QUnit* u = g_procMan.CreateUnit(spawn);
    if (!u) return 1;
    if (spell->splFlags & SPL_KEEP_NUMBERS) {
        u->hitpoints = o->hitpoints;
        u->maxHitPoints = o->maxHitPoints;
        u->vision = o->vision;
        u->armor = o->armor;
    }
    const D3DVECTOR at = o->vPos;
    o->Release(1);
    u->SetInView();
    u->Update();
    u->SetPosition(at, 1);
    u->Yaw(RandomHeading());
    u->DropToTerrain(1);
    if (u->def->flags & MENU_YIELDS) u->ChangePlayer(kPlayerNobody);
    return 1;
}

}  // namespace

int QGameObj::ApplySpell(QSpell* spell) {
    const QSpellType* t = spell ? spell->type : nullptr;
    if (!t) return 0;
    if (t->transformUnit != 0) {
        if (oFlags & (OF_FLYING | OF_IN_LIQUID)) return 0;
        return TurnInto(this, spell, t);
    }
    QSpell** slot = std::find(spells, spells + kSpellSlots, nullptr);
    if (slot == spells + kSpellSlots) return 0;
    *slot = spell;

    const DWORD f = t->spellFlags;
    endurance += t->splEndurance;
    if (f & SPL_GLOW) oFlags |= OF_GLOWING;
    if ((f & SPL_REVIVE) && !(f & SPL_HEAL)) {
        lifetime = 0;
        maxHitPoints = def->hitPoints;
        hitpoints = maxHitPoints / 2;
        if (!(f & SPL_GLOW)) {
            maxArmor = def->armour;
            armor = maxArmor / 2;
        }
    } else if (!(f & SPL_HEAL)) {
        hitpoints = std::min(hitpoints + t->splHitPoints, maxHitPoints);
        if (!(f & SPL_GLOW)) armor = std::clamp(armor + t->splArmour, 0, std::max(maxArmor, 0));
    }
    if (f & SPL_GLOW) damageReduction += t->splArmour;
    speedAir += t->splSpeedAir;
    speedLiquid += t->splSpeedLiquid;
    speedLand += t->splSpeedLand;
    lifetime += t->splLifetime;
    strength += t->splStrength;
    vision += t->splVision;
    weight += t->splWeight;
    if (QPlayerGameObj* po = PlayerObject(this))
        for (const PoChange& c : kPoChanges)
            if (f & c.spellFlag) po->poFlags = c.set ? po->poFlags | c.bit : po->poFlags & ~c.bit;
    oFlags &= ~OF_CONTROLLER;
    return 1;
}

int QGameObj::RemoveSpell(QSpell* spell) {
    QSpell** slot = spell ? std::find(spells, spells + kSpellSlots, spell) : spells + kSpellSlots;
    if (slot == spells + kSpellSlots) return 0;
    *slot = nullptr;
    const QSpellType* t = spell->type;
    if (!t) return 1;
    const DWORD f = t->spellFlags;
    if (f & SPL_GLOW) oFlags &= ~OF_GLOWING;
    if (t->splHitPoints != 0 && !(f & (SPL_REVIVE | SPL_PERMANENT)))
        hitpoints = std::clamp(hitpoints - t->splHitPoints, 0, std::max(maxHitPoints, 0));
    if (f & SPL_NO_TARGET) ClearFlags(OF_NO_TARGET);
    if (f & SPL_INVULNERABLE) ClearFlags(OF_INVULNERABLE);
    if (f & SPL_DYING) ClearFlags(OF_DYING);
    if (!(f & SPL_PERMANENT)) {
        if (!(f & SPL_GLOW)) armor = std::max(std::min(armor - t->splArmour, maxArmor), 0);
        endurance -= t->splEndurance;
        speedAir -= t->splSpeedAir;
        speedLiquid -= t->splSpeedLiquid;
        speedLand -= t->splSpeedLand;
        lifetime -= t->splLifetime;
        strength -= t->splStrength;
        vision -= t->splVision;
        weight -= t->splWeight;
    } else if (armor < 0) {
        armor = 0;
    }
    // The whole reduction goes, whatever other held spells added to it.
    if (f & SPL_GLOW) damageReduction = 0;
    if (QPlayerGameObj* po = PlayerObject(this))
        if (const auto* type = dynamic_cast<const QPlayerObj*>(def))
            for (const PoRestore& r : kPoRestores)
                if (f & r.spellFlags) po->poFlags |= type->poFlags & r.bit;
    return 1;
}
