// The unit's orders: who may be ordered, the walks, defending and holding, the building site and
// its cancelling, the aim of capturing, collecting, rescuing and entering, the attack by pool
// index, and a builder that goes with its site.
#include <gtest/gtest.h>

#include <functional>

#include "host/testkit/testkit.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/unit_world.h"
#include "units/building.h"
#include "units/city_man.h"
#include "units/player.h"
#include "units/static_obj.h"
#include "units/unit.h"

using host::testkit::Harness;
using traced::Lines;
using namespace units;

namespace {

// Gives units their orders and checks what each order writes, what it refuses and what it gives up
// first. Most tests place a unit at kAt, call one order, and read the flags, the goal, the links
// to buildings or targets and the traced calls, stepping Update where the walk itself matters.
// Builder and site point at each other, so stopping, cancelling or releasing one reaches the
// other, and the last test follows that chain to its end. Objects live in fixed pools, which is
// why released units can still be read and why slot indexes are compared.
constexpr D3DVECTOR kAt = {100.5f, 0, 100.5f};
constexpr D3DVECTOR kGoal = {120.5f, 0, 100.5f};

struct UnitOrders : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        w.ground.Finish();
    }
    // Some of these tests kill units, and the counters are globals that would carry over into the
    // next test.
    void TearDown() override { g_nOwnUnitDeaths = g_nOtherUnitDeaths = 0; }
    QUnit* Unit(LONG type = kBuilder, const D3DVECTOR& at = kAt, int player = 0) {
        QUnit* u = w.Unit(type, at, player);
        EXPECT_NE(u, nullptr);
        // Faces along +x, straight at kGoal, which lies 20 ahead of kAt.
        if (u) u->SetBasis({1, 0, 0}, {0, 1, 0});
        return u;
    }
    QBuilding* Site(const D3DVECTOR& at = kGoal, int player = 0) {
        QBuilding* b = w.Building(kSite, at, player);
        EXPECT_NE(b, nullptr);
        return b;
    }
    // The trace line expected when the interface is refreshed for this object.
    static std::string Refresh(const QObject* o) { return "QUIMan::Refresh(" + std::to_string(o->poolIndex) + ", 0)"; }
    static Lines Refreshes() { return traced::Calls({"QUIMan::Refresh"}); }
    // The unit's record as the level file holds it: every field an order could write.
    static std::string Record(QUnit* u) {
        return RecordBytes([u](host::FILE* f) { return u->SaveRaw(f); });
    }
    // A builder whose construction has begun on its site: carried by it, its constructor.
    static void Constructing(QUnit* u, QBuilding* site) {
        // These four writes form one state. Once construction has begun the site owns the builder;
        // before that it is the other way round, with the site's owner set to the builder, as
        // Build leaves it.
        u->pSite = site;
        site->pConstructor = u;
        u->owner = site;
        u->oFlags |= OF_INVULNERABLE;
    }
    Harness h;
    UnitWorld w;
};

}  // namespace

TEST_F(UnitOrders, AUnitThatIsNotAliveIsLeftAsItWasByEveryOrder) {
    QBuilding* hall = w.Building(kHall, {140.5f, 0, 100.5f}, 1);
    QStatic* crate = w.Static(kCrate, {100.5f, 0, 130.5f});
    QUnit* prisoner = Unit(kWalker, {80.5f, 0, 100.5f}, 3);
    QBuilding* site = Site();
    ASSERT_TRUE(hall && crate && prisoner && site);
    struct Order {
        const char* what;
        std::function<void(QUnit*)> give;
    } orders[] = {
        {"MoveTo", [](QUnit* u) { u->MoveTo(kGoal); }},
        {"AttackMoveTo", [](QUnit* u) { EXPECT_EQ(u->AttackMoveTo(kGoal), 0); }},
        {"Defend", [](QUnit* u) { u->Defend(); }},
        {"Undefend", [](QUnit* u) { u->Undefend(); }},
        {"HoldPosition", [](QUnit* u) { u->HoldPosition(); }},
        {"Build", [&](QUnit* u) { u->Build(site, kGoal); }},
        {"BuildNew", [](QUnit* u) { u->BuildNew(kSite, kGoal); }},
        {"Capture", [&](QUnit* u) { u->Capture(hall); }},
        {"Collect", [&](QUnit* u) { u->Collect(crate); }},
        {"Rescue", [&](QUnit* u) { u->Rescue(prisoner); }},
        {"Enter", [&](QUnit* u) { u->Enter(hall); }},
    };
    struct State {
        const char* what;
        // Each state is undone before the records are compared, so a difference can only come from
        // the order itself.
        std::function<void(QUnit*)> set, unset;
    } states[] = {
        {"a type that takes no orders", [](QUnit* u) { u->oFlags |= OF_NO_ORDERS; },
         [](QUnit* u) { u->oFlags &= ~OF_NO_ORDERS; }},
        {"hit points below 0", [](QUnit* u) { u->hitpoints = -1; }, [](QUnit* u) { u->hitpoints = 100; }},
        {"not in use", [](QUnit* u) { u->inUse = 0; }, [](QUnit* u) { u->inUse = 1; }},
    };
    QUnit* u = Unit();
    // Being in a group matters here: an order that went through would remove the unit from it and
    // leave a trace line.
    u->groupID = 3;
    const std::string siteRecord = RecordBytes([site](host::FILE* f) { return site->SaveRaw(f); });
    for (const State& s : states)
        for (const Order& o : orders) {
            SCOPED_TRACE(std::string(s.what) + ": " + o.what);
            const LONG buildings = g_procMan.buildings.count;
            const std::string before = Record(u);
            s.set(u);
            host::ClearTrace();
            o.give(u);
            s.unset(u);
            EXPECT_EQ(Record(u), before);
            EXPECT_EQ(host::TraceLines(), Lines{});
            // Shows that BuildNew refuses without leaving a building behind.
            EXPECT_EQ(g_procMan.buildings.count, buildings);
        }
    // The orders must not touch the site either, which Build was offered in every state.
    EXPECT_EQ(RecordBytes([site](host::FILE* f) { return site->SaveRaw(f); }), siteRecord);
    EXPECT_EQ(site->owner, nullptr);

    // Stop and CancelBuild still reach a unit that takes no orders, and Build and BuildNew still
    // give up its site before they refuse.
    u->oFlags |= OF_NO_ORDERS;
    u->uFlags |= UF_WALKING;
    u->Stop();
    EXPECT_EQ(u->uFlags & UF_WALKING, 0u);
    u->pSite = site;
    EXPECT_EQ(u->CancelBuild(), 1);
    EXPECT_EQ(site->inUse, 0u);
    // Runs Build first and then BuildNew, each with an old site to lose.
    for (int newSite = 0; newSite < 2; ++newSite) {
        QBuilding* old = Site({150.5f, 0, 150.5f});
        u->pSite = old;
        if (newSite)
            u->BuildNew(kSite, kGoal);
        else
            u->Build(Site(), kGoal);
        EXPECT_EQ(old->inUse, 0u) << newSite;
        EXPECT_EQ(u->pSite, nullptr);
    }
}

TEST_F(UnitOrders, MoveToWalksToThePointAndAUnitThatGaveUpCanBeSentAgain) {
    // An island in a lake that a walker cannot cross.
    w.ground.PaintDisc(160, 100, 12, '~');
    // Painted over the larger disc, this leaves land of radius 3 inside water of radius 12, so the
    // goal itself can be stood on but not reached.
    w.ground.PaintDisc(160, 100, 3, '.');
    w.ground.Finish();
    QUnit* u = Unit(kWalker);
    // Leftovers of an earlier failed walk, which the new order has to clear for the unit to set
    // off.
    u->instFlags |= OBJ_MOVE_GIVEN_UP;
    u->moveWaitTime = 3;
    u->MoveTo({160.5f, 0, 100.5f});
    EXPECT_NE(u->uFlags & UF_WALKING, 0u);
    EXPECT_EQ(u->arrivalRadius, 1.1f);
    EXPECT_EQ(u->instFlags & OBJ_MOVE_GIVEN_UP, 0u);
    EXPECT_EQ(u->fstr, FSTR_WALK);
    EXPECT_EQ(u->moveWaitTime, 0.0f);
    // The bound only keeps a walk that never ends from hanging the test; the check that follows
    // requires the unit to have stopped by itself.
    for (int frame = 0; frame < 200 && u->fstr; ++frame)
        u->Update();
    EXPECT_EQ(u->fstr, 0u);
    EXPECT_NE(u->instFlags & OBJ_MOVE_GIVEN_UP, 0u);  // no way onto the island
    u->MoveTo({100.5f, 0, 130.5f});
    EXPECT_EQ(u->instFlags & OBJ_MOVE_GIVEN_UP, 0u);
    for (int frame = 0; frame < 300 && u->fstr; ++frame)
        u->Update();
    EXPECT_EQ(u->fstr, 0u);
    EXPECT_LE(PlanarDistance(u->vPos, {100.5f, 0, 130.5f}), 1.0f);
}

TEST_F(UnitOrders, AnAttackMoveRemembersItsPointAndALocalStopForgetsIt) {
    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        QUnit* u = Unit(kWalker, kAt, player);
        EXPECT_EQ(u->AttackMoveTo(kGoal), 1);
        // The attack move keeps its point in vBuild, the same field that Build uses for the
        // building's place.
        EXPECT_EQ(u->vBuild.x, kGoal.x);
        EXPECT_EQ(u->vBuild.z, kGoal.z);
        EXPECT_NE(u->uFlags & UF_WALKING, 0u);
        EXPECT_EQ(u->u2Flags & U2_ATTACK_MOVE, U2_ATTACK_MOVE);
        u->Stop();
        // Stop clears the bit for the local player only; a computer player's unit keeps its attack
        // move through it.
        EXPECT_EQ(u->u2Flags & U2_ATTACK_MOVE, player == 0 ? 0u : U2_ATTACK_MOVE);
        u->Release(0);
    }
}

TEST_F(UnitOrders, DefendUndefendAndHoldStopTheUnitAndTakeItOutOfItsGroup) {
    struct Case {
        const char* what;
        std::function<void(QUnit*)> give;
        DWORD uFlags;  // afterwards, of these two
    } cases[] = {
        {"Defend", [](QUnit* u) { u->Defend(); }, UF_AIRETURNTOSTART},
        {"Undefend", [](QUnit* u) { u->Undefend(); }, 0},
        {"HoldPosition", [](QUnit* u) { u->HoldPosition(); }, UF_HOLD | UF_AIRETURNTOSTART},
    };
    for (const Case& c : cases)
        for (DWORD group : {3u, 0u}) {
            SCOPED_TRACE(std::string(c.what) + " in group " + std::to_string(group));
            QUnit* u = Unit(kWalker, {105.5f, 0, 107.5f}, 1);  // a computer unit keeps its post through Stop
            u->groupID = group;
            // Set beforehand so that Undefend has a post to give up and the other two have to
            // leave it standing.
            u->uFlags |= UF_AIRETURNTOSTART;
            u->SetMoveDest(kGoal);
            host::ClearTrace();
            c.give(u);
            EXPECT_EQ(u->fstr, 0u);
            EXPECT_EQ(u->uFlags & (UF_AIRETURNTOSTART | UF_HOLD), c.uFlags);
            // An ungrouped unit causes no removal call.
            EXPECT_EQ(traced::Calls({"RemoveUnit"}),
                      group ? Lines{"RemoveUnit(" + std::to_string(u->poolIndex) + ")"} : Lines{});
            // True for Defend alone, as HoldPosition sets both bits. Defending makes the spot
            // where the unit now stands its post.
            if (c.uFlags == UF_AIRETURNTOSTART) {
                EXPECT_EQ(u->vStartPos.x, 105.5f);
                EXPECT_EQ(u->vStartPos.z, 107.5f);
            }
            u->Release(0);
        }
}

TEST_F(UnitOrders, BuildTakesTheSiteAndWalksToItsPoint) {
    w.ground.PaintCell(150, 100, '~');  // no building stands in water
    struct Case {
        const char* what;
        D3DVECTOR point;
        DWORD u2Flags;
        bool siteInPlay;
        bool takes;
        // The Engineer rank takes a quarter off the building time: 3.0 becomes 2.25.
        float maxBuildTime;
    } cases[] = {
        {"on buildable ground", kGoal, 0, true, true, 3.0f},
        {"an Engineer", kGoal, U2_ENGINEER, true, true, 2.25f},
        {"where no building may stand", {150.5f, 0, 100.5f}, 0, true, false, 0},
        {"a site no longer in play", kGoal, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit();
        u->u2Flags |= c.u2Flags;
        // Every case starts with a previous site, because it is given up even when the new one is
        // then refused.
        QBuilding* old = Site({150.5f, 0, 150.5f});
        u->pSite = old;
        old->owner = u;
        QBuilding* site = Site();
        if (!c.siteInPlay) site->hitpoints = -1;
        // Both clocks start away from 0 to show that taking a site resets them.
        u->siteCheckTime = u->buildTime = 1.5f;
        host::ClearTrace();
        u->Build(site, c.point);
        EXPECT_EQ(old->inUse, 0u);  // the old site given up first
        EXPECT_EQ(u->pSite, c.takes ? site : nullptr);
        if (c.takes) {
            // Until construction begins the site is inactive and does not stand in anyone's way.
            EXPECT_EQ(site->oFlags & (OF_INACTIVE | OF_NOT_OBSTACLE), OF_INACTIVE | OF_NOT_OBSTACLE);
            EXPECT_EQ(site->owner, u);
            EXPECT_EQ(u->maxBuildTime, c.maxBuildTime);
            EXPECT_EQ(u->siteCheckTime, 0.0f);
            EXPECT_EQ(u->buildTime, 0.0f);
            EXPECT_EQ(u->vBuild.x, c.point.x);
            EXPECT_EQ(u->vBuild.z, c.point.z);
            EXPECT_EQ(u->fstr, FSTR_WALK);
            EXPECT_EQ(u->vMoveDest.x, c.point.x);
            // The cancel of the old site refreshes once, the new site once.
            EXPECT_EQ(Refreshes(), (Lines{Refresh(u), Refresh(u)}));
        } else {
            EXPECT_EQ(u->fstr, 0u);
            EXPECT_EQ(site->owner, nullptr);
            EXPECT_EQ(site->oFlags & OF_INACTIVE, 0u);
        }
        u->Release(0);
        // The builder's release may already have released the site it had taken, so this must not
        // release it a second time.
        if (site->inUse) site->Release(0);
    }
}

TEST_F(UnitOrders, BuildNewMakesTheBuildingForTheOwnerAndBuildsIt) {
    QUnit* u = Unit(kBuilder, kAt, 1);
    u->BuildNew(kSite, kGoal);
    ASSERT_NE(u->pSite, nullptr);
    EXPECT_EQ(u->pSite->def->id, kSite);
    EXPECT_EQ(u->pSite->iPlayer, 1);
    EXPECT_EQ(u->pSite->owner, u);
    EXPECT_EQ(u->fstr, FSTR_WALK);
    // Frees the first building and the builder's link to it before the failing attempts below.
    EXPECT_EQ(u->CancelBuild(), 1);
    // Where no building may stand the new building is not left in the world.
    w.ground.PaintCell(150, 100, '~');
    const LONG count = g_procMan.buildings.count;
    u->BuildNew(kSite, {150.5f, 0, 100.5f});
    EXPECT_EQ(u->pSite, nullptr);
    // Compared with the count from just before the order: a building made for a refused place has
    // to be gone again.
    EXPECT_EQ(g_procMan.buildings.count, count);
    // With the building pool full nothing is built.
    while (w.Building(kHall, {300.5f, 0, 300.5f}, 2)) {}
    // The loop above filled the pool until no building could be made, so the order has nothing to
    // build and the unit stays where it is.
    u->BuildNew(kSite, kGoal);
    EXPECT_EQ(u->pSite, nullptr);
    EXPECT_EQ(u->fstr, 0u);
}

TEST_F(UnitOrders, CancelBuildGivesUpThePlanBeforeTheStartAndHalfTheCostsAfterIt) {
    EXPECT_EQ([&] {
        QUnit* gone = Unit();
        // A dead unit cannot cancel, and the 0 returned says so.
        gone->hitpoints = -1;
        return gone->CancelBuild();
    }(), 0);
    struct Case {
        const char* what;
        bool started;
        DWORD u2Flags;
        // The refund does not depend on what was paid, so an Engineer gets back the same amounts
        // as any other builder.
        LONG back[5];
    } cases[] = {
        {"before the start: the city plan's slot, nothing back", false, 0, {0, 0, 0, 0, 0}},
        {"after the start: half of each cost", true, 0, {5, 2, 1, 0, 0}},
        {"an Engineer, who paid less, gets the same", true, U2_ENGINEER, {5, 2, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(kBuilder, kAt, 1);
        u->u2Flags |= c.u2Flags;
        QBuilding* site = Site(kGoal, 1);
        QCity* city = cityMan.NewCity();
        ASSERT_NE(city, nullptr);
        // The plan's entry is made under the building's type and the builder's index.
        ASSERT_EQ(city->AddPlanned(static_cast<DWORD>(kSite), u->poolIndex), 1);
        if (c.started) {
            Constructing(u, site);
        } else {
            u->pSite = site;
            site->owner = u;
        }
        // Two passengers: one is set down beside the site; once the ground round it is gone the
        // other has nowhere to stand and goes.
        QUnit* riders[2] = {Unit(kWalker, kGoal, 1), Unit(kWalker, kGoal, 1)};
        for (QUnit* r : riders) {
            r->owner = site;
            r->oFlags |= OF_INVULNERABLE;
            // The pointer and the walk set here are leftovers of boarding that the set-down must
            // clear.
            r->pEnterBuilding = site;
            r->SetMoveDest(kAt);
            site->pPassengers[site->nPassengers++] = r;
        }
        QPlayer& owner = g_players[1];
        // Reset just before the cancel, so the amounts checked below are 100 plus the refund.
        for (LONG& a : owner.resAmount) a = 100;
        EXPECT_EQ(u->CancelBuild(), 1);
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(owner.resAmount[r], 100 + c.back[r]) << r;
        // Only a cancel before the start gives up the planned entry; after the start it is still
        // there.
        EXPECT_EQ(city->HasPlanned(static_cast<DWORD>(kSite)), c.started ? 1 : 0);
        EXPECT_EQ(site->inUse, 0u);
        EXPECT_EQ(u->pSite, nullptr);
        EXPECT_EQ(u->owner, nullptr);
        EXPECT_EQ(u->oFlags & OF_INVULNERABLE, 0u);
        for (QUnit* r : riders) {
            ASSERT_EQ(r->inUse, 1u);
            EXPECT_EQ(r->owner, nullptr);
            EXPECT_EQ(r->oFlags & OF_INVULNERABLE, 0u);
            EXPECT_EQ(r->pEnterBuilding, nullptr);
            EXPECT_EQ(r->fstr, 0u);
            // Each rider was at the site's own point and has to end up outside the building.
            EXPECT_GE(PlanarDistance(r->vPos, kGoal), 3.99f);
            r->Release(0);
        }
        cityMan.DeleteCity(city);
        u->Release(0);
    }
    // A passenger without a free spot beside the site is released.
    for (int z = 40; z < 200; ++z)
        for (int x = 60; x < 200; ++x) w.ground.PaintCell(x, z, ' ');
    QUnit* u = Unit();
    QBuilding* site = Site();
    Constructing(u, site);
    QUnit* rider = Unit(kWalker, kGoal);
    rider->owner = site;
    site->pPassengers[site->nPassengers++] = rider;
    u->CancelBuild();
    EXPECT_EQ(rider->inUse, 0u);
    EXPECT_EQ(site->inUse, 0u);
}

TEST_F(UnitOrders, CaptureAndEnterAimOnceCollectAndRescueFollowTheirTarget) {
    QBuilding* hall = w.Building(kHall, {140.5f, 0, 100.5f}, 1);
    hall->DropToTerrain(1);
    // Marks the hall's footprint and the ring round it, from which the goal of the walk is chosen.
    MarkOccupancyOf(hall);
    for (bool capture : {true, false}) {
        SCOPED_TRACE(capture ? "Capture" : "Enter");
        QUnit* u = Unit();
        host::ClearTrace();
        if (capture)
            u->Capture(hall);
        else
            u->Enter(hall);
        // The hall is centred on x 140.5 and the unit comes from x 100.5, so the goal is the ring
        // cell 3 short of the centre, in line with the unit.
        EXPECT_EQ(u->vMoveDest.x, 137.5f);  // the ring cell toward the unit
        EXPECT_EQ(u->vMoveDest.z, 100.5f);
        EXPECT_EQ(u->fstr, FSTR_WALK);
        EXPECT_EQ(u->uFlags & UF_CAPTURING, capture ? UF_CAPTURING : 0u);
        // Capturing keeps the hall as the target, while entering keeps it in pEnterBuilding;
        // neither order fills the other's field.
        EXPECT_EQ(u->target, capture ? hall : nullptr);
        EXPECT_EQ(u->pEnterBuilding, capture ? nullptr : hall);
        EXPECT_EQ(Refreshes(), Lines{Refresh(u)});
        u->Release(0);
    }
    QStatic* crate = w.Static(kCrate, {100.5f, 0, 140.5f});
    QUnit* prisoner = Unit(kWalker, {100.5f, 0, 60.5f}, 3);
    prisoner->instFlags &= ~OBJ_NOT_TARGET;  // in play, as its first update leaves it
    for (bool collect : {true, false}) {
        SCOPED_TRACE(collect ? "Collect" : "Rescue");
        QUnit* u = Unit();
        if (collect)
            u->Collect(crate);
        else
            u->Rescue(prisoner);
        QGameObj* t = collect ? static_cast<QGameObj*>(crate) : prisoner;
        EXPECT_EQ(u->target, t);
        // Following a target is a different walking state from FSTR_WALK, which goes to a fixed
        // point.
        EXPECT_EQ(u->fstr, FSTR_TARGET);
        EXPECT_EQ(u->uFlags & (UF_COLLECTING | UF_RESCUING), collect ? UF_COLLECTING : UF_RESCUING);
        EXPECT_EQ(u->IsCurrentAction(ACTION_WALK), 1);
        // The target moves aside; the unit heads for where it now is.
        t->SetPosition({t->vPos.x + 10, 0, t->vPos.z}, 1);
        u->Update();
        EXPECT_EQ(u->vMoveDest.x, t->vPos.x);
        EXPECT_GT(u->vPos.x, kAt.x);
        u->Release(0);
    }
}

TEST_F(UnitOrders, AttackByIndexTakesTheObjectFromItsKindsPool) {
    QUnit* u = Unit();
    QUnit* other = Unit(kWalker, kGoal, 1);
    QBuilding* hall = w.Building(kHall, {140.5f, 0, 100.5f}, 1);
    QStatic* crate = w.Static(kCrate, {100.5f, 0, 140.5f});
    struct Case {
        const char* what;
        // The index is wider than a pool index of 16 bits. Cut down to 16 bits, 0x10000 plus the
        // other unit's index would name that unit, so the range has to be checked on the full
        // value.
        int kind, index;
        QGameObj* target;
    } cases[] = {
        {"a unit", KIND_UNIT, other->poolIndex, other},
        {"a building", KIND_BUILDING, hall->poolIndex, hall},
        {"a static", KIND_STATIC, crate->poolIndex, crate},
        {"a DA, which is no target", KIND_DA, 0, nullptr},
        {"no object", KIND_UNIT, 0xFFFF, nullptr},
        {"beyond the pool", KIND_BUILDING, 256, nullptr},
        {"an index that would wrap into the pool", KIND_UNIT, 0x10000 + other->poolIndex, nullptr},
        {"a negative index", KIND_UNIT, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the target of the round before, which would otherwise hide a lookup that found
        // nothing.
        u->Stop();
        // The result is 1 even when no object is found; only the target tells the two apart.
        EXPECT_EQ(u->AttackByIndex(c.kind, c.index, 1), 1);
        EXPECT_EQ(u->target, c.target);
    }
}

// A constructing builder's Stop releases its site, and the site's release takes the builder: the
// order ends there, and nothing is written into the freed slot.
TEST_F(UnitOrders, AConstructingBuilderGoesWithItsSiteAndItsOrderEndsThere) {
    QBuilding* hall = w.Building(kHall, {140.5f, 0, 140.5f}, 0);
    QBuilding* teleporter = w.Building(kTeleporter, {60.5f, 0, 60.5f}, 0);
    struct Case {
        const char* what;
        std::function<void(QUnit*)> give;
    } cases[] = {
        {"Stop", [](QUnit* u) { u->Stop(); }},
        {"MoveTo", [](QUnit* u) { u->MoveTo(kAt); }},
        {"AttackMoveTo", [](QUnit* u) { u->AttackMoveTo(kAt); }},
        {"HoldPosition", [](QUnit* u) { u->HoldPosition(); }},
        {"Defend", [](QUnit* u) { u->Defend(); }},
        {"Capture", [&](QUnit* u) { u->Capture(hall); }},
        {"Enter", [&](QUnit* u) { u->Enter(hall); }},
        {"the sacrifice", [&](QUnit* u) { hall->OrderSacrifice(u); }},
        {"the teleporter trip", [&](QUnit* u) { hall->TeleportHere(u, 1); }},
    };
    ASSERT_NE(teleporter, nullptr);
    // Set by hand so that the building accepts the teleporter trip ordered below.
    teleporter->bFlags |= BF_TELEPORTER;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit();
        QBuilding* site = Site();
        Constructing(u, site);
        // Serves as a marker: an order that wrote on after the release would play the idle
        // animation over it.
        u->SetAnimation(ACTION_DIE, 1);
        // Copied while the unit is still in use, to recognise its slot afterwards.
        const WORD index = u->poolIndex;
        const LONG units = g_procMan.units.count;
        host::ClearTrace();
        c.give(u);
        EXPECT_EQ(u->inUse, 0u);
        EXPECT_EQ(site->inUse, 0u);
        // Exactly one less: a second release of the same unit would upset the count.
        EXPECT_EQ(g_procMan.units.count, units - 1);
        EXPECT_EQ(u->fstr, 0u);
        // Each order tried here would set one of these bits, or the fields below, if it went on
        // after its stop.
        EXPECT_EQ(u->uFlags & (UF_WALKING | UF_HOLD | UF_CAPTURING | UF_SACRIFICE | UF_TELEPORT_TRIP), 0u);
        EXPECT_EQ(u->target, nullptr);
        EXPECT_EQ(u->pEnterBuilding, nullptr);
        EXPECT_EQ(u->pPortal, nullptr);
        EXPECT_EQ(u->IsCurrentAction(ACTION_DIE), 1);  // not played idle in the free slot
        // The interface is not refreshed for a unit that no longer exists.
        EXPECT_EQ(Refreshes(), Lines{});
        EXPECT_EQ(Unit()->poolIndex, index);  // the slot is free
        // Empties the slot that the check above has just filled, so the next round starts with the
        // same room.
        g_procMan.units.objects[index].Release(0);
    }
    // The death step of a constructing builder: released once and counted once.
    QUnit* u = Unit();
    QBuilding* site = Site();
    Constructing(u, site);
    const WORD index = u->poolIndex;
    const LONG units = g_procMan.units.count;
    // The orders above may have been counted too, so the count starts again from 0 here.
    g_nOwnUnitDeaths = 0;
    u->hitpoints = -1;
    // The death step stops the unit, which releases the site and with it the builder, before the
    // step reaches its own end. The unit must still be released and counted only once.
    u->Update();
    EXPECT_EQ(u->inUse, 0u);
    EXPECT_EQ(site->inUse, 0u);
    EXPECT_EQ(g_procMan.units.count, units - 1);
    EXPECT_EQ(g_nOwnUnitDeaths, 1);
    EXPECT_EQ(Unit()->poolIndex, index);
}
