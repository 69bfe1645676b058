// Two runs of the game loop (tests/shell/scripted_run.h) with buildings at work on the fixture's
// flat level ground: a mine raised on its site by a builder, blinking green while it grows, that
// then mines the ore beside it and produces bolts; and a hatchery that clones six units at once,
// which come out next to it and walk away. Their pictures are written to the build folder.
#include "tests/shell/scripted_run.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "objects/proc_man.h"
#include "ui/stats.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/shell/game_world.h"
#include "units/building.h"
#include "units/building_site.h"
#include "units/occupancy.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/static_obj.h"
#include "ui/vision_map.h"
#include "world/terrain.h"

namespace {

constexpr D3DVECTOR kSite = {100, 0, 100};

struct BuildingRun : ScriptedRun {
    void SetUp() override {
        ScriptedRun::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(GameWorld::LoadLevelInSight(), nullptr);
        GameWorld::PlaceCamera({100, 34, 70}, {0, -1, 0.85f});
    }
    // Turns of the game loop for that many milliseconds of the fake clock, `each` after every turn.
    template <typename F>
    void RunFor(double ms, F&& each) {
        const double end = NowMs() + ms;
        while (NowMs() < end) {
            ASSERT_TRUE(GameLoopTurn());
            each();
        }
    }
    void RunFor(double ms) {
        RunFor(ms, [] {});
    }
    // The flags of the cells of the footprint's square (radius r, the ring with it) about the point.
    static std::vector<WORD> Footprint(const D3DVECTOR& at, LONG r) {
        std::vector<WORD> out;
        for (LONG z = -r - 1; z <= r + 1; ++z)
            for (LONG x = -r - 1; x <= r + 1; ++x)
                out.push_back(g_pTerrain->cellFlags[(static_cast<LONG>(at.z) + z) * 512 + static_cast<LONG>(at.x) + x]);
        return out;
    }
    static WORD CellAt(const D3DVECTOR& p) {
        return g_pTerrain->cellFlags[static_cast<LONG>(p.z) * 512 + static_cast<LONG>(p.x)];
    }
    // The last picture at the object's place on the screen, as 8-bit channels.
    static Rgb ShownAt(const QGameObj* o) {
        const POINT p = OnScreen(o);
        const WORD c = Shown(p.x, p.y);
        return {static_cast<uint8_t>((c >> 11) << 3), static_cast<uint8_t>(((c >> 5) & 0x3F) << 2),
                static_cast<uint8_t>((c & 0x1F) << 3)};
    }
    static void Picture(const std::string& name) {
        std::filesystem::create_directories(MURROX_TEST_PICTURES);
        EXPECT_TRUE(host::null::Current()->WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/" + name));
    }
};

}  // namespace

TEST_F(BuildingRun, AMineGrowsOnItsSiteThenMinesTheOreAndProducesBolts) {
    ASSERT_EQ(CanBuildAt(kSite), 1);
    // The site as the placement click makes it, and a builder sent to raise it.
    QBuilding* mine = GameWorld::Building(fixture::kBuildingMine, 0, {300, 0, 300});
    QUnit* builder = GameWorld::Unit(fixture::kUnitBox, 0, {96, 0, 96});
    ASSERT_TRUE(mine && builder);
    builder->DropToTerrain(1);
    builder->Build(mine, kSite);
    ASSERT_EQ(builder->pSite, mine);
    const double limit = NowMs() + 5000.0;
    while (mine->pConstructor != builder && NowMs() < limit) ASSERT_TRUE(GameLoopTurn());
    ASSERT_EQ(mine->pConstructor, builder) << "the builder has arrived and begun";
    EXPECT_LE(PlanarDistance(mine->vPos, kSite), 2.0f);
    const std::vector<WORD> marked = Footprint(mine->vPos, mine->def->occupancyRadius);

    // The growth: green on the frames the blink shows, for the build time.
    bool blinkShot = false;
    const double begun = NowMs();
    RunFor(fixture::kMineBuildTime * 1000.0 + 200.0, [&] {
        if (blinkShot || mine->bBlinkOn != 1 || NowMs() < begun + 2000.0) return;
        blinkShot = true;
        Picture("building_site.png");
        const Rgb c = ShownAt(mine);
        EXPECT_GT(c.g, 30) << "the site is drawn";
        EXPECT_LT(c.r, c.g / 4);
        EXPECT_LT(c.b, c.g / 4);
    });
    EXPECT_TRUE(blinkShot);
    // The growth adds its hit points in steps of 11 (10 and the 1 of its rounding), one a second
    // over the build time; the builder's work ends at the build time, a frame before the tenth.
    EXPECT_GE(mine->hitpoints, 99);
    EXPECT_LE(mine->hitpoints, 100);
    EXPECT_EQ(mine->armor, 50);
    // The builder has stepped out beside the finished mine.
    EXPECT_EQ(mine->pConstructor, nullptr);
    EXPECT_EQ(builder->pSite, nullptr);
    EXPECT_EQ(builder->owner, nullptr);
    RunFor(100);
    Picture("building_done.png");
    const Rgb done = ShownAt(mine);
    // Timber brown, no longer tinted.
    EXPECT_GT(done.r, 30);
    EXPECT_GT(done.r, done.g);
    EXPECT_GT(done.g, done.b);

    // The work: four slaves, two of them on the bolts, and an ore 10 away.
    QStatic* ore = GameWorld::Static(fixture::kStaticOre, {110, 0, 100});
    ASSERT_NE(ore, nullptr);
    ASSERT_EQ(mine->TakeSlaves(4), 1);
    ASSERT_EQ(mine->AddProdProjSlaves(static_cast<DWORD>(fixture::kProjectileBolt), 2), 1);
    QPlayer& owner = g_players[0];
    const LONG metal = owner.resAmount[2], gained = owner.resGained[2];
    // The sampler turns the gains into a rate every second; held off, the total stays readable.
    g_statsTimers[6] = -1.0e6f;
    int cycles = 0, ticks = 0;
    LONG seenMetal = metal;
    float lastWork = mine->workTime;
    RunFor(20000.0, [&] {
        if (owner.resAmount[2] != seenMetal) {
            EXPECT_EQ(owner.resAmount[2], seenMetal + 10);
            seenMetal = owner.resAmount[2];
            ++cycles;
        }
        if (mine->workTime < lastWork) ++ticks;
        lastWork = mine->workTime;
    });
    EXPECT_GE(cycles, 3);
    EXPECT_GE(ticks, 18);
    EXPECT_EQ(owner.resAmount[2], metal + 10 * cycles);
    EXPECT_EQ(owner.resGained[2], gained + 10 * cycles);
    EXPECT_EQ(ore->amounts[2], 500 - 10 * cycles);
    auto* bolt = dynamic_cast<QProjectileType*>(g_kdf.LoadObject(fixture::kProjectileBolt, 0));
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->CountOwned(0), 3 * (2 * ticks / 5));
    EXPECT_EQ(pObjInfo[fixture::kProjectileBolt * kObjInfoCounters + kCounterSetPlayer], 3 * (2 * ticks / 5));
    EXPECT_NE(std::find(owner.bProjectiles, owner.bProjectiles + owner.nBProjectiles, bolt),
              owner.bProjectiles + owner.nBProjectiles);
    EXPECT_EQ(Footprint(mine->vPos, mine->def->occupancyRadius), marked);
    EXPECT_NE(CellAt(mine->vPos) & CELL_OCCUPIED, 0);
}

TEST_F(BuildingRun, AHatcheryClonesSixUnitsThatComeOutNextToItAndWalkAway) {
    QBuilding* hatchery = GameWorld::Building(fixture::kBuildingHatchery, 0, kSite);
    ASSERT_NE(hatchery, nullptr);
    hatchery->DropToTerrain(1);
    MarkOccupancy(hatchery->vPos.x, hatchery->vPos.y, hatchery->vPos.z, hatchery->def->occupancyRadius);
    hatchery->instFlags |= OBJ_OCCUPANCY_MARKED;
    const std::vector<WORD> marked = Footprint(hatchery->vPos, hatchery->def->occupancyRadius);
    QUnit* unit = GameWorld::Unit(fixture::kUnitBox, 0, {256, 20, 256});
    ASSERT_NE(unit, nullptr);
    unit->oFlags |= OF_INACTIVE;
    QPlayer& owner = g_players[0];
    owner.resAmount[0] = 25;
    hatchery->bFlags |= BF_SIX_PACK;
    // The headless game loads its sounds without DirectSound, and so without their names: the
    // ready sound takes its name for the trace.
    QSound* ready = g_evSounds[0];
    ASSERT_NE(ready, nullptr);
    if (!ready->name) ready->name = QResource::CopyString(kEventSoundNames[0]);
    const LONG cost[5] = {10, 0, 0, 0, 0};
    host::ClearTrace();
    hatchery->BeginClone(unit, 2.0f, cost);
    ASSERT_EQ(hatchery->pUnitToClone, unit);
    RunFor(2300);
    EXPECT_EQ(hatchery->pUnitToClone, nullptr);
    std::vector<QUnit*> clones;
    for (LONG i = 0; i < g_procMan.units.count; ++i) clones.push_back(&g_procMan.units.objects[g_procMan.units.active[i]]);
    ASSERT_EQ(clones.size(), 6u);
    for (QUnit* u : clones) {
        EXPECT_EQ(u->oFlags & OF_INACTIVE, 0u);
        EXPECT_EQ(u->owner, nullptr);
        EXPECT_EQ(CellAt(u->vPos) & CELL_OCCUPIED, 0);
        EXPECT_EQ(u->uFlags & UF_AIFREE, UF_AIFREE);
    }
    EXPECT_EQ(owner.resAmount[0], 15);
    EXPECT_EQ(traced::Calls({"EVSOUND_Play(SNDEvUnitReady)"}).size(), 1u);
    Picture("building_clones.png");

    // Each walks 25 on, away from the hatchery.
    std::vector<D3DVECTOR> goals;
    for (QUnit* u : clones) {
        D3DVECTOR away = {u->vPos.x - hatchery->vPos.x, 0, u->vPos.z - hatchery->vPos.z};
        const float n = std::sqrt(away.x * away.x + away.z * away.z);
        ASSERT_GT(n, 0.0f);
        goals.push_back({u->vPos.x + 25 * away.x / n, u->vPos.y, u->vPos.z + 25 * away.z / n});
        u->SetMoveDest(goals.back());
    }
    RunFor(12000);
    for (size_t i = 0; i < clones.size(); ++i) {
        const float dx = clones[i]->vPos.x - goals[i].x, dz = clones[i]->vPos.z - goals[i].z;
        EXPECT_LT(std::sqrt(dx * dx + dz * dz), 2.0f) << i;
    }
    Picture("building_walked.png");
    EXPECT_EQ(Footprint(hatchery->vPos, hatchery->def->occupancyRadius), marked);
}
