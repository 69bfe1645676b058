// The group numbers that AssignUnits gives, and the presence scan of the computer players.
#include <gtest/gtest.h>

#include "levels/ai_grid.h"
#include "levels/batch_man.h"
#include "levels/player_ai.h"
#include "platform/sysinfo.h"
#include "tests/shell/game_world.h"

TEST(Groups, AssignUnitsTakesTheGroupFromThePlayersOtherUnitsAndGivesItToTheListed) {
    GameWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* a = GameWorld::Unit(fixture::kUnitBox, 1, {50, 0, 50});
    QUnit* b = GameWorld::Unit(fixture::kUnitBox, 1, {52, 0, 50});
    QUnit* old = GameWorld::Unit(fixture::kUnitBox, 1, {54, 0, 50});
    QUnit* otherPlayer = GameWorld::Unit(fixture::kUnitBox, 2, {56, 0, 50});
    QUnit* otherGroup = GameWorld::Unit(fixture::kUnitBox, 1, {58, 0, 50});
    QBuilding* house = GameWorld::Building(fixture::kBuildingAnt, 1, {40, 0, 40});
    ASSERT_TRUE(a && b && old && otherPlayer && otherGroup && house);
    old->groupID = otherPlayer->groupID = 4;
    otherGroup->groupID = 5;
    a->groupID = 5;
    QGameObj* list[3] = {a, house, b};
    batchMan.AssignUnits(1, 4, list, 3);
    EXPECT_EQ(a->groupID, 4u);
    EXPECT_EQ(b->groupID, 4u);
    EXPECT_EQ(old->groupID, 0u);
    EXPECT_EQ(otherPlayer->groupID, 4u);
    EXPECT_EQ(otherGroup->groupID, 5u);
}

TEST(Presence, ThePlayersOtherThanTheLocalOneThatOwnUnitsOrBuildingsAreMarked) {
    GameWorld w;
    ASSERT_TRUE(w.ok);
    g_sysInfo.localPlayer = 0;
    for (DWORD& f : g_aiPlayerActive) f = 1;
    AI_ScanPlayersPresent();
    EXPECT_EQ(g_aiPlayerActive[0] + g_aiPlayerActive[1] + g_aiPlayerActive[2], 0u);
    QUnit* dead = GameWorld::Unit(fixture::kUnitBox, 1, {50, 0, 50});
    ASSERT_NE(dead, nullptr);
    dead->hitpoints = -5;  // hit points do not count
    ASSERT_NE(GameWorld::Building(fixture::kBuildingAnt, 2, {40, 0, 40}), nullptr);
    ASSERT_NE(GameWorld::Unit(fixture::kUnitBox, 0, {60, 0, 50}), nullptr);
    ASSERT_NE(GameWorld::Unit(fixture::kUnitBox, 3, {62, 0, 50}), nullptr);
    AI_ScanPlayersPresent();
    EXPECT_EQ(g_aiPlayerActive[0], 0u);  // the local player
    EXPECT_EQ(g_aiPlayerActive[1], 1u);
    EXPECT_EQ(g_aiPlayerActive[2], 1u);
}
