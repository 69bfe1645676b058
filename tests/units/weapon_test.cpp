// Weapons: the type's record and release, loading a shell, reloading and recharging through the
// host's update, firing, and the interceptor's scan.
#include <gtest/gtest.h>

#include <functional>

#include "host/crt.h"
#include "objects/archive.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "tests/units/shot_world.h"
#include "ui/vision_map.h"
#include "units/building.h"
#include "units/player.h"

using host::testkit::Harness;
using namespace shots;

namespace {

// The cut comes off the end of the weapon part alone, so the menu and model parts ahead of it stay
// whole. It must not exceed that part's length, because the unsigned subtraction would wrap and
// leave the part uncut.
ByteWriter WeaponRecord(const WeaponTypeFields& x, size_t cut = 0) {
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    WriteModelTypePart(w, ModelTypeFields{}, "");
    ByteWriter part;
    WriteWeaponPart(part, x);
    w.Raw(part.Bytes().substr(0, part.Bytes().size() - cut));
    return w;
}

// Packs the record as the sole entry, id 1, of an archive named weapons and loads it back through
// g_kdf. A failed write, open or load gives null, and so does an object of another class. The
// archive stays open afterwards, so callers call g_kdf.Reset() before they build the next one.
QWeaponType* LoadWeaponType(Harness& h, const ByteWriter& record) {
    KdfWriter w;
    w.Add(1, KIND_WEAPON, "Zapper", "", record);
    if (!w.Write(h.Path("weapons")) || g_kdf.Open(h.Path("weapons").c_str()) != 1) return nullptr;
    const KdfRecord r = g_kdf.LoadRecord(1, 1, KIND_WEAPON);
    return r.ok == 1 ? dynamic_cast<QWeaponType*>(r.object) : nullptr;
}

// A shell that was fired: launched and out of its weapon.
bool Fired(const QProjectile* shell) {
    // A docked shell has its weapon as owner, so the launched flag alone does not prove that it
    // left the dock. A null shell counts as not fired.
    return shell && shell->inUse && (shell->prjFlags & PRJ_LAUNCHED) && !shell->owner;
}

// Starts each test with a loaded, recharged gun of player 0 on a building, and an enemy unit 20
// away along z. The tests vary host->dtt rather than move the target when they need another firing
// distance. The harness is declared before the world, so it is built first and destroyed last.
struct Weapons : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        gun = w.Gun({20, 0, 20}, 0);
        ASSERT_NE(gun, nullptr);
        host = dynamic_cast<QBuilding*>(gun->owner);
        round = ShotWorld::Round();
        ASSERT_EQ(gun->SetProjectile(kRound), 1);
        target = w.Target({20, 0, 40}, 1);
        ASSERT_NE(target, nullptr);
        host->dtt = 20;
        // Loading a shell puts the recharge time back to zero, so without this line Fire would
        // refuse for lack of charge and hide the condition under test.
        gun->rechargeTime = gun->rechargeMaxTime;  // recharged
    }
    // n frames of the host's update of that length.
    void Run(int n, float seconds = 0.1f) {
        // The frame time is global and keeps this value after Run returns, so a test that calls
        // host->Update() itself sets its own.
        g_frameTime = seconds;
        for (int i = 0; i < n; ++i)
            host->Update();
    }
    Harness h;
    ShotWorld w;
    QWeapon* gun = nullptr;
    QBuilding* host = nullptr;
    QProjectileType* round = nullptr;
    QUnit* target = nullptr;
};

}  // namespace

TEST(WeaponTypes, LoadReadsTheFlagsTheListAndTheDefault) {
    Harness h;
    WeaponTypeFields x;
    x.wFlags = 0x55;
    x.projIds = {7, 9, 11};
    x.idDefaultProj = 9;
    QWeaponType* t = LoadWeaponType(h, WeaponRecord(x));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->wFlags, 0x55u);
    ASSERT_EQ(t->nProjIds, 3);
    EXPECT_EQ(t->projIds[0], 7u);
    EXPECT_EQ(t->projIds[2], 11u);
    EXPECT_EQ(t->idDefaultProj, 9u);
    g_kdf.Reset();
    // The release is what writes this log line, so the log is read only after Reset, and t is not
    // used from there on.
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("Release WEAPON : Zapper"), std::string::npos);
    ByteWriter empty;
    WriteDefaultKindPart(empty, KIND_WEAPON);
    EXPECT_EQ(empty.Bytes().size(), 12u);
}

TEST(WeaponTypes, AShortReadOrACountBeyondTheRecordDoesNotLoad) {
    Harness h;
    WeaponTypeFields x;
    // Three ids put the count 20 bytes before the end of the record. The longest cut below
    // therefore removes the count itself, and the shorter ones cut into what follows it.
    x.projIds = {7, 9, 11};
    // Each cut record ends its archive's data file.
    for (size_t cut = 1; cut <= 20; ++cut) {
        EXPECT_EQ(LoadWeaponType(h, WeaponRecord(x, cut)), nullptr) << cut;
        g_kdf.Reset();
    }
    std::string over = WeaponRecord(x).Bytes();
    // Only the low byte of the little-endian count changes, so the record keeps its length while 3
    // becomes 96.
    over[over.size() - 20] = '\x60';  // the count: 96 ids where three follow
    EXPECT_EQ(LoadWeaponType(h, ByteWriter().Raw(over)), nullptr);
    g_kdf.Reset();
    // The uncut record still loads after all the refusals, which shows that the cuts and the count
    // caused them and that a failed load does not spoil the next one.
    EXPECT_NE(LoadWeaponType(h, WeaponRecord(x)), nullptr);
    g_kdf.Reset();
}

TEST_F(Weapons, SetProjectileLoadsAShellIntoDockZero) {
    QProjectile* shell = gun->Shell();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->owner, gun);
    EXPECT_EQ(shell->type, round);
    EXPECT_EQ(gun->pProjType, round);
    EXPECT_EQ(shell->prjFlags & PRJ_LAUNCHED, 0u);
    // The colour is set on the weapon before the reload, so the new shell can only have got its 3
    // from the weapon.
    gun->SetColor(3);
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    EXPECT_EQ(g_procMan.projectiles.count, 1);  // the old one went
    EXPECT_EQ(gun->Shell()->colour, 3);
    // Id 0 only takes the shell out.
    QProjectile* loaded = gun->Shell();
    EXPECT_EQ(gun->SetProjectile(0), 1);
    EXPECT_EQ(loaded->inUse, 0u);
    EXPECT_EQ(gun->Shell(), nullptr);
    EXPECT_EQ(gun->pProjType, nullptr);
    // With no round the range is -1 rather than 0, so no distance can count as in range.
    EXPECT_EQ(gun->MaxRange(), -1.0f);
    // A weapon without a dock takes nothing.
    QWeapon* bare = w.Weapon(kBareGun, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->SetProjectile(kRound), 0);
    EXPECT_EQ(bare->pProjType, nullptr);
    // The gun was emptied above, so a count of zero proves that the refused load left no stray
    // shell in the pool.
    EXPECT_EQ(g_procMan.projectiles.count, 0);
    // A full pool gives no shell.
    while (w.Shot({1, 1, 1}, 0)) {
    }
    // The loop above ends when Shot returns null, so there is no slot left for the shell.
    EXPECT_EQ(gun->SetProjectile(kRound), 0);
}

TEST_F(Weapons, TheTimesAreDrawnBetweenHalfAndAllOfTheTypes) {
    round->rechargeTime = 2.0f;
    round->reloadTime = 4.0f;
    for (unsigned seed : {1u, 7u, 99u, 12345u}) {
        SCOPED_TRACE(seed);
        // The two numbers are drawn in advance and the seed is then set again, so SetProjectile
        // draws the same pair. The expected values also fix the order: the recharge time takes the
        // first draw and the reload time the second.
        host::srand(seed);
        const float r1 = static_cast<float>(host::rand()) / 32767.0f;
        const float r2 = static_cast<float>(host::rand()) / 32767.0f;
        host::srand(seed);
        ASSERT_EQ(gun->SetProjectile(kRound), 1);
        EXPECT_GE(gun->rechargeMaxTime, 1.0f);
        EXPECT_LE(gun->rechargeMaxTime, 2.0f);
        // The draw takes away up to half of the type's time. For a type time of 2, a draw of 0
        // gives 2, 0.5 gives 1.5 and 1 gives 1.
        EXPECT_EQ(gun->rechargeMaxTime, 2.0f - r1 * 1.0f);
        EXPECT_EQ(gun->reloadMaxTime, 4.0f - r2 * 2.0f);
        // Both clocks start from zero on a load, so a newly loaded weapon has to recharge before
        // it can fire.
        EXPECT_EQ(gun->rechargeTime, 0.0f);
        EXPECT_EQ(gun->reloadTime, 0.0f);
    }
}

TEST_F(Weapons, TheWeaponTakesItsHostsOwnerAndColourAndRecharges) {
    // Only the host is changed. The gun gets both values, and its shell the colour, during the
    // host's update.
    host->iPlayer = 2;
    host->colour = 4;
    gun->rechargeTime = 0;
    Run(3);
    EXPECT_EQ(gun->iPlayer, 2);
    EXPECT_EQ(gun->colour, 4);
    EXPECT_EQ(gun->Shell()->colour, 4);
    EXPECT_NEAR(gun->rechargeTime, 0.3f, 1e-6f);
    // Nothing while the pools are paused.
    g_procMan.SetPaused(1);
    // Two more frames would bring the charge to 0.5 if the pause did not hold it.
    Run(2);
    g_procMan.SetPaused(0);
    EXPECT_NEAR(gun->rechargeTime, 0.3f, 1e-6f);
}

TEST_F(Weapons, ALimitedRoundReloadsFromTheStockAndCountsItsUse) {
    // Stock matters only for a round without this flag, so the test clears it and gives player 0
    // two rounds.
    round->flags &= ~MENU_UNLIMITED;
    round->SetOwnedCount(0, 2);
    // A fixed time replaces the random one: four frames of 0.1 make 0.4, still short of 0.45, and
    // the fifth makes 0.5 and reloads.
    gun->reloadMaxTime = 0.45f;
    gun->Undock(0, 1);  // the shot is gone
    Run(4);
    EXPECT_EQ(gun->Shell(), nullptr);
    EXPECT_NEAR(gun->reloadTime, 0.4f, 1e-6f);
    Run(1);  // the frame that reaches the reload time reloads
    ASSERT_NE(gun->Shell(), nullptr);
    EXPECT_EQ(round->CountOwned(0), 1);
    // A single reload raises both counters by one, in the same frame that takes the round from the
    // stock.
    EXPECT_EQ(PlayerSetup::Counter(kRound, 5), 1);
    EXPECT_EQ(PlayerSetup::Counter(kRound, 10), 1);
    EXPECT_EQ(gun->reloadTime, 0.0f);
}

TEST_F(Weapons, AReloadThatMakesNoShellTakesNothingFromTheStock) {
    round->flags &= ~MENU_UNLIMITED;
    round->SetOwnedCount(0, 2);
    // The dock is emptied before the loop fills the pool, so the slot of the gun's own shell
    // cannot serve the reload.
    gun->Undock(0, 1);
    while (w.Shot({1, 1, 1}, 0)) {
    }
    // Makes the reload due at once, so the next frame has to try it and fail.
    gun->reloadTime = gun->reloadMaxTime;
    Run(1);
    EXPECT_EQ(gun->Shell(), nullptr);
    EXPECT_EQ(round->CountOwned(0), 2);
    EXPECT_EQ(PlayerSetup::Counter(kRound, 5), 0);
    // The weapon keeps its round and its range, and reloads at the first frame the pool has room.
    EXPECT_EQ(gun->pProjType, round);
    EXPECT_EQ(gun->MaxRange(), 40.0f);
    // The gun tries again on later frames, and these failures must not cost stock either.
    Run(3);
    EXPECT_EQ(gun->Shell(), nullptr);
    auto& pool = g_procMan.projectiles;
    // The active list holds slot numbers, and its last valid entry is at count - 1. Releasing that
    // shot frees exactly one slot for the gun.
    pool.objects[pool.active[pool.count - 1]].Release(1);
    Run(1);
    ASSERT_NE(gun->Shell(), nullptr);
    // The stock goes from 2 to 1 only now, so the earlier failed tries were free.
    EXPECT_EQ(round->CountOwned(0), 1);
    EXPECT_EQ(PlayerSetup::Counter(kRound, 5), 1);
}

TEST_F(Weapons, AShellReleasedInItsDockLeavesTheDockEmpty) {
    QProjectile* shell = gun->Shell();
    // The weapon and the shell point at each other, so a release has to clear both the dock's
    // pointer and the shell's owner. A pointer left in the dock would let the weapon's next update
    // write to a freed slot.
    shell->Release(1);
    EXPECT_EQ(gun->docks[0].object, nullptr);
    EXPECT_EQ(shell->owner, nullptr);
    Run(1);  // the weapon's update no longer reaches it
    EXPECT_EQ(g_procMan.projectiles.count, 0);
}

TEST_F(Weapons, WithoutStockTheWeaponWaitsAndHasNoRangeOnceItsShellIsGone) {
    round->flags &= ~MENU_UNLIMITED;
    round->SetOwnedCount(0, 0);
    EXPECT_EQ(gun->MaxRange(), 40.0f);  // the loaded shell still counts
    gun->Undock(0, 1);
    // With the stock at zero, neither a loaded nor a future shell can give a range, so both limits
    // turn to -1 although the weapon still has its round type.
    EXPECT_EQ(gun->MaxRange(), -1.0f);
    EXPECT_EQ(gun->MinRange(), -1.0f);
    // Twenty frames of 0.1 last 2 s, several times the longest reload of 0.5 s, so the limit is
    // reached more than once without a shell appearing.
    for (int i = 0; i < 20; ++i) {
        Run(1);
        EXPECT_EQ(gun->Shell(), nullptr);
        EXPECT_LT(gun->reloadTime, gun->reloadMaxTime);
    }
    // Reaching the limit without stock starts the wait again from zero, so the reload time neither
    // stays at its limit nor grows past it.
    gun->reloadTime = gun->reloadMaxTime;
    Run(1);
    EXPECT_EQ(gun->reloadTime, 0.0f);
}

TEST_F(Weapons, AnUnlimitedRoundReloadsForeverAndAnyReloadInTitleModeKeepsTheStock) {
    round->SetOwnedCount(0, 3);
    for (int shot = 0; shot < 5; ++shot) {
        gun->Undock(0, 1);
        // Six frames make 0.6 s, enough for the longest reload whatever time was drawn.
        Run(6);  // at most 0.5 s of reload
        ASSERT_NE(gun->Shell(), nullptr) << shot;
    }
    EXPECT_EQ(round->CountOwned(0), 3);
    EXPECT_EQ(PlayerSetup::Counter(kRound, 5), 5);  // the use is counted all the same
    // The round is limited again, so title mode alone must be what keeps the stock at 3. It also
    // leaves the use counter at 5.
    round->flags &= ~MENU_UNLIMITED;
    g_bTitleMode = 1;
    gun->Undock(0, 1);
    Run(6);
    ASSERT_NE(gun->Shell(), nullptr);
    EXPECT_EQ(round->CountOwned(0), 3);
    EXPECT_EQ(PlayerSetup::Counter(kRound, 5), 5);
}

TEST_F(Weapons, FireLaunchesTheShellOnlyWhenEverythingAllowsIt) {
    // Each case changes one thing in a setup that would otherwise fire. When the shot is refused
    // over range or layer, the host takes the target as its attacker, unless it already has one or
    // the target carries the excluding flag. The other refusals leave the attacker alone.
    const struct Case {
        const char* what;
        std::function<void(Weapons&)> setUp;
        bool fires;
        bool attackerTaken;
    } cases[] = {
        {"a target in range", [](Weapons&) {}, true, false},
        {"exactly at the maximum range", [](Weapons& t) { t.host->dtt = 40; }, true, false},
        {"beyond the maximum range", [](Weapons& t) { t.host->dtt = 40.5f; }, false, true},
        {"closer than the minimum range", [](Weapons& t) { t.round->minRange = 25; }, false, true},
        {"a layer the round cannot hit", [](Weapons& t) { t.round->prjFlags = 0x40; }, false, true},
        {"out of range, the host already fighting back",
         [](Weapons& t) {
             // A distance of 50 is beyond the round's 40, so the shot fails on range, and the
             // attacker set next must survive.
             t.host->dtt = 50;
             t.host->attacker = t.w.Target({30, 0, 30}, 2);
         },
         false, false},
        {"out of range, a target that is no target",
         [](Weapons& t) {
             t.host->dtt = 50;
             t.target->instFlags |= 0x800000;
         },
         false, false},
        {"not recharged", [](Weapons& t) { t.gun->rechargeTime = t.gun->rechargeMaxTime - 0.01f; }, false, false},
        {"an interceptor's round", [](Weapons& t) { t.round->prjFlags |= 0x80000; }, false, false},
        {"a round never fired by a weapon", [](Weapons& t) { t.round->prjFlags |= 0x10000000; }, false, false},
        {"no target", [](Weapons& t) { t.target = nullptr; }, false, false},
    };
    float x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host with a recharged gun, the round and the target as the fixture left them.
        ShotWorld::SetFlags(round, 0x80);
        round->minRange = 0;
        // x grows inside the position, so the first gun stands at 25 and each later one 5 further
        // on. The target below uses the new x and keeps the fixture's distance of 20.
        gun = w.Gun({x += 5, 0, 20}, 0);
        ASSERT_NE(gun, nullptr);
        host = dynamic_cast<QBuilding*>(gun->owner);
        ASSERT_EQ(gun->SetProjectile(kRound), 1);
        gun->rechargeTime = gun->rechargeMaxTime;
        host->dtt = 20;
        target = w.Target({x, 0, 40}, 1);
        target->instFlags &= ~0x800000u;  // in play, as its first update leaves it
        // Runs after the defaults are in place, because the case overrides them, and before the
        // shell and attacker are noted, because it may replace the attacker.
        c.setUp(*this);
        // The shell is remembered before Fire, since a successful shot takes it out of the dock
        // and Shell() no longer finds it.
        QProjectile* shell = gun->Shell();
        QGameObj* before = host->attacker;
        gun->Fire(target);
        EXPECT_EQ(Fired(shell), c.fires);
        if (c.fires) {
            EXPECT_EQ(shell->target, target);
        }
        EXPECT_EQ(host->attacker, c.attackerTaken ? target : before);
    }
}

TEST_F(Weapons, FireWithoutAHostOrAShellDoesNothing) {
    QWeapon* loose = w.Weapon(kGun, 0);
    ASSERT_EQ(loose->SetProjectile(kRound), 1);
    // Loaded and recharged, so only the missing host can stop the shot.
    loose->rechargeTime = loose->rechargeMaxTime;
    loose->Fire(target);
    EXPECT_FALSE(Fired(loose->Shell()));
    ASSERT_EQ(gun->SetProjectile(0), 1);
    gun->Fire(target);
    EXPECT_EQ(g_procMan.projectiles.count, 1);  // the loose weapon's shell alone
}

TEST_F(Weapons, AShotThatCostsIsPaidOrNotFired) {
    // This flag makes the shot cost. From 15 the first shot takes 10 and leaves 5; the second
    // cannot be paid, and the 5 stay untouched.
    round->prjFlags |= 0x2000000;
    round->cost[2] = 10;
    g_players[0].resAmount[2] = 15;
    QProjectile* shell = gun->Shell();
    gun->Fire(target);
    EXPECT_TRUE(Fired(shell));
    EXPECT_EQ(g_players[0].resAmount[2], 5);
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    // Recharged again, so the price is the sole reason for the second refusal.
    gun->rechargeTime = gun->rechargeMaxTime;
    shell = gun->Shell();
    gun->Fire(target);
    EXPECT_FALSE(Fired(shell));
    EXPECT_EQ(g_players[0].resAmount[2], 5);
}

TEST_F(Weapons, ATargetOfTheLocalPlayerSeesTheHost) {
    QUnit* mine = w.Target({20, 0, 30}, 0);
    // The gun changes sides so that a unit of player 0 is an enemy. Both objects are set by hand
    // because no host update runs here to pass the owner on.
    host->iPlayer = gun->iPlayer = 1;
    gun->Fire(mine);
    EXPECT_EQ(g_visionMap[20 * kVisionMapSize + 20], 1u);  // the bit of player 0
    // A host off the map leaves the map alone.
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    gun->rechargeTime = gun->rechargeMaxTime;
    // Clears the mark of the first shot, so the scan at the end sees only what the second one
    // writes.
    g_visionMap[20 * kVisionMapSize + 20] = 0;
    // With x at -3 an unchecked index could land in some other cell, so the whole map is scanned
    // rather than one place.
    host->SetPosition({-3, 0, 20}, 1);
    QProjectile* shell = gun->Shell();
    gun->Fire(mine);
    EXPECT_TRUE(Fired(shell));
    for (BYTE b : w.vision)
        ASSERT_EQ(b, 0);
}

TEST_F(Weapons, ALobbedRoundIsLaunchedInAnArcAndLeavesItsDock) {
    ShotWorld::SetFlags(round, 0x80 | 0x10000);
    round->pitchAngle = 30;
    // The gun's present shell was made before the flags changed, so a new one is loaded.
    ASSERT_EQ(gun->SetProjectile(kRound), 1);  // a shell of the lobbed kind
    gun->rechargeTime = gun->rechargeMaxTime;
    QProjectile* shell = gun->Shell();
    gun->Fire(target);
    EXPECT_TRUE(Fired(shell));
    EXPECT_EQ(gun->docks[0].object, nullptr);
    EXPECT_EQ(shell->bounceCount, 2.0f);
    EXPECT_EQ(shell->target, target);
    // Host and target differ only in z, so the unit direction is (0, 0, 1). The type's pitch of 30
    // is not part of this vector.
    EXPECT_NEAR(shell->vBounceDir.z, 1.0f, 1e-6f);  // level, toward the target
}

TEST_F(Weapons, AnInterceptorShootsDownOneEnemyShotWithinFortyOnTheTick) {
    // 0x80000 marks an interceptor's round, the same flag that makes Fire refuse. Such a shell is
    // launched by the host's update instead.
    ShotWorld::SetFlags(round, 0x80 | 0x80000 | 0x2);
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    gun->rechargeTime = gun->rechargeMaxTime;
    const D3DVECTOR at = host->vPos;
    // The four shots each test one rule: 39.9 is inside the limit of 40, 40.1 is outside, one
    // belongs to the gun's own player, and one is already marked.
    QProjectile* near = w.Shot({at.x + 39.9f, at.y, at.z}, 1);
    QProjectile* far = w.Shot({at.x + 40.1f, at.y, at.z}, 1);
    QProjectile* own = w.Shot({at.x + 5, at.y, at.z}, 0);
    QProjectile* marked = w.Shot({at.x, at.y, at.z + 5}, 2);
    // This shot is an enemy's and nearer than the one at 39.9, so only the mark can explain why it
    // is passed over.
    marked->prjFlags |= 0x100000;
    QProjectile* shell = gun->Shell();
    g_frameTime = 0;  // no step moves anything
    host->Update();  // no tick
    EXPECT_FALSE(Fired(shell));
    // The tick stays set for the remaining updates, so the next refusal comes from the host's zero
    // hitpoints.
    g_bWeaponTick = 1;
    host->hitpoints = 0;
    host->Update();
    EXPECT_FALSE(Fired(shell));
    host->hitpoints = 100;
    host->Update();
    ASSERT_TRUE(Fired(shell));
    EXPECT_EQ(shell->target, near);
    // Choosing a shot sets the same mark that excludes one from the scan, so one enemy shot is not
    // picked twice.
    EXPECT_NE(near->prjFlags & 0x100000, 0u);
    EXPECT_EQ(far->prjFlags & 0x100000, 0u);
    EXPECT_EQ(own->prjFlags & 0x100000, 0u);
    // One shot per recharge: the next shell is still reloading.
    host->Update();
    // The frame time is zero, so the reload clock cannot advance and the dock stays empty.
    EXPECT_EQ(gun->Shell(), nullptr);
}
