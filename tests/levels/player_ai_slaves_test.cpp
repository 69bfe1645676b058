// Timer 5 of the computer player's controller: the slaves spread over the mines of each resource
// by its need, the buildings that take no part, and the free slaves over projectile production.
// Each test puts back the player's slaves and rates, which outlive the test's world.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "levels/player_ai.h"
#include "objects/archive.h"
#include "tests/fixtures/combat_types.h"
#include "tests/levels/ai_units_world.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/static_obj.h"

namespace {

constexpr int kMetal = 2;  // the fixture's mine gathers metal

struct SlavesTest : ::testing::Test {
    AIUnitsWorld w;
    QPlayerAI ai;
    QStatic* ore = nullptr;
    LONG slavesWere = 0, workingWere = 0;
    float spendWere[kResourceCount] = {}, gainWere[kResourceCount] = {};

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        ai.Init(1);
        QPlayer& p = g_players[1];
        slavesWere = p.nSlavesTotal;
        workingWere = p.nSlavesWorking;
        p.nSlavesTotal = 40;
        p.nSlavesWorking = 0;
        for (int r = 0; r < kResourceCount; ++r) {
            spendWere[r] = p.spendRate[r];
            gainWere[r] = p.gainRate[r];
            p.spendRate[r] = p.gainRate[r] = 0.0f;
        }
        ore = OrderWorld::Static(fixture::kStaticOre, {300, 0, 300});
        ASSERT_NE(ore, nullptr);
    }
    void TearDown() override {
        QPlayer& p = g_players[1];
        p.nSlavesTotal = slavesWere;
        p.nSlavesWorking = workingWere;
        for (int r = 0; r < kResourceCount; ++r) {
            p.spendRate[r] = spendWere[r];
            p.gainRate[r] = gainWere[r];
        }
    }

    // A finished mine of the player with the ore as its metal source.
    QBuilding* Mine(BYTE player, float x) {
        QBuilding* b = OrderWorld::Placed(fixture::kBuildingMine, player, {x, 0, 300});
        if (b) b->pResSource[kMetal] = ore;
        return b;
    }
};

TEST_F(SlavesTest, TheMinesOfAResourceShareThreeQuartersOfTheSlavesByItsNeed) {
    // One mine takes the whole need of metal: 40 x 0.75 = 30; two take half each.
    for (const int mines : {1, 2}) {
        SCOPED_TRACE(mines);
        std::vector<QBuilding*> list;
        for (int i = 0; i < mines; ++i) {
            list.push_back(Mine(1, 280.0f + 40.0f * static_cast<float>(i)));
            ASSERT_NE(list.back(), nullptr);
        }
        ai.Think(5);
        for (QBuilding* b : list)
            EXPECT_EQ(b->nSlaves, 30 / mines);
        EXPECT_EQ(g_players[1].nSlavesWorking, 30);
        // The next step first takes every slave back, so the shares do not pile up.
        ai.Think(5);
        EXPECT_EQ(g_players[1].nSlavesWorking, 30);
        for (QBuilding* b : list) {
            b->ReleaseSlaves();
            g_procMan.FreeBuilding(b->poolIndex);
        }
    }
}

TEST_F(SlavesTest, TheNeedOfAResourceNoMineGathersKeepsItsShareAndTheMinesGetTheRest) {
    // Food is spent at 1 a second and no building gathers it: its need is 1 (times 2 - 5000 / 5000),
    // as much as the one metal mine's need of 1, so half of the 30 stays unassigned.
    g_players[1].resAmount[0] = 5000;
    g_players[1].spendRate[0] = 1.0f;
    QBuilding* mine = Mine(1, 280);
    ASSERT_NE(mine, nullptr);
    ai.Think(5);
    EXPECT_EQ(mine->nSlaves, 15);
    EXPECT_EQ(g_players[1].nSlavesWorking, 15);
    mine->ReleaseSlaves();
}

TEST_F(SlavesTest, ASlaveMarketAConstructionAnInactiveACarriedOrAnotherPlayersMineTakesNoPart) {
    QUnit* someone = AIUnitsWorld::Computer(1, {200, 0, 200});
    ASSERT_NE(someone, nullptr);
    const std::vector<std::pair<std::string, std::function<void(QBuilding&)>>> cases = {
        {"slave market", [](QBuilding& b) { b.bFlags |= 0x10; }},
        {"under construction", [someone](QBuilding& b) { b.pConstructor = someone; }},
        {"inactive", [](QBuilding& b) { b.oFlags |= OF_INACTIVE; }},
        {"carried", [someone](QBuilding& b) { b.owner = someone; }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        QBuilding* good = Mine(1, 280);
        QBuilding* other = Mine(1, 340);
        ASSERT_NE(good, nullptr);
        ASSERT_NE(other, nullptr);
        spoil(*other);
        ai.Think(5);
        // The one mine left counts alone: k is 1 and it takes the whole 30.
        EXPECT_EQ(good->nSlaves, 30);
        EXPECT_EQ(other->nSlaves, 0);
        other->pConstructor = nullptr;
        other->owner = nullptr;
        good->ReleaseSlaves();
        g_procMan.FreeBuilding(good->poolIndex);
        g_procMan.FreeBuilding(other->poolIndex);
    }
    // Another player's mine is not the controller's.
    QBuilding* good = Mine(1, 280);
    QBuilding* theirs = Mine(2, 340);
    ASSERT_NE(good, nullptr);
    ASSERT_NE(theirs, nullptr);
    ai.Think(5);
    EXPECT_EQ(good->nSlaves, 30);
    EXPECT_EQ(theirs->nSlaves, 0);
}

// Three buildings of player 1 whose type makes the two projectiles, allowed for the computer side
// and for player 1, each of the given B (the third value after the second cost vector; A is 8).
struct ProductionTest : SlavesTest {
    QBuildingType* type = nullptr;
    QProjectileType* made[2] = {};
    QProjectileType** listWas = nullptr;
    LONG countWas = 0;
    bool listed = false;
    struct Kept {
        DWORD objFlags, flags, value3, value5;
    } kept[2] = {};
    std::vector<QBuilding*> buildings;

    void Make(DWORD b0, DWORD b1) {
        type = dynamic_cast<QBuildingType*>(g_kdf.LoadRecord(fixture::kBuildingAnt, 1, KIND_BUILDING).object);
        ASSERT_NE(type, nullptr);
        const LONG ids[2] = {fixture::kSlug, fixture::kOrb};
        const DWORD bs[2] = {b0, b1};
        for (int k = 0; k < 2; ++k) {
            made[k] = dynamic_cast<QProjectileType*>(g_kdf.LoadRecord(ids[k], 1, KIND_PROJECTILE).object);
            ASSERT_NE(made[k], nullptr);
            kept[k] = {made[k]->objFlags, made[k]->flags, made[k]->value3, made[k]->value5};
            made[k]->objFlags |= OBJ_COMPUTER_ALLOWED;
            made[k]->flags |= 1u << (MENU_PLAYER_SHIFT + 1);
            made[k]->value3 = 8;
            made[k]->value5 = bs[k];
        }
        listWas = type->prodList;
        countWas = type->nProdList;
        type->prodList = made;
        type->nProdList = 2;
        listed = true;
        for (int i = 0; i < 3; ++i) {
            buildings.push_back(OrderWorld::Placed(fixture::kBuildingAnt, 1, {100.0f + 40.0f * static_cast<float>(i), 0, 100}));
            ASSERT_NE(buildings.back(), nullptr);
        }
        g_players[1].nSlavesTotal = 10;
    }
    void TearDown() override {
        for (QBuilding* b : buildings)
            if (b) b->ReleaseSlaves();
        if (listed) {
            type->prodList = listWas;
            type->nProdList = countWas;
        }
        for (int k = 0; k < 2; ++k)
            if (made[k]) {
                made[k]->objFlags = kept[k].objFlags;
                made[k]->flags = kept[k].flags;
                made[k]->value3 = kept[k].value3;
                made[k]->value5 = kept[k].value5;
            }
        SlavesTest::TearDown();
    }
};

TEST_F(ProductionTest, TheFreeSlavesGoEvenlyToTheProducersTheLastTakingTheRestAndEqualWorthsShareThem) {
    Make(2, 2);
    ai.Think(5);
    // 10 free over 3: 3, 3 and the last 4; each building's idle slaves split over the two
    // projectiles of equal worth, log10((0 + 2) x (8 / 2 + 2)) = log10(12) each.
    const LONG expected[3] = {3, 3, 4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buildings[i]->nSlaves, expected[i]);
        EXPECT_EQ(buildings[i]->nProdProjSlaves[0], expected[i] / 2);
        EXPECT_EQ(buildings[i]->nProdProjSlaves[1], expected[i] / 2);
    }
}

TEST_F(ProductionTest, AProjectileWhoseBIsZeroIsWorthNothingAndTheOtherTakesEveryIdleSlave) {
    Make(2, 0);
    ai.Think(5);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // w / W = 1 for the first: all its building's idle slaves, none left for the second.
        EXPECT_EQ(buildings[i]->nProdProjSlaves[0], buildings[i]->nSlaves);
        EXPECT_EQ(buildings[i]->IdleSlaves(), 0);
    }
}

}  // namespace
