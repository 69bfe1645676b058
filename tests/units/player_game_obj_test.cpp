// The owned object's life: its start from its type, its orders, its frame with the cooldown and
// the attacker, its glow, and the attack values of the spells it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "shell/frame.h"
#include "tests/units/owned_world.h"
#include "tools/writers/interface_writer.h"
#include "ui/button_def.h"
#include "units/player_obj.h"
#include "units/spell.h"

using host::testkit::Harness;
using namespace owned;

namespace {

constexpr LONG kBadge = 90;    // a button
constexpr LONG kBadged = 91;  // a unit type whose menu part names the button

// The standard archive plus a button and a unit type that names it through its menu part. The
// type's parts follow one another without names, so they have to be written in this order: menu,
// model, then the unit's own parts.
KdfWriter WithButton() {
    KdfWriter a = OwnedWorld::Archive();
    a.Add(kBadge, KIND_BUTTON, "Badge", "", ButtonRecord({0, 0, 0, 0, 0, 0}));
    ByteWriter r;
    MenuFields menu;
    menu.buttonId = kBadge;
    WriteMenuPart(r, menu);
    WriteModelTypePart(r, UnitNumbers(), BodyModel(1, true));
    fixture::WriteUnitParts(r);
    a.Add(kBadged, KIND_UNIT, "Badged", "", r);
    return a;
}

std::vector<std::string> Refreshes() {
    std::vector<std::string> out;
    // A search that may only match at position 0 is a prefix test, so a line that merely mentions
    // the call further on is not taken.
    for (const std::string& t : host::TraceLines())
        if (t.rfind("QUIMan::Refresh", 0) == 0) out.push_back(t);
    return out;
}

// Each test starts with u of player 0 and t of player 1, two units of the same type that stand 3
// apart in x and 4 in y.
struct Owned : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        u = w.Unit(kMurrox, {10, 0, 10}, 0);
        t = w.Unit(kMurrox, {13, 4, 10}, 1);
        ASSERT_TRUE(u && t);
    }
    // Members are built in order and destroyed in reverse, so the harness is there before the
    // world and outlives it.
    Harness h;
    OwnedWorld w{WithButton()};
    QUnit* u = nullptr;
    QUnit* t = nullptr;
};

}  // namespace

TEST_F(Owned, TheTypesTemplatesStartEachObject) {
    // The type is changed before the building is made, because the values are expected to reach
    // the object when it starts.
    auto* mill = OwnedWorld::Def<QBuildingType>(kMill);
    mill->poFlags = 0x20;
    mill->attackDamage[1] = 8;
    mill->attackRange[0] = 9;
    mill->attackVar[1] = 10;
    QBuilding* b = w.Building(kMill, {40, 0, 40}, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->type, mill);
    EXPECT_EQ(b->poFlags, 0x20u);
    EXPECT_EQ(b->attackDamage[1], 8);
    EXPECT_EQ(b->attackRange[0], 9);
    EXPECT_EQ(b->attackVar[1], 10);
    EXPECT_EQ(u->type, OwnedWorld::Def<QPlayerObj>(kMurrox));
    EXPECT_EQ(u->poFlags, 0x28u);
    // Rows are damage, range and variance, columns the two attack values: damage is 2 and 5, range
    // 3 and 6, variance 4 and 7.
    const LONG pairs[3][2] = {{2, 5}, {3, 6}, {4, 7}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(u->attackDamage[i], pairs[0][i]);
        EXPECT_EQ(u->attackRange[i], pairs[1][i]);
        EXPECT_EQ(u->attackVar[i], pairs[2][i]);
    }
    EXPECT_EQ(u->pSpellToCast, nullptr);
    EXPECT_EQ(u->toNextCastTime, 0.0f);
    EXPECT_EQ(u->toNextCastTimeMax, 0.0f);
    EXPECT_EQ(u->u2Flags, 0u);
    EXPECT_EQ(u->pSite, nullptr);
    EXPECT_EQ(u->picture, nullptr);
    QUnit* badged = w.Unit(kBadged, {50, 0, 50}, 0);
    ASSERT_NE(badged, nullptr);
    EXPECT_EQ(badged->picture, OwnedWorld::Def<QButtonDef>(kBadge));
    // A fresh start from the type clears a spell and a cooldown that were left.
    u->toNextCastTime = u->toNextCastTimeMax = 3;
    ASSERT_EQ(u->InitFromType(u->type), 1);
    EXPECT_EQ(u->toNextCastTimeMax, 0.0f);
}

TEST_F(Owned, AttackCastAndStop) {
    EXPECT_EQ(u->Attack(t, 0, 0), 1);
    EXPECT_EQ(u->poFlags & PO_ATTACKING, PO_ATTACKING);
    EXPECT_EQ(u->target, t);
    // The offset (3, 4, 0) is 5 long, and taking off the target's radius of 1 leaves 4.
    EXPECT_EQ(u->dtt, 4.0f);  // centres (10, 1, 10) and (13, 5, 10), target radius 1

    // The spell starts with player 2 while its caster belongs to player 0, so that the change of
    // owner shows in both counters below.
    QSpell* spell = w.Spell(kBerserk, 2);
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(u->CastSpell(spell, t, {7, 8, 9}), 1);
    EXPECT_NE(u->poFlags & PO_CASTING, 0u);
    EXPECT_EQ(u->pSpellToCast, spell);
    EXPECT_EQ(u->vSpell.z, 9.0f);
    EXPECT_EQ(spell->owner, u);
    EXPECT_EQ(spell->target, t);
    EXPECT_EQ(spell->iPlayer, 0);
    EXPECT_EQ(spell->vDest.x, 7.0f);
    EXPECT_EQ(PlayerSetup::Counter(kBerserk, 0), 1);  // the spell's count moved to the caster's player
    EXPECT_EQ(PlayerSetup::Counter(kBerserk, 2), 0);

    // An attack on the ground leaves the unit target of the earlier order in place.
    EXPECT_EQ(u->AttackGround({1, 2, 3}), 1);
    EXPECT_EQ(u->target, t);
    u->attacker = t;
    u->Stop();
    EXPECT_EQ(u->target, nullptr);
    EXPECT_EQ(u->attacker, nullptr);
    EXPECT_EQ(u->poFlags & (PO_ATTACKING | PO_CASTING), 0u);
    // Stop takes away the order bits only; the bits that came from the type stay.
    EXPECT_EQ(u->poFlags & 0x28, 0x28u);
    EXPECT_EQ(u->pSpellToCast, nullptr);
    // Stop releases the pending spell as well as unlinking it, so the pool is empty again.
    EXPECT_EQ(spell->inUse, 0u);
    EXPECT_EQ(g_procMan.spells.count, 0);
}

TEST_F(Owned, ReleaseReleasesTheLinkedSpellOnceAndFirst) {
    QSpell* spell = w.Spell(kBerserk, 0);
    // The spell can now be reached by two ways, the dock and pSpellToCast, and the release must
    // count it once.
    ASSERT_EQ(u->AttachDocked(1, spell), 1);  // waiting in its caster
    u->CastSpell(spell, t, {0, 0, 0});
    u->Release(1);
    EXPECT_EQ(spell->inUse, 0u);
    EXPECT_EQ(u->inUse, 0u);
    EXPECT_EQ(u->pSpellToCast, nullptr);
    EXPECT_EQ(PlayerSetup::Counter(kBerserk, 5), 1);  // killed once, though it sat in a dock
    EXPECT_EQ(g_procMan.spells.count, 0);
}

TEST_F(Owned, TheCooldownEndsWithARefreshAndGoneAttackersAreForgotten) {
    // Quarters are exact in a float, so four frames add up to exactly 1.0 and the cooldown ends on
    // the fourth, not a frame later.
    g_frameTime = 0.25f;
    u->toNextCastTimeMax = 1.0f;
    // Earlier lines are dropped so that the refreshes counted below come from these frames only.
    host::ClearTrace();
    for (int frame = 1; frame <= 4; ++frame) {
        // Set again before each update, since a flag still clear from the last frame would prove
        // nothing.
        u->instFlags |= OBJ_NOT_TARGET;
        u->Update();
        EXPECT_EQ(u->instFlags & OBJ_NOT_TARGET, 0u) << frame;  // the game object's update ran
        EXPECT_EQ(u->toNextCastTimeMax, frame < 4 ? 1.0f : 0.0f) << frame;
    }
    EXPECT_EQ(u->toNextCastTime, 0.0f);
    EXPECT_EQ(Refreshes(), (std::vector<std::string>{"QUIMan::Refresh(" + std::to_string(u->poolIndex) + ", 16)"}));
    // With no cooldown running, a further update asks for no second refresh.
    u->Update();
    EXPECT_EQ(Refreshes().size(), 1u);

    // The limit lies below zero: an attacker at 0 hit points is still remembered, one at -1 is
    // not.
    struct Case {
        const char* what;
        void (*change)(QUnit* attacker, QUnit* self);
        bool kept;
    } cases[] = {
        {"an enemy in play", [](QUnit*, QUnit*) {}, true},
        {"one with negative hit points", [](QUnit* a, QUnit*) { a->hitpoints = -1; }, false},
        {"one out of use", [](QUnit* a, QUnit*) { a->inUse = 0; }, false},
        {"one now on this side", [](QUnit* a, QUnit* self) { a->iPlayer = self->iPlayer; }, false},
        {"one at 0 hit points", [](QUnit* a, QUnit*) { a->hitpoints = 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases change the same unit, so what the one before spoiled is put right first.
        t->hitpoints = 100;
        t->inUse = 1;
        t->iPlayer = 1;
        u->attacker = t;
        c.change(t, u);
        u->Update();
        EXPECT_EQ(u->attacker == t, c.kept);
    }
    t->inUse = 1;
}

TEST_F(Owned, AGlowingObjectPulses) {
    g_frameTime = 0.2f;
    u->oFlags |= OF_GLOWING;
    u->glowPhase = 0;
    // Each frame adds 0.2. The third would reach 0.6, past the limit, and starts again at 0
    // instead of keeping the remainder.
    const float expected[] = {0.2f, 0.4f, 0.0f, 0.2f};
    for (float e : expected) {
        u->Render();
        EXPECT_FLOAT_EQ(u->glowPhase, e);
    }
    u->oFlags &= ~OF_GLOWING;
    // Without the flag the phase stands still at 0.2.
    u->Render();
    EXPECT_FLOAT_EQ(u->glowPhase, 0.2f);
    // A pulse from a level file far beyond any byte draws with the file cut and starts again.
    u->oFlags |= OF_GLOWING;
    u->glowPhase = 1e30f;
    u->Render();
    EXPECT_EQ(u->glowPhase, 0.0f);
}

TEST_F(Owned, HeldSpellsAddTheirAttackValuesAndTakeThemBack) {
    auto* type = OwnedWorld::Def<QSpellType>(kBerserk);
    const LONG add[3][2] = {{3, 4}, {1, 2}, {5, 6}};
    for (int i = 0; i < 2; ++i) {
        type->attackDamage[i] = add[0][i];
        type->attackRange[i] = add[1][i];
        type->attackVar[i] = add[2][i];
    }
    QBuilding* b = w.Building(kMill, {40, 0, 40}, 0);
    ASSERT_NE(b, nullptr);
    for (QPlayerGameObj* o : {static_cast<QPlayerGameObj*>(u), static_cast<QPlayerGameObj*>(b)}) {
        // Taken anew for each object, as the unit and the building need not start with the same
        // values.
        const LONG base[3][2] = {{o->attackDamage[0], o->attackDamage[1]},
                                 {o->attackRange[0], o->attackRange[1]},
                                 {o->attackVar[0], o->attackVar[1]}};
        // Checks the values with that many spells held. The unit's first damage is 2 and each
        // spell adds 3, so five make 17.
        auto pairs = [&](int times) {
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(o->attackDamage[i], base[0][i] + times * add[0][i]);
                EXPECT_EQ(o->attackRange[i], base[1][i] + times * add[1][i]);
                EXPECT_EQ(o->attackVar[i], base[2][i] + times * add[2][i]);
            }
        };
        // Five fill the slots and the sixth is there to be refused.
        QSpell* held[6];
        for (QSpell*& s : held)
            s = w.Spell(kBerserk, 0);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(o->ApplySpell(held[i]), 1);
        pairs(5);
        EXPECT_EQ(o->ApplySpell(held[5]), 0);  // no free slot
        pairs(5);
        EXPECT_EQ(o->RemoveSpell(held[5]), 0);  // not held
        pairs(5);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(o->RemoveSpell(held[i]), 1);
        pairs(0);
        // Released only after they have been taken off the object, and before the next object gets
        // six of its own.
        for (QSpell* s : held)
            s->Release(0);
    }
}
