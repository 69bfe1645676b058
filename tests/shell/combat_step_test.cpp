// The unit's combat in its frame, one call at a time on flat land: the target it gives up, its
// weapons' step after the animation step, and the choice after an animation whether to attack
// or chase.
#include <gtest/gtest.h>

#include <functional>

#include "levels/batch_man.h"
#include "tests/shell/combat_world.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/weapon.h"

using namespace fixture;

namespace {

// The dtt runs from the gunner's centre to the target's edge, so this radius is added to place the
// target's centre: a dtt of 8 needs centres 8.5 apart.
constexpr float kBiterRadius = 0.5f;

// One row's gunner of player 0 and its target of player 1.
struct Pair {
    QUnit* u = nullptr;
    QUnit* t = nullptr;
    QWeapon* gun = nullptr;
    // The type is shared by the gunners, so a flag changed through one pair also reaches units
    // placed later.
    QPlayerObj* type() const { return u->type; }
};

// A gunner at (x0, 100) attacking a biter straight ahead along x whose dtt is `dtt` (its centre at
// the gunner's centre's height), the weapon recharged; the attack leaves fstr 4 and the walk.
Pair Attacking(float x0, float dtt) {
    Pair p;
    p.u = OrderWorld::Place(kGunner, 0, {x0, 0, 100});
    p.t = OrderWorld::Place(kBiter, 1, {x0 + dtt + kBiterRadius, 0, 100});
    // A pair with a null member goes back to the caller, which has to assert its pointers before
    // using them.
    if (!p.u || !p.t) return p;
    // The centre is set at the gunner's own height, so the distance has no vertical part and comes
    // out as exactly the dtt asked for.
    p.t->vCentre = {p.u->vCentre.x + dtt + kBiterRadius, p.u->vCentre.y, p.u->vCentre.z};
    p.gun = dynamic_cast<QWeapon*>(p.u->docks[0].object);
    // A recharge time at its maximum means ready to fire. Rows that want a weapon not ready set it
    // to 0 afterwards.
    if (p.gun) p.gun->rechargeTime = p.gun->rechargeMaxTime;
    p.u->Attack(p.t, 1, 0);
    return p;
}

// The combat world with a first pair, whose gunner's type and round the rows may change: its
// type's flags and its round's minimum range are put back at the end of the test.
struct CombatStep : ::testing::Test {
    CombatWorld w;
    Pair probe;
    QProjectileType* round = nullptr;
    DWORD typeFlags = 0;
    LONG minRange = 0;

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        GameWorld::LoadLevelInSight();
        probe = Attacking(10, 8);
        ASSERT_TRUE(probe.u && probe.gun && probe.gun->pProjType);
        round = probe.gun->pProjType;
        typeFlags = probe.type()->poFlags;
        minRange = round->minRange;
    }
    void TearDown() override {
        // TearDown also runs when an assertion ends SetUp early. A null round then means that
        // nothing was saved, and there is nothing to put back.
        if (!round) return;
        probe.type()->poFlags = typeFlags;
        round->minRange = minRange;
    }
};

int Rounds() {
    // Counts the slugs now in the air, including those of earlier rows, so callers compare the
    // counts from before and after a step.
    return static_cast<int>(CombatWorld::Flying(kSlug).size());
}

}  // namespace

TEST_F(CombatStep, AnUnfitTargetIsDroppedAndTheUnitGoesOnAsItsOrdersSay) {
    using Step = std::function<void(Pair&)>;
    const auto none = [](Pair&) {};
    struct Case {
        const char* what;
        Step before;
        // True if the target must go. The loop checks what all such rows share, and the row's own
        // check adds what is special to it.
        bool drops;
        Step check;
    } cases[] = {
        {"a fit target", none, false, none},
        {"no target and no attack: a walk goes on",
         [](Pair& p) {
             p.u->target = nullptr;
             // With the attacking flag cleared too, nothing is left to give up and the walk goes
             // on. The next row leaves the flag set, and the missing target then counts as one to
             // drop.
             p.u->poFlags &= ~PO_ATTACKING;
             p.u->fstr = FSTR_WALK;
         },
         false, [](Pair& p) { EXPECT_EQ(p.u->fstr, FSTR_WALK); }},
        {"no target while still attacking", [](Pair& p) { p.u->target = nullptr; }, true, none},
        {"dead", [](Pair& p) { p.t->hitpoints = -1; }, true, none},
        {"released", [](Pair& p) { p.t->inUse = 0; }, true, [](Pair& p) { p.t->inUse = 1; }},
        {"not yet in play", [](Pair& p) { p.t->oFlags |= OF_INACTIVE; }, true, none},
        {"carried", [](Pair& p) { p.t->owner = p.u; }, true, [](Pair& p) { p.t->owner = nullptr; }},
        {"no target any more", [](Pair& p) { p.t->instFlags |= OBJ_NOT_TARGET; }, true, none},
        {"a sacrifice walk is given up", [](Pair& p) { p.t->hitpoints = -1, p.u->uFlags |= UF_SACRIFICE; }, true,
         [](Pair& p) { EXPECT_FALSE(p.u->uFlags & UF_SACRIFICE); }},
        {"a sloped unit is not levelled",
         [](Pair& p) {
             p.t->hitpoints = -1;
             p.u->uFlags |= UF_KEEP_SLOPE;
             // The up vector is tilted to a y of 0.8. It keeps that value with the flag set; in
             // the next row, without the flag, it comes back to 1.
             p.u->SetBasis({0.6f, 0, 0.8f}, {0, 0.8f, -0.6f});
         },
         true, [](Pair& p) { EXPECT_NEAR(p.u->vU.y, 0.8f, 1e-5f); }},
        {"a level unit is levelled",
         [](Pair& p) {
             p.t->hitpoints = -1;
             p.u->SetBasis({0.6f, 0, 0.8f}, {0, 0.8f, -0.6f});
         },
         true, [](Pair& p) { EXPECT_NEAR(p.u->vU.y, 1.0f, 1e-5f); }},
        {"a defender walks back to its post",
         [](Pair& p) {
             p.t->hitpoints = -1;
             p.u->uFlags |= UF_AIRETURNTOSTART;
             // The post lies at z = 80 while the row stands at z = 100, so a move destination of
             // 80 can only come from the post.
             p.u->vStartPos = {p.u->vPos.x, p.u->vPos.y, 80};
             // An arbitrary mark: it must survive the walk back to the post, while the seeker's
             // row expects it to be cleared to 0 with its new target.
             p.u->reserved2 = 7;
         },
         true,
         [](Pair& p) {
             EXPECT_TRUE(p.u->uFlags & UF_AIRETURNTOSTART);
             EXPECT_FALSE(p.u->uFlags & UF_WALKING);
             EXPECT_NE(p.u->fstr, 0u);
             EXPECT_FLOAT_EQ(p.u->vMoveDest.z, 80);
             EXPECT_EQ(p.u->reserved2, 7u);
         }},
        {"a grouped seeker takes the nearest enemy in sight",
         [](Pair& p) {
             p.t->hitpoints = -1;
             OrderWorld::Assign(0, 4, {p.u});
             p.u->u2Flags |= U2_SEEK_UNITS;
             p.u->reserved2 = 7;
         },
         true,
         [](Pair& p) {
             // Inside a lambda a failed assertion leaves only the lambda, so the loop goes on with
             // its clean-up and the next row.
             ASSERT_NE(p.u->target, nullptr);
             EXPECT_NE(p.u->target, p.t);
             EXPECT_EQ(p.u->target->iPlayer, 1);
             EXPECT_EQ(p.u->reserved2, 0u);
         }},
        {"an ungrouped attack-mover of a human walks on to its point",
         [](Pair& p) {
             p.t->hitpoints = -1;
             p.u->u2Flags |= U2_ATTACK_MOVE;
             // vBuild holds the point of the attack-move. At z = 130 it can't be mistaken for the
             // post or for the row itself.
             p.u->vBuild = {p.u->vPos.x, p.u->vPos.y, 130};
         },
         true,
         [](Pair& p) {
             EXPECT_NE(p.u->fstr, 0u);
             EXPECT_FLOAT_EQ(p.u->vMoveDest.z, 130);
         }},
        {"a computer's attack-mover just stands",
         [](Pair& p) {
             p.t->hitpoints = -1;
             // The only difference from the row above is the player. The same flag and point then
             // start no walk, and the unit stands.
             p.u->ChangePlayer(1);
             p.u->u2Flags |= U2_ATTACK_MOVE;
             p.u->vBuild = {p.u->vPos.x, p.u->vPos.y, 130};
         },
         true, [](Pair& p) { EXPECT_EQ(p.u->fstr, 0u); }},
    };
    float x0 = 20;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A far biter of player 1 for the seeker to find, beside each row.
        ASSERT_NE(OrderWorld::Place(kBiter, 1, {x0, 0, 120}), nullptr);
        Pair p = Attacking(x0, 8);
        ASSERT_TRUE(p.u && p.t && p.gun);
        c.before(p);
        // Both values are read after the row's preparation, because several rows change the target
        // or fstr themselves and that state is what must stay.
        QGameObj* const targetWas = p.u->target;
        const DWORD fstrWas = p.u->fstr;
        p.u->DropInvalidTarget();
        if (c.drops) {
            // A dropped target may already be replaced by a new one, as for the seeker. So the
            // target need not be null, only different, and the attack flags must be clear only if
            // none was found.
            if (p.u->target) {
                EXPECT_NE(p.u->target, p.t);
            }
            EXPECT_NE(p.u->attacker, p.t);
            if (!p.u->target) {
                EXPECT_FALSE(p.u->poFlags & (PO_FORCED_TARGET | PO_ATTACKING));
            }
            // The idle action is expected only of a unit that stands. One that walks to its post
            // or its point has a non-zero fstr.
            if (!p.u->fstr) {
                EXPECT_TRUE(p.u->IsCurrentAction(ACTION_IDLE));
            }
        } else {
            EXPECT_EQ(p.u->target, targetWas);
            EXPECT_EQ(p.u->fstr, fstrWas);
        }
        c.check(p);
        // Only the seeker's row puts its unit in a group. It is taken out again so that the group
        // doesn't carry over.
        if (p.u->groupID) batchMan.RemoveUnit(p.u);
        x0 += 30;
    }
}

TEST_F(CombatStep, TheWeaponsStepMeasuresDropsStopsFiresAndFacesAsItsCaseAsks) {
    // The range is set on the shared round, so the gunners placed below get it too. The distances
    // then fall on either side of it: 1.5 is inside the minimum, 15 is still in range and 15.5 is
    // beyond.
    round->minRange = 2;  // one weapon of range 2 to 15
    using Step = std::function<void(Pair&)>;
    const auto none = [](Pair&) {};
    // The outcomes differ in three things: whether the target stays, whether fstr falls to 0, and
    // whether the fire animation plays. kNothing leaves the walk to the target running.
    enum Then { kKeeps, kDrops, kStopsAndFires, kStops, kNothing, kFaces };
    struct Case {
        const char* what;
        float dtt;
        Step before;
        Then then;
        int rounds;  // the rounds that leave in the step
    } cases[] = {
        {"a holder drops its target beyond the range", 15.5f, [](Pair& p) { p.u->uFlags |= UF_HOLD; }, kDrops, 0},
        {"a holder drops its target inside the minimum", 1.5f, [](Pair& p) { p.u->uFlags |= UF_HOLD; }, kDrops, 0},
        {"a holder keeps its target at the range", 15.0f,
         [](Pair& p) {
             p.u->uFlags |= UF_HOLD;
             // Not ready, so that a target at exactly 15 shows only that it is kept and no fire
             // mixes in.
             p.gun->rechargeTime = 0;
         },
         kKeeps, 0},
        {"in range, in sight and ready: stops and plays the fire", 8, none, kStopsAndFires, 0},
        {"in range and not ready: only stops", 8, [](Pair& p) { p.gun->rechargeTime = 0; }, kStops, 0},
        {"already firing and not ready: stops",
         8,
         [](Pair& p) {
             p.u->SetAnimation(ACTION_FIRE, 1);
             // The walk's fstr is set along with the fire animation, so that its fall to 0 shows
             // the stop while the animation plays on.
             p.u->fstr = FSTR_TARGET;
             p.gun->rechargeTime = 0;
         },
         kStops, 0},
        {"firing direct: a round leaves in the step", 8, [](Pair& p) { p.u->poFlags |= PO_FIRE_DIRECT; },
         kStopsAndFires, 1},
        {"in liquid with the template's liquid attack: fires direct, never the fire", 8,
         [](Pair& p) {
             p.u->oFlags |= OF_IN_LIQUID;
             p.u->poFlags |= PO_ATTACK_IN_LIQUID;
             // Both the unit and its type carry the flag here. The type is shared, so the loop
             // restores its flags before it places the next row's gunner.
             p.type()->poFlags |= PO_ATTACK_IN_LIQUID;
         },
         kStops, 1},
        {"in liquid without it: nothing", 8,
         [](Pair& p) {
             p.u->oFlags |= OF_IN_LIQUID;
             p.u->poFlags &= ~PO_ATTACK_IN_LIQUID;
         },
         kNothing, 0},
        {"out of range in close combat: faces the target", 20,
         [](Pair& p) {
             p.u->SetAnimation(ACTION_MELEE, 1);
             // The unit is turned to -x, straight away from a target that lies along +x, so a
             // forward x of 1 afterwards needs a full turn.
             p.u->SetBasis({-1, 0, 0}, {0, 1, 0});
         },
         kFaces, 0},
        {"in range without sight: nothing", 8, [](Pair& p) { p.u->poFlags &= ~PO_IN_SIGHT; }, kNothing, 0},
    };
    float x0 = 40;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe.type()->poFlags = typeFlags;
        Pair p = Attacking(x0, c.dtt);
        x0 += 40;
        ASSERT_TRUE(p.u && p.t && p.gun);
        // A precondition of the outcomes: if the walk to the target were not running, an fstr of 0
        // would not prove a stop.
        ASSERT_EQ(p.u->fstr, FSTR_TARGET);
        c.before(p);
        const int roundsWas = Rounds();
        const bool firingWas = p.u->IsCurrentAction(ACTION_FIRE) != 0;
        p.u->CombatStep();
        // The step measures the distance anew in every row, even where it then does nothing.
        EXPECT_FLOAT_EQ(p.u->dtt, c.dtt);
        EXPECT_EQ(Rounds() - roundsWas, c.rounds);
        switch (c.then) {
        case kKeeps:
            EXPECT_EQ(p.u->target, p.t);
            EXPECT_TRUE(p.u->poFlags & PO_ATTACKING);
            break;
        case kDrops:
            EXPECT_EQ(p.u->target, nullptr);
            EXPECT_FALSE(p.u->poFlags & PO_ATTACKING);
            break;
        case kStopsAndFires:
            EXPECT_EQ(p.u->fstr, 0u);
            EXPECT_TRUE(p.u->IsCurrentAction(ACTION_FIRE));
            break;
        case kStops:
            EXPECT_EQ(p.u->fstr, 0u);
            // Stopping neither starts the fire animation nor breaks one off, so the state from
            // before the step is the one expected.
            EXPECT_EQ(p.u->IsCurrentAction(ACTION_FIRE) != 0, firingWas);
            break;
        case kNothing:
            EXPECT_EQ(p.u->fstr, FSTR_TARGET);
            EXPECT_FALSE(p.u->IsCurrentAction(ACTION_FIRE));
            break;
        case kFaces:
            EXPECT_NEAR(p.u->vF.x, 1.0f, 1e-4f);
            // Turning to the target does not end the walk toward it.
            EXPECT_EQ(p.u->fstr, FSTR_TARGET);
            break;
        }
    }
}

TEST_F(CombatStep, AfterAnAnimationTheUnitFiresWaitsOrChasesAsItsCaseAsks) {
    QBuilding* tower = OrderWorld::Placed(kBuildingAnt, 1, {100, 0, 160});
    ASSERT_NE(tower, nullptr);
    using Step = std::function<void(Pair&)>;
    const auto none = [](Pair&) {};
    const auto wet = [](Pair& p) { p.u->oFlags |= OF_IN_LIQUID; };
    enum Then { kNothing, kFires, kWaits, kChases, kStands };
    struct Case {
        const char* what;
        // This value is written into the unit, while the pair itself always stands 8 apart.
        // AttackOrChase goes by the stored distance and does not measure it again.
        float dtt;  // the dtt the last update measured
        Step before;
        Then then;
    } cases[] = {
        {"no attack, hold or attack-move: nothing", 20, [](Pair& p) { p.u->poFlags &= ~PO_ATTACKING; }, kNothing},
        {"in range and ready: faces and plays the fire", 8, none, kFires},
        {"in range and not ready: stops", 8,
         [](Pair& p) {
             p.gun->rechargeTime = 0;
             // The move animation is put on so that the unit starts out neither idle nor firing.
             // In this row it must not turn idle; in the next one PO_STAND_WAITING makes it do so.
             p.u->PlayMoveAnimation();
         },
         kWaits},
        {"in range, not ready and standing while it waits: stands idle", 8,
         [](Pair& p) {
             p.gun->rechargeTime = 0;
             p.u->PlayMoveAnimation();
             p.u->poFlags |= PO_STAND_WAITING;
         },
         kStands},
        {"out of range: chases", 20, none, kChases},
        {"out of sight: chases", 8, [](Pair& p) { p.u->poFlags |= PO_OUT_OF_SIGHT; }, kChases},
        {"a holder out of range only forgets the sight", 20,
         [](Pair& p) {
             p.u->uFlags |= UF_HOLD;
             p.u->poFlags |= PO_OUT_OF_SIGHT;
             p.u->fstr = 0;
         },
         kNothing},
        {"half its radius away in liquid: chases", 0.6f, wet, kChases},
        {"within half its radius in liquid: waits there", 0.4f, wet, kNothing},
        {"firing: no chase within the range", 14, [](Pair& p) { p.u->SetAnimation(ACTION_FIRE, 1); }, kNothing},
        {"firing: chases beyond the range", 15.5f, [](Pair& p) { p.u->SetAnimation(ACTION_FIRE, 1); }, kChases},
    };
    float x0 = 40;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p = Attacking(x0, 8);
        x0 += 40;
        ASSERT_TRUE(p.u && p.t && p.gun);
        // The attack has left a walk, its animation and an attacker. All three are cleared first,
        // so that whatever is found afterwards comes from AttackOrChase or from the row's own
        // preparation.
        p.u->fstr = 0;
        p.u->PlayIdleAnimation();
        p.u->attacker = nullptr;
        c.before(p);
        // Written last, after the pair is laid and prepared, so that neither step can replace the
        // row's distance.
        p.u->dtt = c.dtt;
        const DWORD fstrWas = p.u->fstr;
        const DWORD sightWas = p.u->poFlags & PO_IN_SIGHT;
        p.u->AttackOrChase();
        // Holds in every row, also in the one where the unit is not attacking, so the attacker is
        // filled in before the choice is made.
        EXPECT_EQ(p.u->attacker, p.t);  // an inactive attacker is replaced by the target
        EXPECT_FALSE(p.u->poFlags & PO_OUT_OF_SIGHT);
        switch (c.then) {
        case kNothing:
            EXPECT_EQ(p.u->fstr, fstrWas);
            // The sight bit is compared only for a unit that is not attacking; for the other rows
            // ending here this test leaves it open.
            if (!(p.u->poFlags & PO_ATTACKING)) {
                EXPECT_EQ(p.u->poFlags & PO_IN_SIGHT, sightWas);
            }
            break;
        case kFires:
            EXPECT_TRUE(p.u->poFlags & PO_IN_SIGHT);
            EXPECT_TRUE(p.u->IsCurrentAction(ACTION_FIRE));
            EXPECT_EQ(p.u->fstr, 0u);
            EXPECT_NEAR(p.u->vF.x, 1.0f, 1e-4f);
            break;
        case kWaits:
        case kStands:
            EXPECT_EQ(p.u->fstr, 0u);
            EXPECT_FALSE(p.u->IsCurrentAction(ACTION_FIRE));
            // The one difference between the two outcomes: both stop and hold their fire, but only
            // kStands goes over to the idle animation.
            EXPECT_EQ(p.u->IsCurrentAction(ACTION_IDLE) != 0, c.then == kStands);
            break;
        case kChases:
            EXPECT_TRUE(p.u->fstr & FSTR_TARGET);
            EXPECT_TRUE(p.u->IsCurrentAction(ACTION_WALK));
            break;
        }
    }

    // A building's reach is the minimum range and the building's radius.
    round->minRange = 2;
    // For a building of radius 5 the reach would be 2 + 5 = 7. A stored dtt of 6.9 then leaves the
    // unit waiting, and 7.1 sends it on.
    const float reach = 2 + tower->def->radius;
    for (const float beyond : {-0.1f, 0.1f}) {
        SCOPED_TRACE(beyond);
        QUnit* u = OrderWorld::Place(kGunner, 0, {100, 0, 160 - reach - 2});
        ASSERT_NE(u, nullptr);
        dynamic_cast<QWeapon*>(u->docks[0].object)->rechargeTime = 1e9f;
        u->Attack(tower, 1, 0);
        // The attack has started a walk of its own. Without this reset the flag tested below would
        // be set in both cases.
        u->fstr = 0;
        u->oFlags |= OF_IN_LIQUID;
        u->dtt = reach + beyond;
        u->AttackOrChase();
        EXPECT_EQ((u->fstr & FSTR_TARGET) != 0, beyond > 0);
    }
}
