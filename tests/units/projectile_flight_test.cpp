// The flight routines frame by frame over flat ground: the default routine's straight flight,
// fall, homing, acceleration and cluster, the arc, the bounce, the beam, the instant hit, the
// spell carrier, the terrain's edges, and the trail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/crt.h"
#include "shell/frame.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/shot_world.h"
#include "units/building.h"
#include "units/spell.h"
#include "world/da_obj.h"
#include "world/explosion.h"
#include "world/particle_system.h"

using host::testkit::Harness;
using namespace shots;

namespace {

constexpr float kDeg = 3.1415927f / 180.0f;

float Length(const D3DVECTOR& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Counts the live explosions of one definition by way of the pool's active indices. kHitX and
// kGroundX are separate definitions, so the tests can tell how a shot ended.
int Explosions(LONG defId) {
    int n = 0;
    auto& pool = g_procMan.explosions;
    for (LONG i = 0; i < pool.count; ++i)
        n += pool.objects[pool.active[i]].def->id == defId ? 1 : 0;
    return n;
}

struct Flight : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        // The tests change this definition in place, and several go on changing it between shots,
        // so each one sets the values that its next shot depends on.
        round = ShotWorld::Round();
    }
    // A shot of the round's flags launched along the direction from the point.
    QProjectile* Fly(DWORD flags, const D3DVECTOR& at, const D3DVECTOR& dir, int player = 0) {
        ShotWorld::SetFlags(round, flags);
        QProjectile* p = w.Shot(at, player);
        // Shot gives null when the pool has no room, and the caller then gets that null.
        if (p) p->LaunchAlong(dir);
        return p;
    }
    Harness h;
    ShotWorld w;
    QProjectileType* round = nullptr;
};

}  // namespace

TEST_F(Flight, AShotFliesItsFlightTimeThenNosesDownToTheGround) {
    round->flightTime = 3.0f;
    QProjectile* p = Fly(0x80, {64, 15, 5}, {0, 0, 1});
    // At 1/32 s a frame, 3 s are 96 frames, so the first 95 must be level.
    for (int frame = 1; frame <= 95; ++frame) {
        p->Update();
        ASSERT_TRUE(p->inUse);
        ASSERT_EQ(p->vF.y, 0.0f) << frame;
    }
    // 0.349 radians, or 20 degrees, a second: the most that the nose can drop in one frame. The
    // last turn may start just above -0.95 and overshoot it by no more than this.
    const float step = 0.34906584f / 32.0f;
    float before = p->vF.y;
    int frames = 95;
    // The limit on the frames keeps a shot that never lands from hanging the test.
    while (p->inUse && frames < 400) {
        p->Update();
        ++frames;
        if (!p->inUse) break;
        EXPECT_NE(p->prjFlags & PRJ_FALLING, 0u);
        if (before > -0.95f) {
            EXPECT_LT(p->vF.y, before);
        } else {
            EXPECT_EQ(p->vF.y, before);  // never past the limit again
        }
        EXPECT_GE(p->vF.y, -0.95f - step);
        before = p->vF.y;
    }
    EXPECT_FALSE(p->inUse);
    EXPECT_EQ(Explosions(kGroundX), 1);  // ended by the ground
    EXPECT_EQ(Explosions(kHitX), 0);
    // With no flight time it never falls.
    round->flightTime = 0;
    QProjectile* level = Fly(0x80, {64, 15, 5}, {0, 0, 1});
    // 150 frames at speed 20 cover 93.75, from z = 5 to 98.75, so the shot is still short of the
    // terrain's edge at 128.
    ShotWorld::Frames(150, level);
    EXPECT_TRUE(level->inUse);
    EXPECT_EQ(level->vF.y, 0.0f);
    EXPECT_EQ(level->prjFlags & PRJ_FALLING, 0u);
}

TEST_F(Flight, HomingTurnsAQuarterOfTheWayEachFrameWhateverItsLength) {
    round->flightTime = 10;
    round->homingDelay = 0;
    QUnit* target = w.Target({84, 0, 40}, 1);
    D3DVECTOR turned[2];
    const float frames[2] = {1.0f / 60, 1.0f / 10};
    for (int k = 0; k < 2; ++k) {
        g_frameTime = frames[k];
        QProjectile* p = Fly(0x80 | 0x2, {64, 1, 20}, {0, 0, 1});
        p->target = target;
        // The expected direction is measured from the launch point. The turn therefore has to come
        // before the frame's movement, which at 1/10 s would already shift the shot by 2.
        D3DVECTOR u = {target->vCentre.x - 64, target->vCentre.y - 1, target->vCentre.z - 20};
        const float l = Length(u);
        u = {u.x / l, u.y / l, u.z / l};
        p->Update();
        // The new direction is three quarters of the old one, (0, 0, 1), plus a quarter of the one
        // to the target, brought back to length 1.
        D3DVECTOR b = {0.25f * u.x, 0.25f * u.y, 0.25f * u.z + 0.75f};
        const float lb = Length(b);
        EXPECT_NEAR(p->vF.x, b.x / lb, 1e-6f);
        EXPECT_NEAR(p->vF.y, b.y / lb, 1e-6f);
        EXPECT_NEAR(p->vF.z, b.z / lb, 1e-6f);
        turned[k] = p->vF;
    }
    // Exact equality is meant: the share of the turn must not be scaled by the frame time.
    EXPECT_EQ(turned[0].x, turned[1].x);
    EXPECT_EQ(turned[0].z, turned[1].z);
    // After a delay of 0.25 s: level for seven frames of 1/32 s, turning from the eighth.
    g_frameTime = 1.0f / 32;
    round->homingDelay = 0.25f;
    QProjectile* late = Fly(0x80 | 0x2, {64, 1, 20}, {0, 0, 1});
    late->target = target;
    ShotWorld::Frames(7, late);
    EXPECT_EQ(late->vF.x, 0.0f);
    late->Update();
    EXPECT_GT(late->vF.x, 0.0f);
}

TEST_F(Flight, AnAcceleratingShotGainsLaunchTimeTimesItsAccelerationUpToItsSpeed) {
    round->flightTime = 10;
    round->acceleration = 8;
    QProjectile* p = Fly(0x80, {64, 10, 5}, {0, 0, 1});
    EXPECT_EQ(p->speed, 0.0f);
    float speed = 0, launch = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        p->Update();
        // The launch time is advanced first and then multiplied by the acceleration, with no
        // factor for the frame's length. The gains are 0.25, 0.5, 0.75 and so on: 19.5 after
        // twelve frames, and the limit of 20 is reached in the thirteenth.
        launch += g_frameTime;
        speed = std::min(launch * 8 + speed, 20.0f);
        ASSERT_NEAR(p->speed, speed, 1e-4f) << frame;
    }
    EXPECT_EQ(p->speed, 20.0f);
}

TEST_F(Flight, ATargetThatDiedOrLeftIsDroppedUnlessARevivesCarrierTakesIt) {
    round->flightTime = 10;
    QUnit* target = w.Target({64, 0, 90}, 1);
    QProjectile* p = Fly(0x80, {64, 10, 5}, {0, 0, 1});
    p->target = target;
    p->Update();
    EXPECT_EQ(p->target, target);
    // Negative hitpoints make the target count as dead. The shot finds this out at its own next
    // update and flies on without a target.
    target->hitpoints = -1;
    p->Update();
    EXPECT_EQ(p->target, nullptr);
    QSpell* revive = w.Spell(owned::kBerserk, 0);
    // This bit on the carried spell is what lets the shot keep a dead target; the shot itself has
    // the same flags as the one above.
    revive->splFlags = 0x8000;
    QProjectile* carrier = Fly(0x80, {64, 10, 5}, {0, 0, 1});
    carrier->target = target;
    carrier->pSpellOwner = revive;
    carrier->Update();
    EXPECT_EQ(carrier->target, target);
    carrier->pSpellOwner = nullptr;
}

TEST_F(Flight, AClusterOpensIntoBombletsOnAConeAndTheCarrierGoesQuietly) {
    round->flightTime = 10;
    round->clusterId = kBomblet;
    round->clusterCount = 4;
    round->clusterDistance = 5;
    round->clusterAngle = 30;
    QUnit* target = w.Target({64, 0, 40}, 1);
    // Starts about 20 from the target, well outside the cluster distance of 5, so the carrier has
    // to fly before it opens.
    QProjectile* p = Fly(0x80, {64, 1, 20}, {0, 0, 1});
    p->target = target;
    int frames = 0;
    while (p->inUse && frames++ < 100)
        p->Update();
    ASSERT_FALSE(p->inUse);
    // The carrier leaves without an explosion of its own; only the bomblets remain.
    EXPECT_EQ(g_procMan.explosions.count, 0);
    const std::vector<QProjectile*> bomblets = ShotWorld::InFlight();
    ASSERT_EQ(bomblets.size(), 4u);
    // Each 30 degrees off the carrier's axis (+z), a quarter turn apart around it.
    for (size_t i = 0; i < 4; ++i) {
        const D3DVECTOR& f = bomblets[i]->vF;
        // The carrier flies along +z, so the z part of a unit direction is the cosine of its angle
        // off that axis, 0.866 for 30 degrees.
        EXPECT_NEAR(f.z, std::cos(30 * kDeg), 1e-4f) << i;
        EXPECT_EQ(bomblets[i]->target, target);
        EXPECT_NE(bomblets[i]->prjFlags & PRJ_LAUNCHED, 0u);
        // The remainder wraps round, so the last bomblet is compared with the first. Four of them
        // share the circle at 360 / 4 = 90 degrees.
        const D3DVECTOR& g = bomblets[(i + 1) % 4]->vF;
        EXPECT_NEAR(f.x * g.x + f.y * g.y, 0.0f, 1e-4f);  // their off-axis parts at right angles
    }
    // A pool with room for one: one bomblet, the carrier still goes.
    for (QProjectile* b : bomblets)
        b->Release(1);
    QProjectile* q = Fly(0x80, {64, 1, 20}, {0, 0, 1});
    q->target = target;
    // Takes shots until the pool refuses one. Releasing the last of them then leaves exactly one
    // free place, while the carrier, created earlier, keeps its own.
    while (w.Shot({1, 1, 1}, 0)) {
    }
    g_procMan.projectiles.objects[g_procMan.projectiles.active[g_procMan.projectiles.count - 1]].Release(1);
    frames = 0;
    while (q->inUse && frames++ < 100)
        q->Update();
    EXPECT_FALSE(q->inUse);
}

TEST_F(Flight, AnArcingShotAnswersHitAndObstacleAlikeAndAlwaysExplodesOnTheGround) {
    round->flightTime = 10;
    round->prjFlags = 0x80 | 0x1000000;
    // The target stands behind the blocker on the same line, so what a shot meets depends on where
    // it starts: z = 38.9 for the blocker, 58.9 for the target.
    QUnit* target = w.Target({64, 0, 60}, 1);
    QUnit* blocker = w.Target({64, 0, 40}, 2);
    QSpell* spell = w.Spell(owned::kBerserk, 0);
    spell->target = target;
    // The default routine's obstacle leaves the dying flag alone, the arc's sets it.
    for (DWORD flags : {0x80u | 0x1000000u, 0x80u | 0x1000000u | 0x2000u}) {
        SCOPED_TRACE(flags);
        // The pass with the arc sets this bit, so each pass starts by clearing it.
        blocker->oFlags &= ~OF_DYING;
        QProjectile* p = Fly(flags, {64, 1, 38.9f}, {0, 0, 1});
        p->target = target;
        // Puts the clock one frame short of the hit check's period, so the very next Update makes
        // the check. Without this a short test could end before a check came due.
        p->checkCollideTime = kHitCheckPeriod - g_frameTime;
        p->Update();
        EXPECT_FALSE(p->inUse);
        EXPECT_EQ((blocker->oFlags & OF_DYING) != 0, (flags & 0x2000) != 0);
    }
    // A carried spell applies on the arc's hit.
    host::ClearTrace();
    QProjectile* carrier = Fly(0x80 | 0x2000, {64, 1, 58.9f}, {0, 0, 1});  // passes the blocker, meets its target
    carrier->target = target;
    carrier->pSpellOwner = spell;
    carrier->checkCollideTime = kHitCheckPeriod - g_frameTime;
    carrier->Update();
    EXPECT_NE(spell->splFlags & SPL_APPLIED, 0u);
    // The ground explodes it even while it carries a spell.
    QProjectile* low = Fly(0x80 | 0x2000, {20, -0.1f, 20}, {0, 0, 1});
    low->pSpellOwner = w.Spell(owned::kBerserk, 0);
    // The shot starts at y = -0.1, already below the flat ground, and the check is due at once.
    low->checkCollideTime = kHitCheckPeriod - g_frameTime;
    low->Update();
    EXPECT_FALSE(low->inUse);
    EXPECT_GE(Explosions(kGroundX), 1);
    // No homing, cluster or interceptor's end on the arc.
    round->clusterId = kBomblet;
    round->clusterCount = 2;
    // The target is about 51 away from the launch point, well within 100, so a routine that
    // handled clusters would open this shot in its first frame.
    round->clusterDistance = 100;
    QProjectile* plain = Fly(0x80 | 0x2000 | 0x2 | 0x80000, {64, 10, 5}, {0, 0, 1});
    QUnit* aside = w.Target({100, 0, 40}, 1);
    plain->target = aside;
    plain->Update();
    EXPECT_TRUE(plain->inUse);
    // The target lies 36 to the side, so even one frame of homing would turn the shot away from x
    // = 0.
    EXPECT_EQ(plain->vF.x, 0.0f);
    aside->hitpoints = -1;
    plain->Update();
    EXPECT_TRUE(plain->inUse);
    EXPECT_EQ(plain->target, nullptr);
}

TEST_F(Flight, AnArcingShotBendsDownAtItsRate) {
    round->flightTime = 10;
    QProjectile* p = Fly(0x80 | 0x2000, {64, 10, 5}, {0, 0, 1});
    p->angleChange = 0.5f;
    const float y0 = p->vF.y;
    p->Update();
    // The y of a unit direction is the sine of its pitch. Comparing arcsines therefore gives the
    // turn as an angle, 0.5 / 32 = 0.0156 radians for one frame.
    EXPECT_NEAR(std::asin(p->vF.y) - std::asin(y0), -0.5f / 32, 1e-5f);
}

TEST_F(Flight, ALobbedRoundBouncesShorterEachTimeThenRestsAndExplodes) {
    round->pitchAngle = 30;
    round->lifetime = 1.0f;
    ShotWorld::SetFlags(round, 0x80 | 0x10000);
    QProjectile* p = w.Shot({64, 0, 30}, 0);
    // The state of a launched round is set up by hand, which fixes the starting speed, count and
    // direction that the hop lengths below are worked out from.
    p->prjFlags |= PRJ_LAUNCHED;
    p->speed = 20;
    p->bounceCount = 2;
    p->vBounceDir = {0, 0, 1};
    p->checkCollideTime = kHitCheckPeriod - g_frameTime;
    // The same seed is used twice: once to read the draws in advance, then again so that the
    // bounces get the same ones. This holds only while a bounce takes a single draw and nothing
    // else in the loop takes one.
    host::srand(5);
    float draws[8];
    for (float& r : draws)
        r = static_cast<float>(host::rand()) / 32767.0f;
    host::srand(5);
    std::vector<float> hops;
    int bounces = 0, frames = 0;
    while (p->inUse && !(p->prjFlags & PRJ_FALLING) && frames++ < 2000) {
        // Kept from before the update, because the bounce changes both: the new count reveals it,
        // and the hop is worked out from the old speed.
        const float v = p->speed, count = p->bounceCount;
        p->Update();
        if (p->bounceCount != count) {
            // The hop aimed at: the rate brings a pitch of 30 (1 + r / 2) degrees down over it.
            const float pitch = 30 * (1 + 0.5f * draws[bounces]) * kDeg;
            // Turns the rate back into a length: twice the pitch, times the speed, divided by the
            // rate. A rate of zero has no hop and is recorded as 0.
            hops.push_back(p->angleChange > 0 ? 2 * pitch * v / p->angleChange : 0);
            ++bounces;
            EXPECT_EQ(p->speed, v * 0.5f);
        }
    }
    ASSERT_TRUE(p->inUse);
    // Halving 20 six times gives 0.3125 and a seventh time 0.156, the first value below 0.25.
    EXPECT_EQ(bounces, 7);  // the seventh leaves it below 0.25
    ASSERT_GE(hops.size(), 3u);
    // The lengths are the speed before each bounce divided by 2, 4 and 6: 20 / 2 = 10, 10 / 4 =
    // 2.5 and 5 / 6 = 0.8333.
    EXPECT_NEAR(hops[0], 10.0f, 1e-3f);
    EXPECT_NEAR(hops[1], 2.5f, 1e-3f);
    EXPECT_NEAR(hops[2], 0.8333f, 1e-3f);
    // It rests its lifetime (the frame of the last bounce the first of it), then explodes.
    const int restFrames = ShotWorld::Frames(40, p);
    EXPECT_FALSE(p->inUse);
    // The lifetime of 1 s is 32 frames, and the frame of the last bounce was already one of them.
    EXPECT_EQ(restFrames, 31);
    EXPECT_EQ(Explosions(kGroundX), 1);
}

TEST_F(Flight, ARestingRoundSmokesOnlyWithItsFlagAndABounceWithoutGroundAheadReleasesIt) {
    round->lifetime = 1.0f;
    round->particleKindA = 4;
    round->smokePeriod = 0.05f;
    for (DWORD smoke : {0u, 0x40000u}) {
        SCOPED_TRACE(smoke);
        ShotWorld::SetFlags(round, 0x80 | 0x10000 | smoke);
        QProjectile* p = w.Shot({64, 0, 30}, 0);
        // Setting both bits puts the round at rest straight away, without flying its bounces
        // first.
        p->prjFlags |= PRJ_LAUNCHED | PRJ_FALLING;
        const LONG before = g_procMan.particleSystems.count;
        ShotWorld::Frames(10, p);
        EXPECT_EQ(g_procMan.particleSystems.count > before, smoke != 0);
        p->Release(1);
    }
    ShotWorld::SetFlags(round, 0x80 | 0x10000);
    // Half a unit before the edge at 128, so the next hop would come down where there is no
    // terrain.
    QProjectile* edge = w.Shot({64, 0, 127.5f}, 0);
    edge->prjFlags |= PRJ_LAUNCHED;
    edge->speed = 20;
    edge->bounceCount = 2;
    edge->vBounceDir = {0, 0, 1};
    edge->checkCollideTime = kHitCheckPeriod - g_frameTime;
    edge->Update();
    EXPECT_FALSE(edge->inUse);
    EXPECT_EQ(g_procMan.explosions.count, 0);
}

TEST_F(Flight, TheTerrainsEdgeEndsTheFlyingRoutinesWithoutAnExplosion) {
    // The three sets of flags choose the default flight, the arc and the bounce.
    for (DWORD flags : {0x80u, 0x80u | 0x2000u, 0x80u | 0x10000u}) {
        // The terrain covers 0 up to but not including 128 on both axes: a shot at exactly 128 is
        // already outside, as is one at -0.1.
        for (const D3DVECTOR& at : {D3DVECTOR{-0.1f, 5, 20}, D3DVECTOR{20, 5, -0.1f}, D3DVECTOR{128, 5, 20},
                                    D3DVECTOR{20, 5, 128}}) {
            SCOPED_TRACE(testing::Message() << flags << " " << at.x << " " << at.z);
            ShotWorld::SetFlags(round, flags);
            QProjectile* p = w.Shot(at, 0);
            p->prjFlags |= PRJ_LAUNCHED;
            // Calls the flight routine directly, so it must be the routine itself that releases
            // the shot and not some other step of Update.
            round->moveFn(p, round);
            EXPECT_FALSE(p->inUse);
        }
    }
    EXPECT_EQ(g_procMan.explosions.count, 0);
}

TEST_F(Flight, ABeamDealsItsDamageEveryEighthOfASecondAndEndsOnceThroughItsWeapon) {
    round->damage = 5;
    round->lifetime = 1.0f;
    round->boltCount = 2;
    round->boltJitter = 0.5f;
    round->hitExplosionId = 0;
    // The clock starts again from zero at a tick and drops what was left over. Frames of 0.1 s
    // therefore tick at every second frame, at 0.2 and not 0.125: four frames give 2 ticks, or 10,
    // and nine give 4, or 20.
    const struct {
        float frame;
        int frames;
        LONG lost;
    } cases[] = {{0.125f, 4, 20}, {0.1f, 4, 10}, {0.1f, 9, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " x " << c.frames);
        ShotWorld::SetFlags(round, 0x80 | 0x8);
        g_frameTime = c.frame;
        QWeapon* gun = w.Gun({30, 0, 30}, 0);
        ASSERT_EQ(gun->SetProjectile(kRound), 1);
        QProjectile* beam = gun->Shell();
        QUnit* target = w.Target({30, 0, 50}, 1);
        beam->LaunchAt(target);
        const D3DVECTOR bolt = beam->vElec[0][1];
        // The tower is updated, not the beam, because a firing beam stays docked in its weapon and
        // gets its frames through it.
        for (int i = 0; i < c.frames; ++i)
            gun->owner->Update();
        EXPECT_EQ(target->hitpoints, 100 - c.lost);
        EXPECT_NE(target->oFlags & OF_FLICKER, 0u);
        EXPECT_NE(beam->vElec[0][1].x, bolt.x);  // new points at each tick
        target->Release(0);
    }
    // The lifetime runs out: the mark goes, the weapon's dock empties, the slot is free.
    g_frameTime = 0.125f;
    QWeapon* gun = w.Gun({60, 0, 30}, 0);
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    QProjectile* beam = gun->Shell();
    QUnit* target = w.Target({60, 0, 50}, 1);
    beam->LaunchAt(target);
    // Moving the tower after the launch shows that the beam takes its place from the dock each
    // frame and doesn't keep the launch point.
    gun->owner->SetPosition({61, 0, 30}, 1);
    gun->owner->UpdatePose();
    // Seven frames of 0.125 s make 0.875 s, so the beam is still alive. The eighth uses up the
    // lifetime.
    for (int i = 0; i < 7; ++i)
        gun->owner->Update();
    D3DVECTOR dock;
    beam->GetMatrixPosition(&dock);
    EXPECT_EQ(beam->vPos.x, dock.x);  // it follows its weapon
    EXPECT_EQ(gun->Shell(), beam);
    gun->owner->Update();
    // The closing frame still deals its damage: 8 x 5 = 40 from 100.
    EXPECT_EQ(target->hitpoints, 60);
    EXPECT_EQ(gun->docks[0].object, nullptr);
    EXPECT_FALSE(beam->inUse);
    EXPECT_EQ(target->oFlags & OF_FLICKER, 0u);
    // A target that dies ends it at the next frame; with 0x200000 it is never marked.
    ShotWorld::SetFlags(round, 0x80 | 0x8 | 0x200000);
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    beam = gun->Shell();
    beam->LaunchAt(target);
    gun->owner->Update();
    EXPECT_EQ(target->oFlags & OF_FLICKER, 0u);
    target->hitpoints = -1;
    gun->owner->Update();
    // The dock has to be emptied as well as the shot released, or the weapon would keep a pointer
    // to a slot that the pool may hand out again.
    EXPECT_EQ(gun->docks[0].object, nullptr);
    EXPECT_FALSE(beam->inUse);
}

TEST_F(Flight, AnInstantHitLandsOnceWhenItsFlashRunsOut) {
    round->damage = 10;
    round->lifetime = 0.25f;
    ShotWorld::SetFlags(round, 0x80 | 0x1);
    QWeapon* gun = w.Gun({30, 0, 30}, 0);
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    QProjectile* hit = gun->Shell();
    QUnit* target = w.Target({30, 0, 50}, 1);
    hit->LaunchAt(target);
    const D3DVECTOR at = hit->vPos;
    // Clears the launch from the trace, so that the one Retaliate call counted below comes from
    // the hit.
    host::ClearTrace();
    // 0.25 s are eight frames. For seven of them the flash stays where it is and the target loses
    // nothing; the eighth deals the damage.
    for (int i = 0; i < 7; ++i) {
        hit->Update();
        ASSERT_TRUE(hit->inUse);
        EXPECT_EQ(hit->vPos.z, at.z);
    }
    EXPECT_EQ(target->hitpoints, 100);
    hit->Update();
    EXPECT_FALSE(hit->inUse);
    EXPECT_EQ(target->hitpoints, 90);
    EXPECT_EQ(traced::Calls({"Retaliate("}).size(), 1u);
    ASSERT_EQ(Explosions(kHitX), 1);
    const QExplosion& x = g_procMan.explosions.objects[g_procMan.explosions.active[0]];
    // The explosion may be scattered by up to half a unit from the target's centre on each axis,
    // so its place is checked as a range.
    EXPECT_LE(std::fabs(x.vPos.x - target->vCentre.x), 0.5f);
    EXPECT_LE(std::fabs(x.vPos.y - target->vCentre.y), 0.5f);
    EXPECT_LE(std::fabs(x.vPos.z - target->vCentre.z), 0.5f);
    // A target that died first: no damage, no explosion.
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    QProjectile* late = gun->Shell();
    late->LaunchAt(target);
    target->hitpoints = -1;
    late->Update();
    EXPECT_FALSE(late->inUse);
    EXPECT_EQ(target->hitpoints, -1);
    // Still the one explosion of the first hit; the late one added none.
    EXPECT_EQ(Explosions(kHitX), 1);
}

TEST_F(Flight, ASpellCarrierSlidesAlongTheGroundToItsDestination) {
    round->flightTime = 10;
    QSpell* spell = w.Spell(owned::kBerserk, 0);
    // This carrier has no target and steers for the spell's destination.
    spell->vDest = {64, 0, 40};
    QProjectile* p = Fly(0x80, {64, 0, 20}, {0, 0, 1});
    p->pSpellOwner = spell;
    host::ClearTrace();
    int frames = 0;
    while (p->inUse && frames++ < 100) {
        p->Update();
        if (p->inUse) {
            // Touching the ground doesn't end a carrier in the default flight, which holds it at
            // ground height.
            EXPECT_EQ(p->vPos.y, 0.0f);
        }
    }
    EXPECT_FALSE(p->inUse);
    EXPECT_NE(spell->splFlags & SPL_APPLIED, 0u);  // applied where it came to rest
    // The shot moves 20 / 32 = 0.625 a frame, so from z = 20 the first place within 2.0 of the
    // destination is 38.125.
    EXPECT_GE(p->vPos.z, 38.0f);  // within 2.0 of it
    EXPECT_LE(p->vPos.z, 40.0f);
    // Its flight time ends first: spell and carrier go.
    round->flightTime = 0.25f;
    QSpell* far = w.Spell(owned::kBerserk, 0);
    // 100 away, which takes 5 s at speed 20, so the flight time of 0.25 s runs out long before the
    // arrival.
    far->vDest = {64, 0, 120};
    QProjectile* q = Fly(0x80, {64, 0, 20}, {0, 0, 1});
    q->pSpellOwner = far;
    ShotWorld::Frames(20, q);
    EXPECT_FALSE(q->inUse);
    EXPECT_FALSE(far->inUse);
}

TEST_F(Flight, TheTrailEmitsOnePointPerWholeSmokePeriodBehindTheShot) {
    round->particleKindA = 32;
    round->smokePeriod = 0.1f;
    round->smokeOffset = 0.5f;
    round->lifetime = 1.0f;
    QProjectile* p = Fly(0x80, {64, 5, 40}, {0, 0, 1});
    p->SetInView();
    p->launchTime = 0.25f;
    // PROJ_EmitTrail adds the frame's time itself, so one frame is taken off here to make the
    // clock exactly 0.25 s, or 2.5 periods. The points are numbered 0, 1 and 2, the numbers below
    // 2.5.
    p->smokeReleaseTime = 0.25f - g_frameTime;  // n = 2.5 after this frame
    PROJ_EmitTrail(p, round);
    ASSERT_EQ(g_procMan.particleSystems.count, 3);
    for (LONG i = 0; i < 3; ++i) {
        const QParticleSystem& s = g_procMan.particleSystems.objects[g_procMan.particleSystems.active[i]];
        // A period at speed 20 covers 2 units, so the points stand at 39.5, 37.5 and 35.5, the
        // first of them smokeOffset behind the shot.
        EXPECT_NEAR(s.origin.z, 40 - (0.5f + 20 * 0.1f * static_cast<float>(i)), 1e-4f);
        EXPECT_EQ(s.scale, 0.75f);
        EXPECT_EQ(s.colour, 0xFA643800u);  // 75 x 0.75, truncated: 56
    }
    // The clock goes back to zero and the half period left over is dropped, not carried into the
    // next batch.
    EXPECT_EQ(p->smokeReleaseTime, 0.0f);
    // Below one period: nothing yet; out of view: nothing, and the clock starts again.
    PROJ_EmitTrail(p, round);
    EXPECT_EQ(g_procMan.particleSystems.count, 3);
    EXPECT_EQ(p->smokeReleaseTime, g_frameTime);
    p->ClearInView();
    // Two periods are saved up here. Clearing them out of view keeps a shot from emitting them all
    // at once when it comes back.
    p->smokeReleaseTime = 0.2f;
    PROJ_EmitTrail(p, round);
    EXPECT_EQ(g_procMan.particleSystems.count, 3);
    EXPECT_EQ(p->smokeReleaseTime, 0.0f);
    // A period that is no positive number emits nothing and never ends the clock's batch.
    p->SetInView();
    // Zero would divide into an endless number of points. NaN compares false with everything, so a
    // check has to ask whether the period is above zero; asking whether it is zero or less would
    // let NaN through.
    for (float period : {0.0f, -0.1f, std::nanf("")}) {
        round->smokePeriod = period;
        p->smokeReleaseTime = 1.0f;
        PROJ_EmitTrail(p, round);
        EXPECT_EQ(g_procMan.particleSystems.count, 3);
        EXPECT_EQ(p->smokeReleaseTime, 0.0f);
    }
}

TEST_F(Flight, TheFirstPointOfAGrowingTrailSpreadsWithTheDistanceFlown) {
    round->particleKindA = 4;
    round->smokePeriod = 0.1f;
    QProjectile* p = Fly(0x80, {64, 5, 40}, {0, 0, 1});
    p->SetInView();
    QParticleSystem* bursts[2];
    for (int k = 0; k < 2; ++k) {
        p->distTraveled = k == 0 ? 10.0f : 0.0f;
        p->smokeReleaseTime = 0.1f;
        // The same seed gives both bursts the same random offsets, so the distance flown is the
        // only difference between them.
        host::srand(17);
        PROJ_EmitTrail(p, round);
        auto& pool = g_procMan.particleSystems;
        bursts[k] = &pool.objects[pool.active[pool.count - 1]];
    }
    const QParticleSystem& grown = *bursts[0];
    const QParticleSystem& plain = *bursts[1];
    // The particles are compared pair by pair, so the counts have to match first.
    ASSERT_EQ(grown.count, plain.count);
    for (DWORD i = 0; i < plain.count; ++i) {
        // 1 + 0.05 x 10 x 10 = 6 times the spread.
        EXPECT_NEAR(grown.start[i].x - grown.origin.x, 6 * (plain.start[i].x - plain.origin.x), 1e-4f);
        EXPECT_NEAR(grown.start[i].z - grown.origin.z, 6 * (plain.start[i].z - plain.origin.z), 1e-4f);
    }
}

TEST(FlightEffects, TheSmokePuffsStandAtTheTrailsPoints) {
    // The puffs need a ShotDevice, which the Flight fixture doesn't have, so this test builds its
    // own, and before the ShotWorld.
    ShotDevice d;
    ShotWorld w;
    ASSERT_TRUE(w.ok);
    QProjectileType* round = ShotWorld::Round();
    round->smokeDAId = kPuff;
    round->smokePeriod = 0.1f;
    round->smokeOffset = 1.0f;
    QProjectile* p = w.Shot({64, 5, 40}, 0);
    p->LaunchAlong({0, 0, 1});
    p->SetInView();
    p->smokeReleaseTime = 0.2f;  // n = 2.3 with this frame's 1/32 s
    PROJ_EmitTrail(p, round);
    ASSERT_EQ(g_procMan.daObjs.count, 3);
    for (LONG i = 0; i < 3; ++i) {
        const QDAObj& s = g_procMan.daObjs.objects[g_procMan.daObjs.active[i]];
        // With an offset of 1 and 2 units to a period, the puffs stand at 39, 37 and 35.
        EXPECT_NEAR(s.vPos.z, 40 - (1.0f + 2.0f * static_cast<float>(i)), 1e-4f);
        // A puff has no owner, so it isn't attached to the shot that left it.
        EXPECT_EQ(s.owner, nullptr);
    }
}
