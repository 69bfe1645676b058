// The building's frame: its first steps, the clone coming out, the reveal, the repair, the
// construction and its blink, the damage smoke and the sparks, mining, production, the target
// and the attack, the force-field link and the explosion.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "levels/building_ai.h"
#include "levels/player_ai.h"
#include "objects/obj_render.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/startup_sound.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/building_world.h"
#include "units/building_site.h"
#include "units/guts.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/static_obj.h"
#include "units/weapon.h"
#include "world/emitter.h"
#include "world/particle_system.h"

using host::testkit::Harness;
using namespace buildings;
using traced::Lines;

namespace {

// Runs single buildings through Update, and through Render for the blink, in a small world built
// afresh for each test, then checks fields, player stock, pools and the call trace. The helpers
// place buildings, units and passengers, and Frames steps the clock by g_frameTime, so the elapsed
// time is the number of frames times that value. Thresholds are therefore tested by running to
// just short of a time and then one or two frames more. Player data, type records and the pools
// are shared globals, so a test that alters a type puts it back where later steps need the old
// value. Traces and particle systems are cleared just before the step whose effects are counted.
struct Update : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        g_frameTime = 0.1f;
    }
    // These globals outlive the fixture, so a flag left set, such as the pause or the editor's
    // placing mode, would change what the next test's Update does. The frame time goes back to 0.1
    // because several tests run at 0.25, 0.425 or 1.0.
    void TearDown() override {
        g_frameTime = 0.1f;
        g_procMan.bPaused = 0;
        g_bEditPlace = 0;
        g_bTestMode = 0;
        g_bHalfSecondTick = 0;
        g_halfSecondCount = 0;
        std::fill(std::begin(g_aiPlayerActive), std::end(g_aiPlayerActive), 0u);
        g_idHotMetal = 0;
        g_sndBuildingExp = nullptr;
    }
    QBuilding* Make(LONG type, int player = 0, const D3DVECTOR& at = {100, 0, 100}) {
        QBuilding* b = w.Building(type, at, player);
        EXPECT_NE(b, nullptr);
        return b;
    }
    QUnit* Walker(const D3DVECTOR& at, int player = 0) { return w.Unit(units::kWalker, at, player); }
    // A passenger inside the building.
    QUnit* Passenger(QBuilding* b) {
        // Both sides of the link are set by hand: the unit's owner and the building's slot, with
        // nPassengers serving as the next free index and then as the count. The unit stands at the
        // building's own position and shares its player.
        QUnit* u = Walker({b->vPos.x, 0, b->vPos.z}, b->iPlayer);
        u->owner = b;
        b->pPassengers[b->nPassengers++] = u;
        return u;
    }
    static void Frames(QBuilding* b, int n) {
        // Stops as soon as the building leaves its pool, so a building that releases itself during
        // a step is not updated again and n is an upper limit.
        for (int i = 0; i < n && b->inUse; ++i) b->Update();
    }
    // The particle systems in use of a kind.
    static std::vector<QParticleSystem*> Systems(DWORD kind) {
        std::vector<QParticleSystem*> out;
        auto& pool = g_procMan.particleSystems;
        // The pool's active array holds indices into objects, and just its first count entries are
        // in use. Walking objects directly would also meet free slots that still carry an old
        // kind.
        for (LONG i = 0; i < pool.count; ++i)
            if (pool.objects[pool.active[i]].kind == kind) out.push_back(&pool.objects[pool.active[i]]);
        return out;
    }
    // A seed whose first draw does (or does not) give 5 modulo 10.
    static unsigned SeedDrawingFive(bool five) {
        // Tries seeds from 1 upward. The generator has already given one draw when this returns,
        // so the caller must seed it again with the result to have that draw come first in the
        // code under test.
        for (unsigned s = 1;; ++s) {
            host::srand(s);
            if ((host::rand() % 10 == 5) == five) return s;
        }
    }
    // A tower whose gun is loaded with Shell.
    QBuilding* Tower(int player, const D3DVECTOR& at) {
        QBuilding* b = Make(kTower, player, at);
        // The gun is the object on dock 0. A failed EXPECT does not end the function, so the
        // pointers are tested again before use.
        auto* gun = b ? dynamic_cast<QWeapon*>(b->docks[0].object) : nullptr;
        EXPECT_NE(gun, nullptr);
        if (gun) gun->SetProjectile(static_cast<DWORD>(owned::kShell));
        return b;
    }
    // Arms the Shell that the tower's gun fires: every attack class, unlimited, with its ranges.
    static void ArmShell(LONG minRange, LONG maxRange) {
        // This alters the projectile type itself and not one gun, so every tower loaded with Shell
        // has these ranges, including towers made before the call.
        auto* shell = BuildingWorld::Def<QProjectileType>(owned::kShell);
        shell->prjFlags |= 0x4000;
        shell->flags |= MENU_UNLIMITED;
        shell->minRange = minRange;
        shell->maxRange = maxRange;
    }
    // Members are constructed in order and destroyed in reverse, so the harness stands before the
    // world loads anything and is still there when the world is torn down.
    Harness h;
    BuildingWorld w;
};

}  // namespace

// The rows separate two stops in the update: an inactive, untargetable or carried building never
// gets the mark, while a no-orders building gets it first and stops later. Moving the no-orders
// check ahead of the mark would fail the last row.
TEST_F(Update, TheFirstStepsMarkTheBuildingTargetableAndStopWhereTheyShould) {
    QBuilding* b = Make(kMine);
    struct Row {
        const char* what;
        std::function<void(QBuilding*)> setUp;
        bool targetable;
    };
    const Row rows[] = {
        {"in play", [](QBuilding*) {}, true},
        {"inactive", [](QBuilding* o) { o->oFlags |= OF_INACTIVE; }, false},
        {"no target", [](QBuilding* o) { o->oFlags |= OF_NO_TARGET; }, false},
        {"carried", [this](QBuilding* o) { o->owner = Walker({50, 0, 50}); }, false},
        {"no orders", [](QBuilding* o) { o->oFlags |= OF_NO_ORDERS; }, true},
    };
    for (const Row& r : rows) {
        // All rows share one building, so the state bits and the owner of the row before must be
        // cleared, or a carried building would stay carried. The mark itself is cleared too, since
        // the point is whether this update sets it.
        b->oFlags &= ~(OF_TARGETABLE | OF_INACTIVE | OF_NO_TARGET | OF_NO_ORDERS);
        b->owner = nullptr;
        r.setUp(b);
        b->Update();
        EXPECT_EQ((b->oFlags & OF_TARGETABLE) != 0, r.targetable) << r.what;
    }
    // While the pools are paused nothing happens.
    b->oFlags &= ~(OF_TARGETABLE | OF_NO_ORDERS);
    b->owner = nullptr;
    g_procMan.bPaused = 1;
    b->Update();
    EXPECT_EQ(b->oFlags & OF_TARGETABLE, 0u);
    g_procMan.bPaused = 0;
    // A no-orders building stops before the owned object's update: its cooldown does not run.
    b->toNextCastTimeMax = 5.0f;
    b->oFlags |= OF_NO_ORDERS;
    b->Update();
    EXPECT_EQ(b->toNextCastTime, 0.0f);
    b->oFlags &= ~OF_NO_ORDERS;
    b->Update();
    EXPECT_EQ(b->toNextCastTime, 0.1f);
}

// Being one hit point short is enough to keep the passengers in. At full hit points the list
// empties and the unit loses its owner but stays in its pool, so leaving is not a release.
TEST_F(Update, AComputerBuildingEjectsItsPassengersOnceItIsWholeAgain) {
    QBuilding* b = Make(kMine, 1);
    QUnit* u = Passenger(b);
    b->hitpoints = b->maxHitPoints - 1;
    b->Update();
    EXPECT_EQ(b->nPassengers, 1);
    b->hitpoints = b->maxHitPoints;
    b->Update();
    EXPECT_EQ(b->nPassengers, 0);
    EXPECT_EQ(u->owner, nullptr);
    EXPECT_EQ(u->inUse, 1u);
    // A human player's building keeps them.
    QBuilding* own = Make(kMine, 0, {150, 0, 100});
    Passenger(own);
    own->Update();
    EXPECT_EQ(own->nPassengers, 1);
}

TEST_F(Update, AMarkedComputerOwnerTicksTheControllerAndAnyOtherArmedOneSearchesForTargets) {
    ArmShell(0, 0);
    g_aiPlayerActive[1] = 1;
    QBuilding* ai = Tower(1, {300, 0, 100});
    // One frame of 0.1 s takes this timer from 0.95 to 1.05, past a whole second, so a single
    // update is enough to show the controller's act. The auto-target clock staying at zero shows
    // that the search is skipped on this path.
    ai->pAI->timers[0] = 0.95f;
    host::ClearTrace();
    ai->Update();
    EXPECT_EQ(traced::Calls({"QBuildingAI::Act"}), Lines{"QBuildingAI::Act(" + std::to_string(ai->poolIndex) + ", 0)"});
    EXPECT_EQ(ai->autoTargetTime, 0.0f);
    // Players 3 and 4 count as not marked, whatever the flags.
    QBuilding* wild = Tower(3, {160, 0, 160});
    wild->Update();
    EXPECT_EQ(wild->autoTargetTime, 0.1f);
    // An armed building of the human player finds its target once a second has gone without
    // one, then every frame while it has none.
    QUnit* enemy = Walker({105, 0, 100}, 1);
    enemy->oFlags |= OF_TARGETABLE;  // as its first update leaves it
    enemy->instFlags &= ~OBJ_NOT_TARGET;
    QBuilding* own = Tower(0, {100, 0, 106});
    // Nine frames make 0.9 s, short of the second. The next check comes after eleven, 1.1 s, so it
    // does not depend on how ten additions of 0.1 round at the boundary.
    Frames(own, 9);
    EXPECT_EQ(own->target, nullptr);
    Frames(own, 2);
    EXPECT_EQ(own->target, enemy);
    own->target = nullptr;
    own->Update();
    EXPECT_EQ(own->target, enemy);
    // Neither while placing in the editor nor while carried.
    QBuilding* placing = Tower(0, {100, 0, 94});
    g_bEditPlace = 1;
    // Twelve frames are more than the second the search needs, so a clock still at zero shows that
    // it never ran, and not merely that no target was found.
    Frames(placing, 12);
    g_bEditPlace = 0;
    EXPECT_EQ(placing->autoTargetTime, 0.0f);
    placing->owner = Walker({60, 0, 60});
    Frames(placing, 12);
    EXPECT_EQ(placing->autoTargetTime, 0.0f);
    EXPECT_EQ(placing->target, nullptr);
    placing->owner = nullptr;
}

TEST_F(Update, TheCloneComesOutNextToTheBuildingWhenItsTimeHasGrown) {
    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        // The second player's building stands 40 further along z, so the first building and its
        // released unit do not take up the ground on which the second clone looks for a spot.
        QBuilding* b = Make(kHatchery, player, {100, 0, 100 + 40.0f * player});
        QUnit* u = Walker({256, 20, 256}, player);
        u->oFlags |= OF_INACTIVE;
        b->BeginClone(u, 2.0f, nullptr);
        g_frameTime = 0.25f;
        // The clone time is 2.0 s at 0.25 s a frame: seven frames give 1.75 s and the unit is
        // still owned, and the eighth reaches 2.0 s and brings it out. The trace is cleared
        // between them so that it holds that last frame alone.
        Frames(b, 7);
        EXPECT_EQ(u->owner, b);
        host::ClearTrace();
        Frames(b, 1);
        EXPECT_EQ(u->owner, nullptr);
        EXPECT_EQ(u->oFlags & OF_INACTIVE, 0u);
        EXPECT_NE(u->oFlags & OF_IN_VIEW, 0u);
        EXPECT_EQ(u->fstr, 0u);
        const float dx = u->vPos.x - b->vPos.x, dz = u->vPos.z - b->vPos.z;
        // 15.99 is the square of a distance of 4, less a little for rounding in the ring's
        // coordinates.
        EXPECT_GE(dx * dx + dz * dz, 15.99f);  // beyond the building's occupancy, on a ring
        EXPECT_EQ(u->vPos.y, 0.0f);
        EXPECT_EQ(u->vStartPos.x, u->vPos.x);
        EXPECT_EQ(u->vStartPos.z, u->vPos.z);
        EXPECT_EQ(u->IsCurrentAction(ACTION_IDLE), 1);
        EXPECT_EQ(u->uFlags & UF_AIFREE, UF_AIFREE);
        EXPECT_EQ(b->pUnitToClone, nullptr);
        EXPECT_EQ(b->cloneTime, 0.0f);
        EXPECT_EQ(traced::Calls({"EVSOUND_Play"}).size(), player == 0 ? 1u : 0u);
        EXPECT_EQ(traced::Calls({"QUIMan::Refresh(" + std::to_string(b->poolIndex) + ", 0)"}).size(), 1u);
    }
    // Without a free spot the unit is released.
    QBuilding* b = Make(kHatchery, 0, {300, 0, 300});
    // Blanks every cell from 240 to 359 on both axes, the whole neighbourhood of the building at
    // 300, so the search for a spot finds none. The frame time is still 0.25 here, which makes two
    // frames the full 0.5 s.
    for (int z = 240; z < 360; ++z)
        for (int x = 240; x < 360; ++x) w.ground.PaintCell(x, z, ' ');
    QUnit* lost = Walker({256, 20, 256});
    b->BeginClone(lost, 0.5f, nullptr);
    Frames(b, 2);
    EXPECT_EQ(lost->inUse, 0u);
    EXPECT_EQ(b->pUnitToClone, nullptr);
}

TEST_F(Update, ASixPackCloneComesOutWithFiveCopiesAndTheBitIsCleared) {
    QBuilding* b = Make(kHatchery);
    QUnit* u = Walker({256, 20, 256});
    u->oFlags |= OF_INACTIVE;
    b->bFlags |= BF_SIX_PACK;
    b->BeginClone(u, 0.1f, nullptr);
    // The walker being cloned is already in the pool at this point, so five more make six units in
    // all. The loop below then checks the original and the copies alike, as each needs its owner
    // cleared and its orders freed.
    const LONG before = g_procMan.units.count;
    host::ClearTrace();
    b->Update();
    EXPECT_EQ(g_procMan.units.count, before + 5);
    auto& pool = g_procMan.units;
    for (LONG i = 0; i < pool.count; ++i) {
        QUnit& c = pool.objects[pool.active[i]];
        EXPECT_EQ(c.owner, nullptr);
        EXPECT_EQ(c.uFlags & UF_AIFREE, UF_AIFREE);
        EXPECT_NE(c.oFlags & OF_IN_VIEW, 0u);
    }
    EXPECT_EQ(b->bFlags & BF_SIX_PACK, 0u);
    EXPECT_EQ(traced::Calls({"EVSOUND_Play"}).size(), 1u);  // the first alone
}

TEST_F(Update, LocalBuildingsRevealOnTheTicksOfTheirPoolIndexAsUnitsDo) {
    std::vector<QBuilding*> all;
    for (int i = 0; i < 6; ++i) all.push_back(Make(kMine, 0, {60.0f + 30 * i, 0, 100}));
    ASSERT_EQ(all[5]->poolIndex, 5);
    g_bHalfSecondTick = 1;
    for (DWORD count = 0; count < 4; ++count) {
        g_halfSecondCount = count;
        host::ClearTrace();
        for (QBuilding* b : all) b->Update();
        Lines expected;
        for (QBuilding* b : all)
            if (b->poolIndex % 3u == count % 4u)
                expected.push_back("QMiniMapMan::Reveal(0, 15, " + std::to_string(static_cast<int>(b->vCentre.x)) + ", 100)");
        EXPECT_EQ(traced::Calls({"QMiniMapMan::Reveal"}), expected) << count;
    }
    // With a constructor its vision; none while the map is revealed, carried or inactive.
    QBuilding* b = all[0];
    // Building 0 is due at count 0, so in the states below an empty trace can come only from the
    // state under test and not from a tick that belongs to other buildings.
    g_halfSecondCount = 0;
    QUnit* builder = Walker({90, 0, 90});
    b->pConstructor = builder;
    builder->owner = b;  // carried by its site
    builder->vision = 7;
    host::ClearTrace();
    b->Update();
    EXPECT_EQ(traced::Calls({"QMiniMapMan::Reveal"}), Lines{"QMiniMapMan::Reveal(0, 7, 60, 100)"});
    b->pConstructor = nullptr;
    builder->owner = nullptr;
    for (int state = 0; state < 3; ++state) {
        // State 0 reveals the map, state 1 has the building carried and state 2 makes it inactive.
        // Each pass also undoes the test mode and the owner of the one before, so the causes do
        // not overlap.
        g_bTestMode = state == 0;
        b->owner = state == 1 ? Walker({200, 0, 200}) : nullptr;
        if (state == 2) b->oFlags |= OF_INACTIVE;
        host::ClearTrace();
        b->Update();
        EXPECT_TRUE(traced::Calls({"QMiniMapMan::Reveal"}).empty()) << state;
    }
}

// Each passenger's repair costs 2 of resource 1 and 2 of resource 2 and gives 10 hit points and 5
// armour. Two paid repairs take 50 and 20 to 70 and 30; with stock for one they reach 60 and 25.
// Gains stop at 100 and 50, and a building already whole spends nothing.
TEST_F(Update, PassengersAreRepairedForWhatTheOwnerCanPay) {
    struct Row {
        const char* what;
        LONG payments;    // what the owner can pay for
        LONG hitpoints;   // before
        LONG armour;
        LONG expectHp;
        LONG expectArmour;
        LONG paid;
    };
    const Row rows[] = {
        {"both paid", 2, 50, 20, 70, 30, 2},
        {"one paid", 1, 50, 20, 60, 25, 1},
        {"capped", 2, 95, 48, 100, 50, 2},
        {"whole: nothing paid", 2, 100, 50, 100, 50, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QBuilding* b = Make(kMine);
        Passenger(b);
        Passenger(b);
        QPlayer& p = g_players[0];
        // All five resources start with the same stock, so resource 0 keeping its full amount
        // shows that it is not charged.
        std::fill(p.resAmount, p.resAmount + 5, 2 * r.payments);
        b->hitpoints = r.hitpoints;
        b->armor = r.armour;
        // Nine frames reach about 0.9 s. Ten float additions of 0.1 come out slightly above 1.0,
        // which is why the tenth frame already counts as past the second.
        Frames(b, 9);
        EXPECT_EQ(b->hitpoints, r.hitpoints);  // not yet past 1.0 s
        Frames(b, 1);
        EXPECT_EQ(b->hitpoints, r.expectHp);
        EXPECT_EQ(b->armor, r.expectArmour);
        EXPECT_EQ(p.resAmount[1], 2 * r.payments - 2 * r.paid);
        EXPECT_EQ(p.resAmount[2], 2 * r.payments - 2 * r.paid);
        EXPECT_EQ(p.resAmount[0], 2 * r.payments);
        EXPECT_EQ(b->repairTime, 0.0f);
        b->Release(0);
    }
    // A constructor's work time grows by the build time per hit point for the 10 n repaired, up
    // to its maximum; a building without hit points adds nothing.
    QBuilding* b = Make(kMine);
    QUnit* builder = Walker({90, 0, 90});
    b->pConstructor = builder;
    builder->buildTime = 1.0f;
    builder->maxBuildTime = 2.5f;
    Passenger(b);
    std::fill(g_players[0].resAmount, g_players[0].resAmount + 5, 100);
    b->hitpoints = 10;
    // Set to the threshold so that the next frame alone carries the clock past it and triggers one
    // repair. It must be set again before each update, because a repair returns it to zero.
    b->repairTime = 1.0f;
    b->Update();
    EXPECT_EQ(builder->buildTime, 2.0f);  // 10 / 100 x 1 x 10
    b->repairTime = 1.0f;
    // A second repair would bring the work time from 2.0 to 3.0, so the builder's maximum of 2.5
    // holds it.
    b->Update();
    EXPECT_EQ(builder->buildTime, 2.5f);
    // With no hit points the build time per hit point would be a division by zero, so the
    // unchanged 1.0 shows that this step is passed over.
    b->maxHitPoints = 0;
    builder->buildTime = 1.0f;
    b->hitpoints = 0;
    b->armor = 0;
    b->repairTime = 1.0f;
    b->Update();
    EXPECT_EQ(builder->buildTime, 1.0f);
    b->pConstructor = nullptr;
}

TEST_F(Update, ASiteGrowsOverItsBuildTimeInStepsAndDoesNothingElse) {
    QBuilding* b = Make(kMine);
    QUnit* builder = Walker({256, 20, 256});
    builder->owner = b;
    b->pConstructor = builder;
    b->hitpoints = b->armor = 0;
    // Ore within reach and idle slaves give the site all it would need to mine, so the empty
    // source and stock checked later are due to the constructor alone.
    w.Ore({110, 0, 100});
    ASSERT_EQ(b->TakeSlaves(2), 1);
    builder->toNextCastTimeMax = 1000.0f;  // a clock of the builder's own update
    struct Step {
        int frames;
        LONG hp, armour;
    };
    // Ten frames make one second, and each second adds 11 hit points and 6 armour: eight seconds
    // give 88 and 48, nine give 99 and 54, which is held at 50. The tenth would make 110 and is
    // held at 100.
    const Step steps[] = {{10, 11, 6}, {70, 88, 48}, {10, 99, 50}, {10, 100, 50}};
    for (const Step& s : steps) {
        Frames(b, s.frames);
        EXPECT_EQ(b->hitpoints, s.hp);
        EXPECT_EQ(b->armor, s.armour);
    }
    // A hundred frames of 0.1 s sum to about 10, hence the tolerance. The builder's limit of 1000
    // keeps its clock from being stopped or wrapped before then.
    EXPECT_NEAR(builder->toNextCastTime, 10.0f, 1e-3f);  // the site updates its constructor every frame
    // Nothing of mining, production or the smoke while the constructor works.
    EXPECT_EQ(b->pResSource[2], nullptr);
    EXPECT_EQ(g_players[0].resAmount[2], 0);
    // A type built in no time stands whole at once.
    QBuildingType* t = BuildingWorld::Type(kMine);
    const float buildTime = t->buildTime;
    // The build time belongs to the type, so it is saved and restored around this case. A time of
    // zero must fill both values in one update instead of being used to divide the work.
    t->buildTime = 0;
    QBuilding* quick = Make(kMine, 0, {150, 0, 150});
    quick->pConstructor = builder;
    quick->hitpoints = quick->armor = 0;
    quick->Update();
    EXPECT_EQ(quick->hitpoints, 100);
    EXPECT_EQ(quick->armor, 50);
    quick->pConstructor = nullptr;
    t->buildTime = buildTime;
    b->pConstructor = nullptr;
    builder->owner = nullptr;
}

TEST_F(Update, ASiteBlinksEveryThirdFrameAndItsDrawingLeavesNothingBehind) {
    QBuilding* b = Make(kMine);
    QUnit* builder = Walker({256, 20, 256});
    builder->owner = b;
    b->pConstructor = builder;
    b->bBlinkOn = 1;
    b->shade = 0xFF123456;
    std::vector<int> changes;
    for (int frame = 1; frame <= 9; ++frame) {
        const LONG before = b->bBlinkOn;
        // The flag is set anew each frame so that its absence afterwards proves that the frame
        // cleared it. In the same way the odd shade is a marker that shows whether drawing puts
        // the old colour back.
        b->bFlags |= BF_RENDERED;
        b->Update();
        b->Render();
        if (b->bBlinkOn != before) changes.push_back(frame);
        EXPECT_EQ(b->shade, 0xFF123456u);
        EXPECT_EQ(b->poFlags & PO_SHADED, 0u);
        EXPECT_EQ(b->oFlags & OF_SPOT_LIT, 0u);
        EXPECT_EQ(b->bFlags & BF_RENDERED, 0u);
    }
    EXPECT_EQ(changes, (std::vector<int>{3, 6, 9}));
    // An inactive building draws nothing: its blink stands.
    b->oFlags |= OF_INACTIVE;
    // A blink time of 1.0 is well past the three frames, 0.3 s, that flip the blink, so only the
    // inactive flag can be what holds it back.
    b->blinkTime = 1.0f;
    const LONG blink = b->bBlinkOn;
    b->Render();
    EXPECT_EQ(b->bBlinkOn, blink);
    b->oFlags &= ~OF_INACTIVE;
    b->pConstructor = nullptr;
    builder->owner = nullptr;
}

TEST_F(Update, ABadlyHitBuildingSmokesAtItsFirstSmokePoints) {
    QBuildingType* t = BuildingWorld::Type(kMine);
    const float radius = t->radius;
    // The fractional radius makes the counts telling: 2.5 cuts to 2 smokes at 40 hit points, and
    // twice 2.5 is the 5 at 25. Doubling after the cut would give 4.
    t->radius = 2.5f;
    QBuilding* b = Make(kMine);
    b->oFlags |= OF_IN_VIEW | OF_ALWAYS_VISIBLE;
    // Brings the world matrix up to date after placing, since the expected origins are the type's
    // smoke points taken through that matrix.
    b->UpdatePose();
    struct Row {
        LONG hitpoints;
        size_t smokes;  // per smoke
    };
    for (const Row& r : {Row{60, 0}, Row{40, 2}, Row{25, 5}}) {
        SCOPED_TRACE(r.hitpoints);
        ParticleSystemsClear();
        b->hitpoints = r.hitpoints;
        b->smokeTime = 0;
        b->Update();  // 0.1 s
        EXPECT_TRUE(Systems(40).empty());
        b->Update();  // 0.2 s: above 0.13
        const std::vector<QParticleSystem*> smokes = Systems(40);
        ASSERT_EQ(smokes.size(), r.smokes);
        for (size_t i = 0; i < smokes.size(); ++i) {
            D3DVECTOR at;
            TransformPoint(&at, &t->smokePoints[i], &b->mWorld);
            EXPECT_EQ(smokes[i]->origin.x, at.x) << i;
            EXPECT_EQ(smokes[i]->origin.z, at.z) << i;
        }
        EXPECT_EQ(b->smokeTime, 0.0f);
    }
    // Out of view nothing rises.
    ParticleSystemsClear();
    b->oFlags &= ~OF_IN_VIEW;
    Frames(b, 4);
    EXPECT_TRUE(Systems(40).empty());
    t->radius = radius;
}

TEST_F(Update, AnAltarAndATeleporterSparkleOnTheFramesWhoseDrawGivesFive) {
    for (DWORD flag : {BF_ALTAR, BF_TELEPORTER}) {
        SCOPED_TRACE(flag);
        QBuilding* b = Make(kMine);
        b->bFlags = flag;
        b->oFlags |= OF_IN_VIEW;
        const DWORD kind = flag == BF_ALTAR ? 18 : 50;
        for (bool five : {false, true}) {
            ParticleSystemsClear();
            // The search for a seed has used up a draw, so seeding again makes the chosen value
            // the first one the update sees.
            host::srand(SeedDrawingFive(five));
            b->Update();
            EXPECT_EQ(Systems(kind).size(), five ? (flag == BF_ALTAR ? 2u : 1u) : 0u);
        }
        if (flag == BF_TELEPORTER) {
            // The pass that draws five comes last and nothing clears the systems after it, so its
            // single sparkle is still there to be examined.
            ASSERT_EQ(Systems(50).size(), 1u);
            EXPECT_EQ(Systems(50)[0]->origin.x, b->vPos.x);
        }
        b->Release(0);
    }
}

TEST_F(Update, IdleSlavesMineTheNearestOreEveryCycle) {
    g_frameTime = 0.25f;
    QBuilding* b = Make(kMine);
    // The offset of 8 and 6 gives the distance of 10. With 2.0 s of travel a full cycle is 5.0 s,
    // twenty frames of 0.25, so nineteen frames must yield nothing.
    QStatic* ore = w.Ore({108, 0, 106});  // 10 away: 2.0 s of travel
    ASSERT_EQ(b->TakeSlaves(2), 1);
    QPlayer& p = g_players[0];
    Frames(b, 19);
    EXPECT_EQ(p.resAmount[2], 0);
    Frames(b, 1);  // 5.0 s
    EXPECT_EQ(p.resAmount[2], 10);
    EXPECT_EQ(p.resGained[2], 10);
    EXPECT_EQ(ore->amounts[2], 490);
    Frames(b, 20);
    EXPECT_EQ(p.resAmount[2], 20);
    // With three passengers a cycle takes 5.0 x 0.76 s.
    for (int i = 0; i < 3; ++i) Passenger(b);
    // The shortened cycle is 3.8 s: fifteen frames are 3.75 s, just too few, and the sixteenth
    // gives 4.0 s.
    Frames(b, 15);
    EXPECT_EQ(p.resAmount[2], 20);
    Frames(b, 1);
    EXPECT_EQ(p.resAmount[2], 30);
    // Working slaves do not mine; a source that holds less gives its rest.
    b->nPassengers = 0;
    ore->amounts[2] = 4;
    // One of the two slaves is now taken by work. The pair brought 10 a cycle, so the idle one
    // would bring 5, but the ore holds 4 and the stock rises from 30 to 34.
    b->nSlavesWorking = 1;
    Frames(b, 20);
    EXPECT_EQ(p.resAmount[2], 34);
    EXPECT_EQ(ore->amounts[2], 0);
    EXPECT_EQ(p.resGained[2], 34);
}

TEST_F(Update, AResourceWithoutASourceOnlyPassesItsTurnOn) {
    g_frameTime = 0.25f;
    QBuildingType* t = BuildingWorld::Type(kMine);
    // Loading normally derives the list of mined resources from the amounts. Here the type is
    // already loaded, so the amount, the list entry and the count must be changed together, and
    // put back together at the end.
    t->mineAmount[4] = 1;  // lumber too, which the ore does not hold
    t->minedRes[1] = 4;
    t->nMinedRes = 2;
    QBuilding* b = Make(kMine);
    w.Ore({108, 0, 106});
    ASSERT_EQ(b->TakeSlaves(2), 1);
    Frames(b, 20);
    EXPECT_EQ(g_players[0].resAmount[2], 10);
    EXPECT_EQ(b->iMinedRes, 1);
    Frames(b, 1);  // lumber's turn: nothing to mine, the cycle starts again with metal
    EXPECT_EQ(b->iMinedRes, 0);
    EXPECT_EQ(b->prodTime, 0.0f);
    // The turn without a source costs one frame and not a cycle: metal needs its usual twenty
    // frames from here, nineteen without a gain and one with it.
    Frames(b, 19);
    EXPECT_EQ(g_players[0].resAmount[2], 10);
    Frames(b, 1);
    EXPECT_EQ(g_players[0].resAmount[2], 20);
    EXPECT_EQ(g_players[0].resAmount[4], 0);
    t->mineAmount[4] = 0;
    t->minedRes[1] = 0;
    t->nMinedRes = 1;
}

TEST_F(Update, WorkingSlavesTurnWorkIntoBatchesOfTheProjectile) {
    g_frameTime = 1.0f;
    QBuilding* b = Make(kMine);
    // Four slaves are taken because two go to Bolt now and two to Dud further down.
    ASSERT_EQ(b->TakeSlaves(4), 1);
    ASSERT_EQ(b->AddProdProjSlaves(static_cast<DWORD>(kBolt), 2), 1);
    auto* bolt = BuildingWorld::Def<QProjectileType>(kBolt);
    QPlayer& p = g_players[0];
    // Two slaves give two units of work a second, so two frames make 4, below the cost of 5, and
    // nothing is made yet.
    Frames(b, 2);
    EXPECT_EQ(bolt->CountOwned(0), 0);
    EXPECT_EQ(b->nProdProjSlavesAcc[0], 4);
    Frames(b, 1);  // 6 >= 5: one batch of 3, 1 carried over
    EXPECT_EQ(bolt->CountOwned(0), 3);
    EXPECT_EQ(PlayerSetup::Counter(kBolt, kCounterSetPlayer + 0), 3);
    EXPECT_EQ(b->nProdProjSlavesAcc[0], 1);
    EXPECT_EQ(b->nWorkUnits, 6 - 5);
    // The batch adds three to the owner's counter, but the type enters the player's list of
    // projectiles once.
    ASSERT_EQ(p.nBProjectiles, 1);
    EXPECT_EQ(p.bProjectiles[0], bolt);
    // A Dud costs no work and is never made.
    ASSERT_EQ(b->AddProdProjSlaves(static_cast<DWORD>(kDud), 2), 1);
    Frames(b, 10);
    EXPECT_EQ(BuildingWorld::Def<QProjectileType>(kDud)->CountOwned(0), 0);
    // With three passengers a tick takes 0.85 s.
    QBuilding* c = Make(kMine, 0, {200, 0, 200});
    for (int i = 0; i < 3; ++i) Passenger(c);
    ASSERT_EQ(c->TakeSlaves(1), 1);
    ASSERT_EQ(c->AddProdProjSlaves(static_cast<DWORD>(kBolt), 1), 1);
    // Half of 0.85 s, so the first update falls short and the second lands on the shortened tick.
    // Without the passengers' discount two such frames would not make a full second.
    g_frameTime = 0.425f;
    c->Update();
    EXPECT_EQ(c->nWorkUnits, 0);
    c->Update();
    EXPECT_EQ(c->nWorkUnits, 1);
}

TEST_F(Update, ATargetThatIsGoneOrOutOfRangeIsDroppedAndOneInRangeIsFiredAt) {
    ArmShell(2, 30);
    QBuilding* b = Tower(0, {100, 0, 100});
    QUnit* enemy = Walker({110, 0, 100}, 1);
    // Gone: the standing animation again.
    b->target = enemy;
    b->poFlags |= PO_ATTACKING | PO_FORCED_TARGET;
    b->SetAnimation(BUILDING_ACTION_ATTACK, 1);
    // The enemy stays in its pool with negative hit points, so being gone is judged by more than
    // whether its slot is in use.
    enemy->hitpoints = -1;
    b->Update();
    EXPECT_EQ(b->target, nullptr);
    EXPECT_EQ(b->poFlags & (PO_ATTACKING | PO_FORCED_TARGET), 0u);
    EXPECT_EQ(b->IsCurrentAction(BUILDING_ACTION_STAND), 1);
    enemy->hitpoints = 100;
    // In range: the attack animation, and the gun fires (the type's template has 0x400).
    b->target = enemy;
    b->poFlags |= PO_ATTACKING;
    host::ClearTrace();
    b->Update();
    EXPECT_EQ(b->target, enemy);
    EXPECT_EQ(b->IsCurrentAction(BUILDING_ACTION_ATTACK), 1);
    EXPECT_EQ(traced::Calls({"Fire("}).size(), 1u);
    // Without 0x400 in the template it aims but does not fire.
    QBuildingType* t = BuildingWorld::Type(kTower);
    // The bit is cleared on the type and not on the building, which shows that the update reads
    // the template each time it decides whether to fire.
    t->poFlags = 0;
    host::ClearTrace();
    b->Update();
    EXPECT_TRUE(traced::Calls({"Fire("}).empty());
    t->poFlags = 0x400;
    // Beyond the maximum range, or nearer than the minimum, the target is dropped.
    for (float x : {140.0f, 101.0f}) {
        enemy->SetPosition({x, 0, 100}, 1);
        b->target = enemy;
        b->poFlags |= PO_ATTACKING;
        b->Update();
        EXPECT_EQ(b->target, nullptr) << x;
        EXPECT_EQ(b->poFlags & PO_ATTACKING, 0u);
    }
    // The end of an animation starts the attack again while the target is in range.
    enemy->SetPosition({110, 0, 100}, 1);
    b->target = enemy;
    b->poFlags |= PO_ATTACKING;
    // No update runs between moving the enemy and the end of the animation, so the distance is set
    // by hand to a value inside the range of 2 to 30.
    b->dtt = 9.0f;
    b->SetAnimation(BUILDING_ACTION_STAND, 1);
    b->OnAnimationEnd();
    EXPECT_EQ(b->IsCurrentAction(BUILDING_ACTION_ATTACK), 1);
}

TEST_F(Update, ALinkWhoseFarEndIsGoneIsFreed) {
    ForceFieldDevices devices;
    QBuilding* b = Make(kMine);
    QBuilding* far = Make(kMine, 0, {120, 0, 100});
    b->LinkForceField(far);
    ASSERT_NE(b->pLink, nullptr);
    // The index is kept because the building's pointer is null afterwards, and the emitter's own
    // slot must be seen to be free as well. The update just below first shows that a link with a
    // living far end is left alone.
    const WORD link = b->pLink->poolIndex;
    b->Update();
    EXPECT_NE(b->pLink, nullptr);
    far->Release(1);
    b->Update();
    EXPECT_EQ(b->pLink, nullptr);
    EXPECT_FALSE(g_procMan.emitters.objects[link].inUse);
}

TEST_F(Update, ADestroyedBuildingInViewBurstsIntoSparksAndHotMetal) {
    g_idHotMetal = owned::kShell;
    SOUND3D_Init();
    ASSERT_EQ(DirectSoundCreate(nullptr, &g_pDS, nullptr), DS_OK);
    g_pDS->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
    // One channel of 16 bits at 22050 samples a second makes 2 bytes a sample and 44100 bytes a
    // second, so the buffer of 882 bytes holds 441 samples, or 20 ms.
    WAVEFORMATEX wf{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC desc{kDsBufferDescSize, 0, 882, 0, &wf};
    QSound explosion;
    ASSERT_EQ(g_pDS->CreateSoundBuffer(&desc, &explosion.buffer, nullptr), DS_OK);
    g_sndBuildingExp = &explosion;
    const D3DVECTOR camera = g_cam.vPosition;
    // Three distinct coordinates let the trace show that the voice starts at the camera's position
    // and not at the building's.
    g_cam.vPosition = {7, 8, 9};
    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        ParticleSystemsClear();
        QBuilding* b = Make(kMine, player);
        ASSERT_EQ(b->TakeSlaves(5), 1);
        // Read after the five slaves are taken, so it includes them and the difference at the end
        // is just what the destruction costs.
        const LONG total = g_players[player].nSlavesTotal;
        b->oFlags |= OF_IN_VIEW;
        b->hitpoints = -1;
        host::ClearTrace();
        const LONG projectiles = g_procMan.projectiles.count;
        b->Update();
        EXPECT_EQ(b->inUse, 0u);
        EXPECT_EQ(Systems(7).size(), 9u);  // radius 2: 9 rounds
        EXPECT_EQ(Systems(8).size(), 9u);
        ASSERT_EQ(g_procMan.projectiles.count, projectiles + 9);
        // The hot metal of the first player's round is still in the pool during the second, so the
        // check starts at the count noted before the update and covers the nine new entries.
        for (LONG i = projectiles; i < g_procMan.projectiles.count; ++i) {
            const QProjectile& metal = g_procMan.projectiles.objects[g_procMan.projectiles.active[i]];
            EXPECT_NE(metal.prjFlags & PRJ_LAUNCHED, 0u);  // fired off along its direction
            EXPECT_EQ(metal.iPlayer, player);
        }
        EXPECT_EQ(traced::Calls({"SOUND3D_StartVoice"}).size(), 1u);
        EXPECT_NE(traced::Calls({"SOUND3D_StartVoice"})[0].find(", 7, 8, 9)"), std::string::npos);
        // A computer owner gets its slaves back first; a human one loses them with the building.
        EXPECT_EQ(g_players[player].nSlavesTotal, player == 1 ? total : total - 5);
        EXPECT_EQ(g_players[player].nSlavesWorking, 0);
    }
    // Out of view: no sparks, no sound.
    ParticleSystemsClear();
    QBuilding* b = Make(kMine);
    b->hitpoints = -1;
    host::ClearTrace();
    const LONG projectiles = g_procMan.projectiles.count;
    b->Update();
    EXPECT_EQ(b->inUse, 0u);
    EXPECT_TRUE(Systems(7).empty());
    EXPECT_TRUE(traced::Calls({"SOUND3D_StartVoice"}).empty());
    EXPECT_EQ(g_procMan.projectiles.count, projectiles);
    // The global points to a local object, so it is cleared before that object's buffer goes. The
    // buffer is then released ahead of the device that created it.
    g_sndBuildingExp = nullptr;
    g_cam.vPosition = camera;
    SafeRelease(explosion.buffer);
    SOUND3D_Release();
    SafeRelease(g_pDS);
}
