// Timer 5 of the computer player's controller: the slaves spread over the mines of each resource
// by its need, and the buildings that take no part.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "levels/player_ai.h"
#include "tests/levels/ai_units_world.h"
#include "units/building.h"
#include "units/static_obj.h"

namespace {

constexpr int kMetal = 2;  // the fixture's mine gathers metal

struct SlavesTest : ::testing::Test {
    AIUnitsWorld w;
    QPlayerAI ai;
    QStatic* ore = nullptr;
    LONG slavesWere = 0, workingWere = 0;

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        ai.Init(1);
        QPlayer& p = g_players[1];
        slavesWere = p.nSlavesTotal;
        workingWere = p.nSlavesWorking;
        p.nSlavesTotal = 40;
        p.nSlavesWorking = 0;
        for (int r = 0; r < kResourceCount; ++r)
            p.spendRate[r] = p.gainRate[r] = 0.0f;
        ore = OrderWorld::Static(fixture::kStaticOre, {300, 0, 300});
        ASSERT_NE(ore, nullptr);
    }
    void TearDown() override {
        g_players[1].nSlavesTotal = slavesWere;
        g_players[1].nSlavesWorking = workingWere;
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

}  // namespace
