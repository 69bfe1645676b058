// The launches of a projectile: at an object from its weapon, with its aim by flag, the bolts of a
// beam, the particle line, the speed and clocks it starts with, the lob, and launches toward a
// point or along a direction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/crt.h"
#include "objects/obj_render.h"
#include "platform/sound.h"
#include "shell/frame.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/shot_world.h"
#include "units/building.h"
#include "world/explosion.h"
#include "world/particle_system.h"

using host::testkit::Harness;
using namespace shots;

namespace {

// Radians in one degree, for pitch angles, which the type holds in degrees.
constexpr float kDeg = 3.1415927f / 180.0f;

// Compares axis by axis, so the tolerance is a box around the point and not a distance. Callers
// widen it where random jitter or longer float sums come in.
void ExpectVec(const D3DVECTOR& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Needs a vector that is not zero: the length is divided by without a check.
D3DVECTOR Unit(D3DVECTOR v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

// The gun of player 0 sits on its host at (20, 0, 20), and the target of player 1 stands 30
// further along +z, so a straight aim has hardly any x. The tests change the shared type through
// round, then load a shell and launch it.
struct Launches : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        round = ShotWorld::Round();
        gun = w.Gun({20, 0, 20}, 0);
        ASSERT_NE(gun, nullptr);
        host = gun->owner;
        target = w.Target({20, 0, 50}, 1);
    }
    // A shell of the round's current flags in the gun.
    QProjectile* Load(DWORD flags) {
        // The flags go onto the type before the shell is made, so the new shell starts with them.
        // A launched shell has left the gun, which lets a test load again.
        ShotWorld::SetFlags(round, flags);
        if (gun->SetProjectile(kRound) != 1) return nullptr;
        return gun->Shell();
    }
    Harness h;
    ShotWorld w;
    QProjectileType* round = nullptr;
    QWeapon* gun = nullptr;
    QGameObj* host = nullptr;
    QUnit* target = nullptr;
};

}  // namespace

// A null target must leave the shell in the gun and unlaunched. A real one puts the shell at its
// dock, aims it at the target's centre rather than its position, names the gun's owner as the
// attacker and starts the clocks at 0.
TEST_F(Launches, LaunchAtTakesTheDockPositionTheShooterAndLeavesTheWeapon) {
    QProjectile* shell = Load(0x80);
    ASSERT_NE(shell, nullptr);
    shell->LaunchAt(nullptr);
    EXPECT_EQ(shell->prjFlags & PRJ_LAUNCHED, 0u);
    EXPECT_EQ(shell->owner, gun);
    D3DVECTOR dock;
    // Read while the shell is still in the gun, because the launch empties the dock that this
    // position comes from.
    shell->GetMatrixPosition(&dock);
    QUnit* earlier = w.Target({40, 0, 40}, 1);
    earlier->oFlags |= OF_FLICKER;
    // An earlier target with its mark set shows that changing targets takes the mark off the old
    // one.
    shell->target = earlier;
    shell->LaunchAt(target);
    EXPECT_NE(shell->prjFlags & PRJ_LAUNCHED, 0u);
    EXPECT_EQ(shell->target, target);
    EXPECT_EQ(shell->attacker, host);
    ExpectVec(shell->vPos, dock.x, dock.y, dock.z);
    const D3DVECTOR toward = Unit({target->vCentre.x - dock.x, target->vCentre.y - dock.y, target->vCentre.z - dock.z});
    ExpectVec(shell->vF, toward.x, toward.y, toward.z);
    EXPECT_EQ(shell->mWorld._44, 1.0f);
    EXPECT_EQ(shell->owner, nullptr);
    EXPECT_EQ(gun->docks[0].object, nullptr);
    EXPECT_EQ(earlier->oFlags & OF_FLICKER, 0u);
    EXPECT_EQ(shell->speed, 20.0f);
    EXPECT_EQ(shell->smokeReleaseTime, 0.0f);
    EXPECT_EQ(shell->checkCollideTime, 0.0f);
    EXPECT_EQ(shell->launchTime, 0.0f);
    // A shooter already set stays.
    QProjectile* second = Load(0x80);
    QUnit* other = w.Target({60, 0, 60}, 0);
    // Set before the launch, so the launch has to keep it instead of putting the gun's host there.
    second->attacker = other;
    second->LaunchAt(target);
    EXPECT_EQ(second->attacker, other);
}

// Unlike a shell, a beam stays docked and draws its bolts as rows of points. Each bolt starts at
// the beam's position, and each further point lies a fifth of the distance to the target beyond
// the one before, so a beam 30 long steps by 6.
TEST_F(Launches, ABeamStaysInItsWeaponWithItsBoltsTowardTheTarget) {
    round->boltCount = 3;
    round->boltJitter = 0.5f;
    round->hitExplosionId = kHitX;
    QProjectile* beam = Load(0x80 | 0x8);
    host::srand(11);
    beam->LaunchAt(target);
    EXPECT_EQ(beam->owner, gun);
    EXPECT_EQ(gun->Shell(), beam);
    const D3DVECTOR c = beam->vCentre, t = target->vCentre;
    const float d = std::sqrt((t.x - c.x) * (t.x - c.x) + (t.y - c.y) * (t.y - c.y) + (t.z - c.z) * (t.z - c.z));
    // The direction, made a unit vector by dividing by d, times a fifth of d. It runs from the
    // beam's centre, although the points themselves start at its position.
    const D3DVECTOR step = {(t.x - c.x) / d * 0.2f * d, (t.y - c.y) / d * 0.2f * d, (t.z - c.z) / d * 0.2f * d};
    for (int b = 0; b < 3; ++b) {
        ExpectVec(beam->vElec[b][0], beam->vPos.x, beam->vPos.y, beam->vPos.z);
        for (int i = 1; i < kBoltPoints; ++i) {
            const D3DVECTOR& p = beam->vElec[b][i - 1];
            // Measured from the point before, because the jitter adds up along the bolt: each step
            // may be off by at most 0.5 on an axis, plus rounding.
            ExpectVec(beam->vElec[b][i], p.x + step.x, p.y + step.y, p.z + step.z, 0.5f + 1e-5f);
        }
    }
    EXPECT_EQ(beam->vElec[3][1].x, 0.0f);  // only the type's bolts
    // Its hit explosion starts twice: at the target's centre and at the beam.
    ASSERT_EQ(g_procMan.explosions.count, 2);
    const QExplosion& a = g_procMan.explosions.objects[g_procMan.explosions.active[0]];
    const QExplosion& b = g_procMan.explosions.objects[g_procMan.explosions.active[1]];
    ExpectVec(a.vPos, t.x, t.y, t.z);
    ExpectVec(b.vPos, beam->vPos.x, beam->vPos.y, beam->vPos.z);
    // Without jitter the points lie on the line.
    round->boltJitter = 0;
    // The beam never left the gun, so the same one can be launched again, and the step worked out
    // above still holds because nothing has moved.
    beam->LaunchAt(target);
    for (int i = 1; i < kBoltPoints; ++i)
        ExpectVec(beam->vElec[0][i], beam->vElec[0][i - 1].x + step.x, beam->vElec[0][i - 1].y + step.y,
                  beam->vElec[0][i - 1].z + step.z, 1e-4f);
}

// Each aim is tried on a shell of its own. Flag 0x1 gives +x although the target lies along +z, so
// the target plays no part. With 0x4000 and 0x2000 both set the shot goes straight up, which shows
// that 0x4000 is looked at first.
TEST_F(Launches, TheAimFollowsTheFirstMatchingFlag) {
    QProjectile* instant = Load(0x80 | 0x1);
    instant->LaunchAt(target);  // the target lies along +z
    ExpectVec(instant->vF, 1, 0, 0);
    ExpectVec(instant->vU, 0, 1, 0);
    QProjectile* upward = Load(0x80 | 0x4000 | 0x2000);
    upward->LaunchAt(target);
    ExpectVec(upward->vF, 0, 1, 0);
    ExpectVec(upward->vU, 1, 0, 0);
    // A pitched shot aims level, then noses up by its pitch.
    round->pitchAngle = 20;
    QProjectile* pitched = Load(0x80);
    pitched->LaunchAt(target);
    // The sine of 20 degrees is 0.342. Only the height changes: the shot still points down the z
    // axis, so x stays near 0.
    EXPECT_NEAR(pitched->vF.y, std::sin(20 * kDeg), 1e-4f);
    EXPECT_NEAR(pitched->vF.x, 0.0f, 1e-4f);
}

// The aim is moved by one random amount s, the same on all three axes, of up to 15 percent of the
// distance. At 100 a draw of r = 0.75 gives (1.5 - 1) * 100 * 0.15 = 7.5, and the ends of the
// range give -15 and +15.
TEST_F(Launches, AnArcingShotAimsWithinFifteenOfTheTargetAtOneHundred) {
    round->pitchAngle = 0;  // the forward vector is then the aim
    QUnit* far = w.Target({20, 0, 120.25f}, 1);  // 100 from the host's position
    for (unsigned seed : {1u, 2u, 3u, 500u, 31337u}) {
        SCOPED_TRACE(seed);
        QProjectile* shell = Load(0x80 | 0x2000);
        D3DVECTOR at;
        shell->GetMatrixPosition(&at);  // where the launch puts it
        // Seeded twice with the same value: the first time to take the draw and work out s, the
        // second time so that the launch takes the very same draw. A launch that drew another
        // number first would not match.
        host::srand(seed);
        const float r = static_cast<float>(host::rand()) / 32767.0f;
        const float reach = std::sqrt((far->vPos.x - at.x) * (far->vPos.x - at.x) +
                                      (far->vPos.y - at.y) * (far->vPos.y - at.y) +
                                      (far->vPos.z - at.z) * (far->vPos.z - at.z));
        const float s = (2 * r - 1) * reach * 0.15f;
        // The extra 0.1 allows for the dock, which is not exactly where the host stands, so the
        // distance is not exactly 100.
        EXPECT_LE(std::fabs(s), 15.0f + 0.1f);
        host::srand(seed);
        shell->LaunchAt(far);
        const D3DVECTOR aim = Unit({far->vCentre.x + s - at.x, far->vCentre.y + s - at.y, far->vCentre.z + s - at.z});
        ExpectVec(shell->vF, aim.x, aim.y, aim.z, 1e-4f);
        EXPECT_EQ(shell->angleChange, 0.0f);  // no pitch, no bend
    }
    round->pitchAngle = 30;
    QProjectile* shell = Load(0x80 | 0x2000);
    shell->LaunchAt(far);
    EXPECT_GT(shell->angleChange, 0.0f);
    // A pitch of 30 degrees alone would give 0.5; the lower bound leaves room for the random
    // shift, which is not fixed by a seed here.
    EXPECT_GT(shell->vF.y, 0.3f);
}

// The first spawn lies at the start and one more follows at every full period, hence the 1 added
// to the floor: a distance of 29 with a period of 5 gives 5 + 1 = 6. The distance runs from the
// dock to the target's centre.
TEST_F(Launches, TheParticleLineLaysSpawnsEverySmokePeriodInThePlayersColour) {
    round->particleKindA = 4;
    round->smokePeriod = 5;
    QProjectile* shell = Load(0x80 | 0x200000);
    D3DVECTOR at;
    shell->GetMatrixPosition(&at);
    shell->LaunchAt(target);
    const float d = std::sqrt((target->vCentre.x - at.x) * (target->vCentre.x - at.x) +
                              (target->vCentre.y - at.y) * (target->vCentre.y - at.y) +
                              (target->vCentre.z - at.z) * (target->vCentre.z - at.z));
    const LONG expected = static_cast<LONG>(std::floor(d / 5)) + 1;
    ASSERT_EQ(g_procMan.particleSystems.count, expected);
    for (LONG i = 0; i < expected; ++i) {
        const QParticleSystem& p = g_procMan.particleSystems.objects[g_procMan.particleSystems.active[i]];
        EXPECT_EQ(p.kind, 4u);
        EXPECT_EQ(p.colour, PlayerColor(0));
        // Spawn i lies 5 * i along the line, and the last factor is the share of that length that
        // falls on z.
        EXPECT_NEAR(p.origin.z, at.z + 5.0f * static_cast<float>(i) * (target->vCentre.z - at.z) / d, 1e-3f);
    }
    // A period that is no positive number lays its one spawn at the position.
    for (float period : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(period);
        round->smokePeriod = period;
        const LONG before = g_procMan.particleSystems.count;
        QProjectile* next = Load(0x80 | 0x200000);
        next->LaunchAt(target);
        EXPECT_EQ(g_procMan.particleSystems.count, before + 1);
    }
    // No kind, no line.
    round->particleKindA = 0;
    round->smokePeriod = 5;
    const LONG before = g_procMan.particleSystems.count;
    Load(0x80 | 0x200000)->LaunchAt(target);
    EXPECT_EQ(g_procMan.particleSystems.count, before);
}

// With an acceleration the shot starts at 0 instead of the type's 20. The trace is cleared once
// only: it is shown to be empty after the silent launch, so the single voice found later belongs
// to the second one.
TEST_F(Launches, AnAcceleratingShotStartsAtRestAndALaunchPlaysItsSound) {
    round->acceleration = 4;
    QProjectile* shell = Load(0x80);
    host::ClearTrace();
    shell->LaunchAt(target);
    EXPECT_EQ(shell->speed, 0.0f);
    EXPECT_TRUE(traced::Calls({"SOUND3D_StartVoice"}).empty());  // silent without a sound
    w.SoundOn();
    round->launchSound = ShotWorld::Def<QSound>(kBoom);
    ASSERT_NE(round->launchSound, nullptr);
    shell = Load(0x80);
    shell->LaunchAt(target);
    EXPECT_EQ(traced::Calls({"SOUND3D_StartVoice"}).size(), 1u);
    round->launchSound = nullptr;
}

// The speed is the type's 20, cut by a random draw to between a quarter and all of it, and scaled
// by the distance to the target over 40. Here the distance is the root of 4 + 900, about 30.07, so
// the scale is 0.752 and the speed lies between 3.8 and 15.
TEST_F(Launches, ALobGoesAtAShareOfItsSpeedAndLeavesWithoutGroundAhead) {
    round->pitchAngle = 30;
    ShotWorld::SetFlags(round, 0x80 | 0x10000);
    for (unsigned seed : {3u, 4u, 77u}) {
        SCOPED_TRACE(seed);
        QProjectile* lob = w.Shot({20, 2, 20}, 0);
        host::srand(seed);
        const float r = static_cast<float>(host::rand()) / 32767.0f;
        // Seeded again right before the launch, so the draw just taken for the expected speed is
        // the one the lob uses.
        host::srand(seed);
        lob->LaunchArc({20, 2, 20}, {0, 0, 1}, target);
        const float f = std::sqrt(0 + 4 + 30.0f * 30.0f) / 40.0f;  // the distance to the target's position
        EXPECT_NEAR(lob->speed, f * 20.0f * (1 - 0.75f * r), 1e-4f);
        EXPECT_EQ(lob->bounceCount, 2.0f);
        ExpectVec(lob->vBounceDir, 0, 0, 1);
        EXPECT_GT(lob->vF.y, 0.0f);  // pitched up
        EXPECT_GT(lob->angleChange, 0.0f);
        EXPECT_EQ(lob->target, target);
    }
    // Without a target (or a range) the speed is not scaled.
    host::srand(9);
    const float r = static_cast<float>(host::rand()) / 32767.0f;
    host::srand(9);
    QProjectile* free = w.Shot({20, 2, 20}, 0);
    free->LaunchArc({20, 2, 20}, {1, 0, 1}, nullptr);
    EXPECT_NEAR(free->speed, 20.0f * (1 - 0.75f * r), 1e-4f);
    // The direction passed in is not of unit length; the stored bounce direction is.
    ExpectVec(free->vBounceDir, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    // A landing point a second ahead without ground: the round goes at once.
    QProjectile* edge = w.Shot({127, 2, 20}, 0);
    // The ground is 128 wide and the lob starts at 127 heading for the edge. Even the slowest
    // draw, 20 * 0.25 = 5 a second, takes the landing point past it, so the result does not depend
    // on the seed.
    edge->LaunchArc({127, 2, 20}, {1, 0, 0}, nullptr);
    EXPECT_EQ(edge->inUse, 0u);
}

// Neither launch needs a weapon or a target. LaunchToward works out the direction from the shot's
// position to the point, while LaunchAlong is handed a direction, here one of unit length.
TEST_F(Launches, TowardAPointAndAlongADirection) {
    QProjectile* a = w.Shot({10, 5, 10}, 0);
    a->LaunchToward({10, 5, 30});
    ExpectVec(a->vF, 0, 0, 1);
    EXPECT_NE(a->prjFlags & PRJ_LAUNCHED, 0u);
    EXPECT_EQ(a->speed, 20.0f);
    QProjectile* b = w.Shot({10, 5, 10}, 0);
    b->LaunchAlong(Unit({1, 0, 1}));
    ExpectVec(b->vF, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    EXPECT_EQ(b->target, nullptr);
}

// The shot starts at the very point it aims at, so the aim has length 0, and dividing by that
// would fill the basis with NaN. Ten frames follow the launch, since a bad bend or vector might
// show only once the shot turns.
TEST_F(Launches, AShotWithNowhereToGoKeepsAFiniteUnitBasis) {
    g_pTerrain = nullptr;  // nothing to hit or leave
    g_heightCache = nullptr;
    round->pitchAngle = 30;
    const struct {
        const char* what;
        DWORD flags;
    } cases[] = {{"default", 0x80}, {"arcing", 0x80 | 0x2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShotWorld::SetFlags(round, c.flags);
        QProjectile* p = w.Shot(target->vCentre, 0);
        p->LaunchAt(target);  // at its own point
        ShotWorld::Frames(10, p);
        EXPECT_TRUE(std::isfinite(p->angleChange));
        for (const D3DVECTOR& v : {p->vF, p->vU, p->vR, p->vPos}) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
        EXPECT_NEAR(p->vF.x * p->vF.x + p->vF.y * p->vF.y + p->vF.z * p->vF.z, 1.0f, 1e-4f);
    }
    // A lob of speed 0 from ground height lands where it stands.
    g_pTerrain = &w.ground;
    round->speedAir = 0;
    ShotWorld::SetFlags(round, 0x80 | 0x10000);
    QProjectile* lob = w.Shot({30, 0, 30}, 0);
    lob->LaunchArc({30, 0, 30}, {0, 0, 1}, nullptr);
    ASSERT_EQ(lob->inUse, 1u);
    // At speed 0 the lob lands where it starts, and the bend has to come out as 0 and not as a
    // division by nothing.
    EXPECT_EQ(lob->angleChange, 0.0f);
    g_pTerrain = nullptr;
    ShotWorld::Frames(10, lob);
    EXPECT_NEAR(lob->vF.x * lob->vF.x + lob->vF.y * lob->vF.y + lob->vF.z * lob->vF.z, 1.0f, 1e-4f);
    EXPECT_TRUE(std::isfinite(lob->vF.y));
    g_pTerrain = &w.ground;
    g_heightCache = w.heights.data();
}

// The sine of infinity is NaN, so a pitch that is not finite must be left out before it reaches
// the basis. All three ways of pitching a shot are tried, and for each the bend stays 0 and the
// forward vector keeps unit length through ten frames.
TEST_F(Launches, AnInfinitePitchAngleLeavesTheShotUnpitchedAndItsBasisFinite) {
    round->pitchAngle = std::numeric_limits<float>::infinity();
    round->flightTime = 10;
    const struct {
        const char* what;
        DWORD flags;
    } cases[] = {{"default", 0x80}, {"arcing", 0x80 | 0x2000}, {"lobbed", 0x80 | 0x10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShotWorld::SetFlags(round, c.flags);
        QProjectile* p = w.Shot({20, 2, 20}, 0);
        // Lobs are started with LaunchArc, which takes the start and a direction along with the
        // target; the other two go through LaunchAt.
        if (c.flags & 0x10000)
            p->LaunchArc({20, 2, 20}, {0, 0, 1}, target);
        else
            p->LaunchAt(target);
        ASSERT_TRUE(p->inUse);
        EXPECT_EQ(p->angleChange, 0.0f);
        ShotWorld::Frames(10, p);
        for (const D3DVECTOR& v : {p->vF, p->vU, p->vR, p->vPos}) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
        EXPECT_NEAR(p->vF.x * p->vF.x + p->vF.y * p->vF.y + p->vF.z * p->vF.z, 1.0f, 1e-4f);
    }
}
