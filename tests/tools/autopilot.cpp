/*
 * Plays the local player's side of a running level without a person: it clones units, sends idle
 * fighters at other players' buildings and rebuilds a lost mine. Step is called with the frame
 * number and does its work on every 32nd frame, reading the object pools afresh each time. What it
 * decides goes out as order messages through the network queue. Between calls it keeps just the
 * mine's position and the state of its random generator.
 */
#include "tests/tools/autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/proc_man.h"
#include "units/building.h"
#include "units/building_site.h"
#include "units/player.h"
#include "units/unit.h"
#include "units/unit_type.h"

namespace {

constexpr int kLocal = 0;
constexpr long kEvery = 32;  // frames: half a second at the null host's step
constexpr LONG kMaxUnits = 60;
constexpr size_t kGroup = 8;
constexpr DWORD kMineId = 667;

bool Send(const QOrderMsg& m) {
    return netMan.QueueCommand(&m, 0) == 1;
}

// An object with an owner does not count, nor does an inactive one, so units waiting to be cloned
// and sites just placed are passed over.
bool Live(const QGameObj& o) {
    return o.inUse && o.hitpoints > 0 && !(o.oFlags & OF_INACTIVE) && !o.owner;
}

bool IsWorker(const QUnit& u) {
    const QUnitType* t = u.UnitType();
    return t && t->nBuildIds > 0;
}

template <typename F>
void ForUnits(F f) {
    for (LONG i = 0; i < g_procMan.units.count; ++i) f(g_procMan.units.objects[g_procMan.units.active[i]]);
}
template <typename F>
void ForBuildings(F f) {
    for (LONG i = 0; i < g_procMan.buildings.count; ++i) f(g_procMan.buildings.objects[g_procMan.buildings.active[i]]);
}

// Height is ignored, and the square root is left out because the distances are just compared with
// each other.
float DistSq(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool CanPay(const LONG cost[5]) {
    for (int r = 0; r < 5; ++r)
        if (g_players[kLocal].resAmount[r] < cost[r]) return false;
    return true;
}

}  // namespace

uint32_t Autopilot::Draw(uint32_t below) {
    // A linear congruential generator of its own (the constants of Numerical Recipes).
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped. A bound of 0 gives 0 instead of a division by zero, and the state still advances.
    return below ? (state_ >> 8) % below : 0;
}

void Autopilot::Step(long frame) {
    // The search runs on every frame until a mine is found; its position is then kept for good,
    // since it is needed once the building is gone.
    if (!minePlaced_) {
        ForBuildings([&](QBuilding& b) {
            if (!minePlaced_ && b.iPlayer == kLocal && b.def && b.def->id == static_cast<LONG>(kMineId)) {
                minePos_ = b.vPos;
                minePlaced_ = true;
            }
        });
    }
    if (frame % kEvery != 0) return;
    Clone();
    SendIdleFighters();
    ReplaceMine();
}

void Autopilot::Clone() {
    LONG units = 0;
    // Inactive units count too, so clones still in the making are held against the limit.
    ForUnits([&](QUnit& u) { units += u.inUse && u.iPlayer == kLocal; });
    if (units >= kMaxUnits) return;
    const DWORD allowed = OBJ_HUMAN_ALLOWED;
    QBuilding* plant = nullptr;
    ForBuildings([&](QBuilding& b) {
        const QBuildingType* t = b.BuildingType();
        if (!plant && b.iPlayer == kLocal && Live(b) && !b.pUnitToClone && !b.pConstructor && t && t->nCloneList > 0)
            plant = &b;
    });
    if (!plant) return;
    const QBuildingType* t = plant->BuildingType();
    std::vector<QUnitType*> choices;
    for (LONG i = 0; i < t->nCloneList; ++i)
        if (t->cloneList[i] && (t->cloneList[i]->objFlags & allowed) && CanPay(t->cloneList[i]->cost))
            choices.push_back(t->cloneList[i]);
    if (choices.empty()) return;
    QUnitType* type = choices[Draw(static_cast<uint32_t>(choices.size()))];
    SpawnInfo s;
    s.defId = static_cast<DWORD>(type->id);
    s.player = kLocal;
    QUnit* unit = g_procMan.CreateUnit(s);
    if (!unit) return;
    // As the command panel's create: the new unit waits inactive until the clone brings it out.
    unit->oFlags |= OF_INACTIVE;
    LONG cost[5];
    std::copy(type->cost, type->cost + 5, cost);
    // The order names the unit by its pool index, so the unit must exist first. If the order
    // cannot be queued, the unit is released, or it would stay inactive in the pool.
    if (!Send(CloneOrder(plant->poolIndex, unit->poolIndex, type->buildTime, cost, 0))) unit->Release(0);
}

void Autopilot::SendIdleFighters() {
    std::vector<QUnit*> idle;
    ForUnits([&](QUnit& u) {
        if (u.iPlayer == kLocal && Live(u) && !IsWorker(u) && u.fstr == 0 && !u.target) idle.push_back(&u);
    });
    // Only full groups leave: of 19 idle fighters 16 go in two groups and 3 wait for a later pass.
    // Each group's goal is the building nearest to its first unit.
    for (size_t first = 0; first + kGroup <= idle.size(); first += kGroup) {
        const D3DVECTOR from = idle[first]->vPos;
        const QBuilding* goal = nullptr;
        ForBuildings([&](QBuilding& b) {
            if (b.iPlayer != kLocal && b.iPlayer < kPlayerNobody && Live(b) &&
                (!goal || DistSq(b.vPos, from) < DistSq(goal->vPos, from)))
                goal = &b;
        });
        if (!goal) return;
        for (size_t i = first; i < first + kGroup; ++i) Send(AttackMoveOrder(idle[i]->poolIndex, goal->vPos, 0));
    }
}

void Autopilot::ReplaceMine() {
    if (!minePlaced_) return;
    bool standing = false;
    // Live is not asked here, so a site still under construction counts as standing and no second
    // one is started.
    ForBuildings([&](QBuilding& b) { standing = standing || (b.iPlayer == kLocal && b.def && b.def->id == static_cast<LONG>(kMineId)); });
    if (standing) return;
    QUnit* worker = nullptr;
    ForUnits([&](QUnit& u) {
        if (!worker && u.iPlayer == kLocal && Live(u) && IsWorker(u) && !u.pSite) worker = &u;
    });
    if (!worker || !CanBuildAt(minePos_)) return;
    SpawnInfo s;
    s.defId = kMineId;
    s.player = kLocal;
    QBuilding* site = g_procMan.CreateBuilding(s);
    if (!site) return;
    site->oFlags |= OF_INACTIVE;
    site->owner = worker;
    const LONG size = static_cast<LONG>((site->def ? site->def->radius : 0.0f) + 2.0f);
    // The order is sent last, after the ground and the cost have passed; if a step fails, the site
    // is released and a later pass tries again.
    if (g_procMan.IsAreaBlocked(minePos_, size, site, worker, 0) || !CanPay(site->def->cost) ||
        !Send(BuildOrder(worker->poolIndex, site->poolIndex, minePos_)))
        site->Release(0);
}
