// The group commands: the rotation over the fifty groups, what each command sends and when it is
// done, the waits between groups, looping lists, SetCommands and CopyCommands, the teleporter
// search and the ways back to the group's command after a fight or a teleporter.
#include <gtest/gtest.h>

#include <vector>

#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "tests/fixtures/level_types.h"
#include "tests/levels/order_world.h"
#include "units/weapon.h"

namespace {

// Drives batchMan through its public calls and by writing its group table directly, then looks at
// what came out. Orders that go over the network queue are compared byte for byte with expected
// ones, while portal trips and area fights bypass the queue and show on the units' own fields. A
// visit by Update steps past a command already marked done, issues the next one, and marks it if
// it is done at once, so most tests count visits. The queue and batchMan are shared by all steps
// of a test, so Drop empties the queue wherever the next check must see new orders only.
constexpr D3DVECTOR kA = {100, 0, 100};
constexpr D3DVECTOR kFar = {200, 0, 100};

// The order expected for the unit in slot i of its group. The slot picks the place around pos, so
// passing a wrong i fails the comparison even for the right unit. Every kind but BCMD_MOVE gives
// an attack-move, which is what the portal attack's fallback sends.
OrderBytes Formation(BYTE kind, const QUnit* u, const D3DVECTOR& pos, int i) {
    const D3DVECTOR to = FormationPoint(pos, i);
    return BytesOf(kind == BCMD_MOVE ? MoveOrder(u->poolIndex, to, 1) : AttackMoveOrder(u->poolIndex, to, 1));
}

struct GroupCommands : ::testing::Test {
    OrderWorld w;
    std::vector<QUnit*> own;

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        for (int k = 0; k < 3; ++k) {
            // The units start on their formation places around kA, so a move to kA with the same
            // slots is done as soon as it is issued.
            own.push_back(OrderWorld::Own(FormationPoint(kA, k)));
            ASSERT_NE(own.back(), nullptr);
        }
    }
    static QBatchGroup& G(int player, int group) { return batchMan.groups[player][group]; }
    // Updates until the rotation has visited the group (at most one round).
    static void VisitGroup(int player, int group) {
        // Update runs before the test of the position, so a call made while the rotation already
        // stands on the group goes a full round of 50 and visits it again. nextPlayer and
        // nextGroup name the group just visited. The frame time must let each Update reach the
        // period, or the loop runs out.
        for (int n = 0; n < kBatchPlayers * kBatchGroups; ++n) {
            batchMan.Update();
            if (batchMan.nextPlayer == player && batchMan.nextGroup == group) return;
        }
        // FAIL leaves only this helper; the calling test goes on to its own checks.
        FAIL() << "not visited";
    }
    // The group's list set by hand on the own units, idle until a test issues it.
    void List(int group, std::initializer_list<QBatchCmd> cmds, std::initializer_list<QUnit*> units) {
        // The order of the units decides their slots and so their formation places. Commands are
        // appended at nCmds, so the list must be empty beforehand.
        OrderWorld::Assign(0, group, units);
        QBatchGroup& g = G(0, group);
        for (const QBatchCmd& c : cmds) g.cmds[g.nCmds++] = c;
    }
    // A unit able to fight units in close combat.
    static void Arm(QUnit* u) { u->attackDamage[0] = 5; }
};

}  // namespace

TEST_F(GroupCommands, EachUpdateVisitsOneGroupInAFixedRotation) {
    // A command of no kind is done at the first visit: its mark shows the visit.
    for (int p = 0; p < kBatchPlayers; ++p)
        for (int g = 0; g < kBatchGroups; ++g) {
            G(p, g).nCmds = 1;
            G(p, g).flags = BGRP_ACTIVE;
        }
    std::vector<std::pair<int, int>> order;
    for (int n = 0; n < 50; ++n) {
        batchMan.Update();
        for (int p = 0; p < kBatchPlayers; ++p)
            for (int g = 0; g < kBatchGroups; ++g)
                if (G(p, g).cmds[0].flags == BCMD_DONE && G(p, g).cmds[0].unused1 == 0) {
                    order.emplace_back(p, g);
                    G(p, g).cmds[0].unused1 = 1;  // seen
                }
    }
    ASSERT_EQ(order.size(), 50u);
    for (size_t n = 0; n < 50; ++n) {
        // The position moves on before the visit, so a fresh rotation begins at (0, 1): n = 0
        // gives k = 1, n = 9 gives k = 10, which is (1, 0), and n = 49 wraps to (0, 0).
        const size_t k = (n + 1) % 50;
        EXPECT_EQ(order[n], std::make_pair(static_cast<int>(k / 10), static_cast<int>(k % 10))) << n;
    }
    // At 1/64 s a frame, a group every second call; the remainder is dropped.
    g_frameTime = 0.015625f;
    const LONG at = batchMan.nextGroup;
    // One frame of 0.015625 s stays below the period, so the timer only grows. The second brings
    // it to 0.03125, which is enough; the timer then restarts from 0 instead of keeping the
    // excess.
    batchMan.Update();
    EXPECT_EQ(batchMan.nextGroup, at);
    EXPECT_EQ(batchMan.timer, 0.015625f);
    batchMan.Update();
    EXPECT_EQ(batchMan.nextGroup, (at + 1) % 10);
    EXPECT_EQ(batchMan.timer, 0.0f);
}

TEST_F(GroupCommands, ACommandDoneWhenIssuedHoldsTheGroupUntilItsNextVisit) {
    const QBatchGroup record = OrderWorld::Record({own[0], own[1]}, {OrderWorld::Command(BCMD_MOVE, kA)});
    ASSERT_EQ(batchMan.SetCommands(0, 1, &record, 0), 1);
    // Throws away the orders SetCommands sent when it issued the move.
    OrderWorld::Drop();
    batchMan.Update();  // the first visit: (0, 1)
    ASSERT_EQ(batchMan.nextGroup, 1);
    EXPECT_EQ(G(0, 1).cmds[0].flags, BCMD_DONE);
    EXPECT_EQ(G(0, 1).nCmds, 1);
    // These 49 calls visit all the other groups. The one after them is the second visit to (0, 1),
    // which finds the mark, steps past the only command and leaves the group idle.
    for (int n = 0; n < 49; ++n) batchMan.Update();
    EXPECT_EQ(G(0, 1).nCmds, 1);
    batchMan.Update();
    EXPECT_EQ(G(0, 1).nCmds, 0);
    EXPECT_EQ(G(0, 1).current, 0);
    EXPECT_EQ(G(0, 1).flags, 0u);
}

TEST_F(GroupCommands, MoveAndAttackSendEachUnitToItsFormationPlace) {
    List(1, {OrderWorld::Command(BCMD_MOVE, kFar), OrderWorld::Command(BCMD_ATTACK, kFar)}, {own[0], own[1], own[2]});
    for (BYTE kind : {BCMD_MOVE, BCMD_ATTACK}) {
        G(0, 1).current = kind == BCMD_MOVE ? 0 : 1;
        EXPECT_EQ(batchMan.IssueCurrent(0, 1), 1);
        const std::vector<OrderBytes> q = OrderWorld::Queued();
        ASSERT_EQ(q.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(q[i], Formation(kind, own[i], kFar, i)) << i;
        OrderWorld::Drop();
    }
}

TEST_F(GroupCommands, PortalCommandsUseTheOwnersTeleporterNearestTheWayPoint) {
    QBuilding* entry = OrderWorld::Teleporter(0, {110, 0, 110});
    QBuilding* exit = OrderWorld::Teleporter(0, {195, 0, 100});
    // The enemy's teleporter is 2 away from the way point and the owner's exit 5 away, so choosing
    // by distance alone would pick the wrong one.
    QBuilding* enemy = OrderWorld::Teleporter(1, {200, 0, 102});
    ASSERT_TRUE(entry && exit && enemy);
    List(1, {OrderWorld::Command(BCMD_PORTAL_MOVE, kFar), OrderWorld::Command(BCMD_PORTAL_ATTACK, kFar)},
         {own[0], own[1]});
    // The move comes first because the attack leaves U2_ATTACK_MOVE on the units, which would
    // spoil the check for the move.
    for (BYTE kind : {BCMD_PORTAL_MOVE, BCMD_PORTAL_ATTACK}) {
        G(0, 1).current = kind == BCMD_PORTAL_MOVE ? 0 : 1;
        batchMan.IssueCurrent(0, 1);
        EXPECT_EQ(netMan.fill, 0u) << "called directly";
        for (int i = 0; i < 2; ++i) {
            const QUnit* u = own[i];
            EXPECT_EQ(u->pPortal, exit) << i;
            EXPECT_NE(u->uFlags & UF_TELEPORT_TRIP, 0u);
            // The unit walks to the entry near itself, while pPortal already holds the exit near
            // the way point.
            EXPECT_LT(PlanarDistance(u->vMoveDest, entry->vPos), 4.0f) << "to the teleporter nearest to it";
            EXPECT_EQ((u->u2Flags & U2_ATTACK_MOVE) != 0, kind == BCMD_PORTAL_ATTACK) << i;
        }
    }
    // Without a teleporter of the owner: a portal move sends nothing, a portal attack
    // attack-moves.
    entry->Release(0);
    exit->Release(0);
    // Ends the trips begun above, so that a walking unit below could only come from the new
    // command.
    for (QUnit* u : own) u->Stop();
    G(0, 1).current = 0;
    batchMan.IssueCurrent(0, 1);
    EXPECT_EQ(netMan.fill, 0u);
    EXPECT_EQ(own[0]->uFlags & UF_WALKING, 0u);
    G(0, 1).current = 1;
    batchMan.IssueCurrent(0, 1);
    const std::vector<OrderBytes> q = OrderWorld::Queued();
    ASSERT_EQ(q.size(), 2u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(q[i], Formation(BCMD_ATTACK, own[i], kFar, i)) << i;
}

TEST_F(GroupCommands, ClearAreaAndAttackBuildingFightWhereTheUnitsStand) {
    QUnit* enemy = OrderWorld::Place(fixture::kUnitSoft, 1, {104, 0, 106});
    QBuilding* hall = OrderWorld::Placed(fixture::kBuildingTarget, 1, {96, 0, 106});
    QUnit* trooper = OrderWorld::Place(fixture::kUnitTrooper, 0, {98, 0, 100});
    ASSERT_TRUE(enemy && hall && trooper);
    auto* gun = dynamic_cast<QWeapon*>(trooper->docks[0].object);
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->SetProjectile(fixture::kRoundStraight), 1);  // unlimited: always stocked
    // Gives own[0] close combat against units but nothing against buildings. The second half
    // relies on this when it expects it to have no target.
    Arm(own[0]);
    List(1, {OrderWorld::Command(BCMD_CLEAR_AREA), OrderWorld::Command(BCMD_ATTACK_BUILDING)}, {own[0], trooper});
    // Set beforehand so the check below proves that Clear Area switches building seeking off and
    // does not merely leave it unset.
    trooper->u2Flags |= U2_SEEK_BUILDINGS;
    batchMan.IssueCurrent(0, 1);
    EXPECT_EQ(netMan.fill, 0u);
    for (QUnit* u : {own[0], trooper}) {
        EXPECT_NE(u->u2Flags & U2_SEEK_UNITS, 0u);
        EXPECT_EQ(u->u2Flags & U2_SEEK_BUILDINGS, 0u);
        EXPECT_EQ(u->uFlags & UF_WALKING, 0u);
    }
    EXPECT_EQ(own[0]->target, enemy);
    EXPECT_EQ(batchMan.IsCommandDone(0, 1), 0);
    // Until targets that die are dropped, the test takes them away.
    enemy->hitpoints = -1;
    own[0]->target = trooper->target = nullptr;
    // The hall still stands here: enemy buildings do not keep Clear Area from being done.
    // Finishing also takes the seek flag off every unit of the group.
    EXPECT_EQ(batchMan.IsCommandDone(0, 1), 1);
    EXPECT_EQ(own[0]->u2Flags & U2_SEEK_UNITS, 0u);
    EXPECT_EQ(trooper->u2Flags & U2_SEEK_UNITS, 0u);

    G(0, 1).current = 1;
    trooper->u2Flags |= U2_SEEK_UNITS;
    trooper->target = nullptr;
    batchMan.IssueCurrent(0, 1);
    EXPECT_NE(trooper->u2Flags & U2_SEEK_BUILDINGS, 0u);
    EXPECT_EQ(trooper->u2Flags & U2_SEEK_UNITS, 0u);
    EXPECT_EQ(trooper->target, hall);
    EXPECT_EQ(own[0]->target, nullptr) << "no weapon for a building";
    // One unit with a target is enough to keep the command open, even though own[0] has none.
    EXPECT_EQ(batchMan.IsCommandDone(0, 1), 0);
    trooper->target = nullptr;
    hall->hitpoints = -1;
    EXPECT_EQ(batchMan.IsCommandDone(0, 1), 1);
    EXPECT_EQ(trooper->u2Flags & U2_SEEK_BUILDINGS, 0u);
    EXPECT_EQ(netMan.fill, 0u);
}

TEST_F(GroupCommands, WaitGroupSendsNothingAndALoopedListMarksItsCommandsStale) {
    List(1, {OrderWorld::Command(BCMD_WAIT_GROUP, {}, 2, 0), OrderWorld::Command(BCMD_MOVE, kFar)}, {own[0]});
    batchMan.IssueCurrent(0, 1);
    EXPECT_EQ(netMan.fill, 0u);
    EXPECT_EQ(G(0, 1).cmds[0].flags, 0);
    G(0, 1).flags |= BGRP_LOOPED;
    G(0, 1).cmds[0].flags = BCMD_DONE;
    batchMan.IssueCurrent(0, 1);
    // On a looped list the old done mark is kept and BCMD_STALE is added to it, so a wait met in
    // an earlier pass can be told from one met in this pass.
    EXPECT_EQ(G(0, 1).cmds[0].flags, BCMD_DONE | BCMD_STALE);
}

TEST_F(GroupCommands, MoveIsDoneWhenEveryActiveUnitIsWithinTwentyInXAndZ) {
    QUnit* stopped = own[0];
    QUnit* onPath = own[1];
    QUnit* above = own[2];
    List(1, {OrderWorld::Command(BCMD_MOVE, kA)}, {stopped, onPath, above});
    // Three ways to stand: 25 off in x without a path, 25 off in z with path points left, and 10
    // off in the plane but 30 up. The third counts as arrived, as height is not measured.
    stopped->SetPosition({kA.x + 25, 0, kA.z}, 1);
    onPath->SetPosition({kA.x, 0, kA.z - 25}, 1);
    onPath->nPathPoints = 2;
    above->SetPosition({kA.x + 6, 30, kA.z + 8}, 1);
    EXPECT_EQ(batchMan.IsCommandDone(0, 1), 0);
    const std::vector<OrderBytes> q = OrderWorld::Queued();
    // Checking a move also repairs it: a unit that is too far away and has no path is sent its
    // order again, while one still on its path is left alone.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0], Formation(BCMD_MOVE, stopped, kA, 0));
    OrderWorld::Drop();
    // Neither a unit that is out of play nor an empty slot holds the command back.
    stopped->hitpoints = -1;
    // The null slot lies below nUnits, so the check has to skip it rather than stop there.
    G(0, 1).units[1] = nullptr;
    EXPECT_EQ(batchMan.IsCommandDone(0, 1), 1);
    EXPECT_EQ(netMan.fill, 0u);
}

TEST_F(GroupCommands, AttackIsDoneLikeMoveAndEndsTheAttackMove) {
    List(1, {OrderWorld::Command(BCMD_ATTACK, kA), OrderWorld::Command(BCMD_PORTAL_MOVE, kA),
             OrderWorld::Command(BCMD_PORTAL_ATTACK, kA)},
         {own[0], own[1]});
    for (QUnit* u : own) u->u2Flags |= U2_ATTACK_MOVE;
    // 30 is out of reach and 19, used further down, is within it. Only own[1] gets its order
    // again, and own[0], already there, keeps attack-moving until the whole group has arrived.
    own[1]->SetPosition({kA.x, 0, kA.z + 30}, 1);
    EXPECT_EQ(batchMan.IsCommandDone(0, 1), 0);
    const std::vector<OrderBytes> q = OrderWorld::Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0], Formation(BCMD_ATTACK, own[1], kA, 1));
    OrderWorld::Drop();
    EXPECT_NE(own[0]->u2Flags & U2_ATTACK_MOVE, 0u);
    // The portal commands send nothing again.
    for (LONG c : {1, 2}) {
        G(0, 1).current = c;
        EXPECT_EQ(batchMan.IsCommandDone(0, 1), 0);
        EXPECT_EQ(netMan.fill, 0u);
    }
    own[1]->SetPosition({kA.x, 0, kA.z + 19}, 1);
    // The flags are set anew in each pass because finishing an attack clears them. Index 1, the
    // portal move, is the one that leaves the flag alone, as it never began an attack-move.
    for (LONG c : {1, 2, 0}) {
        for (QUnit* u : own) u->u2Flags |= U2_ATTACK_MOVE;
        G(0, 1).current = c;
        EXPECT_EQ(batchMan.IsCommandDone(0, 1), 1) << c;
        for (int i = 0; i < 2; ++i) EXPECT_EQ((own[i]->u2Flags & U2_ATTACK_MOVE) != 0, c == 1) << c;
        EXPECT_NE(own[2]->u2Flags & U2_ATTACK_MOVE, 0u) << "not in the group";
    }
}

TEST_F(GroupCommands, NoneAndUnknownKindsAreDoneAndWaitGroupIsItsMark) {
    // The kinds 8 and 255 stand for values a list could hold without any command behind them.
    // Treating them as done lets the group move on instead of hanging there.
    List(1, {OrderWorld::Command(BCMD_NONE), OrderWorld::Command(8), OrderWorld::Command(255),
             OrderWorld::Command(BCMD_WAIT_GROUP, {}, 2, 0)},
         {own[0]});
    for (LONG c : {0, 1, 2}) {
        G(0, 1).current = c;
        EXPECT_EQ(batchMan.IsCommandDone(0, 1), 1) << c;
    }
    G(0, 1).current = 3;
    EXPECT_EQ(batchMan.IsCommandDone(0, 1), 0);
    G(0, 1).cmds[3].flags = BCMD_DONE;
    EXPECT_EQ(batchMan.IsCommandDone(0, 1), 1);
}

TEST_F(GroupCommands, AWaitIsReleasedWhenTheAwaitedGroupPassesItsWayPoint) {
    // Every way point lies where the units stand: each command is done on the visit that issues it.
    List(1, {OrderWorld::Command(BCMD_MOVE, kA), OrderWorld::Command(BCMD_CLEAR_AREA), OrderWorld::Command(BCMD_MOVE, kA),
             OrderWorld::Command(BCMD_MOVE, kA)},
         {own[0]});
    List(2, {OrderWorld::Command(BCMD_WAIT_GROUP, {}, 1, 1), OrderWorld::Command(BCMD_MOVE, kFar)}, {own[1]});
    List(3, {OrderWorld::Command(BCMD_WAIT_GROUP, {}, 1, 0)}, {own[2]});
    // Group 1 has no way point 9, so this wait can only be released when group 1's list ends.
    List(5, {OrderWorld::Command(BCMD_WAIT_GROUP, {}, 1, 9)}, {});
    // Never touched: a wait of player 1, and one of a group that is not active.
    G(1, 4).cmds[0] = OrderWorld::Command(BCMD_WAIT_GROUP, {}, 1, 0);
    G(1, 4).nCmds = 1;
    G(1, 4).flags = BGRP_ACTIVE;
    G(0, 6).cmds[0] = OrderWorld::Command(BCMD_WAIT_GROUP, {}, 1, 0);
    G(0, 6).nCmds = 1;
    // Reads the marks of the waits on way points 1, 0 and 9 of group 1, in that order.
    const auto waits = [] { return std::vector<BYTE>{G(0, 2).cmds[0].flags, G(0, 3).cmds[0].flags, G(0, 5).cmds[0].flags}; };

    VisitGroup(0, 1);  // index 0 done
    EXPECT_EQ(waits(), (std::vector<BYTE>{0, BCMD_DONE, 0}));
    VisitGroup(0, 1);  // index 1, Clear Area: no way point
    EXPECT_EQ(G(0, 1).current, 1);
    EXPECT_EQ(waits(), (std::vector<BYTE>{0, BCMD_DONE, 0}));
    // Way points are numbered by counting, not by place in the list. Clear Area at index 1 is
    // skipped, so the move at index 2 is way point 1, the one group 2 waits for.
    VisitGroup(0, 1);  // index 2, with one way point before it
    EXPECT_EQ(waits(), (std::vector<BYTE>{BCMD_DONE, BCMD_DONE, 0}));
    VisitGroup(0, 1);  // index 3
    VisitGroup(0, 1);  // the list ends: idle, and the last wait for it is over
    EXPECT_EQ(G(0, 1).nCmds, 0);
    EXPECT_EQ(G(0, 1).flags, 0u);
    EXPECT_EQ(waits(), (std::vector<BYTE>{BCMD_DONE, BCMD_DONE, BCMD_DONE}));
    EXPECT_EQ(G(1, 4).cmds[0].flags, 0);
    EXPECT_EQ(G(0, 6).cmds[0].flags, 0);
    // Group 2 went on past its wait.
    EXPECT_EQ(G(0, 2).current, 1);
}

TEST_F(GroupCommands, InALoopAWaitSatisfiedBeforePassesAtOnce) {
    const QBatchGroup record = OrderWorld::Record(
        {own[0]}, {OrderWorld::Command(BCMD_WAIT_GROUP, {}, 4, 0), OrderWorld::Command(BCMD_MOVE, kA)});
    batchMan.SetCommands(0, 2, &record, BGRP_LOOP);
    EXPECT_EQ(G(0, 2).flags, BGRP_LOOP | BGRP_ACTIVE);
    // Marks the wait by hand, as group 4 has no list here that could release it.
    G(0, 2).cmds[0].flags = BCMD_DONE;  // group 4 passed its way point
    VisitGroup(0, 2);  // past the wait; the move is done where the unit stands
    EXPECT_EQ(G(0, 2).current, 1);
    EXPECT_EQ(G(0, 2).cmds[1].flags, BCMD_DONE);
    // Empties the queue of the first pass, so the single order found at the end must belong to the
    // second.
    OrderWorld::Drop();
    VisitGroup(0, 2);  // the list starts again: the wait is issued stale and passes on its mark
    EXPECT_EQ(G(0, 2).current, 0);
    EXPECT_NE(G(0, 2).flags & BGRP_LOOPED, 0u);
    // The stale bit is gone again: passing the check stores a plain BCMD_DONE over the old flags.
    EXPECT_EQ(G(0, 2).cmds[0].flags, BCMD_DONE);
    VisitGroup(0, 2);
    EXPECT_EQ(G(0, 2).current, 1);
    EXPECT_EQ(G(0, 2).cmds[1].flags, BCMD_DONE);
    // The move of the second pass was sent again.
    const std::vector<OrderBytes> q = OrderWorld::Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0], Formation(BCMD_MOVE, own[0], kA, 0));
}

TEST_F(GroupCommands, SetCommandsAndCopyCommands) {
    QBatchGroup source = OrderWorld::Record({own[0], own[1]}, {OrderWorld::Command(BCMD_MOVE, kFar),
                                                               OrderWorld::Command(BCMD_WAIT_GROUP, {}, 1, 0)});
    // A source that stands on its second command shows that SetCommands starts from 0 instead of
    // taking over current.
    source.current = 1;
    EXPECT_EQ(batchMan.SetCommands(0, 3, &source, BGRP_LOOP), 1);
    const QBatchGroup& g = G(0, 3);
    EXPECT_EQ(g.nUnits, 2);
    EXPECT_EQ(g.units[0], own[0]);
    EXPECT_EQ(g.units[1], own[1]);
    EXPECT_EQ(own[1]->groupID, 3u);
    EXPECT_EQ(g.nCmds, 2);
    EXPECT_EQ(g.current, 0);
    // The flags come from the last argument, with BGRP_ACTIVE added by the call.
    EXPECT_EQ(g.flags, BGRP_LOOP | BGRP_ACTIVE);
    std::vector<OrderBytes> q = OrderWorld::Queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1], Formation(BCMD_MOVE, own[1], kFar, 1));
    OrderWorld::Drop();

    // Copied to a group without units: nothing.
    QBatchGroup attack = OrderWorld::Record({}, {OrderWorld::Command(BCMD_ATTACK, kA)});
    attack.flags = BGRP_ACTIVE;
    batchMan.CopyCommands(0, 4, &attack, &G(0, 4));
    EXPECT_EQ(G(0, 4).nCmds, 0);
    EXPECT_EQ(netMan.fill, 0u);
    // To one with units: its list is replaced, its units stay and the first command goes out.
    batchMan.CopyCommands(0, 3, &attack, &G(0, 3));
    EXPECT_EQ(g.nCmds, 1);
    EXPECT_EQ(g.cmds[0].kind, BCMD_ATTACK);
    // The slots after the new list are cleared too, so the old wait does not linger behind nCmds.
    EXPECT_EQ(g.cmds[1].kind, BCMD_NONE);
    EXPECT_EQ(g.current, 0);
    // Here the flags are the record's own, so the loop set by SetCommands is lost with the old
    // list.
    EXPECT_EQ(g.flags, BGRP_ACTIVE);
    EXPECT_EQ(g.nUnits, 2);
    q = OrderWorld::Queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0], Formation(BCMD_ATTACK, own[0], kA, 0));
    EXPECT_EQ(q[1], Formation(BCMD_ATTACK, own[1], kA, 1));
}

TEST_F(GroupCommands, FindTeleporterTakesTheOwnersNearestInPlay) {
    QBuilding* near = OrderWorld::Teleporter(0, {120, 0, 100});
    QBuilding* far = OrderWorld::Teleporter(0, {160, 0, 100});
    ASSERT_TRUE(near && far);
    // The teleporters are 10 and 50 away from the point in x.
    EXPECT_EQ(batchMan.FindTeleporter({110, 50, 100}, 0), near);
    struct Case {
        const char* what;
        void (*spoil)(QBuilding*);
    };
    // Static because the table holds plain function pointers: a lambda without captures can reach
    // a static local but not an ordinary one.
    static QUnit* s_carrier;
    s_carrier = own[0];
    const Case cases[] = {
        {"carried", [](QBuilding* b) { b->owner = s_carrier; }},
        {"not in use", [](QBuilding* b) { b->inUse = 0; }},
        {"hit points below 0", [](QBuilding* b) { b->hitpoints = -1; }},
        {"another player's", [](QBuilding* b) { b->iPlayer = 1; }},
        {"not a teleporter", [](QBuilding* b) { b->bFlags &= ~BF_TELEPORTER; }},
    };
    // Every condition is broken alone and then put back, so a failure names the one condition the
    // search ignores. A new case that changes another field must save and restore it here as well.
    for (const Case& c : cases) {
        const QGameObj* owner = near->owner;
        const DWORD inUse = near->inUse, flags = near->bFlags;
        const LONG hp = near->hitpoints;
        const BYTE player = near->iPlayer;
        c.spoil(near);
        EXPECT_EQ(batchMan.FindTeleporter({110, 0, 100}, 0), far) << c.what;
        near->owner = const_cast<QGameObj*>(owner);
        near->inUse = inUse;
        near->bFlags = flags;
        near->hitpoints = hp;
        near->iPlayer = player;
    }
    far->Release(0);
    near->Release(0);
    EXPECT_EQ(batchMan.FindTeleporter({110, 0, 100}, 0), nullptr);
}

TEST_F(GroupCommands, ResumeWaypointSendsAUnitBackToItsGroupsAttack) {
    List(1, {OrderWorld::Command(BCMD_ATTACK, kFar), OrderWorld::Command(BCMD_PORTAL_ATTACK, kFar),
             OrderWorld::Command(BCMD_MOVE, kFar)},
         {own[0], own[1]});
    batchMan.ResumeWaypoint(own[1]);
    std::vector<OrderBytes> q = OrderWorld::Queued();
    ASSERT_EQ(q.size(), 1u);
    // The unit returns to the place of its slot in the group, 1, although it is the only one sent.
    EXPECT_EQ(q[0], Formation(BCMD_ATTACK, own[1], kFar, 1));
    OrderWorld::Drop();

    // Portal Attack: through the teleporter when it is nearer to the unit than the point.
    G(0, 1).current = 1;
    QBuilding* entry = OrderWorld::Teleporter(0, {110, 0, 100});
    QBuilding* exit = OrderWorld::Teleporter(0, {190, 0, 100});
    ASSERT_TRUE(entry && exit);
    batchMan.ResumeWaypoint(own[1]);
    EXPECT_EQ(netMan.fill, 0u);
    EXPECT_EQ(own[1]->pPortal, exit);
    EXPECT_NE(own[1]->u2Flags & U2_ATTACK_MOVE, 0u);
    own[1]->Stop();
    // At x = 205 the point is 5 away and the nearest teleporter, at 190, is 15 away, so the unit
    // attack-moves straight there. From its start near 100 the entry at 110 was much nearer than
    // the point at 200.
    own[1]->SetPosition({205, 0, 100}, 1);  // nearer the point
    batchMan.ResumeWaypoint(own[1]);
    q = OrderWorld::Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0], Formation(BCMD_ATTACK, own[1], kFar, 1));
    EXPECT_EQ(own[1]->pPortal, nullptr);
    OrderWorld::Drop();

    G(0, 1).current = 2;
    batchMan.ResumeWaypoint(own[1]);
    EXPECT_EQ(netMan.fill, 0u);
    G(0, 1).current = 0;
    // The current command is an attack again, so the empty queue is due to the unit missing from
    // the group's list, not to the kind.
    batchMan.ResumeWaypoint(own[2]);  // not listed
    EXPECT_EQ(netMan.fill, 0u);
}

TEST_F(GroupCommands, ContinueAfterPortalGoesOnAloneOrWithTheWholeGroup) {
    List(1, {OrderWorld::Command(BCMD_PORTAL_MOVE, kFar), OrderWorld::Command(BCMD_PORTAL_ATTACK, kFar),
             OrderWorld::Command(BCMD_MOVE, kFar)},
         {own[0], own[1]});
    for (LONG c : {0, 1}) {
        const BYTE kind = c == 0 ? BCMD_MOVE : BCMD_ATTACK;
        G(0, 1).current = c;
        // With 0 the unit that arrived goes on by itself: a portal move continues as a plain move
        // and a portal attack as an attack-move, to its own slot's place.
        batchMan.ContinueAfterPortal(own[1], 0);
        std::vector<OrderBytes> q = OrderWorld::Queued();
        ASSERT_EQ(q.size(), 1u) << c;
        EXPECT_EQ(q[0], Formation(kind, own[1], kFar, 1)) << c;
        OrderWorld::Drop();
        // All: the command again for the whole group (no teleporter: a portal attack
        // attack-moves, a portal move sends nothing).
        batchMan.ContinueAfterPortal(own[1], 1);
        q = OrderWorld::Queued();
        if (c == 0) {
            EXPECT_TRUE(q.empty());
        } else {
            ASSERT_EQ(q.size(), 2u);
            EXPECT_EQ(q[0], Formation(BCMD_ATTACK, own[0], kFar, 0));
        }
        OrderWorld::Drop();
    }
    QBuilding* entry = OrderWorld::Teleporter(0, {110, 0, 100});
    QBuilding* exit = OrderWorld::Teleporter(0, {190, 0, 100});
    ASSERT_TRUE(entry && exit);
    G(0, 1).current = 0;
    // With teleporters in place, passing own[1] sends own[0] through as well, which shows that 1
    // issues the command for the group and not just for the unit given.
    batchMan.ContinueAfterPortal(own[1], 1);
    EXPECT_EQ(own[0]->pPortal, exit);
    EXPECT_EQ(own[1]->pPortal, exit);
    G(0, 1).current = 2;
    // Clears the trip from the step above. A plain move is not a portal command, so neither form
    // of the call may start anything, and pPortal must still be null at the end.
    own[0]->Stop();
    batchMan.ContinueAfterPortal(own[0], 1);
    batchMan.ContinueAfterPortal(own[0], 0);
    EXPECT_EQ(netMan.fill, 0u);
    EXPECT_EQ(own[0]->pPortal, nullptr);
}
