// A long run of the order queue and the group commands under the sanitizers: two groups of five
// loop through a move, an attack-move and a wait for each other, while the other units are sent
// about on their own every second. After every frame the queue has run empty and the groups
// hold what their tables can hold.
#include <gtest/gtest.h>

#include <vector>

#include "tests/levels/order_world.h"

namespace {

constexpr int kFrames = 6000;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kFramesPerSecond = 30;

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

// The units' update and the two managers, in the frame's order.
void Frame() {
    auto& pool = g_procMan.units;
    for (LONG i = 0; i < pool.count; ++i) pool.objects[pool.active[i]].Update();
    netMan.Update();
    EXPECT_EQ(netMan.fill, 0u);
    batchMan.Update();
}

void CheckGroups() {
    for (int p = 0; p < kBatchPlayers; ++p)
        for (int g = 0; g < kBatchGroups; ++g) {
            const QBatchGroup& x = batchMan.groups[p][g];
            ASSERT_LE(x.nUnits, kBatchUnits);
            ASSERT_GE(x.nUnits, 0);
            ASSERT_LT(x.current, kBatchCommands);
            ASSERT_GE(x.current, 0);
            for (LONG i = 0; i < x.nUnits; ++i)
                if (x.units[i]) {
                    ASSERT_EQ(x.units[i]->groupID, static_cast<DWORD>(g)) << p << " " << g << " " << i;
                }
        }
}

}  // namespace

TEST(OrderSoak, LoopingGroupsAndUnitsSentAboutKeepTheQueueAndTheGroupsSound) {
    OrderWorld w;
    ASSERT_TRUE(w.ok);
    host::srand(7);
    g_frameTime = kFrame;
    std::vector<QUnit*> loose;
    QBatchGroup lists[2];
    for (int k = 0; k < 30; ++k) {
        QUnit* u = OrderWorld::Own({RandIn(60, 200), 0, RandIn(60, 200)});
        ASSERT_NE(u, nullptr);
        if (k < 10)
            lists[k / 5].units[lists[k / 5].nUnits++] = u;
        else
            loose.push_back(u);
    }
    for (int k = 0; k < 4; ++k) ASSERT_NE(OrderWorld::Place(fixture::kUnitBox, 1, {RandIn(60, 200), 0, RandIn(60, 200)}), nullptr);
    for (int g = 0; g < 2; ++g) {
        const float x = g == 0 ? 80.0f : 180.0f;
        lists[g].cmds[0] = OrderWorld::Command(BCMD_MOVE, {x, 0, 100});
        lists[g].cmds[1] = OrderWorld::Command(BCMD_ATTACK, {x, 0, 140});
        lists[g].cmds[2] = OrderWorld::Command(BCMD_WAIT_GROUP, {}, static_cast<BYTE>(2 - g), 0);
        lists[g].nCmds = 3;
        batchMan.SetCommands(0, g + 1, &lists[g], BGRP_LOOP);
    }
    int steps[2] = {};  // the commands each group moved on to
    LONG was[2] = {0, 0};
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame % kFramesPerSecond == 0)
            for (QUnit* u : loose) {
                const QOrderMsg m = MoveOrder(u->poolIndex, {RandIn(40, 220), 0, RandIn(40, 220)}, 0);
                netMan.QueueCommand(&m, 0);
            }
        Frame();
        CheckGroups();
        if (::testing::Test::HasFatalFailure()) return;
        for (int g = 0; g < 2; ++g) {
            const LONG now = batchMan.groups[0][g + 1].current;
            if (now != was[g]) steps[g] += 1;
            was[g] = now;
        }
    }
    // The lists went round several times, and the groups kept their units.
    EXPECT_GE(steps[0], 9);
    EXPECT_GE(steps[1], 9);
    EXPECT_EQ(batchMan.groups[0][1].nUnits, 5);
    EXPECT_EQ(batchMan.groups[0][2].nUnits, 5);
}
