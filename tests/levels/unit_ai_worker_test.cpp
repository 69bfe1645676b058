// The computer worker: repairs, new cities, the plans of a city and the resource and build-spot
// searches behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "levels/unit_ai_worker.h"
#include "objects/archive.h"
#include "tests/fixtures/caster_types.h"
#include "tests/fixtures/order_types.h"
#include "tests/levels/ai_units_world.h"
#include "units/building.h"
#include "world/terrain.h"

namespace {

// Checks the computer worker from the outside in: first whole steps, which choose between
// repairing, founding a city and planning a building, then the planning and search functions
// called directly. A successful plan shows in several places at once: an entry in the city's
// planned list, a new building in the pool and the worker's site. The tests steer it through
// shared state, namely player 1's repair list, the resource amounts of the grid cells, the
// availability flag of each resource and the new-city clock. A search that finds nothing clears
// its resource's flag, so a test must raise the flag again before searching for that resource once
// more.
constexpr DWORD kHallA = 504;  // one of the city buildings of the fixture

struct WorkerTest : ::testing::Test {
    AIUnitsWorld w;
    QUnit* worker = nullptr;

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        worker = w.Computer(1, {200, 0, 200}, fixture::kUnitBuilder);
        ASSERT_NE(worker, nullptr);
    }

    // The building pool's slots in use.
    static int BuildingsInUse() {
        // Sweeps the whole pool, so comparing two counts shows whether a plan made a building or
        // left one behind.
        int n = 0;
        for (int i = 0; i < kBuildingPool; ++i)
            n += g_procMan.buildings.objects[i].inUse ? 1 : 0;
        return n;
    }
    // Gives null when the record is not a QMenu. The result is the loaded definition itself, so a
    // changed cost is what the planner sees.
    static QMenu* Def(DWORD id) {
        return dynamic_cast<QMenu*>(g_kdf.LoadRecord(static_cast<LONG>(id), 1, KIND_BUILDING).object);
    }
    // Appends to player 1's list, the side the worker belongs to. A test that lists a second set
    // has to set repairCount back to 0 first.
    static void List(QBuilding* b) {
        QPlayerAI& ai = g_aiCtl[1];
        ai.repairList[ai.repairCount++] = b;
    }
    // A damaged building of player 1 at the point.
    static QBuilding* Damaged(const D3DVECTOR& at) {
        // Half the hit points leave something to repair. A failed placement is passed on as null.
        QBuilding* b = AIUnitsWorld::Placed(fixture::kBuildingAnt, 1, at);
        if (b) b->hitpoints = b->maxHitPoints / 2;
        return b;
    }
    static WORD& CellFlagsAt(const D3DVECTOR& p) {
        // Cells lie row by row, with z choosing the row and x the place in it, and fractions are
        // cut off. It returns a reference so that a test can change the cell and put it back.
        return g_pTerrain->cellFlags[static_cast<int>(p.z) * kTerrainCells + static_cast<int>(p.x)];
    }
};

TEST_F(WorkerTest, AWalkIntoAWholeOrFullBuildingStopsAndSeeksNoRepairThatTick) {
    // Two separate reasons to give up the walk: the building is still damaged but has no room, or
    // it has room but is whole.
    for (const bool full : {false, true}) {
        QBuilding* target = Damaged({215, 0, 200});
        QBuilding* other = Damaged({190, 0, 200});
        worker->Enter(target);
        ASSERT_EQ(worker->pEnterBuilding, target);
        if (full)
            target->nPassengers = kMaxPassengers;
        else
            target->hitpoints = target->maxHitPoints;
        // This one is damaged, listed and only 10 units away, so the worker could enter it. That
        // it does not shows that the tick ended with the stop.
        List(other);
        worker->pAI->WorkerStep();
        EXPECT_EQ(worker->pEnterBuilding, nullptr) << full;
        // The passenger count was only written in, with nobody inside, so it is reset before the
        // building is released.
        target->nPassengers = 0;
        target->Release(0);
        other->Release(0);
        // The list still points to the released building and must be emptied before the next
        // round.
        g_aiCtl[1].repairCount = 0;
    }
}

TEST_F(WorkerTest, ABusyWorkerDoesNothingMore) {
    worker->uFlags |= UF_WALKING;
    worker->fstr |= FSTR_WALK;
    worker->pAI->WorkerStep();
    EXPECT_EQ(cityMan.Count(), 0);
}

TEST_F(WorkerTest, TheNearestListedBuildingWithinReachIsEntered) {
    // 99 squared plus 14 squared is 9801 + 196 = 9997, just under the limit of 10,000. The other
    // building lies exactly at the limit, which is already too far.
    QBuilding* reach = Damaged({200 + 99, 0, 200 + 14});  // 9,997 away, squared
    QBuilding* beyond = Damaged({200, 0, 300});           // 10,000
    // Listed first on purpose: taking the first entry instead of the nearest one within reach
    // would fail the test.
    List(beyond);
    List(reach);
    worker->pAI->WorkerStep();
    EXPECT_EQ(worker->pEnterBuilding, reach);
    worker->Stop();
    g_aiCtl[1].repairCount = 0;
    List(beyond);
    worker->pAI->WorkerStep();
    EXPECT_NE(worker->pEnterBuilding, beyond);
}

TEST_F(WorkerTest, AListedBuildingThatIsGoneIsPassedOver) {
    QBuilding* b = Damaged({210, 0, 200});
    List(b);
    // The list keeps its pointer after the release, so the step has to notice by itself that the
    // building is gone.
    b->Release(0);
    worker->pAI->WorkerStep();
    EXPECT_EQ(worker->pEnterBuilding, nullptr);
}

TEST_F(WorkerTest, ANewCityLiesOnTheSpiralOfStep75InsideTheMapAndClearOfTheOthers) {
    // A city of radius 75 at (50, 50) would reach to -25, off the map. The expected place is one
    // step of 75 further on both axes, at (125, 125), where the circle starts at 50.
    worker->SetPosition({50, 0, 50}, 1);
    for (int r = 0; r < 5; ++r)
        g_aiResourceAvailable[r] = 0;
    worker->pAI->WorkerStep();
    ASSERT_EQ(cityMan.Count(), 1);
    QCity* first = cityMan.pCities;
    EXPECT_EQ(first->vCenter.x, 125.0f);
    EXPECT_EQ(first->vCenter.z, 125.0f);
    EXPECT_EQ(first->radius, 75.0f);
    // The city is open: no second one, until the clock says one is due.
    worker->Stop();
    // Frees the worker from its site, so that a missing second city is due to the open first one
    // and not to a busy worker.
    worker->pSite = nullptr;
    worker->pAI->WorkerStep();
    EXPECT_EQ(cityMan.Count(), 1);
    worker->CancelBuild();
    // The due flag allows another city although the first is still open. The clock is set to 30 to
    // show that founding the city resets it.
    g_aiNewCityDue = 1;
    g_aiNewCityClock = 30.0f;
    worker->pAI->WorkerStep();
    ASSERT_EQ(cityMan.Count(), 2);
    EXPECT_EQ(g_aiNewCityDue, 0u);
    EXPECT_EQ(g_aiNewCityClock, 0.0f);
    // The newest city stands at the head of the list, so the same pointer now gives the second
    // one.
    const QCity* second = cityMan.pCities;
    const float dx = second->vCenter.x - first->vCenter.x, dz = second->vCenter.z - first->vCenter.z;
    // Two radii of 75 make 150, the distance at which the circles no longer overlap.
    EXPECT_GE(std::sqrt(dx * dx + dz * dz), 150.0f);
}

TEST_F(WorkerTest, WithoutAnyResourceTheSearchesClearTheirFlagsAndTheCityBuildingsComeNext) {
    for (LONG& amount : g_players[1].resAmount)
        amount = 5000;
    worker->pAI->WorkerStep();
    for (const int r : {kResMetal, kResLumber, kResBio})
        EXPECT_EQ(g_aiResourceAvailable[r], 0u) << r;
    // The hall's plan came before the farm's and the well's searches.
    EXPECT_EQ(g_aiResourceAvailable[kResFood], 1u);
    // Still raised because the step ended with the hall's plan and never reached the search for
    // this resource.
    EXPECT_EQ(g_aiResourceAvailable[kResMajik], 1u);
    ASSERT_EQ(cityMan.Count(), 1);
    // Every resource building's resource is gone: the city hall beside the centre comes next.
    const QCity* city = cityMan.pCities;
    EXPECT_EQ(city->planned[0].typeId, kAICityHall);
    EXPECT_EQ(city->planned[0].builder, worker->poolIndex);
}

TEST_F(WorkerTest, APlanAtAResourceFindsTheResourceCellAndStartsTheBuildingThere) {
    QCity* city = cityMan.NewCity();
    city->SetPlace({200, 0, 200}, 75.0f);
    const float start[3] = {200, 0, 200};
    const DWORD here = AIGrid_CellOfPos(start);
    // Puts the food in the cell next to the city's own, so the search has to leave its starting
    // cell.
    gridMan.statics[here + 1].amounts[kResFood] = 40;
    g_aiNewCityDue = 1;
    g_aiNewCityClock = 50.0f;
    const int before = BuildingsInUse();
    // The last argument is the most buildings of this type the city may have, counting planned
    // ones and members together.
    ASSERT_EQ(AI_PlanAtResource(city, kResFood, 671, worker->pAI, 1), 1);
    EXPECT_EQ(g_aiNewCityDue, 0u);
    EXPECT_EQ(g_aiNewCityClock, 0.0f);
    EXPECT_EQ(city->planned[0].typeId, 671u);
    EXPECT_EQ(city->planned[0].builder, worker->poolIndex);
    EXPECT_EQ(BuildingsInUse(), before + 1);
    QBuilding* site = worker->pSite;
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->def->id, 671);
    EXPECT_EQ(site->iPlayer, 1);
    // The site already takes a pool slot and belongs to the player, but stays inactive at this
    // point.
    EXPECT_TRUE(site->oFlags & OF_INACTIVE);
    // Near the resource cell's centre (within the offsets and the spot search).
    float centre[3];
    AIGrid_CellCenter(centre, here + 1);
    // The random offset is at most 16 from the cell's centre on each axis, and the search for a
    // free spot is given 20 more.
    EXPECT_LE(std::fabs(worker->vBuild.x - centre[0]), 16.0f + 20.0f);
    EXPECT_LE(std::fabs(worker->vBuild.z - centre[2]), 16.0f + 20.0f);
}

TEST_F(WorkerTest, APlanFailsWithoutChangeWhenThePlayerCannotPayOrTheCityHasTheTypeAlready) {
    QCity* city = cityMan.NewCity();
    city->SetPlace({200, 0, 200}, 75.0f);
    gridMan.statics[0].amounts[kResFood] = 40;
    QMenu* def = Def(671);
    ASSERT_NE(def, nullptr);
    const int before = BuildingsInUse();
    // Cannot pay.
    def->cost[2] = 1000000;
    EXPECT_EQ(AI_PlanAtResource(city, kResFood, 671, worker->pAI, 1), 0);
    // Back to no cost, so the refusals that follow cannot be for lack of money.
    def->cost[2] = 0;
    // Planned already.
    city->AddPlanned(671, 7);
    // The entry planned for builder 7 already fills the maximum of one.
    EXPECT_EQ(AI_PlanAtResource(city, kResFood, 671, worker->pAI, 1), 0);
    city->RemovePlanned(671, 7);
    // As many members as the maximum.
    QBuilding* member = w.Placed(671, 1, {300, 0, 300});
    ASSERT_NE(member, nullptr);
    city->AddMember(member);
    EXPECT_EQ(AI_PlanAtResource(city, kResFood, 671, worker->pAI, 1), 0);
    // The one extra building is the member placed above, so none of the refused plans left a site
    // behind.
    EXPECT_EQ(BuildingsInUse(), before + 1);
    EXPECT_EQ(city->planned[0].typeId, 0u);
    EXPECT_EQ(worker->pSite, nullptr);
    // A plan refused for these reasons does not count as a failed search, so the food flag stays
    // up.
    EXPECT_EQ(g_aiResourceAvailable[kResFood], 1u);
}

TEST_F(WorkerTest, APlanNearTheCityWithRadiusOneStaysBesideTheCentre) {
    QCity* city = cityMan.NewCity();
    // The halves put the centre in the middle of a one-unit terrain cell.
    city->SetPlace({200.5f, 0, 300.5f}, 75.0f);
    ASSERT_EQ(AI_PlanNearCity(city, kHallA, worker->pAI, 1.0f, 1), 1);
    const float dx = worker->vBuild.x - 200.5f, dz = worker->vBuild.z - 300.5f;
    // The small extra allows for rounding in the square root and the sums.
    EXPECT_LE(std::sqrt(dx * dx + dz * dz), 1.0f + 1e-4f);
}

TEST_F(WorkerTest, AWorkerThatTakesNoOrdersPlansNothingAndLeavesNoBuilding) {
    QCity* city = cityMan.NewCity();
    city->SetPlace({200, 0, 200}, 75.0f);
    worker->oFlags |= OF_NO_ORDERS;
    const int before = BuildingsInUse();
    EXPECT_EQ(AI_PlanNearCity(city, kHallA, worker->pAI, 50.0f, 1), 0);
    // An unchanged count covers both ways to fail: no building made at all, or one made and given
    // back once the worker refused the order.
    EXPECT_EQ(BuildingsInUse(), before);
    EXPECT_EQ(city->planned[0].typeId, 0u);
    worker->oFlags &= ~OF_NO_ORDERS;
}

TEST_F(WorkerTest, ACityIsCompleteWhenItHoldsEveryBuildingTheWorkerPlans) {
    std::map<LONG, LONG> typeOf;  // the id a member counts as -> the fixture type to make
    for (LONG id : {668, 667, 669, 1349, 510, 504, 499, 1000, 671})
        typeOf[id] = id;
    // Twelve entries, with repeats where the city needs several of a type: two of 668 and three of
    // 510.
    const std::vector<LONG> all = {668, 668, 510, 510, 510, 504, 499, 1000, 667, 669, 1349, 671};
    // Leaves out one entry per round. The last round, with missing at 12, leaves out nothing and
    // is the only one that must be complete. Skipping one of the three 510s, for example, leaves
    // two, which is not enough.
    for (size_t missing = 0; missing <= all.size(); ++missing) {
        QCity* city = cityMan.NewCity();
        std::vector<QBuilding*> members;
        for (size_t i = 0; i < all.size(); ++i) {
            if (i == missing) continue;
            QBuilding* b = w.Building(typeOf[all[i]], 1, {300, 0, 300});
            ASSERT_NE(b, nullptr);
            members.push_back(b);
            city->AddMember(b);
        }
        EXPECT_EQ(AI_CheckCityComplete(city), missing == all.size() ? 1 : 0) << missing;
        EXPECT_EQ((city->cFlags & CITY_COMPLETE) != 0, missing == all.size());
        // The city goes before its members, so it never holds released buildings.
        cityMan.DeleteCity(city);
        for (QBuilding* b : members)
            b->Release(0);
    }
    // Without metal, no mine is needed.
    g_aiResourceAvailable[kResMetal] = 0;
    QCity* city = cityMan.NewCity();
    std::vector<QBuilding*> members;
    for (LONG id : all) {
        // The same list without the mine, which counts as incomplete above while metal is
        // available.
        if (id == 667) continue;
        members.push_back(w.Building(typeOf[id], 1, {300, 0, 300}));
        city->AddMember(members.back());
    }
    EXPECT_EQ(AI_CheckCityComplete(city), 1);
    cityMan.DeleteCity(city);
    for (QBuilding* b : members)
        b->Release(0);
}

TEST_F(WorkerTest, TheResourcePointIsTheFirstCellOnTheSpiralWithAnOffset) {
    const D3DVECTOR from = {200, 0, 200};
    const float start[3] = {200, 0, 200};
    const DWORD target = AIGrid_CellOfPos(start) + 2;
    gridMan.statics[target].amounts[kResMetal] = 5;
    host::srand(21);
    // Takes the two draws in advance. The generator is then seeded again, so the search gets the
    // same pair.
    const float r1 = static_cast<float>(host::rand()) / 32767.0f, r2 = static_cast<float>(host::rand()) / 32767.0f;
    host::srand(21);
    D3DVECTOR p;
    ASSERT_EQ(AI_ResourcePoint(kResMetal, from, &p), 1);
    float centre[3];
    AIGrid_CellCenter(centre, target);
    // Both forms cover -16 to 16. A draw of 0.75 gives an offset of 8 in either one.
    EXPECT_FLOAT_EQ(p.x, centre[0] + (2 * r1 - 1) * 16);
    EXPECT_FLOAT_EQ(p.z, centre[2] + r2 * 32 - 16);
    EXPECT_EQ(p.y, 0.0f);
    // The cell centre itself from the unit, for an amount at the minimum.
    worker->SetPosition(from, 1);
    // The cell holds 5, so a minimum of 6 finds nothing and a minimum of 5 accepts it.
    EXPECT_EQ(worker->pAI->AI_FindResourceCell(kResMetal, 6, &p), 0);
    // The failed search has cleared the flag, and with the flag down the next search would not
    // look at all.
    g_aiResourceAvailable[kResMetal] = 1;
    ASSERT_EQ(worker->pAI->AI_FindResourceCell(kResMetal, 5, &p), 1);
    EXPECT_EQ(p.x, centre[0]);
    EXPECT_EQ(p.z, centre[2]);
    // None of the resource: the flag goes, and a search with the flag clear draws nothing.
    EXPECT_EQ(AI_ResourcePoint(kResBio, from, &p), 0);
    EXPECT_EQ(g_aiResourceAvailable[kResBio], 0u);
    host::srand(21);
    EXPECT_EQ(AI_ResourcePoint(kResBio, from, &p), 0);
    // The generator still gives the first draw of the seed, so the search returned before drawing.
    EXPECT_EQ(static_cast<float>(host::rand()) / 32767.0f, r1);
}

TEST_F(WorkerTest, TheBuildSpotRules) {
    // A step beyond the map leaves one candidate: the centre itself.
    constexpr float kOnly = 1000.0f;
    const D3DVECTOR good = {300, 0, 300};
    const WORD flags = CellFlagsAt(good);
    // The spot must start out buildable, or the flag cases below would prove nothing.
    ASSERT_TRUE(flags & 0x800) << flags;
    D3DVECTOR p;
    EXPECT_EQ(AI_FindBuildSpot(good, worker, kOnly, &p), 1);
    EXPECT_EQ(p.x, 300.0f);
    struct Case {
        const char* name;
        D3DVECTOR at;
        WORD cellFlags;  // 0xFFFF: as the terrain has it
    };
    // Each row breaks one rule. The first four lie just outside the allowed range at a map edge,
    // and the others change the flags of a cell that was accepted a moment ago.
    const Case refused[] = {
        {"x 19", {19, 0, 300}, 0xFFFF},     {"z 19", {300, 0, 19}, 0xFFFF},
        {"x 492", {492, 0, 300}, 0xFFFF},   {"z 492", {300, 0, 492}, 0xFFFF},
        {"flags 0", good, 0},               {"without 0x800", good, static_cast<WORD>(flags & ~0x800)},
        {"0x10", good, static_cast<WORD>(flags | 0x10)}, {"0x20", good, static_cast<WORD>(flags | 0x20)},
        {"0x40", good, static_cast<WORD>(flags | 0x40)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // A reference into the terrain, so the old flags are written back before the next row uses
        // the same cell.
        WORD& cell = CellFlagsAt(c.at);
        const WORD was = cell;
        if (c.cellFlags != 0xFFFF) cell = c.cellFlags;
        EXPECT_EQ(AI_FindBuildSpot(c.at, worker, kOnly, &p), 0);
        cell = was;
    }
    // A cell the unit cannot pass.
    const DWORD mask = worker->moveMask;
    // The cell keeps its good flags. Only the worker's empty mask makes it impassable.
    worker->moveMask = 0;
    EXPECT_EQ(AI_FindBuildSpot(good, worker, kOnly, &p), 0);
    worker->moveMask = mask;
    // The unit itself and a resource to pick up do not block; another object does.
    worker->SetPosition(good, 1);
    QStatic* crate = w.Static(fixture::kStaticCrate, {301, 0, 301});
    ASSERT_NE(crate, nullptr);
    // A step of 10 would offer other candidates. The x of 300 shows that the centre was taken
    // although the worker stands on it and the crate lies one unit off.
    EXPECT_EQ(AI_FindBuildSpot(good, worker, 10.0f, &p), 1);
    EXPECT_EQ(p.x, 300.0f);
    QBuilding* b = w.Placed(fixture::kBuildingAnt, 2, {302, 0, 302});
    ASSERT_NE(b, nullptr);
    // Back to the single candidate: with a building two units off on each axis there is nowhere
    // else to go, so the search fails.
    EXPECT_EQ(AI_FindBuildSpot(good, worker, kOnly, &p), 0);
}

}  // namespace
