// The unit's combat slots on flat land: what an attack takes and sets (the sight bits behind a
// ridge too) and the ammunition notice it gives, the cast it takes and the walk to it, and the
// ground attack's box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/trace_lines.h"
#include "tests/shell/combat_world.h"
#include "ui/event_man.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/weapon.h"
#include "world/terrain.h"
#include "units/spell.h"

using namespace fixture;

namespace {

// The units of one row: the attacker u, its target t and the target it may already hold.
struct Scene {
    QUnit* u = nullptr;
    QUnit* t = nullptr;
    QUnit* old = nullptr;
    // Starts at a value other than the 1 the checks expect, so a result that was never filled in
    // can't pass for a returned one.
    int result = -1;
};

// Three units of one row along the x axis from x0: the attacker of player 0, t and old of player 1,
// dt and dOld ahead of it.
Scene Lay(float x0, float dt, float dOld) {
    // With x0 = 40, dt = 8 and dOld = 5 the attacker stands at 40, t at 48 and old at 45, so old
    // is the nearer of the two. All share z = 100, which makes the distances plain differences in
    // x.
    Scene s;
    s.u = OrderWorld::Place(kGunner, 0, {x0, 0, 100});
    s.t = OrderWorld::Place(kBiter, 1, {x0 + dt, 0, 100});
    s.old = OrderWorld::Place(kBiter, 1, {x0 + dOld, 0, 100});
    return s;
}

// A wall across the row's line at x, raised by the height in the height cache that the line of
// sight reads (the negative height takes it down again).
void Ridge(float x, float height) {
    // The wall is two columns wide and nine rows long, centred on the row's z of 100. For an
    // attacker at x = 40 and a wall at 44 it fills columns 44 and 45, between the attacker and a
    // target at 48. Heights are added in place, so the same x with the opposite height restores
    // them.
    for (int z = 96; z <= 104; ++z)
        for (int dx = 0; dx < 2; ++dx)
            g_heightCache[z * kHeightCacheSize + static_cast<int>(x) + dx] += height;
}

SpawnInfo Spawn(LONG defId, BYTE player) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(defId);
    s.player = player;
    return s;
}

QProjectileType* Round(LONG id) {
    // The cast gives null when the record's object is not a projectile type, which the caller has
    // to check before it sets a stock.
    return dynamic_cast<QProjectileType*>(g_kdf.LoadRecord(id, 1, KIND_PROJECTILE).object);
}

// The events listed, newest first: their kinds.
std::vector<DWORD> EventKinds() {
    std::vector<DWORD> out;
    for (int i = 0; i < eventMan.count; ++i) out.push_back(eventMan.events[i].kind);
    return out;
}

}  // namespace

// Each row lays a fresh trio, prepares it, makes one Attack and checks what is left. Attack
// returns 1 for orders it refuses as well as for those it takes, so the result alone tells
// nothing: the target, the flags and the movement show which way the case went.
TEST(CombatSlots, AnAttackTakesSetsOrRefusesAsItsCaseAsks) {
    CombatWorld w;
    ASSERT_TRUE(w.ok);
    GameWorld::LoadLevelInSight();
    using Step = std::function<void(Scene&)>;
    struct Case {
        const char* what;
        float dt, dOld;
        // Runs after the units are placed and may itself call Attack, to give the unit an earlier
        // target. The attack under test is then the second one.
        Step before;  // the scene's state before the attack
        int forced, fromAI;
        bool toT;  // Attack is given t (else no target)
        Step check;
    } cases[] = {
        // First, while the row lies within the height cache's 512 x 512.
        {"a ridge between them: out of sight", 8, 30,
         [](Scene& s) { Ridge(s.u->vPos.x + 4, 50.0f); }, 0, 0, true,
         [](Scene& s) {
             // The height cache outlives the row, so the wall is taken down here. This works
             // because the attack leaves the unit where it stood, which gives the same columns as
             // before.
             Ridge(s.u->vPos.x + 4, -50.0f);
             EXPECT_EQ(s.u->target, s.t);
             EXPECT_TRUE(s.u->poFlags & PO_OUT_OF_SIGHT);
             EXPECT_FALSE(s.u->poFlags & PO_IN_SIGHT);
         }},
        {"no target", 8, 5, [](Scene&) {}, 0, 0, false,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, nullptr);
             // An fstr of 0 means that no walk was started either.
             EXPECT_EQ(s.u->fstr, 0u);
         }},
        {"the unit dead", 8, 5, [](Scene& s) { s.u->hitpoints = -1; }, 0, 0, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, nullptr);
         }},
        {"the target dead", 8, 5, [](Scene& s) { s.t->hitpoints = -1; }, 0, 0, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, nullptr);
         }},
        {"a unit that takes no orders", 8, 5, [](Scene& s) { s.u->oFlags |= OF_NO_ORDERS; }, 0, 0, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, nullptr);
         }},
        {"a computer's order to a unit with a reserved object", 8, 5, [](Scene& s) { s.u->pReserved = s.old; },
         0, 1, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, nullptr);
             // The old target only plays the reserved object, since the case needs no more than a
             // pointer that is set. The link is cut again so that it doesn't outlast the row.
             s.u->pReserved = nullptr;
         }},
        {"a computer's order to a unit at a building site", 8, 5,
         [](Scene& s) { s.u->pSite = OrderWorld::Placed(kBuildingAnt, 0, {s.u->vPos.x, 0, 130}); },
         0, 1, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, nullptr);
             // The site was linked by hand, without an order to build, so it is unlinked by hand
             // as well.
             s.u->pSite = nullptr;
         }},
        {"a computer's order to a unit entering a building", 8, 5,
         [](Scene& s) { s.u->pEnterBuilding = OrderWorld::Placed(kBuildingAnt, 0, {s.u->vPos.x, 0, 130}); },
         0, 1, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, nullptr);
             s.u->pEnterBuilding = nullptr;
         }},
        {"t already the target", 8, 5, [](Scene& s) { s.u->Attack(s.t, 0, 0); }, 0, 0, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, s.t);
         }},
        {"unforced over a forced target", 8, 5, [](Scene& s) { s.u->Attack(s.old, 1, 0); }, 0, 0, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, s.old);
             // The earlier forced order keeps its flag: an unforced attack neither replaces the
             // target nor weakens the order. It still returns 1.
             EXPECT_TRUE(s.u->poFlags & PO_FORCED_TARGET);
         }},
        {"unforced: the nearer old target stays", 8, 5, [](Scene& s) { s.u->Attack(s.old, 0, 0); }, 0, 0, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             // The old target is 5 away and t is 8 away, so the unforced order changes nothing.
             // The next row moves t to 4, and the same order then takes it.
             EXPECT_EQ(s.u->target, s.old);
         }},
        {"unforced: a nearer t is taken", 4, 5, [](Scene& s) { s.u->Attack(s.old, 0, 0); }, 0, 0, true,
         [](Scene& s) { EXPECT_EQ(s.u->target, s.t); }},
        {"forced: t is taken whatever its distance", 8, 5, [](Scene& s) { s.u->Attack(s.old, 0, 0); }, 1, 0, true,
         [](Scene& s) {
             // The distances are those of the unforced row, 8 against 5. Only the forced argument
             // differs, and it overrides the comparison.
             EXPECT_EQ(s.u->target, s.t);
             EXPECT_TRUE(s.u->poFlags & PO_FORCED_TARGET);
         }},
        {"a holder keeps its hold when unforced", 8, 5, [](Scene& s) { s.u->uFlags |= UF_HOLD; }, 0, 0, true,
         [](Scene& s) { EXPECT_TRUE(s.u->uFlags & UF_HOLD); }},
        {"a holder loses its hold when forced", 8, 5, [](Scene& s) { s.u->uFlags |= UF_HOLD; }, 1, 0, true,
         [](Scene& s) { EXPECT_FALSE(s.u->uFlags & UF_HOLD); }},
        {"a holder takes a target beyond its reach and stays", 12, 30,
         [](Scene& s) {
             s.u->uFlags |= UF_HOLD;
             // The target stands 12 ahead, so a reach of 10 leaves it outside. A unit without the
             // hold would have to walk to it.
             s.u->attackRange[0] = 10;
         },
         0, 0, true,
         [](Scene& s) {
             EXPECT_EQ(s.result, 1);
             EXPECT_EQ(s.u->target, s.t);
             EXPECT_TRUE(s.u->poFlags & PO_ATTACKING);
             EXPECT_EQ(s.u->fstr, 0u);
             // A holder gets neither sight bit from this attack, while the walking row below ends
             // with the in-sight bit and the ridge row above with the other one.
             EXPECT_FALSE(s.u->poFlags & (PO_IN_SIGHT | PO_OUT_OF_SIGHT));
         }},
        {"an attack walks to the target in sight", 8, 30,
         [](Scene& s) {
             // Both flags are set beforehand so that the check can show the attack clearing them.
             // On a fresh unit their absence would prove nothing.
             s.u->oFlags |= OF_NO_TARGET;
             s.u->instFlags |= OBJ_MOVE_GIVEN_UP;
         },
         0, 0, true,
         [](Scene& s) {
             EXPECT_EQ(s.u->target, s.t);
             EXPECT_FLOAT_EQ(s.u->vMoveDest.x, s.t->vPos.x);
             EXPECT_FLOAT_EQ(s.u->vMoveDest.z, s.t->vPos.z);
             EXPECT_EQ(s.u->fstr, FSTR_TARGET);
             EXPECT_TRUE(s.u->IsCurrentAction(ACTION_WALK));
             EXPECT_FALSE(s.u->oFlags & OF_NO_TARGET);
             EXPECT_FALSE(s.u->instFlags & OBJ_MOVE_GIVEN_UP);
             EXPECT_TRUE(s.u->poFlags & PO_IN_SIGHT);
             EXPECT_FALSE(s.u->poFlags & PO_OUT_OF_SIGHT);
             // The target is entered as the attacker at once, although it has done nothing to the
             // unit yet.
             EXPECT_EQ(s.u->attacker, s.t);
         }},
        {"an untargetable t is no attacker", 8, 30, [](Scene& s) { s.t->instFlags |= OBJ_NOT_TARGET; }, 0, 0, true,
         [](Scene& s) {
             // The flag does not stop the order: t still becomes the target. It only keeps t from
             // being entered as the attacker, unlike in the row above.
             EXPECT_EQ(s.u->target, s.t);
             EXPECT_EQ(s.u->attacker, nullptr);
         }},
        {"a computer's order keeps the post and the attack-move", 8, 30,
         [](Scene& s) {
             // This row and the next start from the same two flags and differ only in fromAI, so
             // the argument alone decides whether the flags survive.
             s.u->uFlags |= UF_AIRETURNTOSTART;
             s.u->u2Flags |= U2_ATTACK_MOVE;
         },
         0, 1, true,
         [](Scene& s) {
             EXPECT_TRUE(s.u->uFlags & UF_AIRETURNTOSTART);
             EXPECT_TRUE(s.u->u2Flags & U2_ATTACK_MOVE);
         }},
        {"a player's order drops the post and the attack-move", 8, 30,
         [](Scene& s) {
             s.u->uFlags |= UF_AIRETURNTOSTART;
             s.u->u2Flags |= U2_ATTACK_MOVE;
         },
         0, 0, true,
         [](Scene& s) {
             EXPECT_FALSE(s.u->uFlags & UF_AIRETURNTOSTART);
             EXPECT_FALSE(s.u->u2Flags & U2_ATTACK_MOVE);
         }},
    };
    float x0 = 40;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s = Lay(x0, c.dt, c.dOld);
        // The farthest unit of a row is 30 ahead of its attacker, which leaves 10 to the next row.
        // The 13th row already starts at 520, past the height cache, which is why the row that
        // needs the ridge comes first.
        x0 += 40;
        ASSERT_TRUE(s.u && s.t && s.old);
        c.before(s);
        s.result = s.u->Attack(c.toT ? s.t : nullptr, c.forced, c.fromAI);
        c.check(s);
    }
}

// The first dock whose round is counted decides alone. An unlimited round is passed over, so a
// slug in dock 0 leaves the decision to five bolts in dock 1; 50 light rounds in dock 0 end the
// search, and the empty dock 1 gives no notice.
TEST(CombatSlots, TheAmmunitionNoticeCountsTheFirstCountedRoundOfALocalUnit) {
    CombatWorld w;
    ASSERT_TRUE(w.ok);
    GameWorld::LoadLevelInSight();
    // Kind 12 is the notice of no ammunition and 13 that of little. An empty stock gives both, 12
    // first, so newest first the list reads 13, 12.
    const std::vector<DWORD> none, low = {13}, out = {13, 12};  // newest first
    struct Weapon {
        LONG round;
        int owned;  // the owner's stock of the round
    };
    struct Case {
        const char* what;
        BYTE player;
        std::vector<Weapon> weapons;  // dock 0, then dock 1
        std::vector<DWORD> events;
    } cases[] = {
        {"five left", 0, {{kProjectileLight, 5}}, low},
        {"none left", 0, {{kProjectileLight, 0}}, out},
        {"ten left", 0, {{kProjectileLight, 10}}, none},
        {"an unlimited round", 0, {{kSlug, 0}}, none},
        {"a computer's unit", 1, {{kProjectileLight, 0}}, none},
        {"the first dock's plenty hides the second's none", 0, {{kProjectileLight, 50}, {kProjectileBolt, 0}}, none},
        {"the first dock's none", 0, {{kProjectileBolt, 0}, {kProjectileLight, 50}}, out},
        {"an unlimited first dock leaves the second's", 0, {{kSlug, 0}, {kProjectileBolt, 5}}, low},
    };
    float x0 = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lists are compared whole, so events left from an earlier row would fail the next
        // one.
        eventMan.count = eventMan.shown = 0;
        QUnit* u = OrderWorld::Place(kCaster, c.player, {x0, 0, 100});
        // The target belongs to the other side, so that the computer's unit in one of the rows has
        // an enemy too.
        QUnit* t = OrderWorld::Place(kBiter, c.player == 0 ? 1 : 0, {x0 + 8, 0, 100});
        ASSERT_TRUE(u && t);
        for (size_t d = 0; d < c.weapons.size(); ++d) {
            QProjectileType* round = Round(c.weapons[d].round);
            ASSERT_NE(round, nullptr);
            // The stock is kept on the round's type for each player, not on the weapon, so it has
            // to be set for the player who owns the attacker.
            round->SetOwnedCount(c.player, c.weapons[d].owned);
            if (d == 1) {
                // The caster's second dock, given a gun of its own.
                QWeapon* gun = g_procMan.CreateWeapon(Spawn(kGun, c.player));
                ASSERT_NE(gun, nullptr);
                // The gun must be docked before the lookup below, which reads the weapon from dock
                // d.
                ASSERT_EQ(u->AttachDocked(1, gun), 1);
            }
            auto* weapon = dynamic_cast<QWeapon*>(u->docks[d].object);
            ASSERT_NE(weapon, nullptr);
            // The row's round replaces the one the weapon came with, so the same caster can stand
            // for every mix of rounds.
            weapon->pProjType = round;
        }
        // A missing stock does not refuse the attack. The call returns 1 in every row and the
        // notice is all that differs.
        EXPECT_EQ(u->Attack(t, 0, 0), 1);
        EXPECT_EQ(EventKinds(), c.events);
        if (c.events == out) {
            EXPECT_STREQ(eventMan.events[1].text, "Out of Ammo");
            EXPECT_STREQ(eventMan.events[0].text, "Low On Ammo");
            EXPECT_FLOAT_EQ(eventMan.events[0].pos.x, u->vPos.x);
            EXPECT_FLOAT_EQ(eventMan.events[0].pos.z, u->vPos.z);
        }
        // The stocks belong to round types that other rows and tests use too, so they go back to
        // zero.
        for (const Weapon& wp : c.weapons) Round(wp.round)->SetOwnedCount(c.player, 0);
        x0 += 40;
    }
    eventMan.count = eventMan.shown = 0;
}

TEST(CombatSlots, AnAttackOnItselfReturnsAtOnceAndTakesNothing) {
    CombatWorld w;
    ASSERT_TRUE(w.ok);
    GameWorld::LoadLevelInSight();
    QUnit* u = OrderWorld::Place(kGunner, 0, {100, 0, 100});
    ASSERT_NE(u, nullptr);
    // The order is forced, so what turns it away is the unit being its own target and not a weaker
    // claim than some earlier order.
    EXPECT_EQ(u->Attack(u, 1, 0), 1);
    EXPECT_EQ(u->target, nullptr);
    EXPECT_FALSE(u->poFlags & PO_ATTACKING);
}

TEST(CombatSlots, ACastTakesTheSpellAndWalksToItsTargetOrPoint) {
    CombatWorld w;
    ASSERT_TRUE(w.ok);
    GameWorld::LoadLevelInSight();
    struct Case {
        const char* what;
        int target;  // 0 none (the point), 1 another unit, 2 the caster itself
        bool noOrders;
    } cases[] = {
        {"on a unit", 1, false},
        {"on a point", 0, false},
        {"on itself", 2, false},
        {"a unit that takes no orders", 1, true},
    };
    float x0 = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = OrderWorld::Place(kCaster, 0, {x0, 0, 100});
        QUnit* friendUnit = OrderWorld::Place(kFootman, 0, {x0 + 10, 0, 104});
        ASSERT_TRUE(u && friendUnit);
        // The unit joins group 3 first, so that leaving the group shows. A cast that is taken ends
        // with group 0, a refused one leaves the 3.
        OrderWorld::Assign(0, 3, {u});
        if (c.noOrders) u->oFlags |= OF_NO_ORDERS;
        SpawnInfo si;
        si.defId = kSpellHeal;
        QSpell* spell = g_procMan.CreateSpell(si);
        ASSERT_NE(spell, nullptr);
        QGameObj* t = c.target == 1 ? static_cast<QGameObj*>(friendUnit) : c.target == 2 ? u : nullptr;
        // The point is passed in every row, also when there is a target. The spell keeps it as
        // vDest either way, but the walk follows the target if there is one.
        const D3DVECTOR point = {x0 + 5, 0, 120};
        // The trace holds the calls made so far, so only a count from before the cast can tell
        // whether the cast itself added a refresh.
        const size_t refreshes = traced::Calls({"QUIMan::Refresh"}).size();
        EXPECT_EQ(u->CastSpell(spell, t, point), 1);
        const traced::Lines refreshed = traced::Calls({"QUIMan::Refresh"});
        if (c.noOrders) {
            EXPECT_EQ(u->pSpellToCast, nullptr);
            EXPECT_EQ(u->groupID, 3);
            EXPECT_EQ(refreshed.size(), refreshes);
            // CastSpell has released the spell here, so the test must not release it again. In the
            // other branch the unit holds the spell, and the test gives it back.
            EXPECT_FALSE(spell->inUse);  // the order's spell goes back to the pool
        } else {
            EXPECT_EQ(u->pSpellToCast, spell);
            EXPECT_EQ(spell->owner, u);
            EXPECT_EQ(spell->target, t);
            EXPECT_EQ(spell->iPlayer, u->iPlayer);
            EXPECT_FLOAT_EQ(spell->vDest.z, point.z);
            EXPECT_EQ(u->groupID, 0);
            // The panel is refreshed for the caster with code 0.
            ASSERT_GT(refreshed.size(), refreshes);
            EXPECT_EQ(refreshed.back(), "QUIMan::Refresh(" + std::to_string(u->poolIndex) + ", 0)");
            if (c.target == 2) {
                // A caster that is its own target has nowhere to go, so no walk starts.
                EXPECT_EQ(u->fstr, 0u);
            } else {
                // The walk to a unit aims at its centre, vCentre, and not at vPos. Without a
                // target it aims at the point itself.
                const D3DVECTOR to = t ? t->vCentre : point;
                EXPECT_NE(u->fstr, 0u);
                EXPECT_FLOAT_EQ(u->vMoveDest.x, to.x);
                EXPECT_FLOAT_EQ(u->vMoveDest.z, to.z);
            }
            // The unit and the spell point at each other. Both links are cut before the release,
            // because the unit stays in the world and would otherwise keep a pointer to a pooled
            // spell.
            u->pSpellToCast = nullptr;
            spell->owner = nullptr;
            spell->Release(0);
        }
        x0 += 40;
    }
    // Holds only if each row returned its spell, through the refusal or through the release above.
    EXPECT_EQ(g_procMan.spells.count, 0);
}

TEST(CombatSlots, AGroundAttackShowsItsBoxOnlyForAUnitInPlay) {
    CombatWorld w;
    ASSERT_TRUE(w.ok);
    GameWorld::LoadLevelInSight();
    QUnit* u = OrderWorld::Place(kGunner, 0, {100, 0, 100});
    ASSERT_NE(u, nullptr);
    const size_t before = w.h.Null().Boxes().size();
    EXPECT_EQ(u->AttackGround({110, 0, 100}), 1);
    ASSERT_EQ(w.h.Null().Boxes().size(), before + 1);
    EXPECT_EQ(w.h.Null().Boxes().back().text, "ATTACK GROUND");
    u->hitpoints = -1;  // no longer active
    // The call still returns 1 for a dead unit, so only the unchanged number of boxes shows that
    // nothing was done.
    EXPECT_EQ(u->AttackGround({110, 0, 100}), 1);
    EXPECT_EQ(w.h.Null().Boxes().size(), before + 1);
}
