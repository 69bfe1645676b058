// The owned object's choice of targets: the automatic search and whether it can hit a target.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/testkit/testkit.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "tests/units/owned_world.h"
#include "units/player_obj.h"
#include "units/projectile.h"
#include "units/weapon.h"

using host::testkit::Harness;
using namespace owned;

namespace {

// The world of the search tests: one melee unit of player 0 at (100, 0, 100), and helpers that add
// units the search may consider.
struct Search : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        seeker = Ready(w.Unit(kDemonDog, {100, 0, 100}, 0));  // melee damage 1, vision 20
        ASSERT_NE(seeker, nullptr);
    }
    // On the cell grid and targetable, as after its first frame in play.
    static QUnit* Ready(QUnit* u) {
        // Null passes straight through, so the caller can make the unit and test it in one go.
        if (u) {
            u->instFlags = (u->instFlags & ~OBJ_NOT_TARGET) | OBJ_OCCUPANCY_MARKED;
            u->oFlags |= OF_TARGETABLE;
        }
        return u;
    }
    // Enemies stand on the seeker's line z = 100, so x - 100 is the distance between the two
    // positions.
    QUnit* Enemy(float x, int player = 1) { return Ready(w.Unit(kDemonDog, {x, 0, 100}, player)); }
    Harness h;
    OwnedWorld w;
    QUnit* seeker = nullptr;
};

}  // namespace

TEST_F(Search, TheNearestEnemyThatCanBeHitIsAttacked) {
    // The farther enemy is made first, so taking whichever unit was created first would fail the
    // test.
    QUnit* far = Enemy(108);
    QUnit* near = Enemy(105);
    EXPECT_EQ(seeker->FindTarget(FIND_BUILDINGS | FIND_UNITS), near);
    EXPECT_EQ(seeker->target, near);
    EXPECT_NE(seeker->poFlags & PO_ATTACKING, 0u);
    // The positions are 5 apart and dtt is 4, so the distance to the target is shorter than that
    // between the positions by 1.
    EXPECT_EQ(seeker->dtt, 4.0f);
    // With a target it keeps it without a search.
    EXPECT_EQ(seeker->FindTarget(FIND_UNITS), near);
    // The enemy that was passed over is not drawn into the fight by the search.
    EXPECT_EQ(far->target, nullptr);
}

// Each case spoils one property of an enemy that would otherwise be taken at 5 units. With vision
// 20, the one at 121 is refused because 21 - 1 = 20 is not inside it, while the one at 120.5 comes
// to 19.5 and is taken.
TEST_F(Search, CandidatesThatMayNotBeTargetedArePassedOver) {
    struct Case {
        const char* what;
        std::function<void(QUnit*)> change;
    } cases[] = {
        {"of player 3", [](QUnit* c) { c->iPlayer = 3; }},
        {"of player 4", [](QUnit* c) { c->iPlayer = 4; }},
        {"never a target", [](QUnit* c) { c->instFlags |= OBJ_NOT_TARGET; }},
        {"not targetable this frame", [](QUnit* c) { c->oFlags &= ~OF_TARGETABLE; }},
        {"invulnerable", [](QUnit* c) { c->oFlags |= OF_INVULNERABLE; }},
        {"excluded from targeting", [](QUnit* c) { c->oFlags |= OF_NO_TARGET; }},
        {"carried", [this](QUnit* c) { c->owner = seeker; }},
        {"dead", [](QUnit* c) { c->hitpoints = -1; }},
        {"a flyer out of reach of a melee unit", [](QUnit* c) { c->oFlags |= OF_FLYING; }},
        {"at the edge of vision", [](QUnit* c) { c->SetPosition({121, 0, 100}, 1); }},
        {"beyond it", [](QUnit* c) { c->SetPosition({125, 0, 100}, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* e = Enemy(105);
        c.change(e);
        // A seeker that has a target returns it without looking further, so a leftover one would
        // hide the result of the case.
        seeker->target = nullptr;
        EXPECT_EQ(seeker->FindTarget(FIND_BUILDINGS | FIND_UNITS), nullptr);
        EXPECT_EQ(seeker->poFlags & PO_ATTACKING, 0u);
        // Detached from the seeker before the release; this matters for the carried case.
        // Releasing the enemy leaves the next case with a single candidate again.
        e->owner = nullptr;
        e->Release(0);
    }
    // Half a unit inside the edge of vision it is taken.
    QUnit* e = Enemy(120.5f);
    EXPECT_EQ(seeker->FindTarget(FIND_UNITS), e);
}

TEST_F(Search, AMeleeUnitTakesNoBuildingButAnAllysFight) {
    QBuilding* hall = w.Building(kMill, {106, 0, 100}, 1);
    // Made targetable in both flags, so the refusal comes from the seeker being a melee unit and
    // not from the state of the building.
    hall->oFlags |= OF_TARGETABLE;
    hall->instFlags &= ~OBJ_NOT_TARGET;
    EXPECT_EQ(seeker->FindTarget(FIND_BUILDINGS | FIND_UNITS), nullptr);
    // An ally's target (far beyond this one's vision) is taken, measured between the positions.
    QUnit* ally = Enemy(104, 0);
    // At 140 it is 40 away, twice the seeker's vision, so it can be found by way of the ally
    // alone.
    QUnit* foe = Enemy(140);
    ally->target = foe;
    EXPECT_EQ(seeker->FindTarget(FIND_UNITS), foe);
    EXPECT_EQ(seeker->target, foe);
    // When the ally's target is not active, its attacker.
    seeker->target = nullptr;
    QUnit* other = Enemy(150, 2);
    // Taking the foe's hit points below 0 makes the ally's target unusable. The ally still points
    // at it, and the search has to go on to the ally's attacker.
    foe->hitpoints = -1;
    ally->attacker = other;
    EXPECT_EQ(seeker->FindTarget(FIND_UNITS), other);
    // Neither a target of the searcher's own side nor one of player 3 comes through an ally.
    seeker->target = nullptr;
    // The same unit changes sides for the last two checks. The first of them leaves the seeker
    // without a target, so nothing needs clearing in between.
    other->iPlayer = 0;
    EXPECT_EQ(seeker->FindTarget(FIND_UNITS), nullptr);
    other->iPlayer = 3;
    EXPECT_EQ(seeker->FindTarget(FIND_UNITS), nullptr);
}

TEST_F(Search, WithUnitLineOfSightOnlySeenUnitsAreTaken) {
    // A global setting, so it is switched off again at the end of the test.
    g_sysInfo.settings.UnitLineOfSight = 1;
    QUnit* e = Enemy(105);
    EXPECT_EQ(seeker->FindTarget(FIND_UNITS), nullptr);
    e->poFlags |= PO_SEEN_OTHER;  // seen by the other sides only
    EXPECT_EQ(seeker->FindTarget(FIND_UNITS), nullptr);
    e->poFlags |= PO_SEEN_LOCAL;
    EXPECT_EQ(seeker->FindTarget(FIND_UNITS), e);
    // A searcher of another player looks for the others' bit.
    e->poFlags &= ~PO_SEEN_OTHER;
    // Player 2 has three enemies within reach, and none carries the bit it looks for. The first
    // one still has the local bit, which must not count for this searcher.
    QUnit* rival = Ready(w.Unit(kDemonDog, {100, 0, 104}, 2));
    QUnit* mine = Ready(w.Unit(kDemonDog, {100, 0, 107}, 0));
    EXPECT_EQ(rival->FindTarget(FIND_UNITS), nullptr);
    mine->poFlags |= PO_SEEN_OTHER;
    EXPECT_EQ(rival->FindTarget(FIND_UNITS), mine);
    g_sysInfo.settings.UnitLineOfSight = 0;
}

// The enemy at 105 remains available throughout, so a searcher that finds nothing is held back by
// its own state.
TEST_F(Search, SearchersThatFindNothingOrKeepTheirTarget) {
    Enemy(105);
    struct Case {
        const char* what;
        std::function<void(QUnit*)> change;
    } none[] = {
        {"of player 3", [](QUnit* s) { s->iPlayer = 3; }},
        {"of player 4", [](QUnit* s) { s->iPlayer = 4; }},
        {"whose movement gave up", [](QUnit* s) { s->instFlags |= OBJ_MOVE_GIVEN_UP; }},
        {"building a site", [this](QUnit* s) { s->pSite = w.Building(kMill, {60, 0, 60}, 0); }},
        {"off the cell grid", [](QUnit* s) { s->instFlags &= ~OBJ_OCCUPANCY_MARKED; }},
        {"carried", [this](QUnit* s) { s->owner = w.Unit(kMurrox, {60, 0, 80}, 0); }},
        {"casting", [](QUnit* s) { s->poFlags |= PO_CASTING; }},
        {"walking", [](QUnit* s) { s->uFlags |= UF_WALKING; }},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.what);
        // A new searcher for each case, so the state set by one does not reach the next.
        QUnit* s = Ready(w.Unit(kDemonDog, {100, 0, 102}, 0));
        c.change(s);
        EXPECT_EQ(s->FindTarget(FIND_UNITS), nullptr);
        EXPECT_EQ(s->target, nullptr);
    }
    // A walker keeps its target; one that seeks on its way searches.
    QUnit* walker = Ready(w.Unit(kDemonDog, {100, 0, 98}, 0));
    walker->uFlags |= UF_WALKING;
    // The target is a unit of the walker's own side, which a search would not choose. Getting it
    // back shows that an existing target is returned as it is.
    walker->target = seeker;
    EXPECT_EQ(walker->FindTarget(FIND_UNITS), seeker);
    walker->target = nullptr;
    for (DWORD seek : {U2_SEEK_UNITS, U2_ATTACK_MOVE}) {
        // The second flags are replaced as a whole, so each pass tries one of them by itself.
        walker->u2Flags = seek;
        walker->target = nullptr;
        EXPECT_NE(walker->FindTarget(0), nullptr) << seek;  // the flags choose the kinds
    }
    // Told to look for buildings alone, the walker must pass over the enemy unit that it found in
    // the two passes before.
    walker->u2Flags = U2_SEEK_BUILDINGS;
    walker->target = nullptr;
    EXPECT_EQ(walker->FindTarget(0), nullptr);
    // A building in editor placement mode keeps its target.
    auto* mill = OwnedWorld::Def<QBuildingType>(kMill);
    // Set on the type before the tower is made, so that the building has an attack and can look
    // for targets at all.
    mill->attackDamage[0] = 1;
    QBuilding* tower = w.Building(kMill, {100, 0, 110}, 0);
    // The same tower finds nothing in this mode and finds a target right after it ends, so the
    // mode alone makes the difference.
    g_bEditPlace = 1;
    EXPECT_EQ(tower->FindTarget(FIND_UNITS), nullptr);
    g_bEditPlace = 0;
    EXPECT_NE(tower->FindTarget(FIND_UNITS), nullptr);
}

namespace {

// Adds a unit with one weapon to the melee seeker, and an enemy on the ground for both of them to
// be tested against.
struct Attacks : Search {
    void SetUp() override {
        Search::SetUp();
        gunner = Ready(w.Unit(kMurrox, {90, 0, 90}, 0));
        ASSERT_EQ(ArmDockSlot(gunner, 0, kShell), 1);
        // With the melee damage at 0, the answers of CanAttack depend on the docked weapon.
        gunner->attackDamage[0] = 0;
        shell = OwnedWorld::Def<QProjectileType>(kShell);
        target = Enemy(95);
    }
    QUnit* gunner = nullptr;
    QProjectileType* shell = nullptr;
    QUnit* target = nullptr;
};

}  // namespace

// CanAttack is asked directly, without a search, so distance and choice play no part. Each refusal
// changes one thing and undoes it before the next.
TEST_F(Attacks, MeleeHitsGroundUnitsOnly) {
    EXPECT_EQ(seeker->CanAttack(target), 1);
    target->oFlags |= OF_FLYING;
    EXPECT_EQ(seeker->CanAttack(target), 0);
    target->oFlags &= ~OF_FLYING;
    QBuilding* hall = w.Building(kMill, {110, 0, 110}, 1);
    hall->instFlags &= ~OBJ_NOT_TARGET;
    EXPECT_EQ(seeker->CanAttack(hall), 0);
    EXPECT_EQ(seeker->CanAttack(nullptr), 0);
    target->instFlags |= OBJ_NOT_TARGET;
    EXPECT_EQ(seeker->CanAttack(target), 0);
    seeker->attackDamage[0] = 0;
    // Undone so that the last refusal is due to the missing damage and not to the target's flag.
    target->instFlags &= ~OBJ_NOT_TARGET;
    EXPECT_EQ(seeker->CanAttack(target), 0);
}

// The cases show which pairing a projectile flag allows: 0x80 from ground to ground, 0x40 from
// ground to air, 0x20 from air to ground and 0x10 from air to air. 0x4000 works in all three
// pairings it is tried in. A matching flag is still not enough without stock or MENU_UNLIMITED.
TEST_F(Attacks, AWeaponHitsTheClassesOfItsLoadedProjectileWhileItIsStocked) {
    struct Case {
        const char* what;
        DWORD prjFlags;
        bool selfFlies, targetFlies;
        DWORD poFlags;
        WORD stock;
        DWORD menuFlags;
        int result;
    } cases[] = {
        {"0x80 at a ground unit, stocked", 0x80, false, false, 0, 1, 0, 1},
        {"0x80 without stock", 0x80, false, false, 0, 0, 0, 0},
        {"0x80 unlimited", 0x80, false, false, 0, 0, MENU_UNLIMITED, 1},
        {"0x80 at a flyer", 0x80, false, true, 0, 1, 0, 0},
        {"0x40 at a flyer from the ground", 0x40, false, true, 0, 1, 0, 1},
        {"0x40 at the ground", 0x40, false, false, 0, 1, 0, 0},
        {"0x20 at the ground from the air", 0x20, true, false, 0, 1, 0, 1},
        {"0x10 at a flyer from the air without poFlags 0x8", 0x10, true, true, 0, 1, 0, 0},
        {"0x10 at a flyer from the air with it", 0x10, true, true, PO_ATTACK_AIRBORNE, 1, 0, 1},
        {"0x4000 on the ground", 0x4000, false, false, 0, 1, 0, 1},
        {"0x4000 from the air", 0x4000, true, false, 0, 1, 0, 1},
        {"0x4000 at a flyer", 0x4000, false, true, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The projectile's type is changed in place and the weapon reads it when asked, so the
        // gunner is not armed again for each case.
        shell->prjFlags = c.prjFlags;
        shell->flags = c.menuFlags;
        // The stock is the counter of the gunner's player, 0, for this projectile. At 0 the weapon
        // is refused unless the type is unlimited.
        PlayerSetup::Counter(kShell, 0) = c.stock;
        // The flying bit is cleared before it is set, so a flyer in one case does not stay one in
        // the next, and the other object flags are kept.
        gunner->oFlags = (gunner->oFlags & ~OF_FLYING) | (c.selfFlies ? OF_FLYING : 0);
        target->oFlags = (target->oFlags & ~OF_FLYING) | (c.targetFlies ? OF_FLYING : 0);
        gunner->poFlags = c.poFlags;
        EXPECT_EQ(gunner->CanAttack(target), c.result);
    }
    // A weapon reaches buildings; both in liquid needs poFlags 0x20.
    shell->prjFlags = 0x4000;
    shell->flags = MENU_UNLIMITED;
    gunner->oFlags &= ~OF_FLYING;
    gunner->poFlags = 0;
    QBuilding* hall = w.Building(kMill, {110, 0, 110}, 1);
    hall->instFlags &= ~OBJ_NOT_TARGET;
    EXPECT_EQ(gunner->CanAttack(hall), 1);
    // Gunner and target are both put in liquid. The projectile and its unlimited stock stay the
    // same, so the change from 0 to 1 comes from the gunner's flag.
    target->oFlags = (target->oFlags & ~OF_FLYING) | OF_IN_LIQUID;
    gunner->oFlags |= OF_IN_LIQUID;
    EXPECT_EQ(gunner->CanAttack(target), 0);
    gunner->poFlags = PO_ATTACK_IN_LIQUID;
    EXPECT_EQ(gunner->CanAttack(target), 1);
}

// Here the gunner's own state decides, while the target stays on dry ground. Being in liquid and
// being airborne each need their own permission bit in poFlags.
TEST_F(Attacks, CanAttackNowNeedsATargetAndNoStateThatForbidsIt) {
    gunner->poFlags = 0;  // the type's template allows both
    EXPECT_EQ(gunner->CanAttackNow(nullptr), 0);
    EXPECT_EQ(gunner->CanAttackNow(target), 1);
    gunner->oFlags |= OF_IN_LIQUID;
    EXPECT_EQ(gunner->CanAttackNow(target), 0);
    gunner->poFlags |= PO_ATTACK_IN_LIQUID;
    EXPECT_EQ(gunner->CanAttackNow(target), 1);
    // Trades liquid for flight and clears poFlags, so the permission given for liquid cannot help
    // in the airborne check.
    gunner->oFlags = (gunner->oFlags & ~OF_IN_LIQUID) | OF_FLYING;
    gunner->poFlags = 0;
    EXPECT_EQ(gunner->CanAttackNow(target), 0);
    gunner->poFlags = PO_ATTACK_AIRBORNE;
    EXPECT_EQ(gunner->CanAttackNow(target), 1);
}

TEST_F(Attacks, AWalkersSecondFlagsChooseTheKindsItSeeks) {
    shell->prjFlags = 0x80;
    shell->flags = MENU_UNLIMITED;
    // With the enemy unit gone the building is the one thing left to find, so seeking units must
    // come back empty.
    target->Release(0);
    QBuilding* hall = w.Building(kMill, {100, 0, 90}, 1);
    ASSERT_NE(hall, nullptr);
    hall->oFlags |= OF_TARGETABLE;
    hall->instFlags &= ~OBJ_NOT_TARGET;
    // Walking is what makes the second flags count. FindTarget is given 0, so the kinds to look
    // for come from them alone.
    gunner->uFlags |= UF_WALKING;
    struct Case {
        DWORD u2Flags;
        bool findsHall;
    } cases[] = {{0, false}, {U2_SEEK_UNITS, false}, {U2_SEEK_BUILDINGS, true}, {U2_ATTACK_MOVE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u2Flags);
        gunner->u2Flags = c.u2Flags;
        // Cleared because a building found in one case would be returned in the next without a
        // search.
        gunner->target = nullptr;
        EXPECT_EQ(gunner->FindTarget(0), c.findsHall ? hall : nullptr);
    }
}
