// Spells held by game objects: the five slots, what a spell adds and takes back, the flag rules,
// and the spells that turn their target into another unit.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "tests/objects/game_obj_world.h"
#include "units/spell.h"
#include "units/unit.h"

using host::testkit::Harness;

namespace {

// Each test gets a fresh fixture, with the harness constructed before the world and destroyed
// after it. The unit starts at 100 of 200 hit points and 10 of 50 armour, the numbers the
// expectations below are worked out from. Tests change the shared spell type through `type`, so
// that affects the spells made from it.
struct Spells : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        u = w.Unit(kWalkerId, 10, 10, 1);
        type = GameObjWorld::Def<QSpellType>(kSpellId);
        ASSERT_TRUE(u && type);
        u->hitpoints = 100;
        u->maxHitPoints = 200;
        u->armor = 10;
        u->maxArmor = 50;
    }
    Harness h;
    GameObjWorld w;
    QUnit* u = nullptr;
    QSpellType* type = nullptr;
};

}  // namespace

// All six spells are of one type, so ApplySpell itself does not refuse duplicates; that rule
// belongs to CanReceiveSpell. A removal leaves a hole in its slot and does not move the later
// spells down.
TEST_F(Spells, FiveSlotsHoldSpellsAndASixthIsRefused) {
    QSpell* held[6];
    for (QSpell*& s : held)
        s = w.Spell(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(u->ApplySpell(held[i]), 1);
    EXPECT_EQ(u->ApplySpell(held[5]), 0);
    EXPECT_EQ(u->RemoveSpell(held[5]), 0);  // not held
    EXPECT_EQ(u->RemoveSpell(held[2]), 1);
    EXPECT_EQ(u->spells[2], nullptr);
    EXPECT_EQ(u->ApplySpell(held[5]), 1);  // the free slot is taken again
    EXPECT_EQ(u->spells[2], held[5]);
    EXPECT_EQ(u->LacksSpell(kSpellId), 0);
    EXPECT_EQ(u->LacksSpell(kOtherSpellId), 1);
}

TEST_F(Spells, AHeldSpellAddsItsNumbersAndTakesThemBack) {
    type->splArmour = 15;
    type->splEndurance = 3;
    type->splHitPoints = 150;
    type->splSpeedAir = 1.5f;
    type->splSpeedLiquid = 0.5f;
    type->splSpeedLand = 2.0f;
    type->splLifetime = 4.0f;
    type->splStrength = 7;
    type->splVision = 5;
    type->splWeight = 9;
    QSpell* s = w.Spell(1);
    // Set by hand so that the clearing done by ApplySpell can be seen.
    u->oFlags |= OF_CONTROLLER;
    ASSERT_EQ(u->ApplySpell(s), 1);
    EXPECT_EQ(u->hitpoints, 200);  // at most the maximum
    EXPECT_EQ(u->armor, 25);
    EXPECT_EQ(u->endurance, 3);
    EXPECT_EQ(u->speedAir, 6.0f + 1.5f);
    EXPECT_EQ(u->speedLiquid, 0.5f);
    EXPECT_EQ(u->speedLand, 4.0f + 2.0f);
    EXPECT_EQ(u->lifetime, 4.0f);
    EXPECT_EQ(u->strength, 7);
    EXPECT_EQ(u->vision, 12 + 5);
    EXPECT_EQ(u->weight, 9);
    EXPECT_EQ(u->oFlags & OF_CONTROLLER, 0u);
    ASSERT_EQ(u->RemoveSpell(s), 1);
    // Taking a spell back is not an exact undo: 100 + 150 was cut to 200, but the removal
    // subtracts the full 150, which leaves 50.
    EXPECT_EQ(u->hitpoints, 50);
    EXPECT_EQ(u->armor, 10);
    EXPECT_EQ(u->endurance, 0);
    EXPECT_EQ(u->speedLand, 4.0f);
    EXPECT_EQ(u->vision, 12);
    EXPECT_EQ(u->weight, 0);
    // A permanent spell keeps what it gave; only a negative armour goes back to 0.
    type->spellFlags = SPL_PERMANENT;
    // Starts from the 50 hit points left above, so 50 + 150 reaches 200 exactly, and the vision
    // goes from 12 to 17; both stay after the removal.
    ASSERT_EQ(u->ApplySpell(s), 1);
    u->armor = -4;
    ASSERT_EQ(u->RemoveSpell(s), 1);
    EXPECT_EQ(u->armor, 0);
    EXPECT_EQ(u->vision, 17);
    EXPECT_EQ(u->hitpoints, 200);
}

// The plain row adds the type's numbers: 100 + 30 = 130 and 10 + 6 = 16. A revive takes the
// definition's maxima instead, 500 and 20, and half of each. The armour is 10 in both revive rows,
// so the maximum armour and the reduction are what tell them apart.
TEST_F(Spells, TheFlagsOfTheSpellTypeDecideWhatChanges) {
    type->splArmour = 6;
    type->splHitPoints = 30;
    struct Case {
        const char* what;
        DWORD flags;
        LONG hitpoints, maxHitPoints, armour, maxArmour, reduction;
        float lifetime;
    } cases[] = {
        {"plain", 0, 130, 200, 16, 50, 0, 0},
        {"revive: half the definition's hit points and armour", SPL_REVIVE, 250, 500, 10, 20, 0, 0},
        {"revive and glow: the armour stays", SPL_REVIVE | SPL_GLOW, 250, 500, 10, 50, 6, 0},
        {"heal: no hit points or armour now", SPL_HEAL, 100, 200, 10, 50, 0, 0},
        {"revive and heal: nothing either", SPL_REVIVE | SPL_HEAL, 100, 200, 10, 50, 0, 0},
        {"glow: the armour goes to the reduction", SPL_GLOW, 130, 200, 10, 50, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        type->spellFlags = c.flags;
        // Reset on each pass, so that a maximum changed by a revive does not carry over into the
        // next case.
        u->hitpoints = 100;
        u->maxHitPoints = 200;
        u->armor = 10;
        u->maxArmor = 50;
        u->lifetime = 3;
        u->damageReduction = 0;
        QSpell* s = w.Spell(1);
        ASSERT_EQ(u->ApplySpell(s), 1);
        EXPECT_EQ(u->hitpoints, c.hitpoints);
        EXPECT_EQ(u->maxHitPoints, c.maxHitPoints);
        EXPECT_EQ(u->armor, c.armour);
        EXPECT_EQ(u->maxArmor, c.maxArmour);
        EXPECT_EQ(u->damageReduction, c.reduction);
        EXPECT_EQ((u->oFlags & OF_GLOWING) != 0, (c.flags & SPL_GLOW) != 0);
        // A revive without heal sets the remaining lifetime of 3 to 0; the other rows leave it
        // alone.
        EXPECT_EQ(u->lifetime, (c.flags & SPL_REVIVE) && !(c.flags & SPL_HEAL) ? 0.0f : 3.0f);
        ASSERT_EQ(u->RemoveSpell(s), 1);
        EXPECT_EQ(u->oFlags & OF_GLOWING, 0u);
        s->Release(0);
    }
}

// The reduction is one sum, 4 + 3 = 7, with no record of which spell gave what. Removing one glow
// zeroes it and drops the flag although b still sits in its slot.
TEST_F(Spells, RemovingAGlowClearsTheWholeReduction) {
    type->spellFlags = SPL_GLOW;
    type->splArmour = 4;
    auto* other = GameObjWorld::Def<QSpellType>(kOtherSpellId);
    other->spellFlags = SPL_GLOW;
    other->splArmour = 3;
    QSpell* a = w.Spell(1);
    QSpell* b = w.Spell(1, kOtherSpellId);
    u->ApplySpell(a);
    u->ApplySpell(b);
    EXPECT_EQ(u->damageReduction, 7);
    u->RemoveSpell(a);
    EXPECT_EQ(u->damageReduction, 0);  // what b added goes too
    EXPECT_EQ(u->oFlags & OF_GLOWING, 0u);
}

TEST_F(Spells, RemovalClearsTheStatesItsSpellSetOnTheCarriedObjectsToo) {
    ASSERT_EQ(u->CreateDocked(0, kDockWeaponId), 1);
    QGameObj* gun = u->docks[0].object;
    type->spellFlags = SPL_NO_TARGET | SPL_INVULNERABLE | SPL_DYING;
    QSpell* s = w.Spell(1);
    u->ApplySpell(s);
    // The flags are set after the spell is applied and reach the docked weapon too. OF_FLICKER has
    // no counterpart in the spell's flags, so its survival shows that the removal clears just the
    // matching states.
    u->SetFlags(OF_NO_TARGET | OF_INVULNERABLE | OF_DYING | OF_FLICKER);
    u->RemoveSpell(s);
    EXPECT_EQ(u->oFlags & (OF_NO_TARGET | OF_INVULNERABLE | OF_DYING | OF_FLICKER), OF_FLICKER);
    EXPECT_EQ(gun->oFlags & (OF_NO_TARGET | OF_INVULNERABLE | OF_DYING | OF_FLICKER), OF_FLICKER);
}

TEST_F(Spells, TheOwnedObjectFlagsAreSwitchedAndComeBackFromTheTemplate) {
    auto* walker = GameObjWorld::Def<QUnitType>(kWalkerId);
    // The template has two of the four bits the cases use, so both outcomes of a removal occur:
    // 0x40 and 0x100 can come back, 0x80 and 0x200 cannot.
    walker->poFlags = 0x40 | 0x100;  // the template
    // Spell bits come in pairs, one setting and one clearing the same owned-object bit: 0x40 and
    // 0x80 act on 0x40, 0x400 and 0x800 on 0x80. With both of a pair given, the clearing one wins.
    struct Case {
        DWORD spellFlags;
        DWORD before, held, after;
    } cases[] = {
        {0x40, 0, 0x40, 0x40},     {0x80, 0x40, 0, 0x40},
        {0x400, 0, 0x80, 0x80},    {0x800, 0x80, 0, 0x80},
        {0x100, 0, 0x100, 0x100},  {0x200, 0x100, 0, 0x100},
        {0x1000, 0, 0x200, 0x200}, {0x2000, 0x200, 0, 0x200},
        {0x40 | 0x80, 0, 0, 0x40}, {0x1000 | 0x2000, 0x200, 0, 0x200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spellFlags);
        type->spellFlags = c.spellFlags;
        // The extra bit 0x10000 belongs to no pair and has to come through unchanged.
        u->poFlags = c.before | 0x10000;
        QSpell* s = w.Spell(1);
        u->ApplySpell(s);
        EXPECT_EQ(u->poFlags, c.held | 0x10000);
        // With spell flag 0x80, 0x40 is cleared while held and returns from the template; with
        // 0x800, 0x80 is cleared and stays clear.
        u->RemoveSpell(s);
        // Only set from the template, never cleared; a template without the bit adds nothing.
        EXPECT_EQ(u->poFlags, c.held | 0x10000 | (c.after & walker->poFlags));
        s->Release(0);
    }
}

TEST_F(Spells, ATurningSpellPutsANewUnitInThePlaceOfTheOld) {
    type->transformUnit = kWalkerId;
    QSpell* s = w.Spell(1);
    s->splFlags = SPL_KEEP_NUMBERS;
    u->SetPosition({30, 5, 34}, 1);
    u->hitpoints = 77;
    // The pool index is saved before the spell is applied, because it is how the loop below tells
    // the new unit from the old.
    const WORD old = u->poolIndex;
    ASSERT_EQ(u->ApplySpell(s), 1);
    EXPECT_EQ(u->inUse, 0u);  // released as killed
    EXPECT_EQ(GameObjWorld::Counter(kWalkerId, 5 + 1), 1);
    QUnit* n = nullptr;
    for (LONG i = 0; i < g_procMan.units.count; ++i)
        if (g_procMan.units.active[i] != old) n = &g_procMan.units.objects[g_procMan.units.active[i]];
    ASSERT_NE(n, nullptr);
    // SPL_KEEP_NUMBERS carries the old unit's 77 of 200 over; the second turning, without the
    // flag, gives 500 hit points.
    EXPECT_EQ(n->hitpoints, 77);
    EXPECT_EQ(n->maxHitPoints, 200);
    EXPECT_EQ(n->iPlayer, 1);
    EXPECT_EQ(n->vPos.x, 30.0f);
    EXPECT_EQ(n->vPos.y, 0.0f);  // on the ground
    EXPECT_NE(n->oFlags & OF_IN_VIEW, 0u);

    // A type of nobody's units goes to player 4; a flyer refuses; a full pool leaves all as it was.
    type->transformUnit = kNobodysUnitId;
    s->splFlags = 0;
    ASSERT_EQ(n->ApplySpell(s), 1);
    // The newest unit is expected at the end of the active list.
    QUnit* beast = &g_procMan.units.objects[g_procMan.units.active[g_procMan.units.count - 1]];
    EXPECT_EQ(beast->def->id, kNobodysUnitId);
    EXPECT_EQ(beast->iPlayer, 4);
    EXPECT_EQ(beast->hitpoints, 500);
    beast->oFlags |= OF_FLYING;
    EXPECT_EQ(beast->ApplySpell(s), 0);
    beast->oFlags &= ~OF_FLYING;
    // Fills the pool until no unit can be made. ApplySpell still returns 1 then, so its result
    // does not prove that the unit was turned; inUse shows that the old one stayed.
    while (w.Unit(kWalkerId, 5, 5))
        ;
    EXPECT_EQ(beast->ApplySpell(s), 1);
    EXPECT_EQ(beast->inUse, 1u);
}

// The check goes by type, not by spell object: `same` is a separate spell, yet it is refused while
// `s` is held. The relocation exception is read from the spell's own flags. The last case turns an
// accepted type into a turning one, which a flying unit refuses.
TEST_F(Spells, CanReceiveSpellRefusesASecondOfAType) {
    QSpell* s = w.Spell(1);
    QSpell* same = w.Spell(1);
    QSpell* other = w.Spell(1, kOtherSpellId);
    EXPECT_EQ(u->CanReceiveSpell(s), 1);
    u->ApplySpell(s);
    EXPECT_EQ(u->CanReceiveSpell(same), 0);
    EXPECT_EQ(u->CanReceiveSpell(other), 1);
    same->splFlags = SPL_RELOCATE;  // a unit always takes a relocation
    EXPECT_EQ(u->CanReceiveSpell(same), 1);
    GameObjWorld::Def<QSpellType>(kOtherSpellId)->transformUnit = kWalkerId;
    u->oFlags |= OF_FLYING;
    EXPECT_EQ(u->CanReceiveSpell(other), 0);
}
