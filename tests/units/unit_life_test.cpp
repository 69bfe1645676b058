// A unit's life: its start from the type, its lifetime and expiry, death with its three ends and
// the sinking, the falling flyer, revival, a unit bound to its target, a no-orders unit, the end
// of its played-once animations, and its release.
#include <gtest/gtest.h>

#include <cmath>

#include "host/testkit/testkit.h"
#include "levels/unit_ai.h"
#include "objects/game_obj_node.h"
#include "objects/mesh.h"
#include "shell/frame.h"
#include "tests/units/unit_world.h"
#include "tests/world/flat_ground.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/unit.h"
#include "units/weapon.h"

using host::testkit::Harness;
using namespace units;

namespace {

// Follows units from creation to the release of their pool slot, mostly by setting one field and
// stepping Update with a chosen frame time. Ways out of the world are told apart by the hit
// points, the lifetime, the flags and the animation, and they differ in what they leave: debris, a
// counted death or neither. The fixture's two death counters are globals that would carry over
// between tests, so they are zeroed before and after each one. The remaining tests call Init,
// OnAnimationEnd or Release more directly and read the fields they leave behind.
struct Life : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        w.ground.Finish();
        g_nOwnUnitDeaths = g_nOtherUnitDeaths = 0;
    }
    void TearDown() override { g_nOwnUnitDeaths = g_nOtherUnitDeaths = 0; }
    // Places the default subject of these tests, a ground unit with 100 hit points.
    QUnit* Heavy(int player = 0, const D3DVECTOR& at = {100.5f, 0, 100.5f}) {
        QUnit* u = w.Unit(kHeavy, at, player);
        EXPECT_NE(u, nullptr);
        return u;
    }
    Harness h;
    UnitWorld w;
};

}  // namespace

TEST_F(Life, InitBindsTheUnitToItsType) {
    QUnitType* heavy = UnitWorld::Type(kHeavy);
    // The templates must be changed before the unit is made, since the unit takes its flags from
    // them at creation.
    heavy->uFlagsTemplate = 0x12345678;
    heavy->u2FlagsTemplate = 0xFFFFFFFF;
    QUnit* u = Heavy();
    EXPECT_EQ(u->uFlags, 0x12345678u);
    // With all bits set in the template, the result shows which ones are withheld: bits 8 to 19,
    // the ranks, which a new unit has yet to earn.
    EXPECT_EQ(u->u2Flags, 0xFFF000FFu);  // without the ranks
    EXPECT_EQ(u->IsCurrentAction(ACTION_IDLE), 1);
    EXPECT_EQ(u->iCurrentAnim, heavy->actionAnims[ACTION_IDLE]);
    EXPECT_EQ(u->fstr, 0u);
    EXPECT_EQ(u->pSite, nullptr);
    EXPECT_EQ(u->groupID, 0u);
    struct Mask {
        LONG type;
        // The masks add up bit by bit: the flying walker's 0x300 is the walker's 0x100 with the
        // flyer's 0x200, and the amphibian's 0x500 is 0x100 with the swimmer's 0x400.
        DWORD moveMask;
    } masks[] = {{kWalker, 0x100},   {kFlyer, 0x200},  {kFlyWalker, 0x300},
                 {kSwimmer, 0x400},  {kAmphibian, 0x500}, {kCrosser, 0x2100}};
    for (const Mask& m : masks) {
        QUnit* v = w.Unit(m.type, {50, 0, 50}, 0);
        EXPECT_EQ(v->moveMask, m.moveMask) << m.type;
        v->Release(0);
    }
}

TEST_F(Life, TheFirstListedItemOfEachDockButTheSpellDocks) {
    // Makes sure that a spell dock cannot stay empty merely because the spell has no definition.
    auto* berserkType = OwnedWorld::Def<QSpellType>(owned::kBerserk);
    ASSERT_NE(berserkType, nullptr);
    struct Case {
        const char* what;
        LONG type;
        // With 1 the docks are left empty at creation, although the same type is armed when it is
        // new.
        DWORD fromSave;
        LONG dock0;  // the weapon type in dock 0, 0 none
    } cases[] = {
        {"a new unit", owned::kMurrox, 0, owned::kGunA},
        {"a unit read from a level file", owned::kMurrox, 1, 0},
        {"a type whose only dock is a spell dock", kCaster, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = w.Unit(c.type, {50, 0, 50}, 0, c.fromSave);
        ASSERT_NE(u, nullptr);
        const QGameObj* d0 = u->nDocks > 0 ? u->docks[0].object : nullptr;
        EXPECT_EQ(d0 ? d0->def->id : 0, c.dock0);
        for (LONG i = 1; i < u->nDocks; ++i)
            EXPECT_EQ(u->docks[i].object, nullptr) << i;  // no spell, and the TI is no player's
        u->Release(0);
    }
}

TEST_F(Life, TheControllerIsAttachedWithItsTypesPeriod) {
    struct Case {
        LONG type;
        float period;
    } cases[] = {{kWalker, 1.0f}, {kQuick, 0.5f}, {kDiver, 2.0f}};  // the diver's template has 0x40
    for (const Case& c : cases) {
        // The generator is seeded twice with the same number: once to learn the draw here, and
        // again so that the unit's creation makes the same draw. This works only while the
        // controller's draw is the first one made in creating a unit.
        host::srand(99);
        const float share = static_cast<float>(host::rand()) / 32767.0f;
        host::srand(99);
        QUnit* u = w.Unit(c.type, {50, 0, 50}, 0);
        ASSERT_NE(u->pAI, nullptr);
        EXPECT_EQ(u->pAI->Unit(), u);
        EXPECT_EQ(u->pAI->period, c.period) << c.type;
        // The first wait is a random share of the period, between 0 and all of it, so units made
        // together do not all think in the same frame.
        EXPECT_EQ(u->pAI->elapsed, share * c.period) << c.type;
        EXPECT_GE(u->pAI->elapsed, 0.0f);
        EXPECT_LE(u->pAI->elapsed, c.period);
        u->Release(0);
    }
}

TEST_F(Life, ALifetimeRunsOutIntoTheExpiringAnimation) {
    g_frameTime = 0.25f;
    QUnit* forever = Heavy(0, {110.5f, 0, 100.5f});
    QUnit* u = Heavy();
    // At 0.25 a frame, three frames leave 0.25 and the fourth uses up the rest.
    u->lifetime = 1.0f;
    for (int frame = 1; frame <= 3; ++frame) {
        u->Update();
        EXPECT_EQ(u->hitpoints, 100) << frame;
    }
    EXPECT_EQ(u->lifetime, 0.25f);
    u->Update();  // the fourth frame
    EXPECT_EQ(u->hitpoints, -1);
    // The hit points now mark the unit as dead, and this large lifetime cannot run out while the
    // expiring animation plays.
    EXPECT_EQ(u->lifetime, 10000.0f);
    EXPECT_EQ(u->IsCurrentAction(ACTION_EXPIRE), 1);
    // It neither sinks nor begins to die, and goes when the animation ends (three keys at five
    // keys a second).
    g_frameTime = 0.05f;
    for (int frame = 0; frame < 3; ++frame) {
        u->Update();
        ASSERT_EQ(u->inUse, 1u) << frame;
        EXPECT_EQ(u->vPos.y, 0.0f);
        EXPECT_EQ(u->shrink, 1.0f);
        EXPECT_EQ(u->IsCurrentAction(ACTION_EXPIRE), 1);
    }
    u->Update();
    EXPECT_EQ(u->inUse, 0u);
    // Expiry is not counted as a death.
    EXPECT_EQ(g_nOwnUnitDeaths, 0);
    // Lifetime 0 lives on.
    for (int frame = 0; frame < 100; ++frame)
        forever->Update();
    EXPECT_EQ(forever->inUse, 1u);
    EXPECT_EQ(forever->hitpoints, 100);
}

TEST_F(Life, DeathStopsTheUnitCountsItAndEndsItInOneOfThreeWays) {
    g_frameTime = 0.25f;
    struct Owner {
        // Player 0's losses go to the first counter, those of players 1 and 2 to the second, and
        // those of players 3 and 4 to neither.
        int player;
        LONG own, other;
    } owners[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0}, {4, 0, 0}};
    for (const Owner& o : owners) {
        g_nOwnUnitDeaths = g_nOtherUnitDeaths = 0;
        QUnit* u = Heavy(o.player);
        u->fstr = FSTR_WALK;
        u->uFlags |= UF_WALKING;
        u->hitpoints = -5;
        u->Update();
        EXPECT_EQ(u->fstr, 0u) << o.player;  // stopped
        EXPECT_EQ(u->uFlags & UF_WALKING, 0u);
        EXPECT_EQ(g_nOwnUnitDeaths, o.own) << o.player;
        EXPECT_EQ(g_nOtherUnitDeaths, o.other) << o.player;
        u->Release(0);
    }
    struct End {
        const char* what;
        DWORD oFlags;
        // Only the two shattering ends leave debris. A unit in the air or in liquid is also
        // released at once, but leaves nothing.
        size_t debris;
        bool released;
    } ends[] = {
        {"shattering (0x10000)", OF_DEAD, 1, true},
        {"shattering (0x2000000)", OF_DYING, 1, true},
        {"flying", OF_FLYING, 0, true},
        {"in liquid", OF_IN_LIQUID, 0, true},
        {"on the ground: the dying animation", 0, 0, false},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.what);
        const LONG before = g_procMan.debris.count;
        QUnit* u = Heavy();
        u->oFlags |= e.oFlags;
        u->hitpoints = -1;
        // Set to something other than 0 so that the reset on death shows. From then on the field
        // counts up as the clock of the sinking.
        u->lifetime = 5;
        u->Update();
        EXPECT_EQ(u->inUse, e.released ? 0u : 1u);
        EXPECT_EQ(static_cast<size_t>(g_procMan.debris.count - before), e.debris);
        if (!e.released) {
            EXPECT_EQ(u->IsCurrentAction(ACTION_DIE), 1);
            EXPECT_EQ(u->lifetime, 0.0f);
            u->Release(0);
        }
    }
}

TEST_F(Life, ADeadUnitSinksOverItsSinkTimeAndGoes) {
    g_frameTime = 0.25f;
    QUnit* u = Heavy();
    u->hitpoints = -1;
    u->Update();  // the death frame
    ASSERT_EQ(u->IsCurrentAction(ACTION_DIE), 1);
    EXPECT_EQ(u->vPos.y, 0.0f);
    // With a sink time of 1 second each frame of 0.25 takes a quarter off the size, and moves the
    // unit down by a quarter of its radius of 2, which is 0.5.
    const float shrink[] = {0.75f, 0.5f, 0.25f};
    for (int frame = 0; frame < 3; ++frame) {
        u->Update();
        ASSERT_EQ(u->inUse, 1u);
        EXPECT_EQ(u->shrink, shrink[frame]);
        EXPECT_FLOAT_EQ(u->vPos.y, -0.5f * static_cast<float>(frame + 1));  // radius 2 over 1 s
        // A sinking body can no longer be picked as a target.
        EXPECT_EQ(u->oFlags & OF_TARGETABLE, 0u);
    }
    u->Update();  // lifetime 1.0: gone without moving again
    EXPECT_EQ(u->inUse, 0u);
    // The released slot keeps its last values, so the height can still be read: it is that of the
    // third sinking frame.
    EXPECT_FLOAT_EQ(u->vPos.y, -1.5f);
    // A sink time of 0 releases a dead unit on its first sinking frame.
    UnitWorld::Type(kHeavy)->sinkTime = 0;
    QUnit* v = Heavy();
    v->hitpoints = -1;
    v->Update();
    v->Update();
    EXPECT_EQ(v->inUse, 0u);
}

TEST_F(Life, AFallingFlyerRollsDownAndShattersOnTheGround) {
    g_frameTime = 0.1f;
    // Falls 0.4 in a frame of 0.1 seconds: from 1.0 to 0.6, then to 0.2, which is under the crash
    // height.
    QUnit* u = w.Unit(kFlyer, {100.5f, 1.0f, 100.5f}, 0);
    QUnit* model = w.Unit(kFlyer, {200.5f, 1.0f, 100.5f}, 0);
    u->oFlags |= OF_DYING;
    const LONG debris = g_procMan.debris.count;
    u->Update();
    EXPECT_FLOAT_EQ(u->vPos.y, 0.6f);
    // An identical flyer elsewhere is turned by hand to give the expected axes. The roll comes
    // before the pitch because turns about different axes give another result in another order.
    model->Roll(0.1f * 360.0f * kDegToRad);
    model->Pitch(0.1f * 360.0f * kDegToRad);
    EXPECT_FLOAT_EQ(u->vF.x, model->vF.x);
    EXPECT_FLOAT_EQ(u->vF.y, model->vF.y);
    EXPECT_FLOAT_EQ(u->vU.z, model->vU.z);
    // The fall is driven by the flag alone; the hit points stay full until the crash.
    EXPECT_EQ(u->hitpoints, 100);
    u->Update();  // 0.2 above: below 0.25, it crashes in this frame
    EXPECT_EQ(u->inUse, 0u);
    EXPECT_EQ(u->hitpoints, -1000);  // released
    EXPECT_EQ(g_procMan.debris.count, debris + 1);
    EXPECT_EQ(g_nOwnUnitDeaths, 1);
    // Where no ground answers under it, it goes at once.
    QUnit* lost = w.Unit(kFlyer, {600.5f, 5.0f, 100.5f}, 0);
    lost->oFlags |= OF_DYING;
    lost->Update();
    EXPECT_EQ(lost->inUse, 0u);
    // The count is still that of the first crash, so the lost flyer left no debris.
    EXPECT_EQ(g_procMan.debris.count, debris + 1);
}

TEST_F(Life, AFlyerFallingUnderASkyGoesWithoutShattering) {
    g_frameTime = 0.1f;
    ASSERT_GE(AddFlatSquare(w.ground.terrain, MESH_SKY, 200, 200, 202, 202, 40.0f), 0);
    // At 0.3 up, one step of 0.4 takes it to the ground in the first frame. A crash would
    // therefore show here as debris and a counted death.
    QUnit* u = w.Unit(kFlyer, {201.0f, 0.3f, 201.0f}, 0);
    u->oFlags |= OF_DYING;
    const LONG debris = g_procMan.debris.count;
    u->Update();
    EXPECT_EQ(u->inUse, 0u);
    EXPECT_EQ(g_procMan.debris.count, debris);
    EXPECT_EQ(g_nOwnUnitDeaths, 0);
}

TEST_F(Life, RevivalBoundUnitsAndNoOrders) {
    {
        SCOPED_TRACE("a living unit whose animation is its dying one stands again on the ground");
        // Starts 3 above the ground so that being put back on it can be seen.
        QUnit* u = Heavy(0, {100.5f, 3.0f, 100.5f});
        u->SetAnimation(ACTION_DIE, 1);
        u->Update();
        EXPECT_EQ(u->IsCurrentAction(ACTION_IDLE), 1);
        EXPECT_EQ(u->vPos.y, 0.0f);
        u->Release(0);
    }
    {
        SCOPED_TRACE("a bound unit goes with its target");
        QUnit* u = Heavy();
        QUnit* t = Heavy(1, {110.5f, 0, 100.5f});
        u->uFlags |= UF_BOUND;
        u->target = t;
        u->Update();
        EXPECT_EQ(u->inUse, 1u);
        // The bound unit is not told of this release; it notices on its own next Update.
        t->Release(1);
        u->Update();
        EXPECT_EQ(u->inUse, 0u);
    }
    {
        SCOPED_TRACE("a no-orders unit stops at step 10 unless it expires");
        QUnit* u = Heavy();
        u->oFlags |= OF_DYING;
        u->SetMoveDest({110.5f, 0, 100.5f});
        u->fstr = FSTR_WALK;
        u->animTime = 0;
        for (int frame = 0; frame < 10; ++frame)
            u->Update();
        EXPECT_EQ(u->vPos.x, 100.5f);
        EXPECT_EQ(u->animTime, 0.0f);  // not even its animation runs
        // Expiring is the exception: the animation has to run on, because its end is what releases
        // the unit.
        u->SetAnimation(ACTION_EXPIRE, 1);
        u->Update();
        EXPECT_GT(u->animTime, 0.0f);
        u->Release(0);
    }
}

TEST_F(Life, TheEndOfACastStopsAndLevelsTheUnit) {
    struct Case {
        const char* what;
        DWORD uFlags;
        bool levelled;
    } cases[] = {{"a walker", 0, true}, {"one that keeps the ground's slope", UF_KEEP_SLOPE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Heavy();
        u->uFlags |= c.uFlags;
        u->SetAnimation(ACTION_CAST, 0);
        // Tips the facing out of the level, so that its vertical part is 0 afterwards only if the
        // unit was levelled.
        u->Pitch(0.3f);
        u->fstr = FSTR_WALK;
        u->OnAnimationEnd();
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(u->IsCurrentAction(ACTION_IDLE), 1);
        EXPECT_EQ(u->vF.y == 0.0f, c.levelled);
        u->Release(0);
    }
}

TEST_F(Life, TheIdleVariantThatEndsGivesWayToTheOneTheDrawPicks) {
    QUnitType* t = UnitWorld::Type(kVariants);
    ASSERT_EQ(t->variantCounts[ACTION_IDLE], 2);
    QUnit* u = w.Unit(kVariants, {100.5f, 0, 100.5f}, 0);
    ASSERT_EQ(u->oFlags & OF_VARIANTS, OF_VARIANTS);
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        host::srand(seed);
        // Predicts the choice: the low 16 bits of the first draw, modulo the two variants. Seeding
        // again below lets the unit make the same draw.
        const int pick = (host::rand() & 0xFFFF) % 2;
        host::srand(seed);
        u->OnAnimationEnd();
        EXPECT_EQ(u->nodes[0].track, u->nodes[0].frame->Track(t->variantSets[ACTION_IDLE][pick])) << seed;
        EXPECT_EQ(u->IsCurrentAction(ACTION_IDLE), 1);  // whichever variant plays
    }
}

TEST_F(Life, ReleaseGivesUpTheSiteTheGroupAndTheSpell) {
    QUnit* u = Heavy();
    QBuilding* site = w.Building(kHall, {120.5f, 0, 100.5f}, 0);
    QSpell* spell = w.Spell(owned::kBerserk, 0);
    ASSERT_TRUE(site && spell);
    // Links the builder and its site in both directions, so the release has to undo both ends.
    u->pSite = site;
    site->pConstructor = u;
    u->pSpellToCast = spell;
    u->groupID = 4;
    // Kept for the trace line and for the check that the next unit gets the same slot.
    const WORD index = u->poolIndex;
    host::ClearTrace();
    u->Release(1);
    EXPECT_EQ(site->pConstructor, nullptr);
    EXPECT_EQ(site->inUse, 0u);
    EXPECT_EQ(u->pSite, nullptr);
    EXPECT_EQ(u->groupID, 0u);
    EXPECT_EQ(spell->inUse, 0u);
    EXPECT_EQ(u->hitpoints, -1000);
    EXPECT_EQ(u->inUse, 0u);
    // The group is told first, before any other traced call of the release.
    EXPECT_EQ(host::TraceLines().front(), "RemoveUnit(" + std::to_string(index) + ")");
    QUnit* again = Heavy();
    EXPECT_EQ(again->poolIndex, index);  // the slot is free
}
