// The work that ends a unit's order once it has arrived: entering, capturing, collecting and
// rescuing, the building site, the spell cast and the teleport.
//
// Distances are planar unless said otherwise. Each step answers 1 when the unit's update ends
// there.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "levels/batch_man.h"
#include "objects/float_int.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "ui/command_panel.h"
#include "units/building.h"
#include "units/building_site.h"
#include "units/city_man.h"
#include "units/occupancy.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/unit.h"
#include "world/emitter.h"
#include "world/particle_system.h"

namespace {

constexpr float kBuildingReach = 1.4f;  // times the footprint radius
constexpr float kPickupMargin = 0.5f;   // beyond the two radii
constexpr int kPrisonerSide = 3;        // the neutral player whose units may be rescued
constexpr float kSiteCheckPeriod = 4.0f;
constexpr float kSiteCheckMargin = 4.0f;  // beyond the site's radius: no other building
constexpr float kSiteClearMargin = 2.0f;  // beyond the site's radius: nothing else at all
constexpr float kSiteReach = 2.0f;        // construction starts this near vBuild
constexpr float kConjurerShare = 0.5f;
constexpr float kMageCooldown = 0.75f;
constexpr float kConjurerCooldown = 0.9f;
constexpr DWORD kYieldBits = 0x10;  // the first of the five instance bits that name a yield
constexpr DWORD kTeleportBurst = 50;
constexpr DWORD kEmitterSpot = 4;  // spells that burst where they are aimed
constexpr DWORD kEmitterBolt = 1;
constexpr DWORD kEmitterBeam = 2;   // from the caster to the point

bool IsLocal(const QGameObj* obj) {
    return obj->iPlayer == g_sysInfo.localPlayer;
}

void PlayForLocal(const QGameObj* obj, int sound) {
    if (IsLocal(obj)) EVSOUND_Play(g_evSounds[sound]);
}

float Radius(const QGameObj* obj) {
    return obj->def ? obj->def->radius : 0.0f;
}

// The walk toward the building has ended beside its ring: the unit stands, its goal is the
// centre of one of the ring cells that the building's footprint marks (r + 1 cells from the
// building's cell in x, in z or in both, and no farther in either), and it stands within the
// larger of its radius and 1.0 of that goal. A walker of radius 0.5 or more ends its straight
// walk outside the ring cell, where neither the movement step nor the reach of 1.4 r finds it.
bool WalkEndedBesideRing(const QUnit* u, const QGameObj* building) {
    if (u->fstr != 0) return false;
    const POINT goal = WorldToCell(u->vMoveDest), at = WorldToCell(building->vPos);
    if (u->vMoveDest.x != static_cast<float>(goal.x) + 0.5f || u->vMoveDest.z != static_cast<float>(goal.y) + 0.5f)
        return false;
    const LONG ring = static_cast<LONG>(FootprintRadius(building)) + 1;
    const LONG dx = std::labs(goal.x - at.x), dz = std::labs(goal.y - at.y);
    if (std::max(dx, dz) != ring) return false;
    return PlanarDistance(u->vPos, u->vMoveDest) <= std::max(Radius(u), 1.0f);
}

// The steps of capturing, collecting and rescuing run for a unit on that order, in play and not
// carried.
bool OnOrder(const QUnit* u, DWORD orderBit) {
    return u->hitpoints >= 0 && (u->uFlags & orderBit) && !u->owner;
}

// The order ends where the unit stands; the update ends with it.
int EndOrder(QUnit* u) {
    u->ClearMovement();
    u->Stop();
    return 1;
}

// Within reach of the building for entering or capturing it.
bool AtBuilding(const QUnit* u, const QGameObj* building) {
    return PlanarDistance(u->vPos, building->vPos) <= kBuildingReach * FootprintRadius(building) ||
           WalkEndedBesideRing(u, building);
}

bool WithinPickup(const QUnit* u, const QGameObj* target) {
    return PlanarDistance(u->vPos, target->vPos) <= Radius(u) + Radius(target) + kPickupMargin;
}

// A cost multiplied in single precision and truncated toward zero; a whole share keeps the
// amounts as they are (in single precision the largest would round past the 32-bit range).
void ScaledCost(const LONG in[kResourceCount], float share, LONG out[kResourceCount]) {
    for (int r = 0; r < kResourceCount; ++r)
        out[r] = share == 1.0f ? in[r] : TruncToInt(static_cast<float>(in[r]) * share);
}

void BurstAt(const D3DVECTOR& at, float size) {
    ParticleSpawn s;
    s.position = at;
    s.kind = kTeleportBurst;
    s.scale = size;
    g_procMan.CreateParticleSystem(&s);
}

float Length(const D3DVECTOR& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entering, capturing, collecting and rescuing

int QUnit::StepEnter() {
    QBuilding* b = pEnterBuilding;
    if (!(hitpoints > 0) || !b || owner) return 0;
    if (!IsObjectActive(b) || b->nPassengers >= kMaxPassengers || AtBuilding(this, b)) return EnterBuilding(b);
    return 0;
}

int QUnit::EnterBuilding(QBuilding* b) {
    if (!IsObjectActive(b) || b->nPassengers >= kMaxPassengers || b->nPassengers < 0) {
        Stop();
        return 1;
    }
    ClearMovement();
    PlayIdleAnimation();
    owner = b;
    b->pPassengers[b->nPassengers++] = this;
    oFlags |= OF_INVULNERABLE;
    uiMan.Refresh(b, 0);
    return 1;
}

int QUnit::StepCapture() {
    if (!OnOrder(this, UF_CAPTURING)) return 0;
    if (!IsObjectActive(target) || target->Kind() != KIND_BUILDING) return EndOrder(this);
    auto* building = static_cast<QBuilding*>(target);
    return AtBuilding(this, building) ? CaptureBuilding(building, 0) : 0;
}

int QUnit::CaptureBuilding(QBuilding* building, int cancelClone) {
    ClearMovement();
    building->ReleaseSlaves();
    if (cancelClone) building->CancelClone();
    building->EjectUnits();
    building->ChangePlayer(iPlayer);
    EndOrder(this);
    PlayForLocal(this, EVSND_BUILDING_CAPTURED);
    return 1;
}

int QUnit::StepCollect() {
    if (!OnOrder(this, UF_COLLECTING)) return 0;
    QGameObj* t = target;
    if (!IsObjectActive(t)) return EndOrder(this);
    if (WithinPickup(this, t)) {
        for (int r = 0; r < kResourceCount; ++r)
            if (t->instFlags & (kYieldBits << r)) GainResource(iPlayer, r, t->def->yield[r]);
        t->Release(0);
        return EndOrder(this);
    }
    // A unit that has taken a searched path is followed anew; so is every unit by a collector
    // that walks without a path.
    if (t->Kind() == KIND_UNIT && ((static_cast<QUnit*>(t)->u2Flags & U2_FOLLOWED_PATH) || nPathPoints == 0))
        SetMoveDest(t->vPos);
    return 0;
}

int QUnit::StepRescue() {
    if (!OnOrder(this, UF_RESCUING)) return 0;
    QGameObj* t = target;
    if (!IsObjectActive(t)) return EndOrder(this);
    if (t->iPlayer != kPrisonerSide) {
        // No prisoner: the order becomes a walk to the unit.
        EndOrder(this);
        SetMoveDest(t->vPos);
        return 1;
    }
    if (!WithinPickup(this, t)) return 0;
    const BYTE colour = t->colour;  // the prisoner keeps its colours on its new side
    t->ChangePlayer(iPlayer);
    t->SetColor(colour);
    EndOrder(this);
    PlayForLocal(this, EVSND_UNIT_RESCUED);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The building site

int QUnit::StepSite() {
    QBuilding* site = pSite;
    if (!site) return 0;
    if (!owner) {
        siteCheckTime += g_frameTime;
        if (siteCheckTime >= kSiteCheckPeriod) {
            siteCheckTime = 0;
            const LONG square = TruncToInt(Radius(site) + kSiteCheckMargin);
            if (g_procMan.IsBuildingInArea(vBuild, square, site)) {
                CancelBuild();
                return 1;
            }
        }
    }
    if (!(PlanarDistance(vPos, vBuild) <= kSiteReach)) return 0;
    if (owner != site && StartConstruction(site)) return 1;
    buildTime += g_frameTime;
    if (buildTime < maxBuildTime) return 1;
    CompleteConstruction(site);
    return 1;
}

int QUnit::StartConstruction(QBuilding* site) {
    LONG cost[kResourceCount];
    ScaledCost(site->def->cost, (u2Flags & U2_ENGINEER) ? kEngineerShare : 1.0f, cost);
    const LONG square = TruncToInt(Radius(site) + kSiteClearMargin);
    if (g_procMan.IsAreaBlocked(vBuild, square, site, this, 1) || !SpendResources(cost, 1, iPlayer)) {
        CancelBuild();
        return 1;
    }
    site->oFlags &= ~(OF_INACTIVE | OF_NOT_OBSTACLE);
    owner = site;
    site->owner = nullptr;
    site->pConstructor = this;
    site->blinkTime = 0;
    site->bBlinkOn = 1;
    site->hitpoints = 0;
    site->armor = 0;
    site->SetPosition(vPos, 1);
    site->DropToTerrain(1);
    if (!IsLocal(this))
        if (QCity* city = cityMan.ReleasePlanned(static_cast<DWORD>(site->def->id), poolIndex)) city->AddMember(site);
    site->instFlags |= OBJ_OCCUPANCY_MARKED;
    MarkOccupancy(site->vPos.x, site->vPos.y, site->vPos.z, site->def->occupancyRadius);
    oFlags |= OF_INVULNERABLE;
    ClearMovement();
    PlayIdleAnimation();
    return 0;
}

void QUnit::CompleteConstruction(QBuilding* site) {
    site->pConstructor = nullptr;
    owner = nullptr;
    const QBuildingType* t = site->BuildingType();
    if (t && (t->bFlags & BF_COMMAND_CENTRE) && IsLocal(this)) g_bTestMode = 1;
    PlayForLocal(this, EVSND_BUILDING_READY);
    D3DVECTOR spot;
    // The finished building is no longer this unit's site: a builder released for want of room
    // must not take the building along.
    if (!FindFreeSpotNear(&spot, site, this)) {
        pSite = nullptr;
        Release(0);
        return;
    }
    SetPosition(spot, 1);
    DropToTerrain(1);
    site->bBlinkOn = 0;
    uiMan.Refresh(site, 0);
    oFlags &= ~OF_INVULNERABLE;
    pSite = nullptr;
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// The spell cast

int QUnit::StepCast() {
    QSpell* spell = pSpellToCast;
    if (!spell) return 0;
    const QSpellType* st = spell->type;
    D3DVECTOR aim;
    if (spell->splFlags & SPL_POINT) {
        aim = {vSpell.x - vCentre.x, vSpell.y - vCentre.y, vSpell.z - vCentre.z};
    } else if (target) {
        aim = {target->vCentre.x - vCentre.x, target->vCentre.y - vCentre.y, target->vCentre.z - vCentre.z};
    } else {
        // Neither a point nor a target to aim at: the cast is dropped, and the stop frees the spell.
        Stop();
        return 1;
    }
    if (!st || !(Length(aim) <= st->range)) return 0;
    LONG cost[kResourceCount];
    ScaledCost(st->cost, (u2Flags & U2_CONJURER) ? kConjurerShare : 1.0f, cost);
    if (!SpendResources(cost, 1, iPlayer)) {
        PlayForLocal(this, EVSND_NOT_ENOUGH_MAJIK);
        Stop();
        return 1;
    }
    QGameObj* aimedAt = target;
    ClearMovement();
    SetAnimation(ACTION_CAST, 0);
    toNextCastTimeMax = st->cooldown;
    DischargeSpell(spell);
    if (u2Flags & U2_MAGE)
        toNextCastTimeMax *= kMageCooldown;
    else if (u2Flags & U2_CONJURER)
        toNextCastTimeMax *= kConjurerCooldown;
    toNextCastTime = 0;
    pSpellToCast = nullptr;
    if (aimedAt != this) {
        D3DVECTOR forward = aim;
        if (!Flying()) forward.y = 0;
        if (VecNormalize(&forward)) SetBasis(forward, vU);
    }
    Refresh();
    return 1;
}

void QUnit::DischargeSpell(QSpell* spell) {
    const DWORD flags = spell->splFlags;
    if (flags & (SPL_EMIT_SPOT | SPL_EMIT_BOLT | SPL_EMIT_BEAM)) {
        EmitterSpawn e;
        e.kind = (flags & SPL_EMIT_SPOT) ? kEmitterSpot : (flags & SPL_EMIT_BOLT) ? kEmitterBolt : kEmitterBeam;
        e.start = e.kind == kEmitterBeam ? vCentre : vSpell;
        e.end = vSpell;
        e.source = this;
        g_procMan.CreateEmitter(&e);
        spell->Release(1);
        return;
    }
    LONG dock = 0;
    while (type && dock < nDocks && dock < kDockCount && type->dockKind[dock] != DOCK_SPELL) ++dock;
    if (type && dock < nDocks && dock < kDockCount && AttachDocked(static_cast<int>(dock), spell)) {
        spell->SetInView();
        spell->Update();
        return;
    }
    // Without a spell dock nothing would name the spell any more.
    spell->Release(1);
}

// ---------------------------------------------------------------------------------------------
// The teleport

int QUnit::StepTeleport(float trigger) {
    if (PlanarDistance(vPos, vMoveDest) > trigger) return 0;
    if (oFlags & OF_IN_VIEW) BurstAt(vCentre, Radius(this));
    D3DVECTOR spot;
    if (!FindFreeSpotNear(&spot, pPortal, this)) {
        Release(0);
        return 1;
    }
    SetPosition(spot, 1);
    DropToTerrain(1);
    SetInView();
    Stop();
    BurstAt(vCentre, Radius(this));
    if (groupID != 0 && iPlayer < kPlayerCount && g_players[iPlayer].type == 1) batchMan.ContinueAfterPortal(this, 0);
    return 1;
}
