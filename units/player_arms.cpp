// What an owned object is armed with: the weapons and spells its type's docks list, the ranges
// of its docked weapons, and their fire.
#include "objects/model_type.h"
#include "units/player.h"
#include "units/player_game_obj.h"
#include "units/player_obj.h"
#include "units/side_rules.h"
#include "units/weapon.h"

namespace {

constexpr float kNoRange = -1.0f;

// 1 when a dock of the type of that kind lists any id, or the id.
bool DockListsAny(const QPlayerObj* type, BYTE kind) {
    // The null test sits in the loop condition, so an object without a type runs no pass and gets
    // false.
    for (int d = 0; type && d < kDockCount; ++d)
        if (type->dockKind[d] == kind && type->dockCount[d] > 0) return true;
    return false;
}

bool DockLists(const QPlayerObj* type, BYTE kind, DWORD id) {
    for (int d = 0; type && d < kDockCount; ++d)
        if (type->dockKind[d] == kind)
            for (LONG i = 0; i < type->dockCount[d]; ++i)
                if (type->dockIds[d][i] == id) return true;
    return false;
}

}  // namespace

QWeapon* QPlayerGameObj::WeaponIn(LONG i) const {
    // An index outside the docks, an empty dock and a dock holding something other than a weapon
    // all give null, so callers can walk every dock without checks of their own.
    QGameObj* o = i >= 0 && i < nDocks ? docks[i].object : nullptr;
    return o && o->Kind() == KIND_WEAPON ? dynamic_cast<QWeapon*>(o) : nullptr;
}

int QPlayerGameObj::HasWeapons() const {
    // What the type's docks list counts even when nothing is docked at the moment. The damage
    // values are the object's own, so a spell that raises one above 0 can change the answer.
    return DockListsAny(type, DOCK_WEAPON) || attackDamage[0] > 0 || attackDamage[1] > 0 ? 1 : 0;
}

int QPlayerGameObj::HasSpells() const {
    return DockListsAny(type, DOCK_SPELL) ? 1 : 0;
}

int QPlayerGameObj::CanCast(DWORD spellId, const QSideRules* rules) const {
    if (!rules || nDocks == 0 || iPlayer >= kPlayerCount) return 0;
    // Only type 2 takes the computer bit; every other type, 3 included, is held to the human bit.
    const DWORD sideBit = g_players[iPlayer].type == 2 ? OBJ_COMPUTER_ALLOWED : OBJ_HUMAN_ALLOWED;
    const QDefList& allowed = rules->allowedSpells;
    bool found = false;
    for (LONG i = 0; i < allowed.count && !found; ++i)
        found = static_cast<DWORD>(allowed.defs[i]->id) == spellId && (allowed.defs[i]->objFlags & sideBit);
    return found && DockLists(type, DOCK_SPELL, spellId) ? 1 : 0;
}

float QPlayerGameObj::MaxRange() const {
    float best = kNoRange;
    bool any = false;
    for (LONG i = 0; i < nDocks; ++i)
        if (const QWeapon* w = WeaponIn(i)) {
            const float r = w->MaxRange();
            // The flag lets the first weapon set the value whatever its range; later ones must
            // beat it. Ranges -1, 30 and 20 give 30.
            if (!any || r > best) best = r;
            any = true;
        }
    return any && best > 0.0f ? best : kNoRange;
}

float QPlayerGameObj::MinRange() const {
    float best = kNoRange;
    for (LONG i = 0; i < nDocks; ++i)
        if (const QWeapon* w = WeaponIn(i)) {
            const float r = w->MinRange();
            // A weapon without a minimum reports -1 and is skipped, since it would otherwise win
            // every comparison: -1, 40 and 25 give 25.
            if (r != kNoRange && (best == kNoRange || r < best)) best = r;
        }
    return best;
}

void QPlayerGameObj::FireWeapons(QGameObj* t, float) {
    for (LONG i = 0; i < nDocks; ++i)
        if (QWeapon* w = WeaponIn(i))
            if (w->MaxRange() != kNoRange) w->Fire(t);
}
