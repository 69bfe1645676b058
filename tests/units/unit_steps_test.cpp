// The steps of a unit's frame between its death and its movement: particles, the targetable
// flag, the minimap reveal, the speed, a lost teleporter, and a swimmer's way into and out of
// liquid; and the animations that movement chooses.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/testkit/testkit.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "tests/units/unit_world.h"
#include "units/unit.h"
#include "world/particle_system.h"

using host::testkit::Harness;
using namespace units;

namespace {

// Members are built in the order declared, so the harness is up before the world and outlives it.
// SetUp asserts w.ok, so a world that failed to build stops the test before its body runs.
struct Steps : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    // The tests write these globals by hand. They outlive the fixture, so a tick flag or test mode
    // left set would change the updates of whichever test runs next.
    void TearDown() override {
        g_bHalfSecondTick = 0;
        g_halfSecondCount = 0;
        g_bTestMode = 0;
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and need a void function.
    QUnit* Unit(LONG type, const D3DVECTOR& at = {100.5f, 0, 100.5f}, int player = 0) {
        QUnit* u = w.Unit(type, at, player);
        EXPECT_NE(u, nullptr);
        return u;
    }
    // rfind with position 0 can match only at the start, so this keeps the trace lines that begin
    // with the prefix. It reads all lines since the last ClearTrace, so callers clear first.
    static std::vector<std::string> Traced(const char* prefix) {
        std::vector<std::string> out;
        for (const std::string& t : host::TraceLines())
            if (t.rfind(prefix, 0) == 0) out.push_back(t);
        return out;
    }
    Harness h;
    UnitWorld w;
};

}  // namespace

TEST_F(Steps, AParticleUnitInViewBurstsOnTheFramesWhoseDrawGivesFive) {
    w.ground.Finish();
    QUnit* u = Unit(kHeavy);
    u->uFlags |= UF_PARTICLES;
    u->oFlags |= OF_ALWAYS_VISIBLE;  // in the local player's vision
    int bursts = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The test draws the numbers itself, then seeds again so that Update draws the same ones.
        // The order matters: the first draw decides whether there is a burst, the second gives the
        // x offset and the third the z offset. Another draw inside Update ahead of these would
        // shift them all.
        host::srand(seed);
        // A draw of 25 leaves 5 and bursts; 26 leaves 6 and does not.
        const bool due = (host::rand() & 0xFFFF) % 10 == 5;
        // Maps a draw of 0 to -1 and 32767 to +1, so the burst lies within 1 of the centre on
        // either axis. The origins are compared exactly, so the arithmetic has to round as the
        // unit's own does.
        const float dx = (2.0f * static_cast<float>(host::rand()) / 32767.0f - 1.0f) * 2.0f * 0.5f;
        const float dz = (2.0f * static_cast<float>(host::rand()) / 32767.0f - 1.0f) * 2.0f * 0.5f;
        const LONG before = g_procMan.particleSystems.count;
        host::srand(seed);
        u->Update();
        ASSERT_EQ(g_procMan.particleSystems.count, before + (due ? 1 : 0)) << seed;
        if (!due) continue;
        ++bursts;
        // The last entry of the active list is the system just added; it holds an index into
        // objects, not the object itself.
        const QParticleSystem& p =
            g_procMan.particleSystems.objects[g_procMan.particleSystems.active[g_procMan.particleSystems.count - 1]];
        EXPECT_EQ(p.kind, 18u);
        EXPECT_EQ(p.origin.x, u->vCentre.x + dx) << seed;
        EXPECT_EQ(p.origin.y, u->vCentre.y);
        EXPECT_EQ(p.origin.z, u->vCentre.z + dz) << seed;
    }
    // Without this the loop would pass even if no seed from 1 to 40 had been due.
    EXPECT_GT(bursts, 0);
    // Out of vision, or dead: none.
    u->oFlags &= ~OF_ALWAYS_VISIBLE;
    const LONG before = g_procMan.particleSystems.count;
    // Not seeded again, so the draws run on from seed 40. With about one frame in ten due, 40
    // frames give a missing vision check ample chance to show.
    for (int frame = 0; frame < 40; ++frame)
        u->Update();
    EXPECT_EQ(g_procMan.particleSystems.count, before);
}

TEST_F(Steps, TheTargetableFlagFollowsTheUnitsStateBeforeTheStep) {
    w.ground.Finish();
    struct Case {
        const char* what;
        DWORD oFlags;
        bool carried;
        // A negative value picks the dying setup below as well as being the hit points the unit is
        // given.
        LONG hitpoints;
        bool targetable;
    } cases[] = {
        {"a unit in play", 0, false, 100, true},
        {"one kept out of targeting", OF_NO_TARGET, false, 100, false},
        {"a carried one", 0, true, 100, false},
        {"a dead one", 0, false, -1, false},
    };
    QBuilding* hall = w.Building(kHall, {120.5f, 0, 120.5f}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(kHeavy);
        u->oFlags |= c.oFlags;
        if (c.carried) u->owner = hall;
        // The dead unit gets its flag set by hand, so the case passes only if Update clears it.
        // The death animation and the zero lifetime put it in the state of a unit already dying.
        if (c.hitpoints < 0) {
            u->SetAnimation(ACTION_DIE, 0);
            u->lifetime = 0;
            u->oFlags |= OF_TARGETABLE;
        }
        u->hitpoints = c.hitpoints;
        u->Update();
        EXPECT_EQ((u->oFlags & OF_TARGETABLE) != 0, c.targetable);
        u->owner = nullptr;
        // The inUse check keeps the test from releasing a slot that the update has already given
        // up.
        if (u->inUse) u->Release(0);
    }
}

TEST_F(Steps, LocalUnitsRevealTheMinimapAThirdOnEachOfThreeTicks) {
    w.ground.Finish();
    std::vector<QUnit*> units;
    for (int i = 0; i < 6; ++i)
        units.push_back(Unit(kHeavy, {100.5f + 3 * i, 0, 200.25f}));
    QUnit* other = Unit(kHeavy, {150.5f, 0, 150.5f}, 1);  // pool index 6: another player's
    // The expected lists below are worked out from pool indices, so the units must hold 0 to 5 in
    // order of creation.
    ASSERT_EQ(units[5]->poolIndex, 5);
    // Stands in for the frame loop: sets the tick flag and count, clears the trace, updates all
    // seven units and returns the reveals of that one tick.
    auto tick = [&](DWORD count) {
        g_bHalfSecondTick = 1;
        g_halfSecondCount = count;
        host::ClearTrace();
        for (QUnit* u : units)
            u->Update();
        other->Update();
        return Traced("QMiniMapMan::Reveal");
    };
    // Positions are cut to whole cells: unit 4 stands at x 112.5 and z 200.25, which gives 112 and
    // 200. The 10 is the vision that the test types carry.
    const auto reveal = [&](int i) {
        return "QMiniMapMan::Reveal(0, 10, " + std::to_string(100 + 3 * i) + ", 200)";
    };
    EXPECT_EQ(tick(1), (std::vector<std::string>{reveal(1), reveal(4)}));
    EXPECT_EQ(tick(2), (std::vector<std::string>{reveal(2), reveal(5)}));
    // A unit's turn comes when its pool index modulo 3 equals the count modulo 4. A count of 3
    // matches no remainder, so this tick reveals nothing.
    EXPECT_TRUE(tick(3).empty());
    // The other player's unit has index 6, and 6 modulo 3 is 0, so it would appear here if the
    // player were not checked.
    EXPECT_EQ(tick(4), (std::vector<std::string>{reveal(0), reveal(3)}));  // the fourth tick: count 0
    // Off the tick, with the whole map revealed, carried or inactive: none.
    g_bHalfSecondTick = 0;
    // Count 1 is unit 1's turn, so the cleared tick flag is the one thing that holds it back.
    g_halfSecondCount = 1;
    host::ClearTrace();
    units[1]->Update();
    EXPECT_TRUE(Traced("QMiniMapMan::Reveal").empty());
    g_bTestMode = 1;
    EXPECT_TRUE(tick(1).empty());
    g_bTestMode = 0;
    // Units 1 and 4 are the two due on count 1. One is carried and the other inactive, so a single
    // empty tick covers both conditions.
    units[1]->owner = units[0];
    units[4]->oFlags |= OF_INACTIVE;
    EXPECT_TRUE(tick(1).empty());
    units[1]->owner = nullptr;
}

TEST_F(Steps, TheSpeedOfTheWayTheUnitMoves) {
    w.ground.Finish();
    struct Case {
        const char* what;
        DWORD fstr, oFlags, uFlags;
        float speed;
        // The steer limit is the base 10 logarithm of the speed, with a floor of 0.05: speed 10
        // gives 1, 100 gives 2, the slowed 5 gives 0.69897, and 1 gives 0, raised to 0.05. With no
        // drive it keeps its earlier value.
        float steer;
    } cases[] = {
        {"on the ground", 2, 0, 0, 10, 1.0f},
        {"in liquid", 2, OF_IN_LIQUID, 0, 1, 0.05f},
        {"flying", 2, OF_FLYING, 0, 100, 2.0f},
        {"slowed", 2, 0, UF_SLOWED, 5, 0.69897f},
        {"no drive", 0, 0, 0, 0, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(kHeavy);
        // Three speeds a factor of ten apart show which one was chosen. Slowing halves the land
        // speed, 10 to 5.
        u->speedLand = 10;
        u->speedLiquid = 1;
        u->speedAir = 100;
        // A value that none of the driven cases yields, so the case without a drive shows that the
        // limit was left alone.
        u->steerLimit = 0.7f;
        u->oFlags |= c.oFlags;
        u->uFlags |= c.uFlags;
        u->fstr = c.fstr;  // a drive bit that the movement step does not steer by
        u->Update();
        EXPECT_EQ(u->speed, c.speed);
        EXPECT_EQ(u->moveSpeed, c.speed);
        EXPECT_NEAR(u->steerLimit, c.steer, 1e-5f);
        u->Release(0);
    }
}

TEST_F(Steps, ATeleporterGoneLeavesItsTravellerStandingWhereItIs) {
    w.ground.Finish();
    struct Case {
        const char* what;
        int player;
        DWORD groupID, uFlags;
        // Going on takes both a human player and a group other than 0; rows two and three each
        // remove one of these. Levelling depends on UF_KEEP_SLOPE alone.
        bool continues, levelled;
    } cases[] = {
        {"a human player's grouped unit goes on with its group", 0, 3, 0, true, true},
        {"a computer player's grouped unit", 1, 3, 0, false, true},
        {"an ungrouped unit that keeps the ground's slope", 0, 0, UF_KEEP_SLOPE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(kHeavy, {100.5f, 0, 100.5f}, c.player);
        QBuilding* portal = w.Building(kHall, {130.5f, 0, 130.5f}, c.player);
        u->uFlags |= UF_TELEPORT_TRIP | c.uFlags;
        u->pPortal = portal;
        u->groupID = c.groupID;
        u->SetMoveDest({130.5f, 0, 130.5f});
        // Tilts the unit so that its forward vector has a y part; otherwise the levelled check
        // would hold without any levelling.
        u->Pitch(0.2f);
        const WORD index = u->poolIndex;
        // The portal goes while the traveller still points at it, which is the state the next
        // Update has to notice. The trace is cleared afterwards so that only that update's lines
        // are compared.
        portal->Release(1);
        host::ClearTrace();
        u->Update();
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(u->IsCurrentAction(ACTION_IDLE), 1);
        EXPECT_EQ(u->uFlags & UF_TELEPORT_TRIP, 0u);
        EXPECT_EQ(u->pPortal, nullptr);
        EXPECT_EQ(u->vF.y == 0.0f, c.levelled);
        EXPECT_EQ(Traced("ContinueAfterPortal"),
                  c.continues ? std::vector<std::string>{"ContinueAfterPortal(" + std::to_string(index) + ", 1)"}
                              : std::vector<std::string>{});
        EXPECT_EQ(u->vPos.x, 100.5f);  // the update ended there
        u->Release(0);
    }
}

TEST_F(Steps, ASwimmerSwimsInLiquidAndWalksOutOfIt) {
    // Painting starts at x 100: six land cells, 100 to 105, then water from 106 to 113.
    w.ground.Paint(100, 100, {"......~~~~~~~~"});
    w.ground.Finish(PaintedGround::Ground::FromPainting);
    QUnit* u = Unit(kSwimmer, {104.5f, 0, 100.5f});
    // Faces the unit along +x, towards its path point, so that it need not turn first.
    u->SetBasis({1, 0, 0}, {0, 1, 0});
    // Into the water along a path point: the first frame whose cell was water sets the flag.
    u->fstr = FSTR_WALK | FSTR_PATH;
    u->nPathPoints = 1;
    u->vPathPoints[0] = {112.5f, 0, 100.5f};
    u->vMoveDest = u->vPathPoints[0];
    // Any value but 0 serves; entering the water must clear it.
    u->reserved1 = 9;
    int entered = 0;
    // At land speed 1 and 0.1 s a frame, the 1.5 from x 104.5 to the water takes about 15 frames,
    // so 60 is only a bound against a hang. The trace is cleared each frame, so the refresh
    // checked below belongs to the frame of entry.
    for (int frame = 0; frame < 60 && !entered; ++frame) {
        host::ClearTrace();
        u->Update();
        if (u->oFlags & OF_IN_LIQUID) entered = frame + 1;
    }
    ASSERT_GT(entered, 0);
    EXPECT_EQ(u->IsCurrentAction(ACTION_SWIM), 1);
    EXPECT_EQ(Traced("QUIMan::Refresh"), std::vector<std::string>{"QUIMan::Refresh(" + std::to_string(u->poolIndex) + ", 0)"});
    EXPECT_EQ(u->reserved1, 0u);
    EXPECT_EQ(u->speed, 0.0f);
    // Back onto land.
    u->SetBasis({-1, 0, 0}, {0, 1, 0});
    // Entering the water stopped the unit, so the way back needs its drive bits, path and index
    // set anew.
    u->fstr = FSTR_WALK | FSTR_PATH;
    u->nPathPoints = 1;
    u->iPathPoint = 0;
    u->vPathPoints[0] = {101.5f, 0, 100.5f};
    u->vMoveDest = u->vPathPoints[0];
    int left = 0;
    for (int frame = 0; frame < 200 && !left; ++frame) {
        u->Update();
        if (!(u->oFlags & OF_IN_LIQUID)) left = frame + 1;
    }
    ASSERT_GT(left, 0);
    EXPECT_EQ(u->IsCurrentAction(ACTION_WALK), 1);
    // A submerged swimmer passes the water's edge without either.
    QUnit* diver = Unit(kDiver, {108.5f, -2, 100.5f});
    diver->oFlags |= OF_IN_LIQUID;
    diver->SetAnimation(ACTION_FIRE, 1);
    // Over a water cell with the flag off, the diver stands where the swimmer stood on its frame
    // of entry. The fire animation would give way to swimming if the same step were taken.
    diver->oFlags &= ~OF_IN_LIQUID;
    diver->fstr = FSTR_WALK | FSTR_PATH;
    diver->nPathPoints = 1;
    diver->vPathPoints[0] = {112.5f, -2, 100.5f};
    host::ClearTrace();
    diver->Update();
    EXPECT_EQ(diver->IsCurrentAction(ACTION_FIRE), 1);
    EXPECT_TRUE(Traced("QUIMan::Refresh").empty());
}

TEST_F(Steps, MovementChoosesItsAnimationsByFlyingLiquidSwimmingAndDiving) {
    w.ground.Finish();
    struct Case {
        const char* what;
        LONG type;
        DWORD oFlags;
        int move, idle;
    } cases[] = {
        {"a walker on the ground", kWalker, 0, ACTION_WALK, ACTION_IDLE},
        {"a walker in liquid", kWalker, OF_IN_LIQUID, ACTION_WALK, ACTION_IDLE},
        {"a flyer", kFlyer, 0, ACTION_FLY, ACTION_IDLE},
        {"a swimmer in liquid", kSwimmer, OF_IN_LIQUID, ACTION_SWIM, ACTION_SWIM},
        {"a swimmer on the ground", kSwimmer, 0, ACTION_WALK, ACTION_IDLE},
        {"a submerged swimmer in liquid", kDiver, OF_IN_LIQUID, ACTION_SWIM, ACTION_IDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(c.type);
        u->oFlags |= c.oFlags;
        // Starts from an action that is neither the move nor the idle one, so the first call has
        // to change it.
        u->SetAnimation(ACTION_FIRE, 1);
        u->PlayMoveAnimation();
        EXPECT_EQ(u->IsCurrentAction(c.move), 1);
        // A mark: starting the animation again would reset the time, so finding 1 afterwards
        // proves that it was left running.
        u->animTime = 1;
        u->PlayMoveAnimation();  // current: not started again
        EXPECT_EQ(u->animTime, 1.0f);
        u->PlayIdleAnimation();
        EXPECT_EQ(u->IsCurrentAction(c.idle), 1);
        u->animTime = 1;
        u->PlayIdleAnimation();
        EXPECT_EQ(u->animTime, 1.0f);
        u->Release(0);
    }
    // While a variant of action 0 plays, action 0 is current.
    QUnit* v = Unit(kVariants);
    // Different seeds let the random pick fall on either Stand1 or Stand2; both must count as
    // action 0, or standing units would restart their animation.
    for (unsigned seed = 1; seed < 8; ++seed) {
        host::srand(seed);
        v->SetAnimation(ACTION_IDLE, 1);
        v->animTime = 1;
        v->PlayIdleAnimation();
        EXPECT_EQ(v->animTime, 1.0f) << seed;
    }
    // ClearMovement ends every drive.
    v->fstr = FSTR_WALK | FSTR_PATH;
    // UF_HOLD is set to show that it survives: ClearMovement takes away UF_WALKING but leaves the
    // hold order.
    v->uFlags |= UF_WALKING | UF_HOLD;
    v->speed = 3;
    v->nPathPoints = 4;
    v->iPathPoint = 2;
    v->vVelocity = {1, 2, 3};
    EXPECT_EQ(v->ClearMovement(), 0);
    EXPECT_EQ(v->fstr, 0u);
    EXPECT_EQ(v->uFlags & (UF_WALKING | UF_HOLD), UF_HOLD);
    EXPECT_EQ(v->speed, 0.0f);
    EXPECT_EQ(v->nPathPoints, 0);
    EXPECT_EQ(v->iPathPoint, 0);
    EXPECT_EQ(v->vVelocity.y, 0.0f);
}
