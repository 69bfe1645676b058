// The building's frame: its steps in their fixed order, from the target search to the clone
// coming out, the reveal, the repair of its passengers, the construction, the damage smoke,
// mining, production, the force-field link, the attack and, below zero hit points, the
// explosion.
#include <algorithm>

#include "levels/building_ai.h"
#include "levels/player_ai.h"
#include "objects/float_int.h"
#include "objects/obj_render.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/startup_sound.h"
#include "ui/command_panel.h"
#include "units/building.h"
#include "units/building_site.h"
#include "units/guts.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "units/vision_reveal.h"
#include "world/burst.h"
#include "world/debris.h"
#include "world/emitter.h"
#include "world/particle_system.h"

namespace {

constexpr float kAutoTargetDelay = 1.0f;  // seconds without a target before the search runs
constexpr int kFindBuildingsAndUnits = FIND_BUILDINGS | FIND_UNITS;
constexpr int kAIPlayers = 3;             // the players the presence flags hold
constexpr int kCopiesOfSixPack = 5;
constexpr float kRepairPeriod = 1.0f;
constexpr LONG kRepairCost[kResourceCount] = {0, 2, 2, 0, 2};
constexpr LONG kRepairHitPoints = 10;
constexpr LONG kRepairArmour = 5;
constexpr float kHitPointStep = 10.0f;  // construction adds hit points in steps of this
constexpr float kArmourStep = 5.0f;
constexpr float kSmokePeriod = 0.13f;
constexpr DWORD kSmokeKind = 40;
constexpr int kMaxSmokes = 31;
constexpr DWORD kAltarKind = 18;
constexpr DWORD kTeleporterKind = 50;
constexpr float kMiningPerPassenger = 0.08f;  // each passenger shortens a mining cycle by this share
constexpr float kWorkTick = 1.0f;
constexpr float kWorkPerPassenger = 0.05f;
constexpr DWORD kBurstKindA = 7;
constexpr DWORD kBurstKindB = 8;
constexpr DWORD kWeaponsFire = 0x400;  // in the type's poFlags template: the building fires its weapons

float Rand01() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

float RandSpread() {
    return 2.0f * Rand01() - 1.0f;
}

// The player's production counter of the definition (counter 26 + player), kept within 0 to
// 65535.
void AddProduced(const Q3DObject* def, int player, LONG n) {
    if (!pObjInfo || def->id < 0 || def->id >= kObjInfoRecords || player < 0 || player >= kPlayerCount) return;
    WORD& c = pObjInfo[def->id * kObjInfoCounters + kCounterSetPlayer + player];
    c = static_cast<WORD>(std::clamp<int64_t>(int64_t{c} + n, 0, 0xFFFF));
}

}  // namespace

void QBuilding::Update() {
    if (g_procMan.bPaused) return;
    oFlags |= OF_TARGETABLE;
    if ((oFlags & (OF_INACTIVE | OF_NO_TARGET)) || owner) oFlags &= ~OF_TARGETABLE;
    if (oFlags & OF_INACTIVE) return;
    if (hitpoints < 0) {
        Destruction();
        return;
    }
    if (const QPlayer* p = Owner(); p && p->type == 2 && nPassengers > 0 && hitpoints >= maxHitPoints) EjectUnits();
    if (oFlags & OF_NO_ORDERS) return;
    QPlayerGameObj::Update();
    if (!inUse) return;  // the end of an animation released it
    TargetSearchStep();
    CloneStep();
    if (hitpoints < 0 && IsCurrentAction(BUILDING_ACTION_DIE)) return;
    RevealStep();
    RepairStep();
    if (pConstructor) {
        ConstructionStep();
        return;
    }
    EffectsStep();
    MiningStep();
    LinkStep();
    ProductionStep();
    if (TargetStep()) return;
    AttackStep();
}

// A building of a computer player present in the level thinks through its controller; any other
// armed one looks for a target once it has gone a second without one (and then every frame).
void QBuilding::TargetSearchStep() {
    if (g_bEditPlace || owner) return;
    if (iPlayer < kAIPlayers && g_aiPlayerActive[iPlayer]) {
        if (pAI) pAI->Update();
        return;
    }
    if (!HasWeapons() || IsObjectActive(target)) return;
    autoTargetTime += g_frameTime;
    if (autoTargetTime > kAutoTargetDelay) FindTarget(kFindBuildingsAndUnits);
}

void QBuilding::CloneStep() {
    QUnit* u = pUnitToClone;
    if (!u || !u->inUse) return;
    cloneTime += g_frameTime;
    if (cloneTime < maxCloneTime) return;
    cloneTime = 0;
    u->owner = nullptr;
    u->oFlags &= ~OF_INACTIVE;
    if (SetDownClone(u) && iPlayer == g_sysInfo.localPlayer) EVSOUND_Play(g_evSounds[0]);
    if ((bFlags & BF_SIX_PACK) && IsObjectActive(u))
        for (int i = 0; i < kCopiesOfSixPack; ++i)
            if (QUnit* copy = CloneUnit(u)) SetDownClone(copy);
    bFlags &= ~BF_SIX_PACK;
    pUnitToClone = nullptr;
    uiMan.Refresh(this, 0);
}

int QBuilding::SetDownClone(QUnit* u) {
    if (!SetDownNextTo(this, u)) return 0;
    u->vStartPos = u->vPos;
    u->PlayIdleAnimation();
    u->Yaw(RandomHeading());
    u->Update();
    u->uFlags |= UF_AIFREE;
    return 1;
}

void QBuilding::RevealStep() {
    RevealOnTick(this, pConstructor ? pConstructor->vision : vision);
}

void QBuilding::RepairStep() {
    if (nPassengers <= 0) return;
    repairTime += g_frameTime;
    if (!(repairTime > kRepairPeriod)) return;
    LONG paid = 0;
    if (hitpoints < maxHitPoints || armor < maxArmor)
        for (LONG i = 0; i < nPassengers && i < kMaxPassengers; ++i) paid += SpendResources(kRepairCost, 1, iPlayer);
    repairTime = 0;
    if (paid <= 0) return;
    hitpoints = std::min(hitpoints + kRepairHitPoints * paid, maxHitPoints);
    armor = std::min(armor + kRepairArmour * paid, maxArmor);
    const QBuildingType* t = BuildingType();
    if (pConstructor && t && maxHitPoints > 0) {
        const float grown = t->buildTime / static_cast<float>(maxHitPoints) * static_cast<float>(paid) * 10.0f;
        pConstructor->buildTime = std::min(pConstructor->buildTime + grown, pConstructor->maxBuildTime);
    }
}

// The site grows by its maximum hit points and armour over the type's build time, in steps of
// 10 hit points and 5 of armour; a type built in no time stands complete at once.
void QBuilding::ConstructionStep() {
    blinkTime += g_frameTime;
    const QBuildingType* t = BuildingType();
    const float buildTime = t ? t->buildTime : 0.0f;
    if (!(buildTime > 0.0f)) {
        hitpoints = maxHitPoints;
        armor = maxArmor;
    } else {
        hpAcc += static_cast<float>(maxHitPoints) / buildTime * g_frameTime;
        if (hpAcc >= kHitPointStep) {
            hitpoints = TruncToIntClamped(static_cast<float>(hitpoints) + hpAcc + 1.0f);
            hpAcc = 0;
        }
        hitpoints = std::min(hitpoints, maxHitPoints);
        armAcc += static_cast<float>(maxArmor) / buildTime * g_frameTime;
        if (armAcc >= kArmourStep) {
            armor = TruncToIntClamped(static_cast<float>(armor) + armAcc + 1.0f);
            armAcc = 0;
        }
        armor = std::min(armor, maxArmor);
    }
    if (pConstructor) pConstructor->Update();
}

void QBuilding::EffectsStep() {
    if (!(oFlags & OF_IN_VIEW)) return;
    const QBuildingType* t = BuildingType();
    if (!t) return;
    const float typeHitPoints = static_cast<float>(t->hitPoints);
    if (static_cast<float>(hitpoints) < typeHitPoints * 0.5f) {
        smokeTime += g_frameTime;
        if (smokeTime > kSmokePeriod) {
            smokeTime = 0;
            if (IsInVision()) {
                int n = std::min(TruncToIntClamped(t->radius * 2.0f), kMaxSmokes);
                if (static_cast<float>(hitpoints) > typeHitPoints * 0.25f) n /= 2;
                for (int i = 0; i < n; ++i) {
                    D3DVECTOR at;
                    TransformPoint(&at, &t->smokePoints[i], &mWorld);
                    SpawnParticles(at, kSmokeKind, 1.0f, oFlags);
                }
            }
        }
    }
    if ((bFlags & BF_ALTAR) && host::rand() % 10 == 5)
        for (int i = 0; i < 2; ++i)
            SpawnParticles(ScatteredPoint(vCentre, t->radius * 0.5f), kAltarKind, 1.0f, oFlags);
    if ((bFlags & BF_TELEPORTER) && host::rand() % 10 == 5) SpawnParticles(vPos, kTeleporterKind, 1.0f, oFlags);
}

// Each cycle mines one resource, in turn, with the idle slaves; a resource without a source only
// passes its turn on.
void QBuilding::MiningStep() {
    const QBuildingType* t = BuildingType();
    QPlayer* p = Owner();
    if (!t || !p || t->nMinedRes <= 0 || !FindResourceSources()) return;
    const LONG idle = IdleSlaves();
    if (idle <= 0 || t->gatherRange <= 0) return;
    prodTime += g_frameTime;
    if (iMinedRes < 0 || iMinedRes >= t->nMinedRes) iMinedRes = 0;
    const LONG r = t->minedRes[iMinedRes];
    QStatic* source = pResSource[r];
    if (source) {
        const float cycle = (resTravelTime[r] + maxProdTime) * (1.0f - static_cast<float>(nPassengers) * kMiningPerPassenger);
        if (prodTime < cycle) return;
        const int64_t wanted = int64_t{t->mineAmount[r]} * idle;
        const LONG amount = source->amounts[r] <= wanted ? source->amounts[r] : static_cast<LONG>(wanted);
        p->resAmount[r] += amount;
        p->resGained[r] += amount;
        source->amounts[r] -= amount;
    }
    prodTime = 0;
    iMinedRes = (iMinedRes + 1) % t->nMinedRes;
}

void QBuilding::LinkStep() {
    if (!pLink || IsObjectActive(pLink->linkB)) return;
    g_procMan.FreeEmitter(pLink->poolIndex);
    pLink = nullptr;
    uiMan.Refresh(this, 0);
}

// The working slaves add their number of work units at every tick; each production entry turns
// the work of its slaves into batches of its projectile at the projectile's work cost.
void QBuilding::ProductionStep() {
    const QBuildingType* t = BuildingType();
    if (!t || nSlavesWorking <= 0) return;
    workTime += g_frameTime;
    if (workTime < kWorkTick - static_cast<float>(nPassengers) * kWorkPerPassenger) return;
    workTime = 0;
    nWorkUnits += nSlavesWorking;
    if (nWorkUnits == 0 || !t->prodList) return;
    const LONG entries = std::min<LONG>(t->nProdList, kSlaveTable);
    for (LONG k = 0; k < entries; ++k) {
        QProjectileType* proj = t->prodList[k];
        const LONG cost = proj ? static_cast<LONG>(proj->value3) : 0;
        if (cost <= 0) continue;
        nProdProjSlavesAcc[k] += nProdProjSlaves[k];
        if (nProdProjSlavesAcc[k] < cost) continue;
        const LONG batches = nProdProjSlavesAcc[k] / cost;
        const LONG made = batches * proj->PackQuantity();
        if (QPlayer* p = Owner()) p->AddBoughtProjectile(proj);
        proj->AddOwned(iPlayer, made);
        AddProduced(proj, iPlayer, made);
        nWorkUnits -= cost * batches;
        nProdProjSlavesAcc[k] -= cost * batches;
    }
}

int QBuilding::TargetStep() {
    if (target && (!target->inUse || target->hitpoints < 0)) {
        poFlags &= ~(PO_ATTACKING | PO_FORCED_TARGET);
        target = nullptr;
        SetAnimation(BUILDING_ACTION_STAND, 1);
        return 1;
    }
    if (!IsObjectActive(target)) return 0;
    dtt = VecDistance(&target->vCentre, &vPos) - (target->def ? target->def->radius : 0.0f);
    const float maxRange = MaxRange();
    if (maxRange != -1.0f && (dtt > maxRange || dtt < MinRange())) {
        target = nullptr;
        poFlags &= ~PO_ATTACKING;
    }
    return 0;
}

int QBuilding::TargetInRange() {
    if (!IsObjectActive(target) || !(poFlags & PO_ATTACKING)) return 0;
    const float maxRange = MaxRange();
    return maxRange != -1.0f && MinRange() < dtt && dtt <= maxRange ? 1 : 0;
}

void QBuilding::AttackStep() {
    if (!TargetInRange()) return;
    if (!IsCurrentAction(BUILDING_ACTION_ATTACK)) SetAnimation(BUILDING_ACTION_ATTACK, 1);
    const QBuildingType* t = BuildingType();
    if (t && (t->poFlags & kWeaponsFire)) FireWeapons(target, dtt);
}

// Sparks, hot metal and debris in view, the owner's computer gets its slaves and passengers back,
// the explosion's sound at the camera, and the building leaves the world.
void QBuilding::Destruction() {
    oFlags &= ~OF_TARGETABLE;
    const bool inView = (oFlags & OF_IN_VIEW) != 0;
    if (inView && def) {
        const float radius = def->radius;
        const int rounds = TruncToIntClamped(radius * 2.0f + 5.0f);
        for (int i = 0; i < rounds; ++i) {
            const D3DVECTOR at = ScatteredPoint(vCentre, radius);
            SpawnParticles(at, kBurstKindA, radius, oFlags);
            SpawnParticles(at, kBurstKindB, radius, oFlags);
            if (!g_idHotMetal) continue;
            SpawnInfo s;
            s.defId = static_cast<DWORD>(g_idHotMetal);
            s.player = iPlayer;
            D3DVECTOR d = {RandSpread(), 0, 0};
            d.y = RandSpread();
            d.z = RandSpread();
            VecNormalize(&d);
            if (QProjectile* metal = g_procMan.CreateProjectile(s)) {
                metal->SetPosition({vCentre.x + d.x * radius, vCentre.y + d.y * radius, vCentre.z + d.z * radius}, 1);
                metal->LaunchAlong(d);
            }
        }
    }
    if (const QPlayer* p = Owner(); p && p->type == 2) {
        ReleaseSlaves();
        EjectUnits();
    }
    if (inView && g_pDS && g_sndBuildingExp && g_sndBuildingExp->buffer)
        SOUND3D_StartVoice(g_sndBuildingExp->buffer, &g_cam.vPosition);
    const D3DVECTOR still = {0, 0, 0};
    ShatterObject(this, &still, 0);
    Release(1);
}
