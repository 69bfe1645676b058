// The computer worker's step and its planning: repairs, cities and the buildings of each city.
#include "levels/unit_ai_worker.h"

#include <cmath>

#include "levels/ai_controller.h"
#include "levels/ai_grid.h"
#include "levels/grid_man.h"
#include "levels/player_ai.h"
#include "levels/unit_ai.h"
#include "objects/archive.h"
#include "objects/kinds.h"
#include "objects/menu_def.h"
#include "objects/proc_man.h"
#include "units/building.h"
#include "units/city_man.h"
#include "units/player_obj.h"
#include "units/spiral.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace {

constexpr float kRandScale = 1.0f / 32767.0f;
constexpr float kRepairReachSq = 10000.0f;  // squared x-z distance
constexpr float kCityStep = 75.0f;          // the spiral step of a new city, and its margin
constexpr float kCityMin = 75.0f;
constexpr float kCityMax = 437.0f;          // x + 75 not above 512
constexpr float kResourceStep = 32.0f;
constexpr float kResourceJitter = 16.0f;
constexpr float kBuildStep = 10.0f;
constexpr float kSpotMin = 20.0f;
constexpr float kSpotEnd = 492.0f;  // x and z stay below it
constexpr float kNearMin = 16.0f;
constexpr float kNearMax = 496.0f;
constexpr WORD kLandClass = 0x800;
constexpr WORD kEdgeBits = 0x70;

float Draw() {
    return static_cast<float>(host::rand()) * kRandScale;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

const QMenu* Definition(DWORD id, DWORD kind) {
    const KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, static_cast<LONG>(kind));
    return r.ok == 1 ? dynamic_cast<const QMenu*>(r.object) : nullptr;
}

void ClearNewCityClock() {
    g_aiNewCityDue = 0;
    g_aiNewCityClock = 0.0f;
}

// The first cell from the point (the cell under it, then the spiral of step 32) whose amount of
// the resource passes the test; false when none does.
template <typename Test>
bool FindCell(int r, const D3DVECTOR& point, Test holds, DWORD* cell) {
    if (!gridMan.statics) return false;
    const float start[3] = {point.x, point.y, point.z};
    const DWORD first = AIGrid_CellOfPos(start);
    if (holds(gridMan.statics[first].amounts[r])) {
        *cell = first;
        return true;
    }
    for (const SpiralOffset& s : g_spiralOffsets) {
        const float p[3] = {point.x + static_cast<float>(s.dx) * kResourceStep, point.y,
                            point.z + static_cast<float>(s.dz) * kResourceStep};
        const DWORD c = AIGrid_CellOfPos(p);
        if (holds(gridMan.statics[c].amounts[r])) {
            *cell = c;
            return true;
        }
    }
    return false;
}

// The terrain's cell flags under the point; 0 off the map or without a terrain.
WORD CellFlags(const D3DVECTOR& p) {
    if (!g_pTerrain || !g_pTerrain->cellFlags) return 0;
    if (!(p.x >= 0.0f && p.x < kTerrainCells && p.z >= 0.0f && p.z < kTerrainCells)) return 0;
    return g_pTerrain->cellFlags[static_cast<int>(p.z) * kTerrainCells + static_cast<int>(p.x)];
}

bool SpotFits(const D3DVECTOR& p, QUnit* unit, float step) {
    if (!(p.x >= kSpotMin && p.z >= kSpotMin && p.x < kSpotEnd && p.z < kSpotEnd)) return false;
    const WORD f = CellFlags(p);
    if (f == 0 || !(f & kLandClass) || (f & kEdgeBits)) return false;
    if (!unit->IsCellPassable(p)) return false;
    return !g_procMan.IsAreaBlocked(p, static_cast<LONG>(step), unit, nullptr, 1);
}

// Steps 3 to 5 of a plan: the spot near the point, the building started, the plan recorded.
int PlanAt(QCity* city, DWORD t, QUnitAI* ai, const D3DVECTOR& point) {
    QUnit* u = ai->Unit();
    D3DVECTOR spot;
    if (!AI_FindBuildSpot(point, u, kBuildStep, &spot)) return 0;
    if (!ai->OrderBuild(t, spot)) return 0;
    ClearNewCityClock();
    city->AddPlanned(t, u->poolIndex);
    return 1;
}

// Step 1 of a plan: the player can pay, the city has not planned the type and holds fewer than
// the maximum of it.
bool MayPlan(QCity* city, DWORD t, const QUnit* u, int maximum) {
    return AI_CanAffordId(t, KIND_BUILDING, u->iPlayer) && !city->HasPlanned(t) &&
           city->CountType(static_cast<LONG>(t)) < maximum;
}

// The listed building nearest to the unit that still takes a worker, within reach.
QBuilding* NearestToRepair(const QUnit* u) {
    if (u->iPlayer >= 5) return nullptr;
    const QPlayerAI& ai = g_aiCtl[u->iPlayer];
    QBuilding* best = nullptr;
    float bestSq = kRepairReachSq;
    for (LONG i = 0; i < ai.repairCount && i < kRepairListSize; ++i) {
        auto* b = dynamic_cast<QBuilding*>(ai.repairList[i]);
        // An entry may have been destroyed (and its slot reused) since the list was made.
        if (!b || !b->inUse || b->hitpoints <= 0 || b->nPassengers >= kMaxPassengers) continue;
        const float dx = b->vPos.x - u->vPos.x, dz = b->vPos.z - u->vPos.z;
        const float sq = dx * dx + dz * dz;
        if (sq < bestSq) {
            bestSq = sq;
            best = b;
        }
    }
    return best;
}

// A new city at the first point of the spiral of step 75 from the unit inside 75..437 that lies
// clear of every city; the unit's position when none does.
QCity* FoundCity(const QUnit* u) {
    D3DVECTOR place = u->vPos;
    for (const SpiralOffset& s : g_spiralOffsets) {
        D3DVECTOR p = u->vPos;
        p.x += static_cast<float>(s.dx) * kCityStep;
        p.z += static_cast<float>(s.dz) * kCityStep;
        if (p.x < kCityMin || p.z < kCityMin || p.x > kCityMax || p.z > kCityMax) continue;
        if (cityMan.IsNearAny(p, kCityStep)) continue;
        place = p;
        break;
    }
    QCity* city = cityMan.NewCity();
    if (!city) return nullptr;
    city->SetPlace(place, kCityRadius);
    if (g_aiNewCityDue) ClearNewCityClock();
    return city;
}

// Each resource building stands, or its resource is gone.
bool ResourceBuildingsDone(int player) {
    const struct {
        DWORD type;
        int resource;
    } kNeeds[] = {{kAIMetalMine, kResMetal}, {kAILumberMill, kResLumber}, {kAIBioPlant, kResBio}};
    for (const auto& n : kNeeds)
        if (g_aiResourceAvailable[n.resource] && AI_LiveCount(n.type, static_cast<DWORD>(player)) == 0) return false;
    return true;
}

// Step 5: the first plan that succeeds.
bool PlanNext(QCity* c, QUnitAI* ai, int player) {
    const DWORD* ra = g_aiResourceAvailable;
    if (ra[kResMetal] && AI_PlanAtResource(c, kResMetal, kAIMetalMine, ai, 1)) return true;
    if (ra[kResLumber] && AI_PlanAtResource(c, kResLumber, kAILumberMill, ai, 1)) return true;
    if (ra[kResBio] && AI_PlanAtResource(c, kResBio, kAIBioPlant, ai, 1)) return true;
    if (!ResourceBuildingsDone(player)) return false;
    if (AI_PlanNearCity(c, kAICityHall, ai, 1.0f, 1)) return true;
    if (ra[kResFood] && AI_PlanAtResource(c, kResFood, kAIFarm, ai, 1)) return true;
    if (ra[kResMajik] && AI_PlanAtResource(c, kResMajik, kAIMajikWell, ai, 1)) return true;
    return AI_PlanNearCity(c, kAIBuildingA, ai, 50.0f, 1) || AI_PlanNearCity(c, kAIBuildingB, ai, 50.0f, 1) ||
           AI_PlanNearCity(c, kAIBuildingC, ai, 50.0f, 1) || AI_PlanNearCity(c, kAICityHall, ai, 25.0f, 2) ||
           AI_PlanNearCity(c, kAIMajikWell, ai, 70.0f, 3);
}

}  // namespace

int AI_CanAffordId(DWORD id, DWORD kind, int player) {
    const QMenu* d = Definition(id, kind);
    return d && d->CanAfford(player) ? 1 : 0;
}

LONG AI_DefinitionCost(DWORD id, DWORD kind, int resource) {
    const QMenu* d = Definition(id, kind);
    return d && resource >= 0 && resource < 5 ? d->cost[resource] : 0;
}

int AI_ResourcePoint(int r, const D3DVECTOR& point, D3DVECTOR* out) {
    if (r < 0 || r >= 5 || !g_aiResourceAvailable[r]) return 0;
    DWORD cell;
    if (!FindCell(r, point, [](LONG amount) { return amount > 0; }, &cell)) {
        g_aiResourceAvailable[r] = 0;
        return 0;
    }
    float centre[3];
    AIGrid_CellCenter(centre, cell);
    const float dx = (2.0f * Draw() - 1.0f) * kResourceJitter;
    const float dz = Draw() * 2.0f * kResourceJitter - kResourceJitter;
    *out = {centre[0] + dx, 0.0f, centre[2] + dz};
    return 1;
}

int QUnitAI::AI_FindResourceCell(int r, LONG minimum, D3DVECTOR* out) {
    const QUnit* u = Unit();
    if (!u || r < 0 || r >= 5 || !g_aiResourceAvailable[r]) return 0;
    DWORD cell;
    if (!FindCell(r, u->vPos, [minimum](LONG amount) { return amount >= minimum; }, &cell)) {
        g_aiResourceAvailable[r] = 0;
        return 0;
    }
    float centre[3];
    AIGrid_CellCenter(centre, cell);
    *out = {centre[0], 0.0f, centre[2]};
    return 1;
}

int AI_FindBuildSpot(const D3DVECTOR& centre, QUnit* unit, float step, D3DVECTOR* out) {
    if (!unit) return 0;
    for (const SpiralOffset& s : g_spiralOffsets) {
        D3DVECTOR p = centre;
        p.x += static_cast<float>(s.dx) * step;
        p.z += static_cast<float>(s.dz) * step;
        if (SpotFits(p, unit, step)) {
            *out = p;
            return 1;
        }
    }
    return 0;
}

int QUnitAI::OrderBuild(DWORD typeId, const D3DVECTOR& site) {
    QUnit* u = Unit();
    if (!u) return 0;
    SpawnInfo spawn;
    spawn.defId = typeId;
    spawn.player = u->iPlayer;
    spawn.param = 0;
    QBuilding* b = g_procMan.CreateBuilding(spawn);
    if (!b) return 0;
    for (int d = 0; d < b->nDocks; ++d)
        ArmDockSlotAtRandom(b, d);
    b->oFlags |= OF_INACTIVE;
    u->Build(b, site);
    // A site the worker did not take would stand inactive in the pool for ever.
    if (!u->inUse || u->pSite != b) {
        if (b->inUse) b->Release(0);
        return 0;
    }
    return 1;
}

int AI_PlanAtResource(QCity* city, int r, DWORD t, QUnitAI* ai, int maximum) {
    QUnit* u = ai ? ai->Unit() : nullptr;
    if (!city || !u || !MayPlan(city, t, u, maximum)) return 0;
    D3DVECTOR point;
    if (!AI_ResourcePoint(r, city->vCenter, &point)) return 0;
    return PlanAt(city, t, ai, point);
}

int AI_PlanNearCity(QCity* city, DWORD t, QUnitAI* ai, float radius, int maximum) {
    QUnit* u = ai ? ai->Unit() : nullptr;
    if (!city || !u || !MayPlan(city, t, u, maximum)) return 0;
    float dx = 2.0f * Draw() - 1.0f;
    float dz = 2.0f * Draw() - 1.0f;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    }
    D3DVECTOR point = city->vCenter;
    point.x = Clamp(point.x + dx * radius, kNearMin, kNearMax);
    point.z = Clamp(point.z + dz * radius, kNearMin, kNearMax);
    return PlanAt(city, t, ai, point);
}

int AI_CheckCityComplete(QCity* city) {
    const struct {
        DWORD type;
        int count;
        int resource;  // -1 always needed
    } kMembers[] = {{kAICityHall, 2, -1},    {kAIMajikWell, 3, -1},      {kAIBuildingA, 1, -1},
                    {kAIBuildingB, 1, -1},   {kAIBuildingC, 1, -1},      {kAIMetalMine, 1, kResMetal},
                    {kAILumberMill, 1, kResLumber}, {kAIBioPlant, 1, kResBio}, {kAIFarm, 1, kResFood}};
    for (const auto& m : kMembers) {
        if (m.resource >= 0 && !g_aiResourceAvailable[m.resource]) continue;
        if (city->CountType(static_cast<LONG>(m.type)) < m.count) return 0;
    }
    city->cFlags |= CITY_COMPLETE;
    return 1;
}

void QUnitAI::WorkerStep() {
    QUnit* u = Unit();
    if (!u) return;
    // 1. A walk into a building that is full or whole is given up.
    bool stopped = false;
    if (QBuilding* b = u->pEnterBuilding; b && !u->owner) {
        if (b->nPassengers >= kMaxPassengers || b->hitpoints >= b->maxHitPoints) {
            u->Stop();
            stopped = true;
        }
    }
    if (AI_ObjectBusy(u)) return;
    // 3. Repair.
    if (!stopped) {
        if (QBuilding* b = NearestToRepair(u)) {
            u->Enter(b);
            return;
        }
    }
    // 4. The nearest open city, or a new one.
    float distance;
    QCity* city = cityMan.FindNearest(u->vPos, &distance, 0);
    if (!city || g_aiNewCityDue) {
        city = FoundCity(u);
        if (!city) return;
    }
    // 5 and 6. The next plan, or the city is complete.
    if (PlanNext(city, this, u->iPlayer)) return;
    if (!(city->cFlags & CITY_COMPLETE)) AI_CheckCityComplete(city);
}
