// The groups' membership: Init, AssignUnits and RemoveUnit for the local player 0, and the
// presence scan of the computer players.
#include <gtest/gtest.h>

#include <cstring>

#include "levels/ai_grid.h"
#include "levels/player_ai.h"
#include "tests/levels/order_world.h"

namespace {

// The fixture puts six units of player 0 into a fresh world, and the tests move them through the
// shared global batchMan with Assign, AssignUnits and RemoveUnit. Membership is held twice, as a
// pointer in the group's units list and as a groupID in the unit, so the tests read back both
// sides. Command counts are often written into the groups by hand, to show which changes of
// membership wipe a group's orders and which keep them. The presence test stands apart: it builds
// its own world and reads g_aiPlayerActive after each scan.
struct Groups : ::testing::Test {
    OrderWorld w;
    QUnit* u[6] = {};

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        for (int k = 0; k < 6; ++k) {
            // The units stand 3 apart along x, from 100 to 115. A failed ASSERT here makes gtest
            // skip the test body, so the tests use u[k] without a null check.
            u[k] = OrderWorld::Own({100.0f + 3 * k, 0, 100});
            ASSERT_NE(u[k], nullptr);
        }
    }
    // Returns a reference into batchMan, not a copy, so a group held by a test shows later changes
    // too. The indexes are not checked.
    static const QBatchGroup& G(int player, int group) { return batchMan.groups[player][group]; }
};

}  // namespace

TEST_F(Groups, InitClearsTheHeadAndEveryGroup) {
    OrderWorld::Assign(0, 2, {u[0], u[1]});
    batchMan.timer = 0.5f;
    batchMan.nextGroup = 4;
    batchMan.nextPlayer = 3;
    // This command slot is written without raising nCmds, so Init passes only if it clears whole
    // records and not just the counted commands.
    batchMan.groups[4][9].cmds[14].pos = {1, 2, 3};
    EXPECT_EQ(batchMan.Init(), 1);
    EXPECT_EQ(batchMan.timer, 0.0f);
    EXPECT_EQ(batchMan.nextGroup, 0);
    EXPECT_EQ(batchMan.nextPlayer, 0);
    const QBatchGroup empty;
    for (int p = 0; p < kBatchPlayers; ++p)
        for (int g = 0; g < kBatchGroups; ++g) {
            const QBatchGroup& x = G(p, g);
            EXPECT_EQ(x.nCmds + x.current + x.nUnits, 0) << p << " " << g;
            EXPECT_EQ(x.flags, 0u);
            // The whole pointer array is compared with that of a default group, which also catches
            // pointers left behind nUnits.
            EXPECT_EQ(std::memcmp(x.units, empty.units, sizeof x.units), 0);
            EXPECT_EQ(x.cmds[14].pos.x, 0.0f);
        }
}

TEST_F(Groups, AssignUnitsListsTheUnitsInOrderAndTakesThemFromTheirOldGroups) {
    // c comes from group 5.
    QUnit *a = u[0], *b = u[1], *c = u[2], *before = u[3], *stays = u[5];
    // b is already in group 2 and is listed again below, while before is not: the new list
    // replaces the old one and does not add to it.
    OrderWorld::Assign(0, 2, {before, b});
    OrderWorld::Assign(0, 5, {c, stays});
    // Another active group waits for group 5.
    OrderWorld::Assign(0, 6, {});
    batchMan.groups[0][6].cmds[0] = OrderWorld::Command(BCMD_WAIT_GROUP, {}, 5, 3);
    batchMan.groups[0][6].nCmds = 1;

    OrderWorld::Assign(0, 2, {a, b, c});
    const QBatchGroup& two = G(0, 2);
    EXPECT_EQ(two.nUnits, 3);
    EXPECT_EQ(two.units[0], a);
    EXPECT_EQ(two.units[1], b);
    EXPECT_EQ(two.units[2], c);
    EXPECT_EQ(two.nCmds, 0);
    EXPECT_EQ(two.current, 0);
    EXPECT_EQ(two.flags, BGRP_ACTIVE);
    for (QUnit* x : {a, b, c}) EXPECT_EQ(x->groupID, 2u);
    // Dropped from the list by the replacement, so its own number must go back to 0.
    EXPECT_EQ(before->groupID, 0u);
    // Group 5 closed up behind the unit that left.
    ASSERT_EQ(G(0, 5).nUnits, 1);
    EXPECT_EQ(G(0, 5).units[0], stays);
    EXPECT_EQ(G(0, 5).flags, BGRP_ACTIVE);
    // One unit is left in group 5, so the wait for it must still be open.
    EXPECT_EQ(G(0, 6).cmds[0].flags, 0);

    // Its last unit leaves too: group 5 ends, and the wait for it is over.
    batchMan.groups[0][5].nCmds = 2;
    OrderWorld::Assign(0, 4, {stays});
    EXPECT_EQ(G(0, 5).nUnits, 0);
    EXPECT_EQ(G(0, 5).nCmds, 0);
    EXPECT_EQ(G(0, 5).flags, 0u);
    // The end of group 5 is marked in the command of the group that waits, not in group 5 itself.
    EXPECT_EQ(G(0, 6).cmds[0].flags, BCMD_DONE);
    EXPECT_EQ(stays->groupID, 4u);
}

TEST_F(Groups, AUnitIsInOneGroupAtMost) {
    OrderWorld::Assign(0, 2, {u[0], u[1]});
    OrderWorld::Assign(0, 4, {u[1]});
    ASSERT_EQ(G(0, 2).nUnits, 1);
    EXPECT_EQ(G(0, 2).units[0], u[0]);
    ASSERT_EQ(G(0, 4).nUnits, 1);
    EXPECT_EQ(G(0, 4).units[0], u[1]);
    EXPECT_EQ(u[1]->groupID, 4u);
}

TEST_F(Groups, AssignUnitsPassesOverWhatIsNotAUnitAndRefusesGroupsThatDoNotExist) {
    QBuilding* house = OrderWorld::Placed(fixture::kBuildingAnt, 0, {80, 0, 80});
    ASSERT_NE(house, nullptr);
    QGameObj* list[3] = {u[0], house, u[1]};
    // The count is of list entries, not of units. The building in the middle leaves no gap: u[1]
    // lands in slot 1, not 2.
    EXPECT_EQ(batchMan.AssignUnits(0, 3, list, 3), 1);
    EXPECT_EQ(G(0, 3).nUnits, 2);
    EXPECT_EQ(G(0, 3).units[1], u[1]);
    EXPECT_EQ(batchMan.AssignUnits(0, 10, list, 3), 0);
    EXPECT_EQ(batchMan.AssignUnits(5, 1, list, 3), 0);
    EXPECT_EQ(batchMan.AssignUnits(-1, 1, list, 3), 0);
    // The refused calls came with the same units, so a refusal must happen before any unit is
    // moved.
    EXPECT_EQ(u[0]->groupID, 3u);
}

TEST_F(Groups, RemoveUnitTakesOnlyTheLocalPlayersListedUnitsOut) {
    QUnit* enemy = OrderWorld::Place(fixture::kUnitBox, 1, {90, 0, 90});
    ASSERT_NE(enemy, nullptr);
    struct Case {
        const char* what;
        int unit;         // index into the test's units, or -1 for the enemy
        DWORD groupID;    // set before the call
        LONG nUnits;      // of group 3 afterwards
        DWORD groupAfter;
    };
    // In the first row u[0] is still in group 3's list but carries the number 0: RemoveUnit goes
    // by the number, so the list keeps its three. In the third row u[4] carries 3 without being
    // listed, and keeps that number.
    const Case cases[] = {
        {"no group", 0, 0, 3, 0},
        {"a unit of player 1", -1, 3, 3, 3},
        {"a number its group does not list", 4, 3, 3, 3},
        {"the second of three", 1, 3, 2, 0},
    };
    for (const Case& c : cases) {
        OrderWorld::Assign(0, 3, {u[0], u[1], u[2]});
        // Orders must survive as long as a unit is left in the group.
        batchMan.groups[0][3].nCmds = 2;
        QUnit* x = c.unit < 0 ? enemy : u[c.unit];
        // Set after Assign, so that the unit's number and the group's list can disagree.
        x->groupID = c.groupID;
        if (c.unit < 0) {
            // Listed by hand: computer units are listed by nothing the game does.
            batchMan.groups[1][3] = batchMan.groups[0][3];
            // The copy brings the count of 3 along. With the enemy in slot 0, a removal that
            // ignored the owner would find it and bring the count down to 2.
            batchMan.groups[1][3].units[0] = enemy;
        }
        batchMan.RemoveUnit(x);
        EXPECT_EQ(G(0, 3).nUnits, c.nUnits) << c.what;
        EXPECT_EQ(x->groupID, c.groupAfter) << c.what;
        EXPECT_EQ(G(0, 3).nCmds, 2) << c.what;
        if (c.unit < 0) {
            EXPECT_EQ(G(1, 3).nUnits, 3) << c.what;
        }
        // Empties the groups of both players, so the hand-made list of player 1 does not reach the
        // next row.
        batchMan.Init();
    }
    // The second of three: the third moves up.
    OrderWorld::Assign(0, 3, {u[0], u[1], u[2]});
    batchMan.RemoveUnit(u[1]);
    EXPECT_EQ(G(0, 3).units[0], u[0]);
    EXPECT_EQ(G(0, 3).units[1], u[2]);
    EXPECT_EQ(u[2]->groupID, 3u);
}

TEST_F(Groups, TheLastUnitOutEndsTheListAndLeavesItsSlot) {
    OrderWorld::Assign(0, 3, {u[0]});
    batchMan.groups[0][3].nCmds = 4;
    batchMan.groups[0][3].current = 2;
    batchMan.RemoveUnit(u[0]);
    const QBatchGroup& g = G(0, 3);
    EXPECT_EQ(g.nUnits, 0);
    EXPECT_EQ(g.nCmds, 0);
    EXPECT_EQ(g.flags, 0u);
    EXPECT_EQ(u[0]->groupID, 0u);
    // Only the count ends the list. The old pointer stays in slot 0, so readers must stop at
    // nUnits and not look for a null.
    EXPECT_EQ(g.units[0], u[0]);
}

TEST_F(Groups, AGroupNumberOutsideOneToNineNamesNoGroup) {
    // A unit record may hold any number; a computer unit's holds its AI cell tag.
    OrderWorld::Assign(0, 9, {u[0]});
    const std::string before = OrderWorld::Block();
    // 10 is the first number past the last group. 0xFFFFFFFF would be -1 as a signed number and
    // slip past a check of the upper bound alone.
    for (DWORD id : {10u, 37u, 300u, 0xFFFFFFFFu}) {
        u[1]->groupID = id;
        // The move order and the two calls after it each take a unit with a bad number. None may
        // use it as an index, change the groups or correct the number.
        OrderWorld::Run(MoveOrder(u[1]->poolIndex, {130, 0, 130}, 0));
        batchMan.ResumeWaypoint(u[1]);
        batchMan.ContinueAfterPortal(u[1], 1);
        EXPECT_EQ(u[1]->groupID, id);
        EXPECT_EQ(OrderWorld::Block(), before) << id;
        EXPECT_EQ(netMan.fill, 0u);
    }
}

TEST(Presence, ThePlayersOtherThanTheLocalOneThatOwnUnitsOrBuildingsAreMarked) {
    GameWorld w;
    ASSERT_TRUE(w.ok);
    g_sysInfo.localPlayer = 0;
    // Every flag starts at 1, so the first scan, with no objects placed, shows that flags are also
    // cleared.
    for (DWORD& f : g_aiPlayerActive) f = 1;
    AI_ScanPlayersPresent();
    EXPECT_EQ(g_aiPlayerActive[0] + g_aiPlayerActive[1] + g_aiPlayerActive[2], 0u);
    QUnit* dead = GameWorld::Unit(fixture::kUnitBox, 1, {50, 0, 50});
    ASSERT_NE(dead, nullptr);
    dead->hitpoints = -5;  // hit points do not count
    // Player 2 owns only a building, player 1 only a unit: either one is enough.
    ASSERT_NE(GameWorld::Building(fixture::kBuildingAnt, 2, {40, 0, 40}), nullptr);
    ASSERT_NE(GameWorld::Unit(fixture::kUnitBox, 0, {60, 0, 50}), nullptr);
    ASSERT_NE(GameWorld::Unit(fixture::kUnitBox, 3, {62, 0, 50}), nullptr);
    AI_ScanPlayersPresent();
    EXPECT_EQ(g_aiPlayerActive[0], 0u);  // the local player
    EXPECT_EQ(g_aiPlayerActive[1], 1u);
    EXPECT_EQ(g_aiPlayerActive[2], 1u);
}
