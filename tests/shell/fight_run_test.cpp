// Gunners against biters in the real frame: the approach, the fire animation's rounds, close
// combat, holding, defending, the group's next target, the chase, the kills and the survivors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "levels/batch_man.h"
#include "objects/game_obj_node.h"
#include "tests/shell/combat_world.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/weapon.h"

using namespace fixture;

namespace {

float Dist(const D3DVECTOR& a, const D3DVECTOR& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

bool Finite(const D3DVECTOR& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsSide(const QUnit* u, BYTE player) {
    return u && u->inUse && u->iPlayer == player;
}

// What the frames of a fight saw.
struct Tally {
    int rounds = 0, hits = 0, melee = 0, frames = 0;
    int killedA = 0, killedB = 0;
};

// Every unit in use after a frame: a target of the other side or none, its path within bounds,
// its position and velocity finite.
void CheckUnits() {
    for (QUnit* u : CombatWorld::Units()) {
        if (u->target) {
            auto* t = dynamic_cast<QUnit*>(u->target);
            ASSERT_NE(t, nullptr);
            EXPECT_NE(t->iPlayer, u->iPlayer);
        }
        EXPECT_GE(u->iPathPoint, 0);
        EXPECT_LE(u->iPathPoint, u->nPathPoints);
        EXPECT_LE(u->nPathPoints, kMaxPathPoints);
        EXPECT_TRUE(Finite(u->vPos));
        EXPECT_TRUE(Finite(u->vVelocity));
    }
}

// An enemy of the unit that it may attack, standing within its vision.
bool EnemyInVision(QUnit* u) {
    for (QUnit* o : CombatWorld::Units())
        if (o->iPlayer != u->iPlayer && o->hitpoints >= 0 && u->CanAttack(o) &&
            std::hypot(o->vPos.x - u->vPos.x, o->vPos.z - u->vPos.z) <= static_cast<float>(u->vision))
            return true;
    return false;
}

// The key that the unit's root node stands on in its current set, or -1. The fixture's fire and
// close-combat sets carry their events on key 1.
int RootKey(const QUnit* u) {
    for (LONG i = 0; i < u->nNodes; ++i) {
        const QGameObjNode& n = u->nodes[i];
        if (!n.parent && n.track && n.key) return static_cast<int>(n.key - n.track->pKeys);
    }
    return -1;
}

QWeapon* GunOf(const QUnit* u) {
    return u->nDocks > 0 ? dynamic_cast<QWeapon*>(u->docks[0].object) : nullptr;
}

}  // namespace

TEST(FightRun, ThreeGunnersHoldingDefendingAndClearingBeatFourBiters) {
    CombatWorld w;
    ASSERT_TRUE(w.ok);
    GameWorld::LoadLevelInSight();
    QUnit* a[3];
    QUnit* b[4];
    for (int i = 0; i < 3; ++i) a[i] = OrderWorld::Place(kGunner, 0, {100, 0, 100.0f + 4 * i});
    for (int i = 0; i < 4; ++i) b[i] = OrderWorld::Place(kBiter, 1, {125, 0, 98.0f + 4 * i});
    for (QUnit* u : a) ASSERT_NE(u, nullptr);
    for (QUnit* u : b) ASSERT_NE(u, nullptr);
    w.Step();
    // A1 clears the area as group 1; A2 holds, then an attack that is not forced names a biter
    // beyond its reach; A3 defends its post and takes its first target from the search.
    OrderWorld::Assign(0, 1, {a[0]});
    a[0]->u2Flags |= U2_SEEK_UNITS;
    a[0]->FindTarget(0);
    ASSERT_NE(a[0]->target, nullptr);
    EXPECT_GT(Dist(a[0]->vCentre, a[0]->target->vCentre) - a[0]->target->def->radius, 15.0f);
    EXPECT_EQ(a[0]->fstr, FSTR_TARGET);
    OrderWorld::Run(HoldOrder(a[1]->poolIndex));
    QUnit* nearest = b[0];
    for (QUnit* u : b)
        if (Dist(u->vCentre, a[1]->vCentre) < Dist(nearest->vCentre, a[1]->vCentre)) nearest = u;
    OrderWorld::Run(AttackOrder(a[1]->poolIndex, 12, nearest->poolIndex, 12, 0));
    EXPECT_EQ(a[1]->target, nearest);
    EXPECT_NE(a[1]->poFlags & PO_ATTACKING, 0u);
    EXPECT_NE(a[1]->uFlags & UF_HOLD, 0u);
    EXPECT_EQ(a[1]->fstr, 0u);
    a[2]->Defend();
    a[2]->FindTarget(FIND_UNITS);
    ASSERT_NE(a[2]->target, nullptr);
    const D3DVECTOR post = a[2]->vStartPos, held = a[1]->vPos;
    for (QUnit* u : b) {
        u->groupID = 7;
        u->u2Flags |= U2_SEEK_UNITS;
        u->FindTarget(FIND_BUILDINGS | FIND_UNITS);
        EXPECT_NE(u->target, nullptr);
    }

    Tally tally;
    std::set<QProjectile*> seen;
    // The frame at which each gunner's shell was first seen set; the shells set before the fight
    // may leave at once.
    std::map<QProjectile*, int> shellSet;
    for (QUnit* u : a)
        if (QWeapon* gun = GunOf(u); gun && gun->Shell()) shellSet[gun->Shell()] = -1000;
    // The grouped units whose target died in the last frame: by the end of this one they hold a
    // new one while an enemy is in sight.
    std::set<QUnit*> lostTarget;
    bool a1Walked = false, a1Stopped = false, firstDrop = true, a2Attacked = false, a3Lost = false;
    int a3Returns = 0;
    const auto frame = [&] {
        std::map<QUnit*, LONG> before;
        std::map<QUnit*, QGameObj*> targets;
        for (QUnit* u : CombatWorld::Units()) {
            before[u] = u->hitpoints;
            targets[u] = u->target;
        }
        // The frame's own deaths: the frame's periodic losing check zeroes the counters.
        g_nOwnUnitDeaths = g_nOtherUnitDeaths = 0;
        w.Step();
        tally.killedA += g_nOwnUnitDeaths;
        tally.killedB += g_nOtherUnitDeaths;
        ++tally.frames;
        // A unit leaves the pool only after the hits that took it below 0.
        for (auto& [u, was] : before)
            if (!u->inUse) {
                EXPECT_LT(u->hitpoints, 0) << "a unit left at " << u->hitpoints << " hit points";
            }
        CheckUnits();
        for (QUnit* u : lostTarget)
            if (u->inUse && u->hitpoints >= 0 && EnemyInVision(u)) {
                EXPECT_NE(u->target, nullptr) << "a grouped unit found no new target";
            }
        lostTarget.clear();
        // A3, whose target died, walks back to its post as a defender, not on a move order.
        if (a3Lost && a[2]->inUse && !a[2]->target) {
            ++a3Returns;
            EXPECT_NE(a[2]->uFlags & UF_AIRETURNTOSTART, 0u);
            EXPECT_EQ(a[2]->uFlags & UF_WALKING, 0u);
            EXPECT_NEAR(a[2]->vMoveDest.x, post.x, 1e-3f);
            EXPECT_NEAR(a[2]->vMoveDest.z, post.z, 1e-3f);
        }
        a3Lost = targets.count(a[2]) && targets[a[2]] && (!targets[a[2]]->inUse || targets[a[2]]->hitpoints < 0);
        for (auto& [u, t] : targets)
            if (u->inUse && u->groupID != 0 && t && (!t->inUse || t->hitpoints < 0)) lostTarget.insert(u);
        // A2 never moves; its first target is gone after its first update. It stands at the end
        // of every frame but one in which a melee hit made it attack after its own update, and
        // its next update stops it again.
        EXPECT_LT(Dist(a[1]->vPos, held), 0.001f);
        if (a[1]->inUse) {
            if (a[1]->fstr != 0) {
                EXPECT_FALSE(a2Attacked) << "A2 walks on";
            }
            a2Attacked = a[1]->fstr != 0;
        }
        if (firstDrop) {
            EXPECT_EQ(a[1]->target, nullptr);
            EXPECT_EQ(a[1]->poFlags & PO_ATTACKING, 0u);
            firstDrop = false;
        }
        // A1 walks to its target and stops where it first may fire.
        if (a[0]->inUse && !a1Stopped && a[0]->target) {
            if (a[0]->fstr & FSTR_TARGET) a1Walked = true;
            if (a[0]->dtt <= 15.0f && (a[0]->poFlags & PO_IN_SIGHT)) {
                a1Stopped = true;
                EXPECT_TRUE(a1Walked);
                EXPECT_EQ(a[0]->fstr, 0u);
            }
        }
        for (QUnit* u : CombatWorld::Units())
            if (u->def->id == kBiter) {
                EXPECT_FALSE(u->IsCurrentAction(ACTION_FIRE));
            }
        // Every new round leaves a gunner that plays its fire animation, in range of its target.
        // Its shell left no sooner than the weapon's recharge after it was set (within the frame
        // in which it was set).
        for (QProjectile* p : CombatWorld::Flying(kSlug)) {
            if (!seen.insert(p).second) continue;
            ++tally.rounds;
            auto* host = dynamic_cast<QUnit*>(p->attacker);
            ASSERT_NE(host, nullptr);
            EXPECT_TRUE(host->IsCurrentAction(ACTION_FIRE));
            EXPECT_EQ(RootKey(host), 1);  // the fire key
            EXPECT_GE(host->dtt, 0.0f);
            EXPECT_LE(host->dtt, 15.0f);
            const QWeapon* gun = GunOf(host);
            ASSERT_NE(gun, nullptr);
            ASSERT_TRUE(shellSet.count(p)) << "a round that was never seen as its gun's shell";
            EXPECT_GE((tally.frames - shellSet[p] + 1) / 30.0f, gun->rechargeMaxTime - 1e-4f);
            shellSet.erase(p);
        }
        for (QUnit* u : a)
            if (QWeapon* gun = u->inUse ? GunOf(u) : nullptr; gun && gun->Shell() && !shellSet.count(gun->Shell()))
                shellSet[gun->Shell()] = tally.frames;
        for (auto it = seen.begin(); it != seen.end();) it = (*it)->inUse ? std::next(it) : seen.erase(it);
        // A melee hit takes 10 from a gunner; a biter's loss is a round's hit.
        // It lands on key 1 of the biter's close-combat set.
        for (QUnit* u : a)
            if (u->inUse && before.count(u) && before[u] - u->hitpoints == 10) {
                ++tally.melee;
                bool struck = false;
                for (QUnit* o : b)
                    struck = struck || (o->inUse && o->target == u && o->IsCurrentAction(ACTION_MELEE) && RootKey(o) == 1);
                EXPECT_TRUE(struck) << "a loss of 10 without a biter on its melee key";
            }
        for (QUnit* u : b)
            if (before.count(u) && u->hitpoints < before[u]) ++tally.hits;
    };
    const auto sideBGone = [&] {
        for (QUnit* u : b)
            if (IsSide(u, 1) && u->def->id == kBiter) return false;
        return true;
    };
    int frames = 0;
    while (!sideBGone() && frames < 60 * 30) {
        frame();
        ++frames;
    }
    ASSERT_TRUE(sideBGone()) << "side B still fights after 60 s";
    const double won = frames / 30.0;
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_TRUE(a1Stopped);

    int survivors = 0;
    for (QUnit* u : CombatWorld::Units()) {
        EXPECT_EQ(u->iPlayer, 0);
        EXPECT_EQ(u->target, nullptr);
        EXPECT_EQ(u->poFlags & (PO_ATTACKING | PO_FORCED_TARGET), 0u);
        EXPECT_EQ(u->fstr, 0u);
        ++survivors;
    }
    EXPECT_EQ(tally.killedA, 3 - survivors);
    EXPECT_EQ(tally.killedB, 4);
    ASSERT_TRUE(a[2]->inUse);
    EXPECT_GT(a3Returns, 0);
    EXPECT_LT(Dist(a[2]->vPos, post), a[2]->arrivalRadius + 0.01f);
    EXPECT_NE(a[2]->uFlags & UF_AIRETURNTOSTART, 0u);
    const WORD* biters = &pObjInfo[kBiter * kObjInfoCounters];
    EXPECT_EQ(biters[kCounterKilled + 1], 4);
    const WORD* gunners = &pObjInfo[kGunner * kObjInfoCounters];
    EXPECT_EQ(gunners[kCounterKilled + 0], 3 - survivors);
    std::printf("fight: side B gone after %.2f s; %d rounds fired, %d hits on biters, %d melee hits, %d of 3 gunners "
                "left, kills %d of side A and %d of side B\n",
                won, tally.rounds, tally.hits, tally.melee, survivors, tally.killedA, tally.killedB);
}

TEST(FightRun, AGunnerChasesABiterSetDownBeyondItsRangeAndFiresOnceBackWithin) {
    CombatWorld w;
    ASSERT_TRUE(w.ok);
    GameWorld::LoadLevelInSight();
    QUnit* gunner = OrderWorld::Place(kGunner, 0, {100, 0, 100});
    QUnit* biter = OrderWorld::Place(kBiter, 1, {112, 0, 100});
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(biter, nullptr);
    biter->uFlags |= UF_NO_STRIKE_BACK;  // it stands where it is set down
    w.Step();
    OrderWorld::Run(AttackOrder(gunner->poolIndex, 12, biter->poolIndex, 12, 0));
    std::set<QProjectile*> seen;
    const auto newRound = [&] {
        bool fresh = false;
        for (QProjectile* p : CombatWorld::Flying(kSlug))
            if (seen.insert(p).second) fresh = true;
        return fresh;
    };
    ASSERT_GT(w.RunUntil(newRound, 90), 0);
    biter->SetPosition({145, 0, 100}, 1);
    biter->DropToTerrain(1);
    bool chased = false;
    for (int i = 0; i < 300 && !chased; ++i) {
        w.Step();
        const bool fired = newRound();
        if (gunner->dtt > 15.0f) {
            EXPECT_FALSE(fired) << "a round left at dtt " << gunner->dtt;
        }
        if (gunner->fstr & FSTR_TARGET) {
            chased = true;
            EXPECT_FALSE(gunner->IsCurrentAction(ACTION_FIRE));
        }
    }
    ASSERT_TRUE(chased);
    EXPECT_GT(w.RunUntil(newRound, 300), 0);
    EXPECT_LE(gunner->dtt, 15.0f);
}

TEST(FightRun, AWeaponIsReadyWithItsShellSetAndItsRechargeDone) {
    CombatWorld w;
    ASSERT_TRUE(w.ok);
    GameWorld::LoadLevelInSight();
    QUnit* gunner = OrderWorld::Place(kGunner, 0, {100, 0, 100});
    QUnit* biter = OrderWorld::Place(kBiter, 1, {110, 0, 100});
    QUnit* caster = OrderWorld::Place(kCaster, 0, {100, 0, 110});
    QUnit* twoGuns = OrderWorld::Place(kCaster, 0, {100, 0, 120});
    ASSERT_TRUE(gunner && biter && caster && twoGuns);
    auto* gun = dynamic_cast<QWeapon*>(gunner->docks[0].object);
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->Shell(), nullptr);
    QProjectile* shell = gun->Shell();
    auto* casterGun = dynamic_cast<QWeapon*>(caster->docks[0].object);
    ASSERT_NE(casterGun, nullptr);
    casterGun->rechargeTime = 0;  // not ready: only the spell dock is left to answer
    SpawnInfo s;
    s.defId = kSpellHeal;
    QSpell* spell = g_procMan.CreateSpell(s);
    ASSERT_NE(spell, nullptr);
    ASSERT_EQ(caster->AttachDocked(1, spell), 1);
    // A caster given a second gun in its spell dock: the first gun not ready, the second one is.
    auto* firstGun = dynamic_cast<QWeapon*>(twoGuns->docks[0].object);
    ASSERT_NE(firstGun, nullptr);
    firstGun->rechargeTime = 0;
    SpawnInfo g;
    g.defId = kGun;
    QWeapon* secondGun = g_procMan.CreateWeapon(g);
    ASSERT_NE(secondGun, nullptr);
    ASSERT_EQ(twoGuns->AttachDocked(1, secondGun), 1);
    ASSERT_EQ(secondGun->SetProjectile(static_cast<DWORD>(kSlug)), 1);
    secondGun->rechargeTime = secondGun->rechargeMaxTime;
    struct Case {
        const char* what;
        QUnit* unit;
        float recharge;  // the gun's rechargeTime, as a part of its rechargeMaxTime
        bool shell;
        int ready;
    } cases[] = {
        {"no docks", biter, 1.0f, true, 0},
        {"recharged, with its shell", gunner, 1.0f, true, 1},
        {"just short of its recharge", gunner, 0.999f, true, 0},
        {"recharged, without a shell", gunner, 1.0f, false, 0},
        {"a spell in the second dock", caster, 1.0f, true, 0},
        {"only the second weapon ready", twoGuns, 1.0f, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gun->rechargeTime = gun->rechargeMaxTime * c.recharge;
        if (c.recharge == 1.0f) gun->rechargeTime = gun->rechargeMaxTime;
        gun->docks[0].object = c.shell ? shell : nullptr;
        EXPECT_EQ(QUnit::WeaponReady(c.unit), c.ready);
    }
    gun->docks[0].object = shell;
    spell->Release(0);
}
