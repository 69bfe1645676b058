// The building's life: its start from the type and its release, its slaves, selling it, the
// resource sources it mines and the end of its animations.
#include "units/building.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "levels/batch_map_man.h"
#include "levels/building_ai.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "units/city_man.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "world/emitter.h"

namespace {

constexpr LONG kMaxAssigned = 255;        // a slave counter is one byte
// The nearest-source search starts from this value and takes only smaller distances, so a source
// 10000 units away or farther is not chosen.
constexpr float kNoSourceDistance = 10000.0f;
constexpr float kTravelPerUnit = 0.2f;    // seconds of a mining cycle per unit of distance
constexpr LONG kNearestObjectReach = 20;

// The entry of the definition among the list's first 16 (those the slave tables cover), or -1.
template <typename T>
int EntryOf(T* const* list, LONG n, DWORD defId) {
    // The counter tables have kSlaveTable entries, so a list of 20 types is searched only in its
    // first 16. The result can then index a table directly, and a count of zero gives -1.
    const LONG covered = std::min<LONG>(n, kSlaveTable);
    for (LONG k = 0; list && k < covered; ++k)
        if (list[k] && static_cast<DWORD>(list[k]->id) == defId) return static_cast<int>(k);
    return -1;
}

// One of the three assignment tables with the type's list it follows.
template <typename T>
struct SlaveTable {
    // Points into the building's own array, so a SlaveTable passed by value still changes the
    // building.
    BYTE* counters;
    T* const* list;
    LONG n;
};

template <typename T>
int AddTo(QBuilding& b, SlaveTable<T> t, DWORD defId, LONG n) {
    if (b.IdleSlaves() <= 0) return 0;
    const int k = EntryOf(t.list, t.n, defId);
    if (k < 0) return 0;
    const LONG before = t.counters[k];
    // The counter stops at 255 and a negative n counts as zero. With 250 assigned and n = 10 the
    // counter becomes 255, and the total below grows by 5, not 10.
    const LONG after = std::clamp<LONG>(before + std::max<LONG>(n, 0), 0, kMaxAssigned);
    t.counters[k] = static_cast<BYTE>(after);
    // Adding the real change rather than n keeps nSlavesWorking equal to the sum of the three
    // tables, which IdleSlaves relies on.
    b.nSlavesWorking += after - before;
    return 1;
}

template <typename T>
int RemoveFrom(QBuilding& b, SlaveTable<T> t, DWORD defId, LONG n) {
    const int k = EntryOf(t.list, t.n, defId);
    if (k < 0 || t.counters[k] == 0) return 0;
    // No more leave than are assigned: with 3 on the entry and n = 5, 3 are removed from both the
    // counter and the total. A negative n removes none but still returns 1.
    const LONG removed = std::clamp<LONG>(n, 0, t.counters[k]);
    t.counters[k] = static_cast<BYTE>(t.counters[k] - removed);
    b.nSlavesWorking -= removed;
    return 1;
}

template <typename T>
void ClearTable(QBuilding& b, SlaveTable<T> t) {
    // A list may be longer than its table, so the walk is cut at kSlaveTable. Without a type the
    // length is 0 and nothing changes.
    const LONG covered = std::clamp<LONG>(t.n, 0, kSlaveTable);
    for (LONG k = 0; k < covered; ++k) {
        b.nSlavesWorking -= t.counters[k];
        t.counters[k] = 0;
    }
}

// The three tables with the lists they follow (empty without a type).
SlaveTable<QProjectileType> ProdTable(QBuilding& b) {
    const QBuildingType* t = b.BuildingType();
    return {b.nProdProjSlaves, t ? t->prodList : nullptr, t ? t->nProdList : 0};
}

SlaveTable<QProjectileType> ResProjTable(QBuilding& b) {
    const QBuildingType* t = b.BuildingType();
    return {b.nResProjSlaves, t ? t->resProjList : nullptr, t ? t->nResProjList : 0};
}

SlaveTable<QSpellType> ResSpellTable(QBuilding& b) {
    const QBuildingType* t = b.BuildingType();
    return {b.nResSpellSlaves, t ? t->resSpellList : nullptr, t ? t->nResSpellList : 0};
}

// Tests x and z separately and ignores height, so the area is a square with its edges included.
// With a range of 15, a point 15 off on both axes passes although it is about 21 away.
bool WithinSquare(const D3DVECTOR& a, const D3DVECTOR& b, float range) {
    return std::fabs(b.x - a.x) <= range && std::fabs(b.z - a.z) <= range;
}

// A resource static in play.
bool LiveResourceStatic(const QStatic& s) {
    return s.inUse && !(s.oFlags & OF_INACTIVE) && s.def && (s.def->flags & MENU_RESOURCE_SOURCE);
}

// The nearest live source of the resource within the range (the first of equally near ones), and
// its distance.
QStatic* NearestSource(const D3DVECTOR& from, float range, int r, float* distance) {
    // The active array holds the slot numbers of the statics in use, so the loop goes through
    // active and not straight through objects.
    auto& pool = g_procMan.statics;
    QStatic* best = nullptr;
    float bestDistance = kNoSourceDistance;
    for (LONG i = 0; pool.objects && i < pool.count; ++i) {
        QStatic& s = pool.objects[pool.active[i]];
        if (!LiveResourceStatic(s) || s.hitpoints < 1 || s.amounts[r] < 1 || !WithinSquare(from, s.vPos, range))
            continue;
        const float d = PlanarDistance(from, s.vPos);
        if (d < bestDistance) {
            bestDistance = d;
            best = &s;
        }
    }
    *distance = bestDistance;
    // When nothing was found, the distance holds kNoSourceDistance, so the caller must test the
    // pointer before using it.
    return best;
}

}  // namespace

// A failed allocation leaves pAI null instead of throwing, which is why Init tests it before
// attaching.
QBuilding::QBuilding() : pAI(new (std::nothrow) QBuildingAI) {}

QBuilding::~QBuilding() {
    delete pAI;
}

QBuildingType* QBuilding::BuildingType() const {
    // The kind is checked before the cast because a static_cast would accept a type of another
    // kind. Callers have to handle null.
    return Kind() == KIND_BUILDING ? static_cast<QBuildingType*>(type) : nullptr;
}

int QBuilding::IsCurrentAction(int action) const {
    // The action is checked against the table's bounds before it is used as an index. Two actions
    // that share one animation set would both count as current.
    return def && action >= 0 && action < kActionCount && iCurrentAnim == def->actionAnims[action] ? 1 : 0;
}

QPlayer* QBuilding::Owner() const {
    return iPlayer < kPlayerCount ? &g_players[iPlayer] : nullptr;
}

int QBuilding::Init(QBuildingType* d, DWORD fromSave) {
    if (!d || InitFromType(d) != 1) return 0;
    // The flags are copied, so later changes to them stay with this building and do not reach the
    // type.
    bFlags = d->bFlags;
    // Release hands the slot back to the pool, so a field added to the class needs its reset here
    // too, or it could keep the value of an earlier building.
    pUnitToClone = pConstructor = nullptr;
    cloneTime = maxCloneTime = blinkTime = 0;
    bBlinkOn = nSlaves = 0;
    prodTime = 0;
    maxProdTime = d->mineTime;
    std::fill(std::begin(res), std::end(res), 0);
    for (BYTE* table : {nProdProjSlaves, nResProjSlaves, nResSpellSlaves})
        std::fill(table, table + kSlaveTable, 0);
    for (LONG* work : {nProdProjSlavesAcc, nResProjSlavesAcc, nResSpellSlavesAcc})
        std::fill(work, work + kSlaveTable, 0);
    nSlavesWorking = nWorkUnits = 0;
    workTime = hpAcc = armAcc = 0;
    std::fill(std::begin(pResSource), std::end(pResSource), nullptr);
    std::fill(std::begin(resTravelTime), std::end(resTravelTime), 0.0f);
    iMinedRes = 0;
    std::fill(std::begin(pPassengers), std::end(pPassengers), nullptr);
    nPassengers = 0;
    repairTime = smokeTime = autoTargetTime = 0;
    spare = 0;
    pLink = nullptr;
    pLinkedFrom = nullptr;
    SetAnimation(BUILDING_ACTION_STAND, 1);
    if (fromSave != 1) CreateFirstDockItems(this, d);
    // Attached last, when the fields, the animation and the docks are already set up.
    if (pAI) pAI->Attach(this);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Slaves

int QBuilding::TakeSlaves(LONG n) {
    QPlayer* p = Owner();
    // The player's nSlavesWorking counts slaves placed in buildings, assigned or not, unlike the
    // building's field of the same name. With 10 in total and 7 placed, a request for 3 succeeds
    // and one for 4 is refused.
    if (!p || n < 0 || p->nSlavesTotal - p->nSlavesWorking < n) return 0;
    nSlaves += n;
    p->nSlavesWorking += n;
    return 1;
}

int QBuilding::GiveBackSlaves(LONG n) {
    QPlayer* p = Owner();
    // Only idle slaves may leave, so the assignment counters do not go on counting slaves that are
    // gone.
    if (!p || n < 0 || nSlaves < n || IdleSlaves() < n) return 0;
    nSlaves -= n;
    p->nSlavesWorking -= n;
    return 1;
}

void QBuilding::ReleaseSlaves() {
    // The tables are emptied first so that their slaves become idle and can go back to the owner
    // together.
    ClearProdProjSlaves();
    ClearResProjSlaves();
    ClearResSpellSlaves();
    QPlayer* p = Owner();
    if (!p || nSlaves <= 0 || IdleSlaves() <= 0) return;
    p->nSlavesWorking -= nSlaves;
    nSlaves = 0;
}

int QBuilding::AddProdProjSlaves(DWORD defId, LONG n) {
    return AddTo(*this, ProdTable(*this), defId, n);
}

int QBuilding::AddResProjSlaves(DWORD defId, LONG n) {
    return AddTo(*this, ResProjTable(*this), defId, n);
}

int QBuilding::AddResSpellSlaves(DWORD defId, LONG n) {
    return AddTo(*this, ResSpellTable(*this), defId, n);
}

int QBuilding::RemoveProdProjSlaves(DWORD defId, LONG n) {
    return RemoveFrom(*this, ProdTable(*this), defId, n);
}

int QBuilding::RemoveResProjSlaves(DWORD defId, LONG n) {
    return RemoveFrom(*this, ResProjTable(*this), defId, n);
}

int QBuilding::RemoveResSpellSlaves(DWORD defId, LONG n) {
    return RemoveFrom(*this, ResSpellTable(*this), defId, n);
}

void QBuilding::ClearProdProjSlaves() {
    ClearTable(*this, ProdTable(*this));
}

void QBuilding::ClearResProjSlaves() {
    ClearTable(*this, ResProjTable(*this));
}

void QBuilding::ClearResSpellSlaves() {
    ClearTable(*this, ResSpellTable(*this));
}

// ---------------------------------------------------------------------------------------------
// Selling, cloning and the sources in range

void QBuilding::Sell() {
    // The slaves and passengers must leave before Release, which takes the slaves still here off
    // the owner's total and releases the units still aboard.
    ReleaseSlaves();
    EjectUnits();
    if (const QBuildingType* t = BuildingType()) RefundHalfCost(t->cost, iPlayer);
    Release(1);
}

int QBuilding::CanCloneAny() const {
    const QBuildingType* t = BuildingType();
    const QPlayer* p = Owner();
    if (!t || !t->cloneList) return 0;
    // Type 1 is a human player. A building without an owner is tested against the computer's flag.
    const DWORD side = p && p->type == 1 ? OBJ_HUMAN_ALLOWED : OBJ_COMPUTER_ALLOWED;
    for (LONG i = 0; i < t->nCloneList; ++i)
        if (t->cloneList[i] && (t->cloneList[i]->objFlags & side)) return 1;
    return 0;
}

void QBuilding::SumResourcesInRange(LONG out[5]) const {
    // Zeroed before the checks, so the caller gets five zeros when there is no type or no pool.
    std::fill(out, out + 5, 0);
    const QBuildingType* t = BuildingType();
    auto& pool = g_procMan.statics;
    if (!t || !pool.objects) return;
    const float range = static_cast<float>(t->gatherRange);
    for (LONG i = 0; i < pool.count; ++i) {
        const QStatic& s = pool.objects[pool.active[i]];
        if (!LiveResourceStatic(s) || !WithinSquare(vPos, s.vPos, range)) continue;
        for (int r = 0; r < 5; ++r)
            out[r] += s.amounts[r];
    }
}

int QBuilding::FindResourceSources() {
    const QBuildingType* t = BuildingType();
    if (!t) return 0;
    int any = 0;
    const float range = static_cast<float>(t->gatherRange);
    for (int r = 0; r < 5; ++r) {
        if (t->mineAmount[r] <= 0) continue;
        // A reference to the array entry, so the assignments below change the building's own
        // source.
        QStatic*& source = pResSource[r];
        // A source that went inactive or ran out is dropped with its travel time, and the next
        // step looks for another in the same call.
        if (source && (!IsObjectActive(source) || source->amounts[r] <= 0)) {
            source = nullptr;
            resTravelTime[r] = 0;
        }
        if (!source) {
            float distance;
            source = NearestSource(vPos, range, r, &distance);
            // A source 50 units away gives 50 x 0.2 = 10 seconds. A kept source keeps the time
            // worked out when it was found.
            if (source) resTravelTime[r] = distance * kTravelPerUnit;
        }
        if (source) any = 1;
    }
    return any;
}

QGameObj* QBuilding::FindNearestObject() const {
    return g_procMan.FindNearestInArea(vPos, kNearestObjectReach);
}

// ---------------------------------------------------------------------------------------------
// Animation end and release

void QBuilding::OnAnimationEnd() {
    QPlayerGameObj::OnAnimationEnd();
    // Hit points of exactly zero do not count as dead here. The return matters because Release has
    // given the slot back and the building must not be used any more.
    if (hitpoints < 0 && IsCurrentAction(BUILDING_ACTION_DIE)) {
        Release(1);
        return;
    }
    if (TargetInRange() && !IsCurrentAction(BUILDING_ACTION_ATTACK)) SetAnimation(BUILDING_ACTION_ATTACK, 1);
}

void QBuilding::Release(int killed) {
    const QBuildingType* t = BuildingType();
    // Only the local player's own command centre changes these screen-wide settings. The test mode
    // stays on while the AI debug display is shown.
    if (t && (t->bFlags & BF_COMMAND_CENTRE) && iPlayer == g_sysInfo.localPlayer) {
        if (!g_bShowAIDebug) g_bTestMode = 0;
        batchMapMan.open = 0;
    }
    if (pLink) {
        g_procMan.FreeEmitter(pLink->poolIndex);
        pLink = nullptr;
    }
    if (QPlayer* p = Owner()) {
        // The slaves inside die with the building.
        p->nSlavesTotal = std::max<LONG>(p->nSlavesTotal - nSlaves, 0);
        // Both counts fall by the same number, so the owner's free slaves stay the same: 10 in
        // total with 8 placed, less 3 inside, becomes 7 and 5, still 2 free.
        p->nSlavesWorking = std::max<LONG>(p->nSlavesWorking - nSlaves, 0);
    }
    nSlaves = 0;
    if (QUnit* c = pConstructor) {
        // The link is cut on both sides before the unit is released, so its release no longer
        // finds this building as its site.
        pConstructor = nullptr;
        c->pSite = nullptr;
        if (c->inUse) c->Release(killed);
    }
    cityMan.RemoveMember(this);
    for (LONG i = 0; i < nPassengers && i < kMaxPassengers; ++i)
        if (QUnit* u = pPassengers[i]) {
            // The entry is emptied before the unit goes, so no pointer to a released unit stays
            // behind. After a sale the list is normally empty already.
            pPassengers[i] = nullptr;
            if (u->inUse) u->Release(killed);
        }
    nPassengers = 0;
    if (QUnit* clone = pUnitToClone) {
        pUnitToClone = nullptr;
        // The clone has not come out yet, so it is released as not killed, whatever the building's
        // own argument says.
        if (clone->inUse) clone->Release(0);
    }
    QPlayerGameObj::Release(killed);
    // The slot is given back last, because the steps above still use the building's fields.
    // Nothing may touch the building after this.
    g_procMan.FreeBuilding(poolIndex);
}
