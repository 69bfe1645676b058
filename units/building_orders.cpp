// The building's orders: cloning (the six-pack too), unloading, attacking, the sacrifice and the
// teleporter trip, the force-field link, and the copies of a unit that a six-pack clone makes.
#include <cstring>

#include "objects/archive.h"
#include "objects/obj_handle.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "ui/command_panel.h"
#include "units/building.h"
#include "units/building_site.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/emitter.h"

namespace {

constexpr DWORD kForceFieldKind = 3;
// Compared with squared distances, so it stands for 10000 units. A teleporter that far away or
// farther is not found.
constexpr float kNoTeleporter = 1e8f;

// Leaves out the square root, since the callers only compare distances with each other. Height
// counts here as well.
float DistanceSq(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// The nearest teleporter of the player that stands in play (not carried), or null.
QBuilding* NearestTeleporter(int player, const D3DVECTOR& from) {
    auto& pool = g_procMan.buildings;
    QBuilding* best = nullptr;
    float bestSq = kNoTeleporter;
    for (LONG i = 0; pool.objects && i < pool.count; ++i) {
        QBuilding& b = pool.objects[pool.active[i]];
        if (!b.inUse || b.owner || b.iPlayer != player || !(b.bFlags & BF_TELEPORTER)) continue;
        const float d = DistanceSq(from, b.vPos);
        // The strict comparison keeps the first of two equally near teleporters.
        if (d < bestSq) {
            bestSq = d;
            best = &b;
        }
    }
    return best;
}

}  // namespace

int SetDownNextTo(QBuilding* building, QUnit* unit) {
    D3DVECTOR spot;
    // Without a free spot the unit is released, so a caller that gets 0 must not use it again.
    if (FindFreeSpotNear(&spot, building, unit) <= 0) {
        unit->Release(0);
        return 0;
    }
    unit->SetPosition(spot, 1);
    unit->DropToTerrain(1);
    unit->SetInView();
    unit->Stop();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Cloning

void QBuilding::BeginClone(QUnit* unit, float time, const LONG* cost) {
    if (oFlags & OF_NO_ORDERS) return;
    Stop();
    // A clone that gives way would stay inactive and carried for ever.
    if (pUnitToClone && pUnitToClone != unit && pUnitToClone->inUse) pUnitToClone->Release(0);
    // Stored before the payment, so that CancelClone finds the new unit and releases it when the
    // owner cannot pay. Beginning again with the same unit does not release it.
    pUnitToClone = unit;
    if (cost && !SpendResources(cost, 1, iPlayer)) {
        CancelClone();
        return;
    }
    // The owner marks the unit as carried by this building until it is set down.
    if (unit) unit->owner = this;
    maxCloneTime = time;
    cloneTime = 0;
    uiMan.Refresh(this, 0);
}

void QBuilding::CancelClone() {
    Trace("CancelClone(%u)", poolIndex);
    if (oFlags & OF_NO_ORDERS) return;
    if (pUnitToClone && pUnitToClone->inUse) pUnitToClone->Release(0);
    // A payment that fails in BeginClone also comes through here, so the six-pack flag does not
    // carry over to the next clone.
    bFlags &= ~BF_SIX_PACK;
    pUnitToClone = nullptr;
    uiMan.Refresh(this, 0);
}

int QBuilding::StartClone(DWORD unitTypeId) {
    SpawnInfo s;
    s.defId = unitTypeId;
    s.player = iPlayer;
    QUnit* u = g_procMan.CreateUnit(s);
    if (!u) return 0;
    // Set before the cloning begins, so the unit takes no part in play while it is being made.
    u->oFlags |= OF_INACTIVE;
    BeginClone(u, u->def->buildTime, u->def->cost);
    // Says only that a unit was made. If the owner could not pay, BeginClone has already released
    // it.
    return 1;
}

QUnit* CloneUnit(QUnit* unit) {
    if (!unit || !unit->def) return nullptr;
    SpawnInfo s;
    // The copy starts as a fresh unit of the type, and the values below then replace the type's.
    // Changes made to this one unit carry over, and a wounded unit gives a wounded copy.
    s.defId = static_cast<DWORD>(unit->def->id);
    s.player = unit->iPlayer;
    QUnit* copy = g_procMan.CreateUnit(s);
    if (!copy) return nullptr;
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
    const QPlayerObj* t = source->type;
    if (!t) return;
    for (int i = 0; i < kDockCount && i < source->nDocks; ++i) {
        QGameObj* held = source->docks[i].object;
        // Only docks that the type marks for weapons and that hold a real weapon are copied. Empty
        // docks and docked spells are passed over.
        if (t->dockKind[i] != DOCK_WEAPON || !held || held->Kind() != KIND_WEAPON || !held->def) continue;
        const auto* weapon = static_cast<const QWeapon*>(held);
        // A weapon without a projectile type leaves the new one as CreateDocked made it.
        if (copy->CreateDocked(i, static_cast<DWORD>(held->def->id)) != 1 || !weapon->pProjType) continue;
        // CreateDocked returns only a status, so the new weapon is fetched from the dock, and its
        // kind is checked before the cast.
        if (QGameObj* made = copy->docks[i].object; made && made->Kind() == KIND_WEAPON)
            static_cast<QWeapon*>(made)->SetProjectile(static_cast<DWORD>(weapon->pProjType->id));
    }
}

// ---------------------------------------------------------------------------------------------
// Unloading, the sacrifice and the teleporter

void QBuilding::EjectUnits() {
    const QPlayer* p = Owner();
    // The passengers then stay in the list, and the building's Release takes them with it.
    if (!IsObjectActive(this) && p && p->type == 1) return;
    SetDownPassengers();
    uiMan.Refresh(this, 0);
}

void QBuilding::SetDownPassengers() {
    for (LONG i = 0; i < nPassengers && i < kMaxPassengers; ++i) {
        QUnit* u = pPassengers[i];
        // Emptied before the unit is set down, because SetDownNextTo may release it.
        pPassengers[i] = nullptr;
        if (!u || !u->inUse) continue;
        // The unit has to stop being carried and invulnerable before it returns to play, since
        // both were states of its stay inside.
        u->owner = nullptr;
        u->oFlags &= ~OF_INVULNERABLE;
        SetDownNextTo(this, u);
    }
    nPassengers = 0;
}

void QBuilding::OrderSacrifice(QUnit* unit) {
    if (!IsObjectActive(this) || !IsObjectActive(unit) || (oFlags & OF_NO_ORDERS)) return;
    unit->Stop();
    if (!unit->inUse) return;  // a constructor went with its site
    unit->MoveTo(vPos);
    // The target and the flag are set after Stop and MoveTo, so neither call can undo them.
    unit->target = this;
    unit->uFlags |= UF_SACRIFICE;
}

int QBuilding::TeleportHere(QUnit* unit, int attackMove) {
    if (!IsObjectActive(this) || !IsObjectActive(unit) || (oFlags & OF_NO_ORDERS)) return 0;
    unit->Stop();
    // Stop may release a constructor along with its site, so the unit is checked again before its
    // player and position are used.
    QBuilding* teleporter = unit->inUse ? NearestTeleporter(unit->iPlayer, unit->vPos) : nullptr;
    if (!teleporter) return 0;
    if (attackMove)
        unit->AttackMoveTo(teleporter->vPos);
    else
        unit->MoveTo(teleporter->vPos);
    // The unit walks to the teleporter, while pPortal remembers this building as the place where
    // it will be set down.
    unit->pPortal = this;
    unit->uFlags |= UF_TELEPORT_TRIP;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Attacking

int QBuilding::Attack(QGameObj* t, int forced, int fromAI) {
    // A refused order or an unchanged target returns 1 as well, so 1 does not mean that an attack
    // began.
    if (!IsObjectActive(this) || !IsObjectActive(t) || (oFlags & OF_NO_ORDERS) || t == target) return 1;
    if (!forced && (poFlags & PO_FORCED_TARGET)) return 1;
    QGameObj* current = target;  // Stop clears it
    Stop();
    if (forced) poFlags |= PO_FORCED_TARGET;
    // For an automatic choice with the current target 30 away and the new one 40 away, 1600 >= 900
    // keeps the current one. A tie keeps it too, while a forced order takes the new target.
    QGameObj* chosen = t;
    // An automatic choice keeps a target that is no farther than the new one.
    if (!forced && current && DistanceSq(vPos, t->vPos) >= DistanceSq(vPos, current->vPos)) chosen = current;
    // Stop has already run, so a target that cannot be attacked leaves the building without one.
    if (chosen == this || !CanAttack(chosen)) return 1;
    // The new target passed this test at the top, so this mainly catches a kept target that has
    // gone inactive.
    if (!IsObjectActive(chosen)) return 0;
    QPlayerGameObj::Attack(chosen, forced, fromAI);
    if (oFlags & OF_NO_TARGET) ClearFlags(OF_NO_TARGET);
    return 1;
}

int QBuilding::AttackByIndex(int kind, int index) {
    if (oFlags & OF_NO_ORDERS) return 1;
    // Passed on as forced, so it replaces an automatic target and later automatic choices do not
    // displace it.
    QGameObj* t = PoolObjectByIndex(kind, index);
    return t ? Attack(t, 1, 0) : 1;
}

// ---------------------------------------------------------------------------------------------
// Force fields

void QBuilding::LinkForceField(QBuilding* other) {
    // Linking again to the same building changes nothing, so the running force field is not
    // rebuilt.
    if (!other || other == this || (pLink && pLink->linkB == other)) return;
    EmitterSpawn s;
    s.start = vPos;
    s.end = other->vPos;
    s.kind = kForceFieldKind;
    s.attached = this;
    s.source = this;
    s.linkA = this;
    s.linkB = other;
    // Made before the old link is freed, so the old force field stays when no emitter can be had.
    QEmitter* e = g_procMan.CreateEmitter(&s);
    if (!e) return;
    if (pLink) {
        // The emitter's far end is a general object, hence the checked cast. The building that
        // loses the link must forget this one before the emitter goes.
        if (auto* far = dynamic_cast<QBuilding*>(pLink->linkB)) far->pLinkedFrom = nullptr;
        g_procMan.FreeEmitter(pLink->poolIndex);
    }
    pLink = e;
    uiMan.Refresh(this, 0);
}

void QBuilding::UnlinkForceField() {
    if (!pLink) return;
    g_procMan.FreeEmitter(pLink->poolIndex);
    pLink = nullptr;
    uiMan.Refresh(this, 0);
}
