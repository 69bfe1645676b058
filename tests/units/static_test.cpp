// Statics: their set-up from the type, the frame's steps (targetable, exhaustion, the animation),
// the burst of a destroyed one, and what their release leaves on the cell grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "objects/menu_def.h"
#include "tests/fixtures/game_archive.h"
#include "tests/units/static_world.h"
#include "tools/writers/definition_writer.h"
#include "world/particle_system.h"

namespace {

constexpr LONG kMixedSource = -1;  // the lumber with costs {0, 0, 8, 0, 40}
constexpr LONG kEmptySource = -2;  // the lumber with costs all 0
// Whole, non-negative coordinates let CellAt and Square turn the point into a cell index by a
// plain cast without losing a fraction.
constexpr D3DVECTOR kAt = {100, 0, 100};
constexpr WORD kCellOccupied = 0x08;
constexpr DWORD kEveryPlayer = 0x1Fu << MENU_PLAYER_SHIFT;

// The costs of a loaded static type, put back when the scope ends: the tests' sources of other
// costs are the fixture's lumber with costs of their own.
struct CostsOf {
    // The old costs are saved before the new ones are copied in, so the order of the two copies
    // matters. A static takes its amounts from the type when it is made, so the object has to
    // exist before the static does.
    CostsOf(QStaticType* t, std::array<LONG, 5> cost) : type(t) {
        std::copy(t->cost, t->cost + 5, saved.begin());
        std::copy(cost.begin(), cost.end(), t->cost);
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so later
    // tests find the type's own costs again.
    ~CostsOf() { std::copy(saved.begin(), saved.end(), type->cost); }
    QStaticType* type;
    std::array<LONG, 5> saved{};
};

}  // namespace

// Two statics of one type are made with a change to the type between them. The first shows what
// was copied before the change, the second what is copied after it.
TEST(Statics, AStaticHoldsItsTypesCostsAndFlagsAndPlaysAction0) {
    StaticWorld w;
    ASSERT_TRUE(w.ok);
    QStatic* s = w.Static(fixture::kStaticOreSmall, kAt);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, s->def);
    // Slot 2 is the one this type has a cost in, so the new static starts with 12 there and 0 in
    // the other four.
    EXPECT_EQ(std::vector<LONG>(s->amounts, s->amounts + 5), (std::vector<LONG>{0, 0, 12, 0, 0}));
    s->type->staticFlags = 0x5A;  // the copy is taken when the static is made
    QStatic* t = w.Static(fixture::kStaticOreSmall, {110, 0, 100});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->staticFlags, 0x5Au);
    // The older static keeps 0 although its type now says 0x5A, which proves that the flags are a
    // copy and not read through the type.
    EXPECT_EQ(s->staticFlags, 0u);
    EXPECT_EQ(t->iAction, 0);
    EXPECT_EQ(t->iCurrentAnim, t->def->actionAnims[0]);
    // An ASSERT, because the next check indexes the nodes through nodeOrder[0] and needs at least
    // one.
    ASSERT_GT(t->nNodes, 0);
    EXPECT_NE(t->nodes[t->nodeOrder[0]].track, nullptr) << "the animation of action 0 runs";
    // The type is shared by its statics, so the flag value is put back by hand.
    s->type->staticFlags = 0;
}

namespace {

// One row of the update table. A row with released set has a null check, because the loop moves on
// to the next case before it would call it.
struct UpdateCase {
    std::string name;
    LONG type;                           // a fixture's type, or kMixedSource / kEmptySource
    std::function<void(QStatic&)> set;   // what the test changes before the update
    bool released;
    std::function<void(const QStatic&, float animBefore)> check;  // on a static that stays
};

}  // namespace

// Every case places a fresh static at the same point, changes it, runs one Update and then looks
// either for a full release or for a static that stayed and passes the row's check.
TEST(Statics, TheUpdateSetsTheTargetableBitReleasesExhaustedSourcesAndAdvancesTheAnimation) {
    StaticWorld w;
    ASSERT_TRUE(w.ok);
    // Loaded ahead of the loop because CostsOf has to change the type before a static of it is
    // made.
    auto* lumber = dynamic_cast<QStaticType*>(g_kdf.LoadObject(fixture::kStaticLumber, 1));
    ASSERT_NE(lumber, nullptr);
    auto targetable = [](const QStatic& s, float) { EXPECT_NE(s.oFlags & OF_TARGETABLE, 0u); };
    auto untargetable = [](const QStatic& s, float) { EXPECT_EQ(s.oFlags & OF_TARGETABLE, 0u); };
    // Compared exactly, since a halted animation must not have had anything added to it. The
    // running one below allows for rounding in adding the 0.1 s frame.
    auto animStill = [](const QStatic& s, float before) { EXPECT_EQ(s.animTime, before); };
    auto animOn = [](const QStatic& s, float before) { EXPECT_FLOAT_EQ(s.animTime, before + 0.1f); };
    // Taken before anything is placed. Radius 1 and its ring give offsets -2 to 2 both ways, so 25
    // cells are compared.
    const std::vector<WORD> clean = StaticWorld::Square(kAt, 1);
    const std::vector<UpdateCase> cases = {
        {"pools paused", fixture::kStaticBox,
         [](QStatic& s) {
             g_procMan.bPaused = 1;
             // The bit is cleared beforehand so that an update which ignored the pause would be
             // caught setting it again.
             s.oFlags &= ~OF_TARGETABLE;
         },
         false,
         [](const QStatic& s, float before) {
             EXPECT_EQ(s.oFlags & OF_TARGETABLE, 0u);
             EXPECT_EQ(s.animTime, before);
         }},
        {"ordinary", fixture::kStaticBox, [](QStatic&) {}, false, targetable},
        {"inactive", fixture::kStaticBox, [](QStatic& s) { s.oFlags |= OF_INACTIVE | OF_TARGETABLE; }, false, untargetable},
        {"excluded from targeting", fixture::kStaticBox, [](QStatic& s) { s.oFlags |= OF_NO_TARGET | OF_TARGETABLE; },
         false, untargetable},
        {"docked", fixture::kStaticBox,
         [](QStatic& s) {
             // The static serves as its own owner, as a non-null pointer is enough here. The loop
             // clears it again before the release.
             s.owner = &s;  // any carrier
             s.oFlags |= OF_TARGETABLE;
         },
         false,
         [](const QStatic& s, float) { EXPECT_EQ(s.oFlags & OF_TARGETABLE, 0u); }},
        {"lumber gone, metal left", fixture::kStaticLumber,
         [](QStatic& s) {
             s.amounts[4] = 0;
             // Metal in slot 2 does not save this static, while the 5 left in the next case does,
             // because there the type has a cost of 8 in that slot. What counts as left is judged
             // by the slots the type has costs in.
             s.amounts[2] = 7;
         },
         true, nullptr},
        {"lumber gone, metal of the definition left", kMixedSource,
         [](QStatic& s) {
             s.amounts[4] = 0;
             s.amounts[2] = 5;
         },
         false, targetable},
        {"not a source, nothing left", fixture::kStaticBox, [](QStatic& s) { std::fill(s.amounts, s.amounts + 5, 0); },
         false, targetable},
        {"a source of no costs", kEmptySource, [](QStatic&) {}, true, nullptr},
        {"dying", fixture::kStaticBox, [](QStatic& s) { s.oFlags |= OF_DYING; }, false, animStill},
        {"standing", fixture::kStaticBox, [](QStatic&) {}, false, animOn},
        {"at 0 hit points", fixture::kStaticBox, [](QStatic& s) { s.hitpoints = 0; }, false, animOn},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty for the ordinary rows. It is declared inside the loop, so changed costs last
        // through the checks of their case and are put back before the next one.
        std::optional<CostsOf> costs;
        if (c.type == kMixedSource) costs.emplace(lumber, std::array<LONG, 5>{0, 0, 8, 0, 40});
        if (c.type == kEmptySource) costs.emplace(lumber, std::array<LONG, 5>{});
        // The two negative markers are not definition ids, so a row that uses one is placed as
        // lumber with the changed costs.
        QStatic* s = StaticWorld::Placed(costs ? fixture::kStaticLumber : c.type, kAt);
        ASSERT_NE(s, nullptr);
        c.set(*s);
        const float anim = s->animTime;
        const LONG count = g_procMan.statics.count;
        // Read before the update, as the checks on a released static look up its pool slot by this
        // index.
        const WORD index = s->poolIndex;
        s->Update();
        // Unpaused at once, so that neither the release below nor the next case runs under the
        // pause.
        g_procMan.bPaused = 0;
        if (c.released) {
            EXPECT_EQ(g_procMan.statics.count, count - 1);
            EXPECT_EQ(g_procMan.statics.objects[index].inUse, 0u);
            EXPECT_FALSE(StaticWorld::InGrid(s));
            EXPECT_EQ(StaticWorld::CellAt(kAt) & kCellOccupied, 0);
            // Comparing the whole square, not just the centre cell, also catches marks left at the
            // edge of the footprint.
            EXPECT_EQ(StaticWorld::Square(kAt, 1), clean);
            continue;
        }
        EXPECT_EQ(g_procMan.statics.count, count);
        c.check(*s, anim);
        // Matters for the docked case, whose static would otherwise go into its release as its own
        // carrier.
        s->owner = nullptr;
        s->Release(0);
        EXPECT_EQ(StaticWorld::Square(kAt, 1), clean);
    }
}

namespace {

struct BurstCase {
    std::string name;
    DWORD flags;  // OF_IN_VIEW and OF_FAR as the cull left them
    LONG hitpoints;
    LONG pairs;  // rounds of kinds 7 and 8; -1: not destroyed
};

}  // namespace

// Destruction needs hit points below 0: the case at exactly 0 stays in use. Counts are compared
// with those before the update, because the particles and debris of earlier cases may still be
// there.
TEST(Statics, ADestroyedStaticBurstsInViewShattersAndIsReleased) {
    StaticWorld w;
    ASSERT_TRUE(w.ok);
    const std::vector<WORD> clean = StaticWorld::Square(kAt, 1);
    const std::vector<BurstCase> cases = {
        {"in view", OF_IN_VIEW, -1, 5},
        {"in view and far", OF_IN_VIEW | OF_FAR, -1, 6},
        {"out of view", 0, -5, 0},
        {"at 0 hit points", OF_IN_VIEW, 0, -1},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStatic* s = StaticWorld::Placed(fixture::kStaticBurst, kAt);
        ASSERT_NE(s, nullptr);
        // Guards the literal 2.5 used as the bound on the particle origins further down.
        ASSERT_FLOAT_EQ(s->def->radius, 2.5f);
        s->oFlags |= c.flags;
        s->hitpoints = c.hitpoints;
        // The old counts are also the list positions where new systems begin. With 3 systems of
        // kind 7 and 5 pairs, the new ones are entries 3 to 7.
        const LONG a = g_particleCounts[7], b = g_particleCounts[8], debris = g_procMan.debris.count;
        const DWORD oFlags = s->oFlags;
        (void)oFlags;
        // Copied now because the update releases the static, and the origins are checked
        // afterwards.
        const D3DVECTOR centre = s->vCentre;
        s->Update();
        // The static that was not destroyed must still be in use and must not have shed debris. It
        // is released here to free the spot for the next case.
        if (c.pairs < 0) {
            EXPECT_EQ(s->inUse, 1u);
            EXPECT_EQ(g_procMan.debris.count, debris);
            s->Release(0);
            continue;
        }
        EXPECT_EQ(g_particleCounts[7], a + c.pairs);
        EXPECT_EQ(g_particleCounts[8], b + c.pairs);
        for (LONG i = 0; i < c.pairs; ++i) {
            const QParticleSystem& p7 = g_procMan.particleSystems.objects[g_particleLists[7][a + i]];
            const QParticleSystem& p8 = g_procMan.particleSystems.objects[g_particleLists[8][b + i]];
            // Both kinds of one round start at the same point, so the i-th new entries of the two
            // lists are compared as a pair.
            EXPECT_EQ(p7.origin.x, p8.origin.x);
            EXPECT_EQ(p7.origin.y, p8.origin.y);
            EXPECT_EQ(p7.origin.z, p8.origin.z);
            // The bound is per axis, so an origin may lie anywhere in a cube of half-width 2.5
            // about the centre.
            EXPECT_LE(std::fabs(p7.origin.x - centre.x), 2.5f);
            EXPECT_LE(std::fabs(p7.origin.y - centre.y), 2.5f);
            EXPECT_LE(std::fabs(p7.origin.z - centre.z), 2.5f);
        }
        // Expected out of view as well, where the number of pairs is 0: being unseen drops the
        // particles but not the pieces or the release.
        EXPECT_EQ(g_procMan.debris.count, debris + 2) << "a piece per mesh";
        EXPECT_EQ(s->inUse, 0u);
        EXPECT_EQ(StaticWorld::Square(kAt, 1), clean);
    }
}
