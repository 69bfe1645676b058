// Damage: a hit weighed against the damage reduction and the armour, the dead mark, the damage
// window, and the voice line of a unit under fire.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "platform/sound.h"
#include "tests/objects/game_obj_world.h"
#include "units/player_game_obj.h"
#include "units/unit.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

// The seeded generator's next value through f, from a fresh seed.
int Seeded(unsigned seed, int (*f)(int)) {
    // This gives the number TakeDamage will draw first if the generator is seeded alike just
    // before the call. An extra draw ahead of it in TakeDamage would upset the expected values.
    host::srand(seed);
    return f(host::rand());
}

}  // namespace

TEST(Damage, TakeDamageWeighsTheHitAgainstReductionAndArmour) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    const unsigned seed = 11;
    // A hit of 1 to 10, for the row in which the cubed armour outweighs the damage.
    const int cubed = Seeded(seed, [](int r) { return r % 10 + 1; });
    // Damage 20 with spread 10 loses half the spread and gains 0 to 9, so the result lies between
    // 15 and 24.
    const int spread = Seeded(seed, [](int r) { return 20 - 5 + (r & 0xFFFF) % 10; });
    struct Case {
        const char* what;
        LONG armour, reduction;
        DWORD oFlags;
        int damage, spread, kill, armourMode, pierce;
        DWORD damageFlags;
        // The first row gives 100 x 100 / (100 + 200) = 33 in whole numbers, and armour mode gives
        // 10000 / 200 = 50. The cap of 1290 keeps the cube within a signed 32-bit number: 1290
        // cubed is 2146689000, while 1291 cubed would overflow.
        LONG hitpoints;  // from 500
        // With flag 0x20000 the armour pays first: 30 - 20 leaves 10. A hit of 50 stops at 0, and
        // the remaining 20 does not pass on to the hit points.
        LONG armourAfter;
        bool dead;
    } cases[] = {
        {"100 against 100: d x d / (d + 2a)", 100, 0, 0, 100, 0, 0, 0, 0, 0, 500 - 33, 50, false},
        {"armour mode: d x d / (a + d)", 100, 0, 0, 100, 0, 0, 1, 0, 0, 500 - 50, 50, false},
        {"pierce: all of it, the armour wears by 1", 100, 0, 0, 10, 0, 0, 0, 1, 0, 490, 99, false},
        {"cubed against 2000: capped at 1290, a small random hit", 2000, 0, 0, 100, 0, 0, 0, 0, 0x8000,
         500 - cubed, 2000, false},
        {"cubed against 2: 100 - 8 / 100", 2, 0, 0, 100, 0, 0, 0, 0, 0x8000, 400, 2, false},
        {"armour only: the armour takes it", 30, 0, 0, 20, 0, 0, 0, 0, 0x20000, 500, 10, false},
        {"armour only, more than there is", 30, 0, 0, 50, 0, 0, 0, 0, 0x20000, 500, 0, false},
        {"armour only without armour: the hit points", 0, 0, 0, 50, 0, 0, 0, 0, 0x20000, 450, 0, false},
        {"armour only and cubed: cubed", 2, 0, 0, 100, 0, 0, 0, 0, 0x28000, 400, 2, false},
        {"a reduction as big as the hit", 0, 5, 0, 5, 0, 0, 0, 0, 0, 500, 0, false},
        {"a reduction bigger than the hit", 0, 10, 0, 5, 0, 0, 0, 0, 0, 500, 0, false},
        {"a reduction less than the hit", 0, 5, 0, 12, 0, 0, 0, 0, 0, 493, 0, false},
        {"the spread", 0, 0, 0, 20, 10, 0, 0, 0, 0, 500 - spread, 0, false},
        {"invulnerable", 0, 0, OF_INVULNERABLE, 100, 0, 1, 0, 0, 0, 500, 0, false},
        {"no damage", 0, 0, 0, 0, 0, 1, 0, 0, 0, 500, 0, false},
        {"killed at 0", 0, 0, 0, 500, 0, 1, 0, 0, 0, 0, 0, true},
        {"left at 0 without kill", 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, false},
        {"left at 0 in flight", 0, 0, OF_FLYING, 500, 0, 0, 0, 0, 0, 0, 0, true},
        {"left at 1", 0, 0, 0, 499, 0, 1, 0, 0, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = w.Unit(kWalkerId, 10, 10, 1);
        u->hitpoints = 500;
        u->armor = c.armour;
        u->damageReduction = c.reduction;
        // Assigned rather than added, so a dead mark seen afterwards comes from this hit.
        u->oFlags = c.oFlags;
        u->poFlags = 0;
        // Seeded anew for each row, since the rows before may have drawn a different count of
        // numbers.
        host::srand(seed);
        u->TakeDamage(c.damage, c.spread, c.kill, c.armourMode, c.pierce, c.damageFlags);
        EXPECT_EQ(u->hitpoints, c.hitpoints);
        EXPECT_EQ(u->armor, c.armourAfter);
        // At 0 hit points the mark needs the kill argument or a flying unit; without either the
        // unit stays at 0 unmarked.
        EXPECT_EQ((u->oFlags & OF_DEAD) != 0, c.dead);
        // The window counts lost hit points twice, so a loss of 33 gives 66. What the armour or
        // the reduction swallowed adds nothing.
        EXPECT_EQ(u->recentDamage, 2 * (500 - c.hitpoints));
        EXPECT_EQ((u->poFlags & PO_UNDER_ATTACK) != 0, c.damage != 0);  // whatever got through
        u->Release(0);
    }
}

TEST(Damage, ACarriedObjectTakesNoHit) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10, 1);
    QUnit* rider = w.Unit(kWalkerId, 12, 10, 1);
    u->Mount(rider);
    // Being carried stops the hit earlier than invulnerability does: even the under-attack flag
    // stays clear.
    rider->TakeDamage(100, 0, 1, 0, 0, 0);
    EXPECT_EQ(rider->hitpoints, 500);
    EXPECT_EQ(rider->poFlags & PO_UNDER_ATTACK, 0u);
}

TEST(Damage, AUnitOfTheLocalPlayerSpeaksAtMultiplesOf101) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    // The global sound table will point at these locals, so it has to be emptied before the test
    // returns.
    QSound lines[3];
    const unsigned seed = 5;
    const int chosen = Seeded(seed, [](int r) { return (r & 0xFFFF) % 3; });
    struct Case {
        const char* what;
        int player;
        LONG hitpoints;
        DWORD oFlags;
        int soundSet;  // the one event sound present, -1 the chosen one
        bool speaks;
    } cases[] = {
        {"202, the chosen line present", 0, 202, 0, -1, true},
        {"202, invulnerable: still", 0, 202, OF_INVULNERABLE, -1, true},
        {"0 is a multiple too", 0, 0, 0, -1, true},
        {"203", 0, 203, 0, -1, false},
        {"another player's unit", 1, 202, 0, -1, false},
        {"202, only another line present", 0, 202, 0, (chosen + 1) % 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly one of the three slots is filled. If the drawn line is missing, the unit stays
        // silent and does not fall back on another.
        for (int i = 0; i < 3; ++i)
            g_evSounds[EVSND_BRING_IT_ON + i] =
                i == (c.soundSet < 0 ? chosen : c.soundSet) ? &lines[i] : nullptr;
        QUnit* u = w.Unit(kWalkerId, 10, 12, c.player);
        // The value set here decides: 202 is 2 x 101 and speaks, 203 leaves a remainder of 1, and
        // 0 leaves none.
        u->hitpoints = c.hitpoints;
        u->oFlags |= c.oFlags;
        host::ClearTrace();
        host::srand(seed);
        u->TakeDamage(1, 0, 0, 0, 0, 0);
        V expected;
        // The 10 and the 12 are the coordinates the unit was placed at.
        if (c.speaks) expected.push_back("SOUND3D_Play((nil), 10, 1, 12)");
        EXPECT_EQ(TraceOf({"SOUND3D"}), expected);
        u->Release(0);
    }
    for (QSound*& s : g_evSounds)
        s = nullptr;
}
