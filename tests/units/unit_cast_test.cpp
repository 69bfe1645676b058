// A caster that has walked within range of its spell's goal, and a traveller that the teleporter
// sets down, driven through the unit's update.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/unit_world.h"
#include "units/building.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/unit.h"
#include "world/emitter.h"

using host::testkit::Harness;
using traced::Lines;
using namespace units;

namespace {

// Drives a unit's Update at the two moments when reaching a goal makes something happen: a waiting
// spell is cast, or a teleporter moves the unit. The Cast fixture fixes the spell type's numbers
// and fills the players' resources; its Caster helper queues a spell, and the tests call Update
// and read the unit, the spell, the amounts and the emitter pool. The Teleport fixture stands one
// building and sends travellers to a point far from it. Pools, players and type definitions are
// shared by the rounds of a test, so each loop releases its unit before the next round.
constexpr D3DVECTOR kAt = {100.5f, 0, 100.5f};

struct Cast : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        w.ground.Finish();
        type = OwnedWorld::Def<QSpellType>(kSpark);
        ASSERT_NE(type, nullptr);
        // The expected results rest on these two numbers: an offset of 7.5 is inside the range and
        // 8.49 is outside, and the cooldowns in the rank table are worked out from 4.0.
        type->range = 8.0f;
        type->cooldown = 4.0f;
        Rich();
    }
    // Sets every amount of every player back to 100, the base that Less subtracts from. A cast
    // spends from it, so the loops that cast call this again in each round.
    static void Rich() {
        for (QPlayer& p : g_players)
            for (LONG& a : p.resAmount) a = 100;
    }
    // A caster facing +x that walks toward the point and casts a spell of kSpark with these
    // flags at it (or at the target).
    QUnit* Caster(const D3DVECTOR& offset, DWORD flags = SPL_POINT, int player = 0, LONG kind = kCaster,
                  QGameObj* target = nullptr) {
        QUnit* u = w.Unit(kind, kAt, player);
        EXPECT_NE(u, nullptr);
        if (!u) return u;
        u->SetBasis({1, 0, 0}, {0, 1, 0});
        // The member keeps only the latest spell; a test that calls Caster again can no longer
        // reach the earlier one through it.
        spell = w.Spell(kSpark, player);
        EXPECT_NE(spell, nullptr);
        spell->splFlags = flags;
        // The offset is taken from the unit's centre, not from its feet, because the range is
        // measured from there: {7.5, 0, 0} is then 7.5 away whatever the height of the type.
        const D3DVECTOR point = {u->vCentre.x + offset.x, u->vCentre.y + offset.y, u->vCentre.z + offset.z};
        // The walk's goal lies on the ground while the cast point keeps its height, so a unit
        // still out of range has somewhere to walk to.
        u->SetMoveDest({point.x, 0, point.z});
        u->CastSpell(spell, target, point);
        return u;
    }
    static std::vector<LONG> Amounts(int player) {
        return std::vector<LONG>(g_players[player].resAmount, g_players[player].resAmount + 5);
    }
    // The amounts left of 100 after one payment: costs of 10, 20, 30, 40 and 5 leave 90, 80, 70,
    // 60 and 95.
    static std::vector<LONG> Less(const LONG (&cost)[5]) {
        std::vector<LONG> v;
        for (LONG c : cost) v.push_back(100 - c);
        return v;
    }
    // Reads the last entry of the active list, which holds an index into the objects. It is null
    // for an empty pool, so callers first assert that the count has grown.
    static QEmitter* NewestEmitter() {
        auto& pool = g_procMan.emitters;
        return pool.count ? &pool.objects[pool.active[pool.count - 1]] : nullptr;
    }
    // Members are built in this order and destroyed in reverse, so the harness exists before the
    // world and outlives it.
    Harness h;
    UnitWorld w;
    NamedEventSounds sounds;
    QSpellType* type = nullptr;
    QSpell* spell = nullptr;
};

}  // namespace

TEST_F(Cast, OutOfRangeTheCasterWalksOnMeasuredInThreeDimensions) {
    // 6 along the ground and 6 up: 8.49 from the caster's centre, beyond the range of 8.0.
    QUnit* u = Caster({6, 6, 0});
    // Measured along the ground alone the point would be 6 away and the spell would go off in this
    // frame, so the walk that follows shows that the height counts.
    const float x = u->vPos.x;
    u->Update();
    EXPECT_EQ(u->pSpellToCast, spell);
    EXPECT_EQ(u->fstr, FSTR_WALK);
    EXPECT_GT(u->vPos.x, x);
    // Nothing is paid while the caster is still walking; the costs fall due at the cast.
    EXPECT_EQ(Amounts(0), std::vector<LONG>(5, 100));
}

TEST_F(Cast, InRangeTheCasterPaysCastsAndCoolsDownByItsRanks) {
    struct Case {
        const char* what;
        DWORD ranks;
        // A Conjurer pays half of each cost in whole units, so 5 becomes 2. The Mage rank leaves
        // the costs alone.
        LONG cost[5];
        // The Mage rank takes a quarter off, 4.0 to 3.0, and the Conjurer rank a tenth, 4.0 to
        // 3.6. They do not multiply: with both, the Mage's 3.0 stands, not 2.7.
        float cooldown;
    } cases[] = {
        {"no rank", 0, {10, 20, 30, 40, 5}, 4.0f},
        {"a Mage", U2_MAGE, {10, 20, 30, 40, 5}, 3.0f},
        {"a Conjurer", U2_CONJURER, {5, 10, 15, 20, 2}, 4.0f * 0.9f},
        {"both", U2_MAGE | U2_CONJURER, {5, 10, 15, 20, 2}, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rich();
        QUnit* u = Caster({7.5f, 0, 0}, SPL_POINT | SPL_EMIT_BOLT);
        u->u2Flags |= c.ranks;
        // Starts away from 0 so that the 0 checked below must have been written by the cast.
        u->toNextCastTime = 1;
        // Drops the calls made while the caster was set up, leaving those of Update to be
        // compared.
        host::ClearTrace();
        u->Update();
        EXPECT_EQ(Amounts(0), Less(c.cost));
        EXPECT_EQ(u->IsCurrentAction(ACTION_CAST), 1);
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(u->toNextCastTimeMax, c.cooldown);
        EXPECT_EQ(u->toNextCastTime, 0.0f);
        EXPECT_EQ(u->pSpellToCast, nullptr);
        EXPECT_EQ(traced::Calls({"QUIMan::Refresh"}), Lines{"QUIMan::Refresh(" + std::to_string(u->poolIndex) + ", 0)"});
        u->Release(0);
    }
}

TEST_F(Cast, AnOwnerWhoCannotPayStopsTheCaster) {
    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        // One short of the 40 that the spell takes of this resource; the other four amounts would
        // suffice.
        g_players[player].resAmount[3] = 39;
        QUnit* u = Caster({7.5f, 0, 0}, SPL_POINT, player);
        host::ClearTrace();
        u->Update();
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(u->pSpellToCast, nullptr);
        EXPECT_EQ(spell->inUse, 0u);  // the stop released it
        // Payment is all or nothing: the first resource could have covered its cost of 10 but is
        // untouched.
        EXPECT_EQ(g_players[player].resAmount[0], 100);
        // The warning sound is for player 0 alone; a computer player's unit stops silently.
        EXPECT_EQ(traced::Calls({"EVSOUND_Play"}), player == 0 ? Lines{"EVSOUND_Play(SNDEvNotEnoughMajik)"} : Lines{});
        u->Release(0);
    }
}

TEST_F(Cast, TheSpellsFlagsChooseAnEffectOrTheSpellDock) {
    struct Case {
        const char* what;
        DWORD flags;
        DWORD kind;   // of the effect, 0 docked
        bool beam;    // from the caster's centre
    } cases[] = {
        {"0x200000", SPL_EMIT_SPOT, 4, false},
        {"0x80000", SPL_EMIT_BOLT, 1, false},
        {"0x40000", SPL_EMIT_BEAM, 2, true},
        {"0x200000 over 0x40000", SPL_EMIT_SPOT | SPL_EMIT_BEAM, 4, false},
        {"none: into the spell dock", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rich();
        // Counted afresh in each round, because effects of earlier rounds may still be in the
        // pool.
        const LONG emitters = g_procMan.emitters.count;
        QUnit* u = Caster({7.5f, 0, 0}, SPL_POINT | c.flags);
        // Copied before Update, which may turn or move the caster.
        const D3DVECTOR centre = u->vCentre;
        u->Update();
        if (c.kind) {
            ASSERT_EQ(g_procMan.emitters.count, emitters + 1);
            const QEmitter* e = NewestEmitter();
            EXPECT_EQ(e->kind, c.kind);
            EXPECT_EQ(e->source, u);
            // A beam runs from the caster's centre to its vSpell point, while the other two
            // effects start at vSpell itself.
            EXPECT_EQ(e->start.x, c.beam ? centre.x : u->vSpell.x);
            EXPECT_EQ(e->start.y, c.beam ? centre.y : u->vSpell.y);
            if (c.beam) {
                EXPECT_EQ(e->goal.x, u->vSpell.x);
            }
            // Once an effect has been emitted the spell object is finished with; in the docked
            // case below it stays in use, owned by the caster.
            EXPECT_EQ(spell->inUse, 0u);
        } else {
            EXPECT_EQ(g_procMan.emitters.count, emitters);
            EXPECT_EQ(u->docks[0].object, spell);
            EXPECT_EQ(spell->owner, u);
            EXPECT_NE(spell->oFlags & OF_IN_VIEW, 0u);
        }
        u->Release(0);
    }
    // A caster without a spell dock lets the spell go.
    QUnit* u = Caster({7.5f, 0, 0}, SPL_POINT, 0, kWalker);
    // The cast still counts as made, with its animation, although no effect or dock took the
    // spell.
    u->Update();
    EXPECT_EQ(u->IsCurrentAction(ACTION_CAST), 1);
    EXPECT_EQ(spell->inUse, 0u);
    EXPECT_EQ(u->pSpellToCast, nullptr);
}

TEST_F(Cast, TheAimIsThePointOrTheTargetsCentreAndTheCasterTurnsToIt) {
    // Stands 7 from the caster, inside the range of 8, while the point given in both cases is 20
    // away. Whether the unit casts therefore tells which of the two was used as the aim.
    QUnit* near = w.Unit(kWalker, {kAt.x, 0, kAt.z + 7}, 1);
    struct Case {
        const char* what;
        DWORD flags;
        D3DVECTOR offset;
        bool casts;
    } cases[] = {
        {"a spell at a point: the far point", SPL_POINT, {0, 0, 20}, false},
        {"a spell at the target: the near target", 0, {0, 0, 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rich();
        QUnit* u = Caster(c.offset, c.flags | SPL_EMIT_BOLT, 0, kCaster, near);
        u->Update();
        EXPECT_EQ(u->IsCurrentAction(ACTION_CAST), c.casts ? 1 : 0);
        if (c.casts) {
            EXPECT_NEAR(u->vF.z, 1.0f, 1e-6f);  // turned toward the target, level
            EXPECT_EQ(u->vF.y, 0.0f);
        }
        u->Release(0);
    }
    // A flyer turns up toward a point above it; a cast on the caster itself does not turn it.
    Rich();
    // The offset {0, 3, 4} has length 5, within range, and gives the direction {0, 0.6, 0.8}
    // expected below.
    QUnit* flyer = Caster({0, 3, 4}, SPL_POINT | SPL_EMIT_BOLT, 0, kFlyer);
    ASSERT_TRUE(flyer->Flying());
    flyer->Update();
    EXPECT_NEAR(flyer->vF.y, 0.6f, 1e-5f);
    EXPECT_NEAR(flyer->vF.z, 0.8f, 1e-5f);
    Rich();
    QUnit* self = w.Unit(kCaster, kAt, 0);
    self->SetBasis({1, 0, 0}, {0, 1, 0});
    spell = w.Spell(kSpark, 0);
    spell->splFlags = SPL_EMIT_BOLT;
    // Caster and target are the same, so there is no direction to turn to and the facing of +x has
    // to survive.
    self->CastSpell(spell, self, {0, 0, 0});
    self->Update();
    EXPECT_EQ(self->IsCurrentAction(ACTION_CAST), 1);
    EXPECT_EQ(self->vF.x, 1.0f);
    // Neither a point nor a target: the cast is dropped, its spell freed.
    QUnit* lost = Caster({7.5f, 0, 0}, 0);
    lost->Update();
    EXPECT_EQ(lost->pSpellToCast, nullptr);
    EXPECT_EQ(spell->inUse, 0u);
    // A completed cast would also clear the pending spell and free it; the missing cast animation
    // is what shows that this one was dropped.
    EXPECT_EQ(lost->IsCurrentAction(ACTION_CAST), 0);
}

// ---------------------------------------------------------------------------------------------
// The teleport

namespace {

// The travellers head for x 130.5 and the building stands at x 200.5. That gap of 70 makes the
// jump plain, since no single step could cover it.
struct Teleport : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        w.ground.Finish();
        portal = w.Building(kTeleporter, {200.5f, 0, 100.5f}, 0);
        ASSERT_NE(portal, nullptr);
        MarkOccupancyOf(portal);
    }
    // A traveller `away` short of its teleporter's point, on its way there.
    QUnit* Traveller(float away, int player = 0) {
        QUnit* u = w.Unit(kWalker, {130.5f - away, 0, 100.5f}, player);
        EXPECT_NE(u, nullptr);
        if (!u) return u;
        u->SetBasis({1, 0, 0}, {0, 1, 0});
        u->SetMoveDest({130.5f, 0, 100.5f});
        // The flag and the building pointer make up the trip together, and both are cleared on
        // arrival.
        u->uFlags |= UF_TELEPORT_TRIP;
        u->pPortal = portal;
        return u;
    }
    Harness h;
    UnitWorld w;
    QBuilding* portal = nullptr;
};

}  // namespace

TEST_F(Teleport, ATravellerWithin15IsSetDownBesideTheFarBuilding) {
    // Just outside the limit of 1.5: this one walks on and keeps its trip, while the cases below
    // start at 1.45, just inside.
    QUnit* far = Traveller(1.55f);
    far->Update();
    EXPECT_LT(far->vPos.x, 140.0f);
    EXPECT_NE(far->uFlags & UF_TELEPORT_TRIP, 0u);
    struct Case {
        const char* what;
        int player;
        DWORD group;
        bool inView;
        // One burst where the unit leaves, given only if it was in view there, and one where it
        // arrives.
        LONG bursts;
        // Needs both a group and the human player: the second case lacks the group and the third
        // the player.
        bool continues;
    } cases[] = {
        {"a grouped unit of the human player, in view", 0, 3, true, 2, true},
        {"out of view: the burst where it arrives only", 0, 0, false, 1, false},
        {"a grouped unit of a computer player", 1, 3, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Traveller(1.45f, c.player);
        u->groupID = c.group;
        if (c.inView) u->oFlags |= OF_IN_VIEW;
        const LONG bursts = g_procMan.particleSystems.count;
        host::ClearTrace();
        u->Update();
        EXPECT_GE(PlanarDistance(u->vPos, portal->vPos), 3.99f);
        EXPECT_EQ(u->vPos.y, 0.0f);
        // Holds for the second case too, which started without the flag: arriving brings the unit
        // into view.
        EXPECT_NE(u->oFlags & OF_IN_VIEW, 0u);
        EXPECT_EQ(u->uFlags & UF_TELEPORT_TRIP, 0u);
        EXPECT_EQ(u->pPortal, nullptr);
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(g_procMan.particleSystems.count, bursts + c.bursts);
        EXPECT_EQ(traced::Calls({"ContinueAfterPortal"}),
                  c.continues ? Lines{"ContinueAfterPortal(" + std::to_string(u->poolIndex) + ", 0)"} : Lines{});
        u->Release(0);
    }
    // Without a free spot beside the teleporter the traveller goes.
    for (int z = 40; z < 160; ++z)
        for (int x = 140; x < 260; ++x) w.ground.PaintCell(x, z, ' ');
    // The blanked cells begin at x 140 and surround the building. The traveller itself, at x
    // 129.5, stands on intact ground, so only its arrival can fail.
    QUnit* lost = Traveller(1.0f);
    lost->Update();
    EXPECT_EQ(lost->inUse, 0u);
}
