// The computer players' grids on the full 512 x 512 map: the strength grid's rebuild, its refresh
// of one cell (timed as whole sweeps of 256 refreshes at a frame time of 0.02 s, so that each
// sweep's closing sorts count), the AI cell order's sort and the presence scan. The world comes
// from a fixed seed of the host's generator, so that the figures compare across commits:
//   - 500 units of the five players, 100 each, with ratings;
//   - 200 buildings of the five players with importances;
//   - 300 statics holding resources;
//   - flat ground.
// The type records are made by the project's writers before the timed loops. The output ends
// with one line of the figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "bench/last_line_reporter.h"
#include "host/api.h"
#include "levels/ai_grid.h"
#include "levels/grid_man.h"
#include "levels/level.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/kdf_writer.h"
#include "units/building.h"
#include "units/player.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace {

constexpr unsigned kSeed = 2027;
constexpr int kUnits = 500;
constexpr int kBuildings = 200;
constexpr int kStatics = 300;
constexpr LONG kChromeId = 1;
constexpr LONG kUnitId = 2;
constexpr LONG kBuildingId = 3;
constexpr LONG kStaticId = 4;

std::string g_folder;
double g_rebuildUs = 0, g_sweepUs = 0, g_sortUs = 0, g_presenceUs = 0;

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

// A type record of the kind: the menu part (every player's), the numbers and the kind's default part.
ByteWriter TypeRecord(DWORD kind, float radius, int32_t hitPoints, int32_t armour, int32_t food = 0) {
    ByteWriter out;
    MenuFields menu;
    menu.flags = 0x1Fu << 24;
    if (kind == KIND_STATIC) {
        menu.flags |= MENU_RESOURCE_SOURCE;
        menu.cost[0] = food;
    }
    WriteMenuPart(out, menu);
    ModelTypeFields t;
    t.radius = radius;
    t.halfExtents[0] = t.halfExtents[2] = radius;
    t.hitPoints = hitPoints;
    t.armour = armour;
    WriteModelTypePart(out, t, "");
    WriteDefaultKindPart(out, kind);
    return out;
}

KdfWriter Archive() {
    KdfWriter w;
    w.Add(kChromeId, KIND_DA, "DASysChrome", "", DARecord(DASource()));
    w.Add(kUnitId, KIND_UNIT, "Soldier", "", TypeRecord(KIND_UNIT, 1, 100, 20));
    w.Add(kBuildingId, KIND_BUILDING, "Hall", "", TypeRecord(KIND_BUILDING, 3, 400, 100));
    w.Add(kStaticId, KIND_STATIC, "Grain", "", TypeRecord(KIND_STATIC, 1, 10, 0, 300));
    return w;
}

void ReleaseAll() {
    gridMan.Release();
    g_procMan.Release();
    g_kdf.Reset();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

D3DVECTOR Anywhere() {
    return {RandIn(1, 511), 0, RandIn(1, 511)};
}

// The world above, made once and left to the end of the program.
void MakeWorld() {
    static bool made = [] {
        g_folder = EnterBenchWorld(Archive());
        if (gridMan.Init() != 1) std::abort();
        std::atexit(ReleaseAll);
        host::srand(kSeed);
        for (int i = 0; i < kUnits; ++i) {
            SpawnInfo s;
            s.defId = static_cast<DWORD>(kUnitId);
            s.player = static_cast<BYTE>(i % kPlayerCount);
            QUnit* u = g_procMan.CreateUnit(s);
            if (!u) std::abort();
            u->SetPosition(Anywhere(), 1);
            u->airAttack = host::rand() % 10;
            u->grndAttack = host::rand() % 20;
        }
        for (int i = 0; i < kBuildings; ++i) {
            SpawnInfo s;
            s.defId = static_cast<DWORD>(kBuildingId);
            s.player = static_cast<BYTE>(i % kPlayerCount);
            QBuilding* b = g_procMan.CreateBuilding(s);
            if (!b) std::abort();
            b->SetPosition(Anywhere(), 1);
            b->importance = host::rand() % 50;
        }
        for (int i = 0; i < kStatics; ++i) {
            SpawnInfo s;
            s.defId = static_cast<DWORD>(kStaticId);
            QStatic* o = g_procMan.CreateStatic(s);
            if (!o) std::abort();
            o->SetPosition(Anywhere(), 1);
        }
        gridMan.InitialUpdate();
        return true;
    }();
    (void)made;
}

}  // namespace

static void BM_InitialUpdate(benchmark::State& state) {
    MakeWorld();
    for (auto _ : state) gridMan.InitialUpdate();
}
BENCHMARK(BM_InitialUpdate)->Unit(benchmark::kMicrosecond);

static void BM_Sweep(benchmark::State& state) {
    MakeWorld();
    g_frameTime = kGridRefreshPeriod;
    for (auto _ : state)
        for (int i = 0; i < kAIGridCells; ++i) gridMan.Update();
    g_frameTime = 0;
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMicrosecond);

static void BM_SortCells(benchmark::State& state) {
    MakeWorld();
    for (auto _ : state) {
        std::iota(gridMan.aiOrder, gridMan.aiOrder + kAIGridCells, 0u);
        AIGrid_SortCells();
    }
}
BENCHMARK(BM_SortCells)->Unit(benchmark::kMicrosecond);

static void BM_ScanPlayersPresent(benchmark::State& state) {
    MakeWorld();
    for (auto _ : state) AI_ScanPlayersPresent();
}
BENCHMARK(BM_ScanPlayersPresent)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    LastLineReporter reporter([](const std::string& name, double us) {
        if (name == "BM_InitialUpdate") g_rebuildUs = us;
        if (name == "BM_Sweep") g_sweepUs = us;
        if (name == "BM_SortCells") g_sortUs = us;
        if (name == "BM_ScanPlayersPresent") g_presenceUs = us;
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("ai grids: %d objects; rebuild %.1f us, refresh %.2f us/cell, sweep %.1f us, cell sort %.1f us, "
                "presence %.2f us\n",
                kUnits + kBuildings + kStatics, g_rebuildUs, g_sweepUs / kAIGridCells, g_sweepUs, g_sortUs,
                g_presenceUs);
    return 0;
}
