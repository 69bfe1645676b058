// The real frame carries a shot from a tower's weapon to its target: one scene per kind of round,
// frames of 1/32 s through GameFrame, each run to its end state, then the tower is stopped and the
// scene runs on until its explosions have ended.
#include "tests/shell/arms_world.h"

#include <cmath>

#include "units/building.h"
#include "units/unit.h"

using namespace fixture;

namespace {

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// What the area damage of radius R and damage D at the point takes from a unit of radius 1.
LONG AreaLoss(const D3DVECTOR& at, const QGameObj* o, LONG damage, LONG radius) {
    // The loss falls off evenly with the distance from the blast to the unit's edge, d - r. With
    // damage 20, radius 4, r = 1 and d = 2 it is (4 - 1) * 5 = 15.
    const float R = static_cast<float>(radius), d = Distance(at, o->vCentre), r = o->def->radius;
    // The reach ends half a unit past both radii: 5.5 from the blast for R = 4 and r = 1.
    if (d > R + r + 0.5f) return 0;
    // The cast drops the fraction, so 13.3 costs 13 hitpoints. The tests compare for equality, so
    // a change of rounding here would show up as failures.
    return static_cast<LONG>((R - (d - r)) * (static_cast<float>(damage) / R));
}

// The tower stopped, the scene runs on until the explosions have ended: only the loaded shell is
// left, and no DA object or explosion.
void StopAndSettle(QWeapon* gun) {
    // Stopped first, or the tower would go on firing and the scene might not come to rest.
    ArmsWorld::Host(gun)->Stop();
    ArmsWorld::Run(32);
    EXPECT_GE(ArmsWorld::RunUntil([] { return g_procMan.explosions.count == 0 && ArmsWorld::InFlight().empty(); }, 320),
              0);
    ArmsWorld::Run(8);
    // A loaded shell counts among the projectiles though it is not in flight. The dock may also be
    // empty, so the expected count follows the weapon.
    EXPECT_EQ(g_procMan.projectiles.count, gun->Shell() ? 1 : 0);
    EXPECT_TRUE(ArmsWorld::InFlight().empty());
    EXPECT_EQ(g_procMan.daObjs.count, 0);
    EXPECT_EQ(g_procMan.explosions.count, 0);
}

// Frames until the weapon's shell has left it; the shot.
QProjectile* UntilFired(QWeapon* gun, int limit = 64) {
    // May be null while the weapon reloads; the lambda then picks up the shell once it is there.
    QProjectile* loaded = gun->Shell();
    QProjectile* shot = nullptr;
    ArmsWorld::RunUntil(
        [&] {
            // A shell has been fired when it is still in use but no longer has an owner. This is
            // tested before loaded is updated, because the weapon may already hold another shell
            // or none.
            if (loaded && loaded->inUse && !loaded->owner) shot = loaded;
            // While the dock is empty the last known shell is kept, so that its release is not
            // missed.
            loaded = gun->Shell() ? gun->Shell() : loaded;
            return shot != nullptr;
        },
        limit);
    // Null when nothing was fired within the limit, by default 64 frames or 2 s.
    return shot;
}

}  // namespace

TEST(WeaponFrame, AStraightShotHitsItsTargetWithAreaDamageAndTheWeaponFiresAgain) {
    ArmsWorld w;
    ASSERT_TRUE(w.ok);
    QWeapon* gun = ArmsWorld::Tower({100, 0, 60}, 0, kRoundStraight);
    ASSERT_NE(gun, nullptr);
    QBuilding* tower = ArmsWorld::Host(gun);
    QUnit* target = ArmsWorld::Target({130, 0, 60}, 1);
    // The side unit stands 2 from the target, within the blast's reach of 5.5; the one beyond
    // stands 12 behind it, outside.
    QUnit* side = ArmsWorld::Target({130, 0, 62}, 1);
    QUnit* beyond = ArmsWorld::Target({142, 0, 60}, 1);
    tower->Attack(target, 1, 0);
    QProjectile* shot = UntilFired(gun);
    ASSERT_NE(shot, nullptr);
    // A copy, since the shot's own position moves on with each frame.
    const D3DVECTOR from = shot->vPos;
    // It flies: out of the dock, toward the target.
    ArmsWorld::Run(2);
    // At 20 units a second, two frames of 1/32 s carry it 1.25.
    EXPECT_GT(shot->vPos.x, from.x + 1.0f);
    // It hits within the frames its speed needs, one hit check more.
    const int needed = static_cast<int>(std::ceil(Distance(from, target->vCentre) / (20.0f / 32))) + 4;
    // A flight of 28 units, for instance, takes 28 / 0.625 = 44.8, so 45 frames, and the limit
    // becomes 49.
    const int frames = ArmsWorld::RunUntil([] { return !ArmsWorld::Explosions(kHitBlast).empty(); }, needed);
    ASSERT_GT(frames, 0);
    // Taken as soon as the explosion appears, as it can be found only while it lasts. Both losses
    // are worked out from this point.
    const D3DVECTOR impact = ArmsWorld::Explosions(kHitBlast)[0]->vPos;
    EXPECT_EQ(100 - target->hitpoints, AreaLoss(impact, target, 20, 4));
    EXPECT_EQ(100 - side->hitpoints, AreaLoss(impact, side, 20, 4));
    // By the formula above, more than 10 means a blast within 2.8 of the target's centre.
    EXPECT_GT(100 - target->hitpoints, 10);
    EXPECT_GT(100 - side->hitpoints, 0);
    EXPECT_EQ(beyond->hitpoints, 100);
    EXPECT_EQ(tower->hitpoints, 400);
    // The blame falls on the tower that carries the weapon, not on the weapon.
    EXPECT_EQ(target->attacker, tower);
    // It reloads within its reload time and fires again once recharged.
    EXPECT_NE(UntilFired(gun, 48 + 32 + 4), nullptr);
    StopAndSettle(gun);
}

TEST(WeaponFrame, AShotOfAShortFlightFallsShortAndExplodesOnTheGround) {
    ArmsWorld w;
    ASSERT_TRUE(w.ok);
    QWeapon* gun = ArmsWorld::Tower({100, 0, 110}, 0, kRoundShort);
    ASSERT_NE(gun, nullptr);
    QUnit* target = ArmsWorld::Target({138, 0, 110}, 1);
    ArmsWorld::Host(gun)->Attack(target, 1, 0);
    QProjectile* shot = UntilFired(gun);
    ASSERT_NE(shot, nullptr);
    // With the tower stopped after one shot, the explosions awaited below can only be that shot's.
    ArmsWorld::Host(gun)->Stop();
    ASSERT_GT(ArmsWorld::RunUntil([] { return !ArmsWorld::Explosions(kGroundBlast).empty(); }, 160), 0);
    // The ground blast must lie more than 5 short of the unit, which rules out a near miss beside
    // it.
    EXPECT_LT(ArmsWorld::Explosions(kGroundBlast)[0]->vPos.x, 138.0f - 5.0f);
    EXPECT_TRUE(ArmsWorld::Explosions(kHitBlast).empty());
    EXPECT_EQ(target->hitpoints, 100);
    StopAndSettle(gun);
}

TEST(WeaponFrame, AHomingShotHitsAUnitWalkingAcrossItsLineOfFire) {
    ArmsWorld w;
    ASSERT_TRUE(w.ok);
    QWeapon* gun = ArmsWorld::Tower({100, 0, 160}, 0, kRoundHoming);
    ASSERT_NE(gun, nullptr);
    QUnit* target = ArmsWorld::Target({125, 0, 154}, 1);
    // The unit starts at z = 154 and walks to 180, so it crosses the tower's line at z = 160.
    target->SetMoveDest({125, 0, 180});
    ArmsWorld::Host(gun)->Attack(target, 1, 0);
    ASSERT_NE(UntilFired(gun), nullptr);
    ArmsWorld::Host(gun)->Stop();
    // Read after the launch, so the later comparison proves that it walked during the flight.
    const float z0 = target->vPos.z;
    ASSERT_GT(ArmsWorld::RunUntil([] { return !ArmsWorld::Explosions(kHitBlast).empty(); }, 96), 0);
    EXPECT_GT(target->vPos.z, z0);  // it walked
    EXPECT_LT(target->hitpoints, 100);
    StopAndSettle(gun);
}

TEST(WeaponFrame, AnArcingShellHitsABuildingOrMeetsTheGroundBesideIt) {
    ArmsWorld w;
    ASSERT_TRUE(w.ok);
    QWeapon* gun = ArmsWorld::Tower({100, 0, 210}, 0, kRoundArc);
    ASSERT_NE(gun, nullptr);
    QBuilding* target = ArmsWorld::Building(kBuildingTarget, 1, {130, 0, 210});
    target->instFlags &= ~OBJ_NOT_TARGET;  // in play at once, as its first update leaves it
    ArmsWorld::Host(gun)->Attack(target, 1, 0);
    QProjectile* shot = UntilFired(gun);
    ASSERT_NE(shot, nullptr);
    ArmsWorld::Host(gun)->Stop();
    // Either ending is accepted, and the branches below check the one that came: damage to the
    // building, or a ground blast within 12 of its centre.
    const int frames = ArmsWorld::RunUntil(
        [] { return !ArmsWorld::Explosions(kHitBlast).empty() || !ArmsWorld::Explosions(kGroundBlast).empty(); },
        160);
    ASSERT_GT(frames, 0);
    if (!ArmsWorld::Explosions(kHitBlast).empty()) {
        EXPECT_LT(target->hitpoints, 400);
    } else {
        EXPECT_LT(Distance(ArmsWorld::Explosions(kGroundBlast)[0]->vPos, target->vCentre), 12.0f);
    }
    StopAndSettle(gun);
}

TEST(WeaponFrame, ALobbedRoundBouncesRestsAndExplodesNearWhoeverStandsBesideIt) {
    ArmsWorld w;
    ASSERT_TRUE(w.ok);
    QWeapon* gun = ArmsWorld::Tower({100, 0, 260}, 0, kRoundLob);
    ASSERT_NE(gun, nullptr);
    QUnit* target = ArmsWorld::Target({135, 0, 260}, 1);
    ArmsWorld::Host(gun)->Attack(target, 1, 0);
    QProjectile* lob = UntilFired(gun);
    ASSERT_NE(lob, nullptr);
    ArmsWorld::Host(gun)->Stop();
    ASSERT_GT(ArmsWorld::RunUntil([&] { return (lob->prjFlags & PRJ_FALLING) != 0; }, 320), 0);
    EXPECT_LT(lob->vPos.x, 135.0f - 1.0f);  // short of the unit
    // Placed only now, because its spot depends on where the lob came down. A blast 2 from its
    // centre would cost (3 - 1) * 20 / 3 = 13.3, so 13.
    QUnit* near = ArmsWorld::Target({lob->vPos.x, 0, lob->vPos.z + 2}, 1);
    ASSERT_GT(ArmsWorld::RunUntil([] { return !ArmsWorld::Explosions(kGroundBlast).empty(); }, 40), 0);
    const D3DVECTOR at = ArmsWorld::Explosions(kGroundBlast)[0]->vPos;
    EXPECT_EQ(100 - near->hitpoints, AreaLoss(at, near, 20, 3));
    EXPECT_GT(100 - near->hitpoints, 0);
    // The blast reaches 4.5 from its point, and the unit it was aimed at must stand outside that.
    EXPECT_EQ(target->hitpoints, 100);
    StopAndSettle(gun);
}

TEST(WeaponFrame, ABeamDealsEightTicksThenEmptiesItsDockAndReloads) {
    ArmsWorld w;
    ASSERT_TRUE(w.ok);
    QWeapon* gun = ArmsWorld::Tower({100, 0, 310}, 0, kRoundBeam);
    ASSERT_NE(gun, nullptr);
    QUnit* target = ArmsWorld::Target({120, 0, 310}, 1);
    ArmsWorld::Host(gun)->Attack(target, 1, 0);
    // Taken from the dock at once: UntilFired would not work here, as it waits for a shell that
    // loses its owner, and a beam stays in its weapon.
    QProjectile* beam = gun->Shell();
    ASSERT_GT(ArmsWorld::RunUntil([&] { return (beam->prjFlags & PRJ_LAUNCHED) != 0; }, 64), 0);
    EXPECT_EQ(gun->Shell(), beam);  // it stays in its weapon
    // Exactly 32 frames, or 1 s, from launch to empty dock; eight ticks in that time are one per
    // four frames.
    EXPECT_EQ(ArmsWorld::RunUntil([&] { return gun->docks[0].object == nullptr; }, 64), 32);
    EXPECT_EQ(target->hitpoints, 60);  // eight ticks of 5
    EXPECT_EQ(target->oFlags & OF_FLICKER, 0u);
    // The tower still has its order, and the new beam must be in the dock within 17 frames, just
    // over half a second.
    EXPECT_GT(ArmsWorld::RunUntil([&] { return gun->Shell() != nullptr; }, 17), 0);  // reloaded
    StopAndSettle(gun);
}

TEST(WeaponFrame, AnInstantHitLandsOnceWhenItsFlashRunsOut) {
    ArmsWorld w;
    ASSERT_TRUE(w.ok);
    QWeapon* gun = ArmsWorld::Tower({100, 0, 360}, 0, kRoundInstant);
    ASSERT_NE(gun, nullptr);
    QUnit* target = ArmsWorld::Target({120, 0, 360}, 1);
    ArmsWorld::Host(gun)->Attack(target, 1, 0);
    QProjectile* flash = UntilFired(gun);
    ASSERT_NE(flash, nullptr);
    // No second flash may follow, or the later check that the damage landed once would fail.
    ArmsWorld::Host(gun)->Stop();
    // The launch itself does no harm; the 10 hitpoints go when the flash ends.
    EXPECT_EQ(target->hitpoints, 100);
    // Eight updates of 1/32 s, the first in the frame of its launch.
    ASSERT_EQ(ArmsWorld::RunUntil([] { return !ArmsWorld::Explosions(kHitBlast).empty(); }, 16), 7);
    EXPECT_EQ(target->hitpoints, 90);
    const D3DVECTOR at = ArmsWorld::Explosions(kHitBlast)[0]->vPos;
    // The blast must sit on the target's centre, within half a unit on each axis.
    EXPECT_LE(std::fabs(at.x - target->vCentre.x), 0.5f);
    EXPECT_LE(std::fabs(at.y - target->vCentre.y), 0.5f);
    EXPECT_LE(std::fabs(at.z - target->vCentre.z), 0.5f);
    ArmsWorld::Run(16);
    EXPECT_EQ(target->hitpoints, 90);  // once
    StopAndSettle(gun);
}

TEST(WeaponFrame, AnInterceptorShootsDownAShotBoundForAUnitBesideIt) {
    ArmsWorld w;
    ASSERT_TRUE(w.ok);
    QWeapon* gun = ArmsWorld::Tower({100, 0, 410}, 0, kRoundInterceptor);
    ASSERT_NE(gun, nullptr);
    ArmsWorld::Run(40);  // recharged
    QUnit* guarded = ArmsWorld::Target({100, 0, 420}, 0);
    // The hostile shot is made directly, without a weapon, so the test sets its place and target
    // itself.
    SpawnInfo s;
    s.defId = kRoundSlow;
    s.player = 1;
    QProjectile* shot = g_procMan.CreateProjectile(s);
    ASSERT_NE(shot, nullptr);
    shot->mWorld = g_identityMatrix;
    // It starts about 60.8 from the tower, outside the 40 checked below, and has to fly in before
    // the interceptor takes it on.
    shot->SetPosition({160, 1, 420}, 0);
    shot->LaunchAt(guarded);
    // Fetched while still in its dock, so that the moment it gets a target can be watched.
    QProjectile* interceptor = gun->Shell();
    ASSERT_GT(ArmsWorld::RunUntil([&] { return interceptor->target == shot; }, 96), 0);
    EXPECT_LE(Distance(shot->vPos, ArmsWorld::Host(gun)->vPos), 40.0f);
    EXPECT_NE(shot->prjFlags & PRJ_CHASED, 0u);
    // The wait also ends if the object gets another target, so the next check is what tells that
    // the shot was destroyed.
    ASSERT_GT(ArmsWorld::RunUntil([&] { return !shot->inUse || shot->target != guarded; }, 64), 0);
    EXPECT_FALSE(shot->inUse);
    EXPECT_EQ(guarded->hitpoints, 100);
    StopAndSettle(gun);
}
