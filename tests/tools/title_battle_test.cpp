// The title battle on the sample tree: three minutes of game time of the intro's two armies at
// the ford. The game program runs them and exits cleanly; the same frames in this process show
// both sides firing and losing units, and the spawn tick keeping the two sides even: it tops up
// the weaker side, and once they are even and crowded it spawns nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "objects/archive.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "tests/fixtures/raster_skip.h"
#include "tests/shell/program_run.h"
#include "tests/tools/attract_world.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/sample_tree.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/unit.h"

using host::testkit::Harness;

namespace {

constexpr int kThreeMinutes = 11520;  // frames of 1/64 s
constexpr int kCrowd = 60;
constexpr int kCounters = 42;  // per definition id in pObjInfo

struct Sides {
    int own = 0, others = 0;
};

Sides UnitCounts() {
    Sides s;
    const auto& pool = g_procMan.units;
    for (LONG i = 0; pool.objects && i < pool.count; ++i)
        (pool.objects[pool.active[i]].iPlayer == 0 ? s.own : s.others) += 1;
    return s;
}

// The units of player 0 and of the others killed so far, from the unit types' counters.
Sides Kills() {
    Sides s;
    for (LONG id = 1; pObjInfo && id < kKdfMaxEntries; ++id) {
        const QResource* type = g_kdf.Slot(id).object;
        if (!type || type->kind != KIND_UNIT) continue;
        const WORD* c = pObjInfo + id * kCounters;
        s.own += c[kCounterKilled];
        for (int p = 1; p < kPlayerCount; ++p)
            s.others += c[kCounterKilled + p];
    }
    return s;
}

}  // namespace

TEST(TitleBattle, TheProgramPlaysThreeMinutesOfTheBattleAndExitsCleanly) {
    Harness h;
    sample::InstallTree(h);
    RasterSkip skip;
    EXPECT_EQ(program::WaitStatus(program::Start(h, std::to_string(kThreeMinutes).c_str())), 0);
    const std::string err = h.ReadFile("stderr.txt");
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err.substr(0, 2000);
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err.substr(0, 2000);
}

// The bright pixels of the battle's effects: the fireballs' and blasts' fire, and the beams'
// white-blue bolts, which nothing else of the valley reaches.
bool EffectLight(Rgb c) {
    return (c.r >= 240 && c.g >= 100 && c.b <= 140) || (c.b >= 240 && c.g >= 200 && c.r >= 160);
}

// The rows of the scene between the credits' lines at the top and the logos at the bottom.
constexpr int kSceneTop = 50, kSceneBottom = 390;

// Thirty seconds in, drawn: the armies fight at the ford, both teams' colours show, and so do
// the fire and bolts of their shots. The team tints are counted apart from the effects' light,
// whose yellow would pass for gold.
TEST(TitleBattle, ThirtySecondsInBothTeamsShowAtTheFord) {
    Harness h;
    sample::InstallTree(h);
    ASSERT_EQ(program::WaitStatus(program::Start(h, "1920", "battle.png")), 0);
    const colours::Image shot = colours::FromPng(h.Path("battle.png"));
    ASSERT_EQ(shot.width, 640);
    const auto team = [](bool (*tint)(Rgb)) { return [tint](Rgb c) { return tint(c) && !EffectLight(c); }; };
    const long gold = colours::Count(shot, 0, kSceneTop, 640, kSceneBottom, team(colours::TeamGold));
    const long red = colours::Count(shot, 0, kSceneTop, 640, kSceneBottom, team(colours::TeamRed));
    const long effects = colours::Count(shot, 0, kSceneTop, 640, kSceneBottom, EffectLight);
    EXPECT_GE(gold, 20);
    EXPECT_GE(red, 20);
    EXPECT_GE(effects, 30);
    std::printf("title battle at 30 s: %ld gold, %ld red and %ld effect pixels\n", gold, red, effects);
}

TEST(TitleBattle, BothSidesFireAndFallAndTheSpawnsStopWhenTheSidesAreEvenAndCrowded) {
    Harness h;
    RasterSkip skip;
    AttractWorld world(h, MURROX_INSTALL_TREE);
    ASSERT_TRUE(world.Running());
    const Sides start = UnitCounts();
    EXPECT_EQ(start.own, 8);
    EXPECT_EQ(start.others, 8);
    // The projectiles seen in flight, by player, counted once per flight.
    Sides shots;
    std::set<WORD> flying;
    bool crowded = false, crowdedTickSpawnedNothing = false;
    int frames = 0, ticks = 0, peak = 0, widest = 0, firstCrowd = 0;
    for (; frames < kThreeMinutes; ++frames) {
        const Sides before = UnitCounts();
        const float clock = g_titleBattleClock;
        if (!AttractWorld::Frame()) break;
        const Sides after = UnitCounts();
        // A spawn tick ran when the battle's clock went back: it adds to the weaker side, so the
        // sides stay within a few units of each other however the fight goes.
        if (g_titleBattleClock < clock) {
            ++ticks;
            widest = std::max(widest, std::abs(after.own - after.others));
            if (before.own == before.others && before.own + before.others >= kCrowd) {
                if (!crowded) firstCrowd = frames;
                crowded = true;
                crowdedTickSpawnedNothing = crowdedTickSpawnedNothing || (after.own <= before.own && after.others <= before.others);
            }
        }
        peak = std::max(peak, after.own + after.others);
        std::set<WORD> now;
        const auto& pool = g_procMan.projectiles;
        for (LONG i = 0; pool.objects && i < pool.count; ++i) {
            const QProjectile& p = pool.objects[pool.active[i]];
            if (!(p.prjFlags & PRJ_LAUNCHED)) continue;
            now.insert(p.poolIndex);
            if (!flying.count(p.poolIndex)) (p.iPlayer == 0 ? shots.own : shots.others) += 1;
        }
        flying = now;
    }
    EXPECT_EQ(frames, kThreeMinutes);
    EXPECT_GT(shots.own, 0);
    EXPECT_GT(shots.others, 0);
    const Sides killed = Kills();
    EXPECT_GT(killed.own, 0);
    EXPECT_GT(killed.others, 0);
    EXPECT_GE(ticks, kThreeMinutes / 64 / 2 - 1);
    EXPECT_LE(widest, 3);
    // The spawns outpace the losses until the sides are even and together a crowd; a tick then
    // spawns nothing.
    EXPECT_TRUE(crowded) << "at most " << peak << " units";
    EXPECT_TRUE(crowdedTickSpawnedNothing);
    std::printf("title battle: %d spawn ticks, at most %d units, even and crowded first at frame %d, %d and %d shots, "
                "%d and %d units lost\n",
                ticks, peak, firstCrowd, shots.own, shots.others, killed.own, killed.others);
}
