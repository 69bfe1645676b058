// The work that ends an order on arrival, driven through the unit's update: entering a building,
// taking it, collecting a crate and rescuing a prisoner; and the end of a walk beside a building.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/testkit/testkit.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/unit_world.h"
#include "units/building.h"
#include "units/player.h"
#include "units/static_obj.h"
#include "units/unit.h"

using host::testkit::Harness;
using traced::Lines;
using namespace units;

namespace {

// Distances in these tests are measured from here. The .5 puts the hall on the centre of a map
// cell, as with the ring cell's 103.5 used below.
constexpr D3DVECTOR kHallAt = {100.5f, 0, 100.5f};

// The world lasts for a whole test, so cases that run in a loop must release their units and undo
// their changes to a shared building.
struct Arrival : ::testing::Test {
    void SetUp() override {
        // A fatal failure here keeps the test's body from running on a world that did not load.
        ASSERT_TRUE(w.ok);
        w.ground.Finish();
    }
    // A unit `away` east of the hall (or along the diagonal), facing it, walking toward it.
    QUnit* Unit(float away, int player = 0, LONG type = kWalker, bool diagonal = false) {
        // Splits the distance over both axes: 20 along the diagonal is about 14.14 on x and on z.
        const float d = diagonal ? away / std::sqrt(2.0f) : away;
        QUnit* u = w.Unit(type, {kHallAt.x + d, 0, kHallAt.z + (diagonal ? d : 0)}, player);
        // EXPECT and not ASSERT, because ASSERT can return only from a function without a result.
        EXPECT_NE(u, nullptr);
        if (!u) return u;
        D3DVECTOR facing = {diagonal ? -1.0f : -1.0f, 0, diagonal ? -1.0f : 0.0f};
        // On the diagonal the vector is the square root of 2 long; the basis gets a unit vector.
        VecNormalize(&facing);
        u->SetBasis(facing, {0, 1, 0});
        // The goal lies 30 west of the hall's middle, so the walk itself would not end at the
        // hall. If the unit stops there, the order under test stopped it.
        u->SetMoveDest({kHallAt.x - 30, 0, kHallAt.z});
        return u;
    }
    // A hall in play (as its first update leaves it), so that a unit may take it as its target.
    QBuilding* Hall(int player = 0, LONG type = kHall) {
        QBuilding* b = w.Building(type, kHallAt, player);
        EXPECT_NE(b, nullptr);
        if (b) b->instFlags &= ~OBJ_NOT_TARGET;
        return b;
    }
    // The trace line expected when the panel of this object is refreshed; the object appears by
    // its pool index.
    static std::string Refresh(const QObject* o) { return "QUIMan::Refresh(" + std::to_string(o->poolIndex) + ", 0)"; }
    // Frames until the unit stands (at most `limit`): their number.
    static int WalkUntilItStands(QUnit* u, int limit = 200) {
        int frames = 0;
        // The limit keeps a unit that never stands from hanging the test; the result is then the
        // limit itself.
        while (u->fstr && frames < limit) {
            u->Update();
            ++frames;
        }
        return frames;
    }
    // Members are built in this order and destroyed in reverse, so the harness is there before the
    // world and outlives it.
    Harness h;
    UnitWorld w;
    NamedEventSounds sounds;
};

}  // namespace

TEST_F(Arrival, AUnitEntersWithinReachOfTheBuildingAndIsCarriedByIt) {
    QBuilding* hall = Hall();
    struct Case {
        const char* what;
        // The reach is 1.4 x 2 = 2.8, so 2.75 is just inside and 2.85 just outside.
        float away;
        std::function<void(QUnit*, QBuilding*)> set;
        // `stops` means the order is dropped and the unit stands without having entered. With both
        // false the order is kept and the unit walks on.
        bool enters, stops;
    } cases[] = {
        {"at 2.75, within 1.4 x 2", 2.75f, nullptr, true, false},
        {"at 2.85", 2.85f, nullptr, false, false},
        {"a building that holds five", 2.75f, [](QUnit*, QBuilding* b) { b->nPassengers = kMaxPassengers; }, false, true},
        {"a building no longer active", 2.75f, [](QUnit*, QBuilding* b) { b->hitpoints = -1; }, false, true},
        {"a unit with 0 hit points", 2.75f, [](QUnit* u, QBuilding*) { u->hitpoints = 0; }, false, false},
        {"a unit already carried", 2.75f, [](QUnit* u, QBuilding* b) { u->owner = b; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(c.away);
        // Set by hand and not through Enter(), so the helper's goal beyond the hall stays in
        // force.
        u->pEnterBuilding = hall;
        if (c.set) c.set(u, hall);
        const float x = u->vPos.x;
        // Cleared after the set-up, so the trace holds just what this one update calls.
        host::ClearTrace();
        u->Update();
        if (c.enters) {
            EXPECT_EQ(u->fstr, 0u);
            EXPECT_EQ(u->IsCurrentAction(ACTION_IDLE), 1);
            EXPECT_EQ(u->owner, hall);
            EXPECT_EQ(hall->nPassengers, 1);
            EXPECT_EQ(hall->pPassengers[0], u);
            EXPECT_NE(u->oFlags & OF_INVULNERABLE, 0u);
            EXPECT_EQ(traced::Calls({"QUIMan::Refresh"}), Lines{Refresh(hall)});
            // Entering ends the update before the walk can move the unit.
            EXPECT_EQ(u->vPos.x, x);  // the update ended there
        } else {
            EXPECT_EQ(hall->nPassengers == 1 && hall->pPassengers[0] == u, false);
            EXPECT_EQ(u->pEnterBuilding, c.stops ? nullptr : hall);
            EXPECT_EQ(u->fstr == 0u, c.stops);
        }
        // The hall serves all the cases, so its slot, count and hit points are put back, and the
        // unit is taken out of it before its release; otherwise the hall would keep a pointer to a
        // released unit.
        hall->pPassengers[0] = nullptr;
        hall->nPassengers = 0;
        hall->hitpoints = 100;
        u->owner = nullptr;
        u->Release(0);
    }
}

// The walk toward a building ends beside its ring cell, outside the reach of 1.4 x its footprint
// radius; a unit that stands there goes in, or takes the building, on the next frame.
TEST_F(Arrival, AWalkThatEndsBesideTheRingEntersOrCapturesOnTheNextFrame) {
    struct Case {
        const char* what;
        bool capture, diagonal;
        // A ring cell lies 3 from the hall along an axis (103.5 - 100.5). Three out on both axes
        // is about 4.24, so the diagonal walk ends farther away.
        float nearest, farthest;  // where the walk ends
    } cases[] = {
        {"entering along the x axis", false, false, 3.5f, 4.0f},
        {"entering along the diagonal", false, true, 4.7f, 5.2f},
        {"capturing along the diagonal", true, true, 4.7f, 5.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture needs another side's hall, entering needs the unit's own.
        QBuilding* hall = Hall(c.capture ? 1 : 0);
        MarkOccupancyOf(hall);
        QUnit* u = Unit(20, 0, kWalker, c.diagonal);
        if (c.capture)
            u->Capture(hall);
        else
            u->Enter(hall);
        WalkUntilItStands(u);
        const float d = PlanarDistance(u->vPos, hall->vPos);
        EXPECT_GE(d, c.nearest);
        EXPECT_LE(d, c.farthest);
        // Beyond the reach of 2.8, so what happens on the next frame cannot come from the plain
        // distance check.
        EXPECT_GT(d, 2.8f);
        // The frame that ends the walk does not yet carry the unit in.
        EXPECT_EQ(u->owner, nullptr);
        u->Update();
        if (c.capture) {
            EXPECT_EQ(hall->iPlayer, 0);
            EXPECT_EQ(u->uFlags & UF_CAPTURING, 0u);
        } else {
            EXPECT_EQ(u->owner, hall);
        }
        // The link between the two is cut before either is released.
        u->owner = nullptr;
        hall->nPassengers = 0;
        u->Release(0);
        hall->Release(0);
    }
    // A unit that stands away from its goal, or whose goal is no ring cell of the building, waits.
    QBuilding* hall = Hall();
    MarkOccupancyOf(hall);
    struct Wait {
        const char* what;
        // The hall is at x 100.5. In the first case the unit is 1.1 from its goal; in the second
        // it is 0.5 away, but the goal is 4 out instead of 3; in the third it is 0.4 away, but the
        // goal is 0.1 off the centre at 103.5.
        D3DVECTOR at, goal;
    } waits[] = {
        {"farther than its radius from the ring cell", {104.6f, 0, 100.5f}, {103.5f, 0, 100.5f}},
        {"a goal outside the ring", {105.0f, 0, 100.5f}, {104.5f, 0, 100.5f}},
        {"a goal off the cell's centre", {104.0f, 0, 100.5f}, {103.6f, 0, 100.5f}},
    };
    for (const Wait& c : waits) {
        SCOPED_TRACE(c.what);
        // Taken straight from the world, because this fixture's own helper would send it walking.
        QUnit* u = w.Unit(kWalker, c.at, 0);
        u->pEnterBuilding = hall;
        u->vMoveDest = c.goal;
        u->Update();
        EXPECT_EQ(u->owner, nullptr);
        EXPECT_EQ(u->pEnterBuilding, hall);
        u->Release(0);
    }
}

TEST_F(Arrival, ACaptureTakesTheBuildingForTheCapturersOwner) {
    // What is not a building in play stops the capturer at once.
    for (bool unit : {true, false}) {
        QUnit* u = Unit(10);
        QBuilding* gone = Hall(1);
        gone->hitpoints = -1;
        // Flag and target are set directly, so that the update itself has to find the target
        // unfit.
        u->uFlags |= UF_CAPTURING;
        // One pass aims at a live unit, which is no building; the other at a building with -1 hit
        // points.
        u->target = unit ? static_cast<QGameObj*>(Unit(40, 1)) : gone;
        u->Update();
        EXPECT_EQ(u->fstr, 0u) << unit;
        EXPECT_EQ(u->uFlags & UF_CAPTURING, 0u);
        EXPECT_EQ(u->target, nullptr);
    }
    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        // The former owner is never the capturer: side 1 loses the hall to 0, side 2 loses it to
        // 1.
        QBuilding* hall = Hall(player == 0 ? 1 : 2);
        // Both riders start at the hall's middle, so the distance checked below can come only from
        // being put out.
        QUnit* riders[2] = {Unit(0, hall->iPlayer), Unit(0, hall->iPlayer)};
        for (QUnit* r : riders) {
            r->owner = hall;
            hall->pPassengers[hall->nPassengers++] = r;
        }
        // Bound before the capture, since hall->iPlayer names the new owner afterwards.
        QPlayer& former = g_players[hall->iPlayer];
        former.nSlavesTotal = 10;
        former.nSlavesWorking = 0;
        // Leaves the former owner 6 free slaves of 10; the capture must bring that back to 10.
        ASSERT_EQ(hall->TakeSlaves(4), 1);
        QUnit* u = Unit(2.75f, player);
        u->Capture(hall);
        host::ClearTrace();
        u->Update();
        EXPECT_EQ(hall->iPlayer, player);
        EXPECT_EQ(hall->nSlaves, 0);
        EXPECT_EQ(former.nSlavesTotal - former.nSlavesWorking, 10);  // the slaves went back
        EXPECT_EQ(hall->nPassengers, 0);
        for (QUnit* r : riders) {
            EXPECT_EQ(r->owner, nullptr);
            // Just under 4, to leave room for rounding.
            EXPECT_GE(PlanarDistance(r->vPos, hall->vPos), 3.99f);
        }
        EXPECT_EQ(u->uFlags & UF_CAPTURING, 0u);
        EXPECT_EQ(u->target, nullptr);
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(traced::Calls({"EVSOUND_Play"}),
                  player == 0 ? Lines{"EVSOUND_Play(SNDEvBuildingCaptured)"} : Lines{});
        // Frees the place for the next pass, which puts its hall on the same spot.
        hall->Release(0);
    }
}

TEST_F(Arrival, ACollectorTakesTheCratesYieldsHome) {
    struct Case {
        const char* what;
        // The limit lies between the two distances, so one collects and the other walks on.
        float away;
        bool yieldBits;
        bool collects;
    } cases[] = {
        {"at 1.95, within the two radii + 0.5", 1.95f, true, true},
        {"at 2.05", 2.05f, true, false},
        {"a crate without yield bits", 1.95f, false, true},
    };
    QPlayer& p = g_players[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStatic* crate = w.Static(kCrate, kHallAt);
        ASSERT_NE(crate, nullptr);
        // The mask covers five bits, one for each resource amount. 0x50 sets the first and the
        // third, which are the amounts 0 and 2 that get paid below.
        EXPECT_EQ(crate->instFlags & 0x1F0, 0x50u);
        // Such a crate is still collected and used up, but pays nothing.
        if (!c.yieldBits) crate->instFlags &= ~0x1F0u;
        QUnit* u = Unit(c.away);
        u->Collect(crate);
        // Reset for each case, as an earlier crate may have paid in.
        for (LONG& a : p.resAmount) a = 1000;
        u->Update();
        EXPECT_EQ(crate->inUse, c.collects ? 0u : 1u);
        const bool paid = c.collects && c.yieldBits;
        EXPECT_EQ(p.resAmount[0], paid ? 1050 : 1000);
        EXPECT_EQ(p.resAmount[2], paid ? 1060 : 1000);
        for (int r : {1, 3, 4})
            EXPECT_EQ(p.resAmount[r], 1000) << r;
        EXPECT_EQ(u->uFlags & UF_COLLECTING, c.collects ? 0u : UF_COLLECTING);
        EXPECT_EQ(u->fstr == 0u, c.collects);
        // A collected crate has already left play and must not be released a second time.
        if (crate->inUse) crate->Release(0);
        u->Release(0);
    }
    // The sum cannot run past the largest amount.
    QStatic* crate = w.Static(kCrate, kHallAt);
    // The yield belongs to the crate's type and not to this crate, so it is kept here and put back
    // after the check.
    const LONG food = crate->def->yield[0];
    crate->def->yield[0] = 100;
    // Only 47 below the largest 32-bit amount, so a yield of 100 must stop at 2147483647 instead
    // of wrapping.
    p.resAmount[0] = 2147483600;
    QUnit* u = Unit(1.5f);
    u->Collect(crate);
    u->Update();
    EXPECT_EQ(p.resAmount[0], 2147483647);
    crate->def->yield[0] = food;
    // A crate no longer in play stops the collector.
    QStatic* gone = w.Static(kCrate, kHallAt);
    u->Collect(gone);
    // Released after the order was given, so the collector still points at a crate that is out of
    // play.
    gone->Release(0);
    u->Update();
    EXPECT_EQ(u->fstr, 0u);
    EXPECT_EQ(u->uFlags & UF_COLLECTING, 0u);
}

TEST_F(Arrival, ACollectorOfAUnitAimsAnewWhenItTookAPathOrTheCollectorHasNone) {
    struct Case {
        const char* what;
        bool targetFollowedPath;
        LONG pathPoints;
        bool reaims;
    } cases[] = {
        {"a target that followed a searched path", true, 3, true},
        {"a collector without path points", false, 0, true},
        {"a collector on its path, a target that took none", false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some 40 from the hall, so the collector is nowhere near reaching it in this step.
        QUnit* t = w.Unit(kWalker, {140.5f, 0, 110.5f}, 0);
        if (c.targetFollowedPath) t->u2Flags |= U2_FOLLOWED_PATH;
        QUnit* u = Unit(10);
        u->Collect(t);
        // Set after Collect(), so that the order cannot overwrite the values the case needs.
        u->nPathPoints = c.pathPoints;
        // A goal that is not the target's place: if the two match afterwards, the step has aimed
        // anew.
        u->vMoveDest = {0, 0, 0};
        // Called alone, without the rest of the update, so that no walking changes the goal as
        // well.
        u->StepCollect();
        EXPECT_EQ(u->vMoveDest.x == t->vPos.x && u->vMoveDest.z == t->vPos.z, c.reaims);
        t->Release(0);
        u->Release(0);
    }
}

TEST_F(Arrival, ARescuedPrisonerJoinsTheRescuersSideInItsOwnColours) {
    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        // Side 3 is the one whose units can be rescued; the loop further down tries the others.
        QUnit* prisoner = w.Unit(kWalker, kHallAt, 3);
        // Kept from before the rescue, because the side changes and the colour must not.
        const BYTE colour = prisoner->colour;
        QUnit* u = Unit(2.4f, player);
        u->Rescue(prisoner);
        host::ClearTrace();
        u->Update();
        EXPECT_EQ(prisoner->iPlayer, player);
        EXPECT_EQ(prisoner->colour, colour);
        EXPECT_EQ(u->uFlags & UF_RESCUING, 0u);
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(traced::Calls({"EVSOUND_Play"}), player == 0 ? Lines{"EVSOUND_Play(SNDEvUnitRescued)"} : Lines{});
        prisoner->Release(0);
        u->Release(0);
    }
    // A unit of any other side is walked to instead.
    for (int side : {0, 1, 2, 4}) {
        QUnit* other = w.Unit(kWalker, kHallAt, side);
        QUnit* u = Unit(10);
        u->Rescue(other);
        // Moved after the order, so a goal at z 105.5 shows that the update aimed at the new place
        // and not at the 100.5 of the order.
        other->SetPosition({kHallAt.x, 0, kHallAt.z + 5}, 1);
        u->Update();
        EXPECT_EQ(other->iPlayer, side);
        EXPECT_EQ(u->fstr, FSTR_WALK) << side;
        EXPECT_EQ(u->vMoveDest.z, other->vPos.z);
        // The rescue is given up although the unit goes on: what remains is a plain walk.
        EXPECT_EQ(u->uFlags & UF_RESCUING, 0u);
        other->Release(0);
        u->Release(0);
    }
    // A prisoner no longer in play stops the rescuer.
    QUnit* gone = w.Unit(kWalker, kHallAt, 3);
    QUnit* u = Unit(10);
    u->Rescue(gone);
    // Done after the order, so the update meets a prisoner who was lost on the way.
    gone->hitpoints = -1;
    u->Update();
    EXPECT_EQ(u->fstr, 0u);
    EXPECT_EQ(u->uFlags & UF_RESCUING, 0u);
}
