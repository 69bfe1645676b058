// What an owned object is armed with: weapons and spells by its type's docks, the spells the side
// rules let it cast, the ranges of its docked weapons and their fire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "levels/level.h"
#include "tests/units/owned_world.h"
#include "units/player_obj.h"
#include "units/projectile.h"
#include "units/side_rules.h"
#include "units/weapon.h"

using host::testkit::Harness;
using namespace owned;

namespace {

// The harness is declared before the world, so it is built first and torn down last. Both units
// belong to player 0: the tests use murrox for docks and spells, and the dog for a unit that has
// neither.
struct Arms : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        murrox = w.Unit(kMurrox, {10, 0, 10}, 0);
        dog = w.Unit(kDemonDog, {20, 0, 20}, 0);
        ASSERT_TRUE(murrox && dog);
    }
    // A weapon of the type in the dock, loaded with the projectile (0 none).
    QWeapon* Arm(QPlayerGameObj* o, int dock, LONG weaponType, LONG projectile) {
        // The gun takes its owner's player number. A null return covers a failed creation as well
        // as a refused dock, so callers assert on the pointer before they use it.
        QWeapon* gun = w.Weapon(weaponType, o->iPlayer);
        if (!gun || o->AttachDocked(dock, gun) != 1) return nullptr;
        if (projectile) gun->SetProjectile(static_cast<DWORD>(projectile));
        return gun;
    }
    // This is the type's shared definition, not a copy: a range written through it counts at once
    // for weapons already loaded with that projectile.
    static QProjectileType* Proj(LONG id) { return OwnedWorld::Def<QProjectileType>(id); }
    Harness h;
    OwnedWorld w;
    QUnit* murrox = nullptr;
    QUnit* dog = nullptr;
};

}  // namespace

TEST_F(Arms, WeaponsComeFromAWeaponDockWithATypeOrFromTheAttackDamage) {
    EXPECT_EQ(dog->HasWeapons(), 1);  // melee damage 1
    // Clearing entry 0 alone is enough to disarm the dog, so entry 1 was zero already. Setting
    // entry 1 afterwards shows that either entry counts.
    dog->attackDamage[0] = 0;
    EXPECT_EQ(dog->HasWeapons(), 0);
    dog->attackDamage[1] = 1;
    EXPECT_EQ(dog->HasWeapons(), 1);
    murrox->attackDamage[0] = murrox->attackDamage[1] = 0;
    EXPECT_EQ(murrox->HasWeapons(), 1);  // dock 0 lists two weapon types
    auto* type = OwnedWorld::Def<QUnitType>(kMurrox);
    // With both damages at zero only the dock can answer. A count of 0 hides its list without
    // touching the entries, so writing 2 brings both weapon types back.
    type->dockCount[0] = 0;
    EXPECT_EQ(murrox->HasWeapons(), 0);
    type->dockCount[0] = 2;
    EXPECT_EQ(murrox->HasSpells(), 1);
    EXPECT_EQ(dog->HasSpells(), 0);
}

TEST_F(Arms, CastingNeedsTheSideRulesAndASpellDock) {
    QSideRules& human = g_level.humanRules;
    QSideRules& computer = g_level.computerRules;
    ASSERT_EQ(AllowSpell("Berserk", 1), SIDE_OK);  // the human side's bit
    QBuilding* mill = w.Building(kMill, {40, 0, 40}, 0);
    QUnit* enemy = w.Unit(kMurrox, {30, 0, 30}, 1);
    // Each row takes one condition away from the first, successful one, so a wrong answer points
    // at the check that failed.
    struct Case {
        const char* what;
        QPlayerGameObj* obj;
        DWORD spell;
        const QSideRules* rules;
        int result;
    } cases[] = {
        {"an allowed spell that a dock lists", murrox, static_cast<DWORD>(kBerserk), &human, 1},
        {"a spell the rules do not list", murrox, static_cast<DWORD>(kGlow), &human, 0},
        {"without docks", dog, static_cast<DWORD>(kBerserk), &human, 0},
        {"a type without a spell dock", mill, static_cast<DWORD>(kBerserk), &human, 0},
        {"a computer player without the computer side's bit", enemy, static_cast<DWORD>(kBerserk), &human, 0},
        {"without rules", murrox, static_cast<DWORD>(kBerserk), nullptr, 0},
        {"the other record, which lists no spell", murrox, static_cast<DWORD>(kBerserk), &computer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.obj->CanCast(c.spell, c.rules), c.result);
    }
    // The assignment replaces the human bit instead of adding to it, so both answers swap while
    // the rules record stays the same.
    OwnedWorld::Def<Q3DObject>(kBerserk)->objFlags = OBJ_COMPUTER_ALLOWED;
    EXPECT_EQ(enemy->CanCast(kBerserk, &human), 1);
    EXPECT_EQ(murrox->CanCast(kBerserk, &human), 0);
    // An owner number that names no player has no type: nothing.
    enemy->iPlayer = 7;
    // The same call answered 1 a moment ago; only the owner number has changed.
    EXPECT_EQ(enemy->CanCast(kBerserk, &human), 0);
}

TEST_F(Arms, TheRangesAreThoseOfTheDockedWeapons) {
    EXPECT_EQ(murrox->MaxRange(), -1.0f);
    EXPECT_EQ(murrox->MinRange(), -1.0f);
    EXPECT_EQ(dog->MaxRange(), -1.0f);
    Proj(kShell)->maxRange = 30;
    Proj(kShell)->minRange = 4;
    Proj(kSlug)->maxRange = 50;
    Proj(kSlug)->minRange = 2;
    QWeapon* a = Arm(murrox, 0, kGunA, kShell);
    QWeapon* b = Arm(murrox, 1, kGunB, kSlug);
    // This gun must be skipped, not counted: if its -1.0 took part, the smallest range below would
    // be -1 instead of 2.
    QWeapon* empty = Arm(murrox, 2, kGunB, 0);  // no projectile type: both ranges -1.0
    ASSERT_TRUE(a && b && empty);
    // The largest of 30 and 50, and the smallest of 4 and 2.
    EXPECT_EQ(murrox->MaxRange(), 50.0f);
    EXPECT_EQ(murrox->MinRange(), 2.0f);
    // A negative maximum drops out, which leaves the shell's 30.
    Proj(kSlug)->maxRange = -5;
    EXPECT_EQ(murrox->MaxRange(), 30.0f);
    Proj(kShell)->maxRange = 0;
    EXPECT_EQ(murrox->MaxRange(), -1.0f);  // the largest is not above 0
    // Without the slug's gun the minimum goes from 2 to the shell's 4, although the shell's
    // maximum is 0 at this point: the minimum does not depend on it.
    murrox->Undock(1, 1);
    EXPECT_EQ(murrox->MinRange(), 4.0f);

    // Fire: every weapon that has a range fires at the target.
    Proj(kShell)->maxRange = 30;
    // The slug's maximum is still -5 here, yet this gun is expected to fire. The gun without a
    // projectile in dock 2 is the one that stays silent.
    b = Arm(murrox, 1, kGunB, kSlug);
    host::ClearTrace();
    murrox->FireWeapons(dog, 12.0f);
    std::vector<std::string> fired;
    // Keeps the lines that begin with "Fire(". The comparison below also fixes the order, dock 0
    // before dock 1, and the exact number of shots.
    for (const std::string& t : host::TraceLines())
        if (t.rfind("Fire(", 0) == 0) fired.push_back(t);
    const std::string at = std::to_string(dog->poolIndex);
    EXPECT_EQ(fired, (std::vector<std::string>{"Fire(" + std::to_string(a->poolIndex) + ", " + at + ")",
                                               "Fire(" + std::to_string(b->poolIndex) + ", " + at + ")"}));
}
