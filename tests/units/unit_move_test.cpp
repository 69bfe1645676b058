// The movement step over whole walks: a straight walk that arrives, a walk round a lake that
// searches on its shore, flyers and submerged units that never search, a unit that gives up near
// its goal, and a unit sent to its own position from a ring cell.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "shell/frame.h"
#include "tests/units/unit_world.h"
#include "units/occupancy.h"
#include "units/unit.h"

using host::testkit::Harness;
using namespace units;

namespace {

struct Walks : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    QUnit* Unit(LONG type, const D3DVECTOR& at, int player = 0) {
        QUnit* u = w.Unit(type, at, player);
        EXPECT_NE(u, nullptr);
        if (u) u->SetBasis({1, 0, 0}, {0, 1, 0});  // facing +x
        return u;
    }
    Harness h;
    UnitWorld w;
};

}  // namespace

TEST_F(Walks, AStraightWalkMovesAtItsSpeedAndArrivesWithinItsRadius) {
    w.ground.Finish();
    QUnit* u = Unit(kWalker, {100, 0, 100});
    u->SetMoveDest({110, 0, 100});
    ASSERT_EQ(u->fstr, FSTR_WALK);
    for (int frame = 1; frame <= 17; ++frame) {
        u->Update();
        ASSERT_EQ(u->fstr, FSTR_WALK) << frame;
        EXPECT_EQ(u->vPos.x, 100.0f + 0.5f * frame) << frame;
        EXPECT_EQ(u->vPos.z, 100.0f);
    }
    u->Update();  // the 18th frame: 1.0 from the goal
    EXPECT_EQ(u->vPos.x, 109.0f);
    EXPECT_EQ(u->fstr, 0u);
    EXPECT_EQ(u->nPathPoints, 0);
    EXPECT_EQ(u->vVelocity.x, 0.0f);
    EXPECT_EQ(u->vF.y, 0.0f);
    EXPECT_EQ(u->IsCurrentAction(ACTION_IDLE), 1);
}

TEST_F(Walks, AWalkAcrossALakeGoesStraightToTheShoreAndRoundTheLakeFromThere) {
    w.ground.Paint(100, 100, {"......~~......", ".....~~~~.....", ".....~~~~.....", "......~~......"});
    w.ground.Finish();  // the lake only in the cells: the ground is flat
    QUnit* u = Unit(kWalker, {95.5f, 0, 101.5f});
    const D3DVECTOR goal = {118.5f, 0, 101.5f};
    u->SetMoveDest(goal);
    bool searched = false, inWater = false;
    int frames = 0;
    for (; frames < 100 && u->fstr; ++frames) {
        const POINT c = {static_cast<LONG>(u->vPos.x), static_cast<LONG>(u->vPos.z)};
        const bool onContour = w.ground.Cell(c.x, c.y) & CELL_EDGE1;
        u->Update();
        // Straight until the first frame whose cell is a contour cell, which searches.
        if (!searched && !onContour) {
            ASSERT_EQ(u->fstr, FSTR_WALK) << frames;
        }
        if (!searched && onContour) {
            EXPECT_EQ(u->fstr & FSTR_PATH, FSTR_PATH);
            EXPECT_EQ(c.x, 104);
            searched = true;
        }
        inWater |= w.ground.Painted(static_cast<int>(u->vPos.x), static_cast<int>(u->vPos.z)) == '~';
    }
    EXPECT_TRUE(searched);
    EXPECT_LT(frames, 100);  // arrived within 10 s
    EXPECT_EQ(u->fstr, 0u);
    const float dx = u->vPos.x - goal.x, dz = u->vPos.z - goal.z;
    EXPECT_LE(dx * dx + dz * dz, 1.0f);
    EXPECT_TRUE(inWater);  // the steering cut the lake's corner cells
}

TEST_F(Walks, FlyersAndSubmergedUnitsNeverSearchAndKeepTheirHeights) {
    w.ground.Paint(100, 100, {"....~~~~~~~~~~~~~~~~...."});
    w.ground.Finish(PaintedGround::Ground::FromPainting);
    MarkOccupancy(112.5f, 0, 100.5f, 1);  // a footprint in the way too (over the water)
    {
        SCOPED_TRACE("a flyer of travel height 200 goes no higher than 150");
        UnitWorld::Type(kFlyer)->flyHeight = 200;
        QUnit* u = Unit(kFlyer, {95.5f, 1, 100.5f});
        u->SetMoveDest({130.5f, 0, 100.5f});
        for (int frame = 0; frame < 100 && u->fstr; ++frame) {
            u->Update();
            EXPECT_LE(u->vPos.y, 150.0f);
            EXPECT_EQ(u->fstr & (FSTR_PATH | FSTR_ESCAPE), 0u);
        }
        EXPECT_EQ(u->u2Flags & U2_FOLLOWED_PATH, 0u);  // no search ran
        UnitWorld::Type(kFlyer)->flyHeight = 10;
        u->Release(0);
    }
    {
        SCOPED_TRACE("a flyer of travel height 10 started 1.0 up is at least 5 up after its first move");
        QUnit* u = Unit(kFlyer, {95.5f, 1, 100.5f});
        u->SetMoveDest({130.5f, 0, 100.5f});
        u->Update();
        EXPECT_GE(u->vPos.y, 5.0f);
        int frames = 0;
        for (; frames < 100 && u->fstr; ++frames) {
            u->Update();
            EXPECT_GE(u->vPos.y, 5.0f);
        }
        EXPECT_EQ(u->fstr, 0u);  // it arrived over the lake's far shore
        EXPECT_EQ(u->u2Flags & U2_FOLLOWED_PATH, 0u);
        EXPECT_EQ(u->oFlags & OF_IN_LIQUID, 0u);  // never in liquid
        u->Release(0);
    }
    {
        SCOPED_TRACE("a submerged unit stays between the bottom + 0.5 and the surface less its travel height");
        QUnit* u = Unit(kDiver, {105.5f, -2, 100.5f});
        u->oFlags |= OF_IN_LIQUID;
        u->SetMoveDest({118.5f, -3.8f, 100.5f});  // deeper than it may go
        ASSERT_EQ(u->fstr, FSTR_WALK);
        for (int frame = 0; frame < 60 && u->fstr; ++frame) {
            u->Update();
            EXPECT_GE(u->vPos.y, -kRiverDepth + 0.5f) << frame;
            EXPECT_LE(u->vPos.y, 0.0f - 1.5f) << frame;
        }
        EXPECT_EQ(u->u2Flags & U2_FOLLOWED_PATH, 0u);
        u->Release(0);
    }
}

TEST_F(Walks, AWalkNearItsGoalThatCannotMoveGivesUpAfterTenSeconds) {
    w.ground.Finish();
    g_frameTime = 0.125f;
    struct Case {
        const char* what;
        int player;
    } cases[] = {{"a local unit gets its bits back", 0}, {"a computer unit keeps them", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(kWalker, {100.5f, 0, 100.5f}, c.player);
        u->SetMoveDest({105.5f, 0, 100.5f});
        u->uFlags |= UF_AIRETURNTOSTART;
        u->u2Flags |= U2_ATTACK_MOVE;
        u->speedLand = 0;  // a spell holds it where it stands
        for (int frame = 1; frame <= 80; ++frame) {
            u->Update();
            ASSERT_EQ(u->fstr, FSTR_WALK) << frame;
        }
        EXPECT_EQ(u->moveWaitTime, 10.0f);  // not above 10 yet
        EXPECT_EQ(u->vPos.x, 100.5f);
        u->Update();
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(u->moveWaitTime, 10.125f);
        EXPECT_EQ(u->uFlags & UF_AIRETURNTOSTART, UF_AIRETURNTOSTART);
        EXPECT_EQ(u->u2Flags & U2_ATTACK_MOVE, U2_ATTACK_MOVE);
        u->Release(0);
    }
}

TEST_F(Walks, AUnitOnARingCellSentToItsOwnPositionStopsInThatFrame) {
    w.ground.Finish();
    MarkOccupancy(100.5f, 0, 100.5f, 1);  // the ring at 98 and 102
    QUnit* u = Unit(kWalker, {102.5f, 0, 100.5f});
    ASSERT_NE(w.ground.Cell(102, 100) & CELL_RING, 0);
    u->SetMoveDest(u->vPos);
    ASSERT_EQ(u->fstr, FSTR_WALK);
    u->Update();
    EXPECT_EQ(u->fstr, 0u);
    EXPECT_EQ(u->nPathPoints, 0);
    // Its velocity of the walk's start carried it one frame's step before it arrived.
    EXPECT_EQ(u->vPos.x, 103.0f);
    EXPECT_EQ(u->vPos.z, 100.5f);
}
