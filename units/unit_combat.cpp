// The unit's combat: taking a target, casting and attacking the ground (the unit's slots), the
// readiness of its weapons, the target it gives up, the weapons of its frame and the decision
// after an animation whether to attack or chase.
#include <cmath>
#include <cstdio>

#include "levels/batch_man.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "shell/log.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "units/building.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/unit.h"
#include "units/weapon.h"

namespace {

// CombatStep and AttackOrChase compare MaxRange with this value; on a match the unit counts as out
// of range at every distance.
constexpr float kNoRange = -1.0f;
constexpr DWORD kEventOutOfAmmo = 12;
constexpr DWORD kEventLowOnAmmo = 13;
constexpr int kLowAmmo = 10;

float Distance3D(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Null for no object or one of another kind, so callers can pass a dock's content unchecked. The
// const is cast away so that const units can be asked too.
QWeapon* WeaponOf(const QGameObj* o) {
    return o && o->Kind() == KIND_WEAPON ? dynamic_cast<QWeapon*>(const_cast<QGameObj*>(o)) : nullptr;
}

// The index is checked first because it goes straight into g_players.
bool OwnerIsHuman(const QGameObj* o) {
    return o->iPlayer < kPlayerCount && g_players[o->iPlayer].type == 1;
}

void AddEvent(DWORD kind, const char* text, const D3DVECTOR& at) {
    QEvent e;
    std::snprintf(e.text, sizeof e.text, "%s", text);
    e.pos = at;
    e.kind = kind;
    eventMan.Add(e);
}

// The first docked weapon that loads a counted round tells a local player how many are left.
void AmmoNotice(const QUnit* u) {
    if (u->iPlayer != g_sysInfo.localPlayer) return;
    for (LONG i = 0; i < u->nDocks && i < kDockCount; ++i) {
        const QWeapon* w = WeaponOf(u->docks[i].object);
        if (!w || !w->pProjType || (w->pProjType->flags & MENU_UNLIMITED)) continue;
        const int n = w->pProjType->CountOwned(u->iPlayer);
        // With 0 rounds left both notices are added, with 1 to 9 only the second, with 10 or more
        // none.
        if (n < 1) AddEvent(kEventOutOfAmmo, "Out of Ammo", u->vPos);
        if (n < kLowAmmo) AddEvent(kEventLowOnAmmo, "Low On Ammo", u->vPos);
        return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The slots

int QUnit::Attack(QGameObj* t, int forced, int fromAI) {
    if (!IsObjectActive(this) || !IsObjectActive(t) || (oFlags & OF_NO_ORDERS)) return 1;
    // A controller's attack does not pull the unit from a site, a building to enter or a reserved
    // object.
    if (fromAI && (pSite || pEnterBuilding || pReserved)) return 1;
    QGameObj* old = target;
    const bool oldActive = IsObjectActive(old) != 0;
    if (oldActive && old == t) return 1;
    // An automatic attack never displaces a forced target that is still marked.
    if (!forced && (poFlags & PO_FORCED_TARGET)) return 1;
    // Copied before Stop, so that the bits which outlast the new order can be put back after it.
    const DWORD u1 = uFlags, u2 = u2Flags;
    Stop();
    if (!inUse) return 1;  // a constructor went with its site
    instFlags &= ~OBJ_MOVE_GIVEN_UP;
    if (fromAI) {
        u2Flags |= u2 & U2_ATTACK_MOVE;
        uFlags |= u1 & UF_AIRETURNTOSTART;
    }
    if (forced) poFlags |= PO_FORCED_TARGET;
    QGameObj* chosen = t;
    if (!forced) {
        // An automatic choice keeps a target that is strictly nearer.
        if (oldActive && Distance3D(vCentre, old->vCentre) < Distance3D(vCentre, t->vCentre)) chosen = old;
        uFlags |= u1 & UF_HOLD;
    }
    if (chosen == this) return 1;
    // Both candidates were active before Stop, so 0 means the chosen one ceased to be so since.
    if (!IsObjectActive(chosen)) return 0;
    QPlayerGameObj::Attack(chosen, forced, fromAI);
    // A holder takes a target beyond its reach but does not go to it.
    if ((uFlags & UF_HOLD) && static_cast<float>(attackRange[0]) < Distance3D(vCentre, chosen->vCentre)) return 1;
    // Both bits are cleared first, so exactly one of them is set afterwards.
    poFlags &= ~(PO_IN_SIGHT | PO_OUT_OF_SIGHT);
    poFlags |= CanSee(chosen, 0) ? PO_IN_SIGHT : PO_OUT_OF_SIGHT;
    if (oFlags & OF_NO_TARGET) ClearFlags(OF_NO_TARGET);
    vMoveDest = chosen->vPos;
    // Assigned, not or-ed: any other drive ends here.
    fstr = FSTR_TARGET;
    PlayMoveAnimation();
    if (!IsObjectActive(attacker)) attacker = (chosen->instFlags & OBJ_NOT_TARGET) ? nullptr : chosen;
    AmmoNotice(this);
    return 1;
}

int QUnit::CastSpell(QSpell* spell, QGameObj* t, const D3DVECTOR& point) {
    if (!IsObjectActive(this) || (oFlags & OF_NO_ORDERS)) {
        // The spell the order made for this unit would stay in the pool with no one to cast it.
        if (spell && spell != pSpellToCast && spell->inUse && !spell->owner) spell->Release(0);
        return 1;
    }
    Stop();
    if (!inUse) return 1;
    // Only after the check above, since Stop may have released the unit.
    LeaveGroup();
    Refresh();
    QPlayerGameObj::CastSpell(spell, t, point);
    if (t == this) return 1;
    // With a target its centre is the goal and the point is not used for the walk.
    SetMoveDest(t ? t->vCentre : point);
    return 1;
}

int QUnit::AttackGround(const D3DVECTOR& point) {
    if (IsObjectActive(this)) ErrorBox("ATTACK GROUND");
    return QPlayerGameObj::AttackGround(point);
}

// A null unit ends the loop at once and gives 0. The recharge time counts up to its maximum, and
// the round must lie in the weapon's first dock.
int QUnit::WeaponReady(const QUnit* unit) {
    for (LONG i = 0; unit && i < unit->nDocks && i < kDockCount; ++i) {
        const QWeapon* w = WeaponOf(unit->docks[i].object);
        if (w && w->nDocks > 0 && w->docks[0].object && w->rechargeTime >= w->rechargeMaxTime) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The frame

void QUnit::DropInvalidTarget() {
    QGameObj* t = target;
    if (t) {
        // A target with exactly 0 hitpoints is still fit; one carried by an owner is not.
        const bool fit = t->inUse && t->hitpoints >= 0 && !(t->oFlags & OF_INACTIVE) && !t->owner &&
                         !(t->instFlags & OBJ_NOT_TARGET);
        if (fit) return;
    } else if (!(poFlags & PO_ATTACKING)) {
        return;  // nothing was being attacked: a walk without a target goes on
    }
    target = nullptr;
    attacker = nullptr;
    poFlags &= ~(PO_FORCED_TARGET | PO_ATTACKING);
    ClearMovement();
    PlayIdleAnimation();
    if (!(uFlags & UF_KEEP_SLOPE) || Flying()) LevelForward();
    uFlags &= ~UF_SACRIFICE;
    if (uFlags & UF_AIRETURNTOSTART) {
        MoveTo(vStartPos);
        if (!inUse) return;
        // MoveTo gives up the earlier orders, so the return bit is set again here, and the walk
        // back does not count as a move order.
        uFlags = (uFlags & ~UF_WALKING) | UF_AIRETURNTOSTART;
        return;
    }
    const bool human = OwnerIsHuman(this);
    // The search comes before the waypoint, so a group unit with a seek bit looks for its next
    // target even while on an attack-move.
    if (groupID != 0 && (u2Flags & (U2_SEEK_BUILDINGS | U2_SEEK_UNITS))) {
        FindTarget(FIND_BUILDINGS | FIND_UNITS);
    } else if (groupID != 0 && (u2Flags & U2_ATTACK_MOVE) && human) {
        batchMan.ResumeWaypoint(this);
    } else if (groupID == 0 && (u2Flags & U2_ATTACK_MOVE) && human) {
        AttackMoveTo(vBuild);
    }
    reserved2 = 0;
}

void QUnit::CombatStep() {
    QGameObj* t = target;
    if (!IsObjectActive(t)) return;
    // The gap to the target's edge: centres 10 apart and a radius of 2 give 8. AttackOrChase reads
    // this value later, so it relies on this step having run.
    dtt = Distance3D(vCentre, t->vCentre) - (t->def ? t->def->radius : 0.0f);
    float maxR = MaxRange(), minR = MinRange();
    if ((uFlags & UF_HOLD) && maxR != kNoRange && (dtt > maxR || dtt < minR)) {
        target = nullptr;
        poFlags &= ~PO_ATTACKING;
        return;
    }
    if (!(poFlags & PO_ATTACKING) && !(u2Flags & U2_ATTACK_MOVE)) return;
    maxR = MaxRange();
    minR = MinRange();
    // The lower bound is excluded and the upper included: with ranges 2 and 10, a gap of 2 does
    // not fire and a gap of 10 does. The holder's test above still keeps its target at 2.
    if (maxR == kNoRange || dtt > maxR || dtt <= minR) {
        if (IsCurrentAction(ACTION_MELEE)) FaceObject(t);
        return;
    }
    if (!(poFlags & PO_IN_SIGHT) || !CanAttackNow(t)) return;
    const bool ready = WeaponReady(this) != 0;
    FaceObject(t);
    if (IsCurrentAction(ACTION_FIRE)) {
        if (!ready) ClearMovement();
    } else {
        // The unit halts even when no weapon is ready; the firing animation waits for one and is
        // not started in liquid.
        ClearMovement();
        if (ready && !InLiquid()) SetAnimation(ACTION_FIRE, 1);
    }
    // In liquid no firing animation is started, so types that attack there fire from this step
    // instead.
    const bool direct = (poFlags & PO_FIRE_DIRECT) || ((type && (type->poFlags & PO_ATTACK_IN_LIQUID)) && InLiquid());
    if (ready && direct) FireWeapons(t, dtt);
}

void QUnit::AttackOrChase() {
    QGameObj* t = target;
    if (!IsObjectActive(attacker)) attacker = t;
    if (!(poFlags & PO_ATTACKING) && !(uFlags & UF_HOLD) && !(u2Flags & U2_ATTACK_MOVE)) return;
    const float maxR = MaxRange(), minR = MinRange();
    // Cleared on each pass and set again only in range, so CombatStep fires on nothing this check
    // has rejected.
    poFlags &= ~PO_IN_SIGHT;
    const bool inRange =
        maxR != kNoRange && minR < dtt && dtt <= maxR && CanSee(t, 0) && !(poFlags & PO_OUT_OF_SIGHT);
    if (inRange) {
        const bool ready = WeaponReady(this) != 0;
        poFlags |= PO_IN_SIGHT;
        FaceObject(t);
        // A unit in range that is still recharging stands and waits here; it neither fires nor
        // chases.
        if (!ready) {
            ClearMovement();
            if (poFlags & PO_STAND_WAITING) PlayIdleAnimation();
            return;
        }
        if (!IsCurrentAction(ACTION_FIRE)) {
            ClearMovement();
            if (!InLiquid()) SetAnimation(ACTION_FIRE, 1);
        }
    }
    // A holder stops here and never chases. Clearing the bit lets the next pass test the sight
    // anew, as the chase below does.
    if (uFlags & UF_HOLD) {
        poFlags &= ~PO_OUT_OF_SIGHT;
        return;
    }
    const bool firing = IsCurrentAction(ACTION_FIRE) != 0;
    // How near a unit that is not firing walks. For a building with radius 3 and a minimum range
    // of 1 it is 4, measured like dtt from the building's edge.
    float reach = (def ? def->radius : 0.0f) * 0.5f;
    if (t->Kind() == KIND_BUILDING) reach = minR + (t->def ? t->def->radius : 0.0f);
    // A firing unit follows only beyond its maximum range, one not firing already beyond the
    // reach: with maximum 10, reach 1 and a gap of 8 the first stays and the second walks on.
    // Without sight both go.
    if ((dtt > reach && !firing) || (dtt > maxR && firing) || !(poFlags & PO_IN_SIGHT)) {
        poFlags &= ~PO_OUT_OF_SIGHT;
        PlayMoveAnimation();
        fstr |= FSTR_TARGET;
    }
}
