// The computer casters' spell choice: the friendly, hostile and area tables' tests, the area
// summary and the caster's step with its spell object, its mark and its message.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "levels/unit_ai_spells.h"
#include "tests/fixtures/caster_types.h"
#include "tests/levels/ai_units_world.h"
#include "units/side_rules.h"
#include "units/spell.h"

namespace {

// Side rules that allow the listed spells for the computer side, and the caster's spell dock
// listing them, for the test's life. Spells the archive lacks get stand-in definitions.
struct SpellScope {
    QSideRules rules;
    // Owns the made-up definitions. The rules are given raw pointers to them, so they have to live
    // as long as the scope does.
    std::vector<std::unique_ptr<QSpellType>> standIns;
    // Lends its buffer to the caster's type through data(), so it must not grow or shrink once the
    // constructor has run.
    std::vector<DWORD> dock;
    QPlayerObj* type = nullptr;
    // The dock pointer and count found in the type's entry 1. The type outlives the scope, so the
    // destructor has to put both back or the type would point into a freed vector.
    DWORD* dockWas = nullptr;
    LONG countWas = 0;

    // Sets up both sides of a spell's permission from one id list: the definitions go into the
    // rules, and the same ids go into the type's dock. A test that wants a refusal by rules alone
    // passes a second, empty QSideRules instead.
    SpellScope(QUnit* caster, std::initializer_list<DWORD> ids) : dock(ids) {
        rules.Init();
        for (DWORD id : ids) {
            auto* def = dynamic_cast<Q3DObject*>(g_kdf.LoadRecord(static_cast<LONG>(id), 1, KIND_SPELL).object);
            // The cast gives null when the archive has no such record or holds another kind of
            // object, and both cases fall back to a definition that carries little more than the
            // id.
            if (!def) {
                standIns.push_back(std::make_unique<QSpellType>());
                def = standIns.back().get();
                def->id = static_cast<LONG>(id);
            }
            def->objFlags |= OBJ_COMPUTER_ALLOWED;
            rules.allowedSpells.Append(def);
        }
        type = caster->type;
        dockWas = type->dockIds[1];
        countWas = type->dockCount[1];
        type->dockIds[1] = dock.data();
        type->dockCount[1] = static_cast<LONG>(dock.size());
    }
    // Scopes may be nested on one caster. The inner one saved the outer one's dock and is
    // destroyed first, so the docks unwind in the right order.
    ~SpellScope() {
        type->dockIds[1] = dockWas;
        type->dockCount[1] = countWas;
    }
};

struct SpellsTest : ::testing::Test {
    AIUnitsWorld w;
    QUnit* caster = nullptr;

    // The caster belongs to player 1 and stands at (200, 200). The tests place their targets 5 to
    // 20 units from that point.
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        caster = w.Computer(1, {200, 0, 200}, fixture::kAICaster);
        ASSERT_NE(caster, nullptr);
    }
    // Counts the used slots of the whole spell pool. Tests compare the count before and after a
    // step to see whether a spell object was taken or given back.
    static int SpellsInUse() {
        int n = 0;
        for (int i = 0; i < kSpellPool; ++i)
            n += g_procMan.spells.objects[i].inUse ? 1 : 0;
        return n;
    }
    // A seed whose first draw % 1000 is at least 125 (no target search instead of a cast).
    static unsigned CastSeed() {
        // The check itself uses up the first draw, so the caller must seed again with the returned
        // value. That is why it is used as srand(CastSeed()): the step then sees the same first
        // draw.
        for (unsigned s = 1;; ++s) {
            host::srand(s);
            if (host::rand() % 1000 >= 125) return s;
        }
    }
};

TEST_F(SpellsTest, TheHealFitsBelowHalfTheMaximumAndAboveNone) {
    SpellScope scope(caster, {691});
    QUnit* t = w.Computer(1, {205, 0, 200});
    t->maxHitPoints = 100;
    struct Case {
        LONG hp;
        bool fits;
    };
    // Half of 100 is 50 and the comparison is strict: 49 fits, 50 does not, and 0 is refused
    // although it is below half.
    for (const Case c : {Case{49, true}, Case{50, false}, Case{0, false}}) {
        t->hitpoints = c.hp;
        DWORD spell = 0;
        QGameObj* on = nullptr;
        EXPECT_EQ(AI_FriendlySpellFits(caster, t, &scope.rules, &spell, &on, 0), c.fits ? 1 : 0) << c.hp;
        if (c.fits) {
            EXPECT_EQ(spell, 691u);
        }
    }
    // Marked, holding the spell's kind already, or under rules that do not allow it: no.
    t->hitpoints = 10;
    // At 10 of 100 hit points the heal would fit, so each refusal below can only come from the
    // mark or from the empty rules.
    DWORD spell;
    QGameObj* on;
    t->oFlags |= OF_SPELL_TARGET;
    EXPECT_EQ(AI_FriendlySpellFits(caster, t, &scope.rules, &spell, &on, 0), 0);
    t->oFlags &= ~OF_SPELL_TARGET;
    QSideRules none;
    none.Init();
    EXPECT_EQ(AI_FriendlySpellFits(caster, t, &none, &spell, &on, 0), 0);
}

TEST_F(SpellsTest, TheOtherFriendlyTests) {
    SpellScope scope(caster, {1233, 1235, 617, 687, 1182, 1231, 1181, 1290});
    QUnit* t = w.Computer(1, {205, 0, 200});
    QUnit* enemy = w.Computer(2, {215, 0, 200});
    t->maxHitPoints = 100;
    // The index selects the row of the friendly table to test. Only the return value matters here,
    // so the spell and target outputs are dropped.
    auto fits = [&](int index) {
        DWORD s;
        QGameObj* on;
        return AI_FriendlySpellFits(caster, t, &scope.rules, &s, &on, index) == 1;
    };
    // 1233 and 1235: under attack with a first damage value.
    t->hitpoints = 80;
    EXPECT_FALSE(fits(1));
    t->poFlags |= PO_UNDER_ATTACK;
    // The attack flag alone is not enough: with a first damage value of 0 the row still refuses,
    // and with 5 it accepts.
    t->attackDamage[0] = 0;
    EXPECT_FALSE(fits(1));
    t->attackDamage[0] = 5;
    EXPECT_TRUE(fits(1));
    EXPECT_TRUE(fits(2));
    // 617 and 1182: its unit target has more hit points.
    t->target = enemy;
    // The unit itself has 80 hit points, so an equal enemy is refused and 81 is the first value
    // that fits.
    enemy->hitpoints = 80;
    EXPECT_FALSE(fits(3));
    enemy->hitpoints = 81;
    EXPECT_TRUE(fits(3));
    EXPECT_TRUE(fits(5));
    // 687 never.
    EXPECT_FALSE(fits(4));
    // 1231 below a quarter.
    t->hitpoints = 25;
    // A quarter of 100 is 25. Exactly 25 is refused and 24 fits.
    EXPECT_FALSE(fits(6));
    t->hitpoints = 24;
    EXPECT_TRUE(fits(6));
    // 1181: dying, with a target.
    EXPECT_FALSE(fits(7));
    // Negative hit points make the unit dying while its target is still set. Clearing the target
    // afterwards shows that both conditions are needed.
    t->hitpoints = -1;
    EXPECT_TRUE(fits(7));
    t->target = nullptr;
    EXPECT_FALSE(fits(7));
    t->poFlags &= ~PO_UNDER_ATTACK;
}

TEST_F(SpellsTest, TheTeleportFitsOnlyAtItsDrawOnItsTypesBesideALocalBuilding) {
    SpellScope scope(caster, {1290});
    QUnit* t = w.Computer(1, {205, 0, 200}, fixture::kUnitBox);
    t->hitpoints = 50;
    // The id is changed in the definition itself, which the unit only points to, so the old id is
    // kept and written back at the end of the test.
    auto* def = const_cast<Q3DObject*>(static_cast<const Q3DObject*>(t->def));
    const LONG idWas = def->id;
    unsigned high = 0, low = 0;
    // Finds one seed whose first draw is at least 750 and one whose first draw is below. Seeds
    // start at 1, so 0 can mean "not found yet".
    for (unsigned s = 1; !high || !low; ++s) {
        host::srand(s);
        (host::rand() % 1000 >= 750 ? high : low) = s;
    }
    DWORD spell;
    QGameObj* on;
    def->id = 605;
    // The generator is seeded again before each call because the test uses up draws. With the high
    // draw and type 605 in place, this refusal is due to the missing building alone.
    host::srand(high);
    EXPECT_EQ(AI_FriendlySpellFits(caster, t, &scope.rules, &spell, &on, 8), 0);  // no local building
    QBuilding* home = w.Placed(fixture::kBuildingAnt, 0, {300, 0, 300});
    ASSERT_NE(home, nullptr);
    // Now the building stands and the type is right, so only the low draw can refuse.
    host::srand(low);
    EXPECT_EQ(AI_FriendlySpellFits(caster, t, &scope.rules, &spell, &on, 8), 0);
    host::srand(high);
    ASSERT_EQ(AI_FriendlySpellFits(caster, t, &scope.rules, &spell, &on, 8), 1);
    // An accepted teleport leaves its destination in a global: the building's place within one
    // unit, and 1.5 above the terrain there.
    EXPECT_NEAR(g_aiTeleportPoint.x, 300.0f, 1.0f);
    EXPECT_NEAR(g_aiTeleportPoint.z, 300.0f, 1.0f);
    float h = 0;
    ASSERT_EQ(g_pTerrain->GetHeight(g_aiTeleportPoint, &h, nullptr, 0, nullptr), 1);
    EXPECT_FLOAT_EQ(g_aiTeleportPoint.y, h + 1.5f);
    // Same seed and same building as the accepted call, so the refusal comes from the type id.
    def->id = 463;
    host::srand(high);
    EXPECT_EQ(AI_FriendlySpellFits(caster, t, &scope.rules, &spell, &on, 8), 0);
    def->id = idWas;
}

TEST_F(SpellsTest, TheChoiceStartsAtADrawAndWrapsRound) {
    SpellScope scope(caster, {1646});
    QUnit* t = w.Computer(0, {205, 0, 200});
    t->hitpoints = 10;
    // Only 1646 is allowed, so whichever row the draw starts at, the choice has to pass the
    // refused rows and go on past the end of the table to reach it.
    for (unsigned s = 1; s < 40; ++s) {
        host::srand(s);
        DWORD spell = 0;
        QGameObj* on = nullptr;
        ASSERT_EQ(AI_ChooseHostileSpell(caster, t, &scope.rules, &spell, &on), 1) << s;
        EXPECT_EQ(spell, 1646u);
        EXPECT_EQ(on, t);
    }
}

TEST_F(SpellsTest, AHostileSpellTakesOnlyALivingUnitOfAHumanPlayer) {
    SpellScope scope(caster, {1093});
    QUnit* human = w.Computer(0, {205, 0, 200});
    QUnit* computer = w.Computer(2, {205, 0, 205});
    QBuilding* building = w.Placed(fixture::kBuildingAnt, 0, {215, 0, 215});
    DWORD s;
    QGameObj* on;
    // The spell and row stay the same in all four calls. What changes is the target: a human
    // player's unit, a computer player's unit, a human player's building, and the first unit again
    // at 0 hit points.
    EXPECT_EQ(AI_HostileSpellFits(caster, human, &scope.rules, &s, &on, 0), 1);
    EXPECT_EQ(AI_HostileSpellFits(caster, computer, &scope.rules, &s, &on, 0), 0);
    EXPECT_EQ(AI_HostileSpellFits(caster, building, &scope.rules, &s, &on, 0), 0);
    human->hitpoints = 0;
    EXPECT_EQ(AI_HostileSpellFits(caster, human, &scope.rules, &s, &on, 0), 0);
}

TEST_F(SpellsTest, TheAreaSummaryCountsCentresAndRepresentsEachGroup) {
    std::vector<QGameObj*> objs = {
        w.Computer(0, {100, 0, 100}), w.Computer(0, {110, 0, 100}), w.Computer(0, {104, 0, 100}),
        w.Placed(fixture::kBuildingAnt, 0, {150, 0, 150}), w.Computer(1, {50, 0, 60}),
        w.Placed(fixture::kBuildingAnt, 2, {300, 0, 300}), w.Placed(fixture::kBuildingAnt, 2, {320, 0, 300}),
    };
    // The summary borrows the list, so the vector has to stay alive and unchanged during the
    // analysis.
    AIAreaSummary s;
    s.objects = objs.data();
    s.nObjects = static_cast<LONG>(objs.size());
    AI_AnalyseArea(&s);
    EXPECT_EQ(s.groups[AREA_HUMAN_UNITS].count, 3);
    // The x values 100, 110 and 104 add up to 314, which gives a centre of about 104.67. The unit
    // at 104 is the nearest to it and so becomes the representative.
    EXPECT_FLOAT_EQ(s.groups[AREA_HUMAN_UNITS].centroid.x, 314.0f / 3);
    EXPECT_EQ(s.groups[AREA_HUMAN_UNITS].representative.x, 104.0f);
    EXPECT_EQ(s.groups[AREA_HUMAN_BUILDINGS].count, 1);
    EXPECT_EQ(s.groups[AREA_HUMAN_BUILDINGS].representative.x, 150.0f);
    EXPECT_EQ(s.groups[AREA_COMPUTER_UNITS].count, 1);
    EXPECT_EQ(s.groups[AREA_COMPUTER_BUILDINGS].count, 2);
    // The centre of 300 and 320 is 310, with both buildings 10 away from it.
    EXPECT_EQ(s.groups[AREA_COMPUTER_BUILDINGS].centroid.x, 310.0f);
    // A tie: the first in list order.
    EXPECT_EQ(s.groups[AREA_COMPUTER_BUILDINGS].representative.x, 300.0f);
    // Nothing of either side: all groups empty, no representative.
    AIAreaSummary empty;
    empty.nObjects = 0;
    AI_AnalyseArea(&empty);
    for (const AIAreaGroup& g : empty.groups) {
        EXPECT_EQ(g.count, 0);
        EXPECT_EQ(g.representative.x, 0.0f);
    }
}

TEST_F(SpellsTest, TheAreaTests) {
    SpellScope scope(caster, {1160, 707, 1237, 1234, 717});
    // Builds a summary from bare counts. The two human groups get different representatives, so
    // the x of the chosen point, 3 or 7, tells which group the row used.
    auto summary = [](LONG cb, LONG cu, LONG hb, LONG hu) {
        AIAreaSummary s;
        s.groups[AREA_COMPUTER_BUILDINGS].count = cb;
        s.groups[AREA_COMPUTER_UNITS].count = cu;
        s.groups[AREA_HUMAN_BUILDINGS].count = hb;
        s.groups[AREA_HUMAN_BUILDINGS].representative = {7, 0, 8};
        s.groups[AREA_HUMAN_UNITS].count = hu;
        s.groups[AREA_HUMAN_UNITS].representative = {3, 0, 4};
        return s;
    };
    auto fits = [&](const AIAreaSummary& s, int index, D3DVECTOR* p) {
        DWORD spell;
        return AI_AreaSpellFits(caster, &s, &scope.rules, &spell, p, index);
    };
    D3DVECTOR p;
    EXPECT_EQ(fits(summary(0, 0, 0, 0), 0, &p), 0);
    ASSERT_EQ(fits(summary(0, 0, 0, 1), 0, &p), 1);
    EXPECT_EQ(p.x, 3.0f);
    // Row 3 weighs the two sides' units: two against two fits, while four computer units against
    // two human ones do not.
    EXPECT_EQ(fits(summary(0, 2, 0, 2), 3, &p), 1);
    EXPECT_EQ(fits(summary(0, 4, 0, 2), 3, &p), 0);
    // These rows go by human buildings: five human units without a building are refused, and one
    // building without units is enough.
    for (int i : {1, 2, 4}) {
        EXPECT_EQ(fits(summary(0, 0, 0, 5), i, &p), 0);
        ASSERT_EQ(fits(summary(0, 0, 1, 0), i, &p), 1);
        EXPECT_EQ(p.x, 7.0f);
    }
}

TEST_F(SpellsTest, TheCasterHealsAFriendFirstWithASpellObjectAMarkAndACastMessage) {
    SpellScope scope(caster, {691, 1093, 1160});
    QUnit* friendUnit = w.Computer(1, {210, 0, 200});
    // One hit point under half the maximum, just inside the heal's limit.
    friendUnit->hitpoints = friendUnit->maxHitPoints / 2 - 1;
    // Gives the hostile spell a target within view as well, so a heal in the queue shows that the
    // friend was tried first.
    QUnit* human = w.Computer(0, {190, 0, 200});
    (void)human;
    const int spellsBefore = SpellsInUse();
    host::srand(CastSeed());
    caster->pAI->CasterStep(&scope.rules);
    const auto sent = w.QueuedOf(ORDER_CAST);
    ASSERT_EQ(sent.size(), 1u);
    const QOrderMsg m = QOrderMsg::Of(sent[0].data(), static_cast<DWORD>(sent[0].size()));
    // The message carries the spell object's pool index as a 16-bit value at offset 8, which leads
    // back to the object the step has taken.
    const WORD spellIndex = m.U16(8);
    const QSpell& spell = g_procMan.spells.objects[spellIndex];
    EXPECT_TRUE(spell.inUse);
    EXPECT_EQ(spell.def->id, 691);
    EXPECT_EQ(spell.iPlayer, 1);
    EXPECT_EQ(SpellsInUse(), spellsBefore + 1);
    // Compares the whole message byte by byte, so a change to any field of the cast order fails
    // here.
    EXPECT_EQ(sent[0], BytesOf(CastOrder(caster->poolIndex, 12, spellIndex, friendUnit->poolIndex, 12, friendUnit->vPos)));
    EXPECT_TRUE(friendUnit->oFlags & OF_SPELL_TARGET);
}

TEST_F(SpellsTest, TheCasterCursesAHumanUnitAndDropsNoAreaSpellWithoutAHumanBuilding) {
    SpellScope scope(caster, {1093, 1160});
    QUnit* human = w.Computer(0, {190, 0, 200});
    host::srand(CastSeed());
    caster->pAI->CasterStep(&scope.rules);
    auto sent = w.QueuedOf(ORDER_CAST);
    ASSERT_EQ(sent.size(), 1u);
    // Offset 10 holds the target's pool index.
    EXPECT_EQ(QOrderMsg::Of(sent[0].data(), 28).U16(10), human->poolIndex);
    EXPECT_EQ(g_procMan.spells.objects[QOrderMsg::Of(sent[0].data(), 28).U16(8)].def->id, 1093);
    // Only the area spell left: human units but no human building in view give nothing.
    w.Drop();
    // Replaces the dock and the rules for the rest of the test. Being declared later, it is
    // destroyed before the first scope.
    SpellScope areaOnly(caster, {1160});
    // The first cast left its mark on the unit. It is cleared so that the mark cannot be the
    // reason for the empty queue below.
    human->oFlags &= ~OF_SPELL_TARGET;
    // Nineteen seeds, so the result does not hang on one particular first draw.
    for (unsigned s = 1; s < 20; ++s) {
        host::srand(s);
        caster->pAI->CasterStep(&areaOnly.rules);
    }
    EXPECT_TRUE(w.Queued().empty());
    // With a human building in view, the storm goes to the human units' representative.
    w.Placed(fixture::kBuildingAnt, 0, {180, 0, 180});
    host::srand(CastSeed());
    caster->pAI->CasterStep(&areaOnly.rules);
    sent = w.QueuedOf(ORDER_CAST);
    ASSERT_EQ(sent.size(), 1u);
    const QOrderMsg m = QOrderMsg::Of(sent[0].data(), 28);
    // An area cast names no target object: the index is 0xFFFF, the value after it is 0, and the
    // point at offset 16 says where it goes. With one human unit in view, the representative is
    // that unit's own position.
    EXPECT_EQ(m.U16(10), 0xFFFF);
    EXPECT_EQ(m.U16(12), 0);
    EXPECT_EQ(m.Point(16).x, human->vPos.x);
}

TEST_F(SpellsTest, TheCasterCastsNothingWhileItsCooldownRunsOrWhenItSearchesInstead) {
    SpellScope scope(caster, {1093});
    w.Computer(0, {190, 0, 200});
    // Any time left blocks the cast, even a thousandth, although the seed would allow it.
    caster->toNextCastTime = 0.001f;
    host::srand(CastSeed());
    caster->pAI->CasterStep(&scope.rules);
    EXPECT_TRUE(w.Queued().empty());
    caster->toNextCastTime = 0.0f;
    // The opposite of CastSeed: a first draw below 125, so 124 searches and 125 casts. The
    // cooldown is 0 by now, which leaves the draw as the only reason for the empty queue.
    unsigned search = 1;
    for (;; ++search) {
        host::srand(search);
        if (host::rand() % 1000 < 125) break;
    }
    host::srand(search);
    caster->pAI->CasterStep(&scope.rules);
    EXPECT_TRUE(w.Queued().empty());
}

TEST_F(SpellsTest, TheBusyTestPutsTheMovementAndTheTargetBack) {
    SpellScope scope(caster, {1093});
    QUnit* human = w.Computer(0, {190, 0, 200});
    // Movement state and target are set before the step and must read the same after it, whatever
    // the step does with them in between.
    caster->fstr = FSTR_WALK;
    caster->target = human;
    host::srand(CastSeed());
    caster->pAI->CasterStep(&scope.rules);
    EXPECT_EQ(caster->fstr, static_cast<DWORD>(FSTR_WALK));
    EXPECT_EQ(caster->target, human);
}

TEST_F(SpellsTest, AFullQueueReleasesTheSpellObjectAndLeavesTheMark) {
    SpellScope scope(caster, {1093});
    QUnit* human = w.Computer(0, {190, 0, 200});
    const QOrderMsg filler = StopOrder(0, 12);
    // Fills the queue until it refuses, so that the step's own cast order cannot be queued.
    while (netMan.QueueCommand(&filler, 0)) {
    }
    const int before = SpellsInUse();
    host::srand(CastSeed());
    caster->pAI->CasterStep(&scope.rules);
    // The count is unchanged although a spell was chosen, while the mark on the target shows that
    // the step had got that far.
    EXPECT_EQ(SpellsInUse(), before);
    EXPECT_TRUE(human->oFlags & OF_SPELL_TARGET);
}

}  // namespace
