// The owned object's choice of targets: the automatic search around it and the test whether it
// can hit a target at all.
#include <cmath>

#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "units/player_game_obj.h"
#include "units/projectile.h"
#include "units/unit.h"
#include "units/weapon.h"

namespace {

constexpr LONG kMaxCandidates = 128;
// This is also a ceiling: a target at this distance or beyond is not chosen, however large the
// vision.
constexpr float kNoCandidate = 10000.0f;
constexpr LONG kLastFightingPlayer = 2;  // players 3 and 4 neither search nor are searched for
// The attack classes of a projectile type's flags, and the flag that counts for every class.
constexpr DWORD kBothFlying = 0x10;
constexpr DWORD kFromTheAir = 0x20;
constexpr DWORD kAtAFlyer = 0x40;
constexpr DWORD kOnTheGround = 0x80;
constexpr DWORD kAnyClass = 0x4000;

float Radius(const QGameObj* o) {
    return o->def ? o->def->radius : 0.0f;
}

bool Flies(const QGameObj* o) {
    return (o->oFlags & OF_FLYING) != 0;
}

bool InLiquid(const QGameObj* o) {
    return (o->oFlags & OF_IN_LIQUID) != 0;
}

// What a candidate must be to be considered at all.
bool Eligible(const QPlayerGameObj* self, const QGameObj* c) {
    if (c->iPlayer > kLastFightingPlayer || (c->instFlags & OBJ_NOT_TARGET)) return false;
    if (!QGameObj::IsObjectActive(c) || c == self || c->owner) return false;
    if (!(c->oFlags & OF_TARGETABLE) || (c->oFlags & (OF_INVULNERABLE | OF_NO_TARGET))) return false;
    // With the line-of-sight setting on, a unit must carry the seen bit for the searcher's side,
    // local player or other. Buildings skip this test.
    if (g_sysInfo.settings.UnitLineOfSight && c->Kind() == KIND_UNIT) {
        const DWORD seen = self->iPlayer == g_sysInfo.localPlayer ? PO_SEEN_LOCAL : PO_SEEN_OTHER;
        const auto* po = dynamic_cast<const QPlayerGameObj*>(c);
        if (!po || !(po->poFlags & seen)) return false;
    }
    return true;
}

// The kinds a unit searches, or -1 when it searches nothing and keeps what it has; for other
// objects the kinds asked for (-2 in editor placement mode: keep the target).
constexpr int kFindNothing = -1;
constexpr int kKeepTarget = -2;

int UnitKinds(const QUnit* u, int kinds) {
    if (u->pSite || !(u->instFlags & OBJ_OCCUPANCY_MARKED)) return kFindNothing;
    const DWORD seeking = U2_SEEK_BUILDINGS | U2_SEEK_UNITS | U2_ATTACK_MOVE;
    // A unit walking under a plain move order is not distracted; one with a seek or attack-move
    // flag goes on searching.
    if ((u->uFlags & UF_WALKING) && !(u->u2Flags & seeking)) return kKeepTarget;
    // Attack-move replaces the kinds asked for, while the two seek flags below only add to them.
    if (u->u2Flags & U2_ATTACK_MOVE) return FIND_BUILDINGS | FIND_UNITS;
    if (u->u2Flags & U2_SEEK_BUILDINGS) kinds |= FIND_BUILDINGS;
    if (u->u2Flags & U2_SEEK_UNITS) kinds |= FIND_UNITS;
    return kinds;
}

}  // namespace

// Collects up to 128 objects within vision and attacks the nearest suitable one. Enemies are
// candidates themselves; allies only point to the enemy they are fighting or that is attacking
// them. The return value is the target kept or found, or null.
QGameObj* QPlayerGameObj::FindTarget(int kinds) {
    if (iPlayer > kLastFightingPlayer || (instFlags & OBJ_MOVE_GIVEN_UP)) return nullptr;
    const bool isUnit = Kind() == KIND_UNIT;
    if (isUnit) {
        const auto* u = dynamic_cast<const QUnit*>(this);
        kinds = u ? UnitKinds(u, kinds) : kFindNothing;
    } else if (g_bEditPlace) {
        kinds = kKeepTarget;
    }
    if (kinds == kFindNothing) return nullptr;
    // An object that already has a target gets it back without a search, so a nearer enemy does
    // not replace it here.
    if (kinds == kKeepTarget || !IsObjectActive(this) || target) return target;
    if (owner || (poFlags & PO_CASTING)) return nullptr;

    const DWORD mask = ((kinds & FIND_BUILDINGS) ? COLLECT_BUILDINGS : 0) | ((kinds & FIND_UNITS) ? COLLECT_UNITS : 0);
    QGameObj* found[kMaxCandidates];
    LONG n = 0;
    g_procMan.CollectInArea(vPos, vision, kMaxCandidates, found, &n, mask);
    float best = kNoCandidate;
    QGameObj* result = nullptr;
    for (LONG i = 0; i < n; ++i) {
        QGameObj* c = found[i];
        if (!Eligible(this, c)) continue;
        // The distance runs to the candidate's edge: centres 50 apart and a radius of 8 give 42.
        // It can be negative when the two overlap.
        const float d = PlanarDistance(vCentre, c->vCentre) - Radius(c);
        // Written as a negated condition so that a distance that is not a number is skipped too.
        // Allies must pass it as well, so one farther away than the best target so far is not
        // asked for its opponent.
        if (!(static_cast<float>(vision) > d && d < best)) continue;
        if (c->iPlayer != iPlayer) {
            // The best distance shrinks only for an enemy that can be attacked, so a nearer one
            // out of reach of the weapons does not hide a farther one.
            if (CanAttack(c)) {
                best = d;
                result = c;
            }
            continue;
        }
        // An ally: what it fights, or what fights it.
        QGameObj* t = IsObjectActive(c->target) ? c->target : c->attacker;
        // The ally's opponent has not been through Eligible, so the essential tests are made here.
        // Vision is not among them: an ally can bring in a target this object does not see itself.
        if (!IsObjectActive(t) || t->iPlayer == iPlayer || !CanAttack(t) || t->owner ||
            t->iPlayer > kLastFightingPlayer)
            continue;
        const float dt = PlanarDistance(vPos, t->vPos) - Radius(t);
        if (dt < best) {
            best = dt;
            result = t;
        }
    }
    if (result) Attack(result, 0, isUnit ? 1 : 0);
    return result;
}

// The refusals come first, then the docked weapons are tried, and last the object's own attack
// damage. One suitable weapon is enough.
int QPlayerGameObj::CanAttack(QGameObj* t) {
    if (!t || (t->instFlags & OBJ_NOT_TARGET)) return 0;
    if (InLiquid(this) && InLiquid(t) && !(poFlags & PO_ATTACK_IN_LIQUID)) return 0;
    const bool flies = Flies(this), targetFlies = Flies(t);
    if (flies && targetFlies && !(poFlags & PO_ATTACK_AIRBORNE)) return 0;
    // With no docks only the own attack damage would remain, and that works against units alone.
    if (nDocks == 0 && t->Kind() == KIND_BUILDING) return 0;
    // For example, a grounded object aiming at a flyer needs a projectile type with 0x40 or 0x4000
    // set.
    const DWORD attackClass = flies ? (targetFlies ? kBothFlying : kFromTheAir) : (targetFlies ? kAtAFlyer : kOnTheGround);
    for (LONG i = 0; i < nDocks; ++i) {
        const QWeapon* w = WeaponIn(i);
        const QProjectileType* p = w ? w->pProjType : nullptr;
        if (!p) continue;
        // A limited projectile type counts only while the player owns at least one.
        const bool stocked = (p->flags & MENU_UNLIMITED) || p->CountOwned(iPlayer) >= 1;
        if (stocked && (p->prjFlags & (attackClass | kAnyClass))) return 1;
    }
    // The own attack needs both sides off the air and a unit as the target.
    return attackDamage[0] >= 1 && !flies && !targetFlies && t->Kind() == KIND_UNIT ? 1 : 0;
}

// Tests only this object's own state; the target merely has to exist. Unlike in CanAttack, being
// in liquid or in flight is enough to need the matching flag, wherever the target is.
int QPlayerGameObj::CanAttackNow(QGameObj* t) {
    if (!t) return 0;
    if (InLiquid(this) && !(poFlags & PO_ATTACK_IN_LIQUID)) return 0;
    if (Flies(this) && !(poFlags & PO_ATTACK_AIRBORNE)) return 0;
    return 1;
}
