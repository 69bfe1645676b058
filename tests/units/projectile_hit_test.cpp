// A projectile's frame and its end: the visibility, the hit check every 0.125 s with its events,
// the damage of a hit, the explosion with the deflect sound, the release, and what a victim does
// to the one that hurt it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/crt.h"
#include "platform/sound3d.h"
#include "shell/frame.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/shot_world.h"
#include "units/building.h"
#include "units/guts.h"
#include "units/retaliate.h"
#include "units/spell.h"
#include "world/da_obj.h"
#include "world/explosion.h"

using host::testkit::Harness;
using namespace shots;

namespace {

// The world is declared after the harness, so it is built on a running harness and torn down
// before it. round is the projectile type that the world's shots share: a test that changes its
// damage, radius or flags changes them for each shot it fires afterwards.
struct Hits : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        round = ShotWorld::Round();
    }
    // A shot launched from the point at the target whose next hit check is due.
    QProjectile* Due(const D3DVECTOR& at, QGameObj* target, int player = 0) {
        // Without a target the shot is left unlaunched at its point, which is enough for a direct
        // call of CheckHit.
        QProjectile* p = w.Shot(at, player);
        if (!p) return nullptr;
        if (target) p->LaunchAt(target);
        // Set after the launch, because LaunchAt puts this clock back to 0. One frame short of the
        // period means that the next CheckHit, which adds the frame's time, finds the check due
        // and really looks for an event instead of just counting.
        p->checkCollideTime = kHitCheckPeriod - g_frameTime;
        return p;
    }
    Harness h;
    ShotWorld w;
    QProjectileType* round = nullptr;
};

// The damage calls traced, "TakeDamage(index, damage, spread, kill, armour, pierce, flags)".
std::vector<std::string> Damage() {
    // The trace also holds calls of other kinds, so only lines with this prefix are kept, in the
    // order they were made.
    return traced::Calls({"TakeDamage("});
}

}  // namespace

// The rows fit a camera at (64, 20, 0) that looks along +z with a view distance of 100, so each z
// is also the distance: 99.9 is in view and 100.1 is not. Far starts beyond 50, so 50 itself,
// squared 2500, is still near. The last row lies 56 to the side and 40 ahead: 40 / 68.8 = 0.58,
// below the cone's 0.7.
TEST_F(Hits, AProjectileIsInViewAheadOfTheCameraAndFarBeyondHalfTheViewDistance) {
    const struct {
        D3DVECTOR at;
        DWORD flags;
        bool inView;
        bool far;
    } cases[] = {
        {{64, 20, 50}, 0x80, true, false},   // 2500: just within half the squared distance
        {{64, 20, 60}, 0x80, true, true},    // 3600
        {{64, 20, 99.9f}, 0x80, true, true},
        {{64, 20, 100.1f}, 0x80, false, false},
        {{64, 20, -30}, 0x80, false, false},  // behind
        {{64, 20, -30}, 0x88, true, false},   // a beam is seen whatever the direction
        {{120, 20, 40}, 0x80, false, false},  // outside the 0.7 cone
    };
    // Set to null before the first shot and put back at the end, since it is a global that the
    // rest of the world's code reads.
    g_pTerrain = nullptr;  // no edges, no ground: the shots stay
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.z << " " << c.flags);
        QProjectile* p = w.Shot(c.at, 0);
        p->prjFlags = c.flags;
        // Set beforehand so that the near row proves that Update clears the bit, not merely that
        // it fails to set it.
        p->oFlags |= OF_FAR;
        g_procMan.SetPaused(1);  // the visibility comes before the pause
        p->Update();
        g_procMan.SetPaused(0);
        EXPECT_EQ((p->oFlags & OF_IN_VIEW) != 0, c.inView);
        // The far bit is compared only for shots in view; for the others the table's value says
        // nothing.
        if (c.inView) {
            EXPECT_EQ((p->oFlags & OF_FAR) != 0, c.far);
        }
        // Being paused, the shot must have its bits updated without moving at all, hence the exact
        // comparison.
        EXPECT_EQ(p->vPos.z, c.at.z);
        p->Release(1);
    }
    g_pTerrain = &w.ground;
}

// A shell in its weapon gets updates like a flying shot, but its clock must not run. Ten frames of
// 1/32 s are 0.31 s, time for two checks in flight, so a counter that has not moved shows that the
// update stopped early.
TEST_F(Hits, AnUnlaunchedShellInItsWeaponTakesNoStep) {
    QWeapon* gun = w.Gun({20, 0, 20}, 0);
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    QProjectile* shell = gun->Shell();
    const DWORD checks = g_projHitChecks;
    for (int i = 0; i < 10; ++i)
        shell->Update();
    EXPECT_EQ(shell->checkCollideTime, 0.0f);
    EXPECT_EQ(g_projHitChecks, checks);
    EXPECT_EQ(shell->owner, gun);
}

// At 1/32 s a frame the period of 0.125 s takes four frames: frames 1 to 3 give 0 checks, frame 4
// gives 1 and frame 32 gives 8. The shot flies level at height 30 with nothing in its path,
// because a hit would release it and end the count.
TEST_F(Hits, TheHitCheckRunsOncePerEighthOfASecondOfFlight) {
    QProjectile* p = w.Shot({64, 30, 10}, 0);
    p->LaunchAlong({0, 0, 1});
    const DWORD before = g_projHitChecks;
    for (int frame = 1; frame <= 32; ++frame) {
        p->Update();
        ASSERT_TRUE(p->inUse);
        EXPECT_EQ(g_projHitChecks - before, static_cast<DWORD>(frame / 4)) << frame;
    }
}

// CheckHit returns a single event, so each row places the shot where one rule applies and names
// the event that must come out. The closing rows set the contact, the ground at height 0 and the
// air 0.1 above it apart. A check that was due also leaves the clock at 0, whatever it found.
TEST_F(Hits, TheFirstEventFoundWins) {
    QUnit* target = w.Target({40, 0, 40}, 1);
    QSpell* spell = w.Spell(owned::kBerserk, 0);
    spell->vDest = {30, 0, 30};
    const struct Case {
        const char* what;
        // Each row builds its shot only when its turn comes, since the setup differs and the rows
        // share one spell and one target.
        std::function<QProjectile*(Hits&)> make;
        ProjEvent event;
    } cases[] = {
        {"a carried spell's destination, 2.0 off on both axes",
         [&](Hits& t) {
             // Off by 2 on x and 2 on z, which is 2.83 in a straight line: the limit of 2.0 holds
             // for each axis by itself, and the height of 5 does not count.
             QProjectile* p = t.Due({32, 5, 28}, nullptr);
             p->pSpellOwner = spell;
             return p;
         },
         ProjEvent::Destination},
        {"just beyond it",
         [&](Hits& t) {
             // Now z fits exactly and x is off by 2.01, so one axis beyond the limit is enough to
             // miss.
             QProjectile* p = t.Due({32.01f, 5, 30}, nullptr);
             p->pSpellOwner = spell;
             return p;
         },
         ProjEvent::None},
        {"a revive's carrier within its target's radius",
         [&](Hits& t) {
             // The target's centre is at height 1 and its radius is 1, so the carrier at 1.9 is
             // 0.9 away. The spell's destination is 10 off on both axes and cannot be the event
             // here.
             QProjectile* p = t.Due({40, 1.9f, 40}, target);
             spell->target = target;
             spell->splFlags = 0x8000;
             p->pSpellOwner = spell;
             return p;
         },
         ProjEvent::Hit},
        {"an interceptor within its damage radius of its target",
         [&](Hits& t) {
             // The target is itself a shot, of player 1. The interceptor is 3.9 beside it, and the
             // flag is set after the launch, in time for the check.
             QProjectile* shot = t.w.Shot({60, 5, 60}, 1);
             QProjectile* p = t.Due({63.9f, 5, 60}, shot);
             p->prjFlags |= PRJ_INTERCEPTOR;
             return p;
         },
         ProjEvent::Hit},
        {"contact with the target", [&](Hits& t) { return t.Due({40, 1, 38.9f}, target); }, ProjEvent::Hit},
        {"the ground", [&](Hits& t) { return t.Due({10, -0.1f, 10}, target); }, ProjEvent::Ground},
        {"open air", [&](Hits& t) { return t.Due({10, 0.1f, 10}, target); }, ProjEvent::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier row may have turned the shared spell into a revive; these two lines make it a
        // plain one again before the next shot is built.
        spell->target = nullptr;
        spell->splFlags = 0;
        QProjectile* p = c.make(*this);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->CheckHit(), c.event);
        EXPECT_EQ(p->checkCollideTime, 0.0f);
        // The ground height is looked at only for a ground event; the test makes no promise about
        // the field otherwise.
        if (c.event == ProjEvent::Ground) {
            EXPECT_EQ(p->groundHeight, 0.0f);
        }
        // The spell outlives the row, so the shot is parted from it before the release.
        p->pSpellOwner = nullptr;
        p->Release(1);
    }
}

TEST_F(Hits, AShotOffTheHeightCacheFindsNoGroundThere) {
    // A terrain wider than the cache: its ground goes on beyond the cache's 512 cells.
    w.ground.width = w.ground.depth = 2048;
    // Beyond the cache on x, beyond it on z, and at a negative x. At height -1 each shot is below
    // the ground level of 0, so reading any height there would give a ground event; None shows
    // that the lookup kept within its bounds.
    for (const D3DVECTOR& at : {D3DVECTOR{600, -1, 10}, D3DVECTOR{10, -1, 600}, D3DVECTOR{-3, -1, 10}}) {
        SCOPED_TRACE(testing::Message() << at.x << " " << at.z);
        QProjectile* p = Due(at, nullptr);
        EXPECT_EQ(p->CheckHit(), ProjEvent::None);
        p->Release(1);
    }
    w.ground.width = w.ground.depth = 128;
}

// The blocker stands on the way at z 40, where the shot at z 38.9 touches it, while the target at
// z 60 is far off. An obstacle replaces the shot's target, so what follows the check deals with
// the blocker, and the shooter gets a flag bit as well.
TEST_F(Hits, AnObjectInTheWayBecomesTheTargetUnlessItIsAUnitOfTheShotsPlayer) {
    QUnit* target = w.Target({40, 0, 60}, 1);
    QUnit* shooter = w.Target({40, 0, 20}, 0);
    QUnit* blocker = w.Target({40, 0, 40}, 2);
    QProjectile* p = Due({40, 1, 38.9f}, target);
    p->attacker = shooter;
    EXPECT_EQ(p->CheckHit(), ProjEvent::Obstacle);
    EXPECT_EQ(p->target, blocker);
    EXPECT_NE(shooter->poFlags & 0x8000000, 0u);
    // A unit of its own player is passed.
    blocker->iPlayer = 0;
    QProjectile* q = Due({40, 1, 38.9f}, target);
    q->attacker = shooter;
    EXPECT_EQ(q->CheckHit(), ProjEvent::None);
    EXPECT_EQ(q->target, target);
    // Without a target nothing in the way is looked at.
    QProjectile* free = Due({40, 1, 38.9f}, nullptr);
    // Back to a foreign player before the check; otherwise None could come from the rule for the
    // player's own units instead of from the missing target.
    blocker->iPlayer = 2;
    EXPECT_EQ(free->CheckHit(), ProjEvent::None);
}

// Each row sets the type and the shot alike and compares the whole traced call. Speed adds half of
// itself: 10 + 30 / 2 = 25. The armour and pierce arguments are the flag bits themselves, 0x200 =
// 512 and 0x400 = 1024, and the last argument is the complete flag word. With damage radius 0 the
// share f = 0 - (1 - 1) is 0, so no call is made.
TEST_F(Hits, TheDamageOfAHitFollowsTheFlags) {
    const struct Case {
        const char* what;
        DWORD flags;
        LONG damage, radius;
        float speed;
        std::string traced;  // of the target; "" for none
    } cases[] = {
        {"plain", 0x80, 20, 1, 20, "20, 0, 1, 0, 0, 0x80"},
        {"damage radius 0 does no damage", 0x80, 20, 0, 20, ""},
        {"half the speed adds", 0x80 | 0x4000000, 10, 1, 30, "25, 0, 1, 0, 0, 0x4000080"},
        {"it never kills", 0x80 | 0x400000, 20, 1, 20, "20, 0, 0, 0, 0, 0x400080"},
        {"armour and pierce", 0x80 | 0x200 | 0x400, 20, 1, 20, "20, 0, 1, 512, 1024, 0x680"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        round->damage = c.damage;
        round->damageRadius = c.radius;
        round->prjFlags = c.flags;
        // A fresh target for each row, so damage and flags from the row before cannot carry over.
        // Its pool index is read from the object when the expected line is built.
        QUnit* target = w.Target({40, 0, 40}, 1);
        // One from the target's centre, its radius: the whole damage, f = R - (d - r) = 1.
        QProjectile* p = w.Shot({41, 1, 40}, 0);
        p->prjFlags = c.flags;
        p->target = target;
        p->speed = c.speed;
        // Cleared after the setup, so that only calls made by this hit are counted.
        host::ClearTrace();
        p->DamageHit(true, true);
        const std::vector<std::string> hits = Damage();
        if (c.traced.empty()) {
            EXPECT_TRUE(hits.empty());
        } else {
            // Exactly one call: the target of a direct hit must not be damaged a second time by
            // the area damage.
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0], "TakeDamage(" + std::to_string(target->poolIndex) + ", " + c.traced + ")");
        }
        target->Release(0);
        p->Release(1);
    }
}

// The two high flag bits make a hit target die and slow it down. The call that must change nothing
// comes first, because the bits, once set on the target, would hide a wrong result.
TEST_F(Hits, AHitCanMakeItsTargetDieOrSlowItDown) {
    round->prjFlags = 0x80 | 0x1000000 | 0x800000;
    QUnit* target = w.Target({40, 0, 40}, 1);
    QProjectile* p = w.Shot({41, 1, 40}, 0);
    p->target = target;
    p->DamageHit(false, true);  // an obstacle's hit leaves both alone
    EXPECT_EQ(target->oFlags & OF_DYING, 0u);
    EXPECT_EQ(target->uFlags & UF_SLOWED, 0u);
    p->DamageHit(true, true);
    EXPECT_NE(target->oFlags & OF_DYING, 0u);
    EXPECT_NE(target->uFlags & UF_SLOWED, 0u);
}

// Three shots in a chain: p is after chaser, and chaser is after chased. The hit releases chaser,
// and that release must in turn take the chased mark off chased, or it would stay marked with
// nothing behind it. The victim on the ground shows that no area damage is dealt.
TEST_F(Hits, AnInterceptorsHitReleasesTheShotWithoutAreaDamage) {
    QUnit* victim = w.Target({60, 0, 60}, 0);
    QProjectile* chased = w.Shot({60, 5, 50}, 1);
    chased->prjFlags |= PRJ_CHASED;
    QProjectile* chaser = w.Shot({60, 5, 45}, 1);  // itself after a projectile
    chaser->target = chased;
    QProjectile* p = w.Shot({60, 5, 44}, 0);
    p->target = chaser;
    host::ClearTrace();
    p->DamageHit(true, true);
    EXPECT_EQ(chaser->inUse, 0u);
    EXPECT_EQ(p->target, nullptr);
    EXPECT_EQ(chased->prjFlags & PRJ_CHASED, 0u);
    EXPECT_TRUE(Damage().empty());
    EXPECT_EQ(victim->hitpoints, 100);
}

TEST_F(Hits, ExplodeStartsTheExplosionForTheShotsPlayerAndReleasesIt) {
    QProjectile* p = w.Shot({30, 5, 30}, 2);
    // The explosion belongs at the point passed in, not at the shot, which is why the two differ:
    // z is 33 here and 30 for the shot.
    p->Explode({31, 2, 33}, kHitX);
    EXPECT_EQ(p->inUse, 0u);
    ASSERT_EQ(g_procMan.explosions.count, 1);
    const QExplosion& x = g_procMan.explosions.objects[g_procMan.explosions.active[0]];
    EXPECT_EQ(x.iPlayer, 2);
    EXPECT_EQ(x.vPos.z, 33.0f);
    QProjectile* q = w.Shot({30, 5, 30}, 2);
    q->Explode(q->vPos, 0);  // no explosion
    // Still the one explosion of the first shot: id 0 starts none, yet the shot is released all
    // the same.
    EXPECT_EQ(g_procMan.explosions.count, 1);
    EXPECT_EQ(g_procMan.projectiles.count, 0);
}

// One chance in four over 4000 hits gives 1000 expected plays with a standard deviation of about
// 27, so the bounds of 880 and 1120 lie more than four deviations out. The fixed seed makes every
// run draw the same numbers. Explosion id 0 keeps an explosion out of the test.
TEST_F(Hits, AboutAQuarterOfTheDeflectingHitsPlayTheSound) {
    w.SoundOn();
    ASSERT_NE(g_sndProjDeflect, nullptr);
    QUnit* target = w.Target({64, 0, 20}, 1);
    host::srand(2024);
    host::ClearTrace();
    int played = 0;
    for (int i = 0; i < 4000; ++i) {
        QProjectile* p = w.Shot({64, 5, 19}, 0);
        p->prjFlags |= PRJ_DEFLECT_SOUND;
        p->target = target;
        p->Explode(p->vPos, 0);
        played += static_cast<int>(traced::Calls({"SOUND3D_Play("}).size());
        // Cleared after each count, or a play would be counted again in all later rounds.
        host::ClearTrace();
        SOUND3D_Release();
    }
    EXPECT_GE(played, 880);
    EXPECT_LE(played, 1120);
    // At one in four, 100 shots would practically never all stay silent by chance, so an empty
    // trace shows that a shot without a target does not play the sound.
    for (int i = 0; i < 100; ++i) {
        QProjectile* p = w.Shot({64, 5, 19}, 0);
        p->prjFlags |= PRJ_DEFLECT_SOUND;
        p->Explode(p->vPos, 0);  // no target
    }
    EXPECT_TRUE(traced::Calls({"SOUND3D_Play("}).empty());
}

// The shot lives in a pool slot, so its fields can still be read after the release. The flicker
// mark on the target goes with the shot, and the next shot made must get the same slot index.
TEST_F(Hits, ReleaseTakesTheMarkTheEffectAndTheSlot) {
    QUnit* target = w.Target({40, 0, 40}, 1);
    target->oFlags |= OF_FLICKER;
    QProjectile* p = w.Shot({40, 5, 20}, 0);
    p->target = target;
    const WORD slot = p->poolIndex;
    p->Release(1);
    EXPECT_EQ(target->oFlags & OF_FLICKER, 0u);
    EXPECT_EQ(p->inUse, 0u);
    EXPECT_EQ(g_procMan.projectiles.count, 0);
    EXPECT_EQ(w.Shot({1, 1, 1}, 0)->poolIndex, slot);  // free again
}

// Uses its own device and world instead of the fixture, the device first. The effect is made by
// the launch, not with the shot, and points back to the shot as its owner. The release must free
// it too, which the pool count shows by going from 1 to 0.
TEST(HitEffects, ReleaseReleasesTheAttachedEffect) {
    ShotDevice d;
    ShotWorld w;
    ASSERT_TRUE(w.ok);
    QProjectileType* round = ShotWorld::Round();
    round->attachedDAId = kPuff;
    QProjectile* p = w.Shot({40, 5, 20}, 0);
    p->LaunchAlong({0, 0, 1});
    ASSERT_NE(p->pDA, nullptr);
    EXPECT_EQ(p->pDA->owner, p);
    EXPECT_EQ(g_procMan.daObjs.count, 1);
    p->Release(1);
    EXPECT_EQ(g_procMan.daObjs.count, 0);
    // A beam takes none.
    ShotWorld::SetFlags(round, 0x88);
    QProjectile* beam = w.Shot({40, 5, 20}, 0);
    beam->LaunchAt(w.Target({40, 0, 40}, 1));
    EXPECT_EQ(beam->pDA, nullptr);
}

// Two results are told apart: the victim remembers who hurt it (recorded), and it takes that
// object as its target (strikes). A victim can do the first without the second. The 0x100000 bit
// holds only units of player 0, the local one, so the same bit is tried on player 0 and on player
// 1.
TEST_F(Hits, TheVictimStrikesBackWhenItMay) {
    const struct Case {
        const char* what;
        bool building;
        int victimPlayer, attackerPlayer;
        DWORD uFlags, poFlags;
        bool hasTarget;
        bool recorded, strikes;
    } cases[] = {
        {"a unit strikes back", false, 1, 0, 0, 0, false, true, true},
        {"one of its own player is only recorded", false, 1, 1, 0, 0, false, true, false},
        {"a unit held by its orders (another player's)", false, 1, 0, 0x20000, 0, false, true, false},
        {"a local unit held by the local bits", false, 0, 1, 0x100000, 0, false, true, false},
        {"that bit does not hold another player's unit", false, 1, 0, 0x100000, 0, false, true, true},
        {"a unit casting", false, 1, 0, 0, 0x800000, false, true, false},
        {"a victim that has a target", false, 1, 0, 0, 0, true, false, false},
        {"a victim of player 3", false, 3, 0, 0, 0, false, false, false},
        // A building's attack stops it first, which forgets the attacker it has just recorded.
        {"a building strikes back", true, 1, 0, 0, 0, false, false, true},
        {"unless it is attacking already", true, 1, 0, 0, 0x400000, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* attacker = w.Target({30, 0, 30}, c.attackerPlayer);
        attacker->instFlags &= ~0x800000u;  // in play, as its first update leaves it
        QPlayerGameObj* victim = nullptr;
        if (c.building) {
            // The building is reached through its gun: Gun makes both, and the gun's owner is the
            // building. The gun is loaded, so the building has something to strike with.
            QWeapon* gun = w.Gun({50, 0, 30}, c.victimPlayer);
            ASSERT_EQ(gun->SetProjectile(kRound), 1);
            victim = dynamic_cast<QPlayerGameObj*>(gun->owner);
        } else {
            QUnit* u = w.Target({32, 0, 30}, c.victimPlayer);
            u->uFlags |= c.uFlags;
            victim = u;
        }
        victim->poFlags |= c.poFlags;
        QUnit* other = w.Target({70, 0, 70}, 2);
        // The other unit belongs to a third player and stands far off, so a target kept by the
        // victim cannot be mistaken for the attacker.
        victim->target = c.hasTarget ? other : nullptr;
        Retaliate(victim, attacker);
        EXPECT_EQ(victim->attacker == attacker, c.recorded);
        EXPECT_EQ(c.strikes, victim->target == attacker);
        // All three go before the next row, so each row starts with only its own objects.
        attacker->Release(0);
        other->Release(0);
        victim->Release(0);
    }
    // Nothing happens unless both are active.
    QUnit* a = w.Target({30, 0, 30}, 0);
    QUnit* v = w.Target({32, 0, 30}, 1);
    // Hitpoints below 0 make the attacker inactive, and then it is not even recorded. A null
    // attacker is accepted and changes nothing either.
    a->hitpoints = -1;
    Retaliate(v, a);
    EXPECT_EQ(v->attacker, nullptr);
    Retaliate(v, nullptr);
    EXPECT_EQ(v->attacker, nullptr);
}
