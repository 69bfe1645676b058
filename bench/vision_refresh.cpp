// One two-second window of the vision cycle, as the frame runs it, with 600 objects on the map.
// The world comes from a fixed seed of the host's generator, so that the figures compare across
// commits:
//   - the game's 512 x 512 map: a writer-made terrain of flat ground with a 91 x 91 map picture,
//     and the minimap initialised at 640 x 480 x 16 on the null host;
//   - 480 units and 120 buildings at random points inside the 16-cell border: 400 units and 100
//     buildings of the local player 0, 70 units and 20 buildings of player 1, 10 units of player
//     4; unit vision 15 to 40, building vision 20 to 50; every unit seen by the local side, and
//     one object in ten under attack, set again before each window.
// Timed: the four half-second ticks of one window. On each tick every local object whose pool
// index modulo 3 equals the tick count modulo 4 reveals its vision at its centre through the
// objects' reveal step; after the fourth tick the frame's refresh (the objects drawn into the
// working picture, its copy onto the shown one, the vision map into its copy, a fresh vision
// map). Each part is also timed alone. The output ends with the line "vision refresh: 600
// objects (500 local), 2-s window X us: reveals R us (C calls), refresh D us".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/last_line_reporter.h"
#include "host/api.h"
#include "host/null/null_driver.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "tools/mrxdata/game_setup.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/interface_writer.h"
#include "tools/writers/kdf_writer.h"
#include "tools/writers/terrain_writer.h"
#include "ui/minimap.h"
#include "ui/vision_map.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit.h"
#include "units/vision_reveal.h"
#include "world/terrain.h"

namespace {

constexpr unsigned kSeed = 2039;
constexpr int kLocalUnits = 400, kEnemyUnits = 70, kNeutralUnits = 10;
constexpr int kLocalBuildings = 100, kEnemyBuildings = 20;
constexpr int kObjects = kLocalUnits + kEnemyUnits + kNeutralUnits + kLocalBuildings + kEnemyBuildings;
constexpr int kTicks = 4;
constexpr LONG kChromeId = 1, kUnitId = 2, kBuildingId = 3, kMapId = 4, kWorkId = 5, kShownId = 6, kTerrainId = 7;
constexpr DWORD kEveryPlayer = 0x1Fu << MENU_PLAYER_SHIFT;
constexpr double kFrameUs = 1e6 / 60.0;

struct Figures {
    double windowUs = 0, revealsUs = 0, refreshUs = 0;
    long calls = 0;  // Reveal calls in one window
    long cells = 0;  // cells seen at the window's end
};
Figures g_figures;
std::string g_folder;
std::vector<QGameObj*> g_objects;

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

ByteWriter Owned(const ModelTypeFields& t, bool unit) {
    ByteWriter w;
    MenuFields menu;
    menu.flags = kEveryPlayer;
    WriteMenuPart(w, menu);
    WriteModelTypePart(w, t, "");
    WritePlayerObjPart(w, PlayerObjFields());
    if (unit)
        WriteUnitTypePart(w, UnitTypeFields());
    else
        WriteBuildingTypePart(w, BuildingTypeFields());
    return w;
}

ByteWriter Bitmap(uint32_t flags, Picture picture) {
    BitmapSource b;
    b.flags = flags;
    b.picture = std::move(picture);
    return BitmapRecord(b);
}

KdfWriter Archive() {
    KdfWriter w;
    w.Add(kChromeId, KIND_DA, "DASysChrome", "", DARecord(DASource()));
    ModelTypeFields unit;
    unit.radius = 1;
    unit.centreHeight = 1;
    unit.hitPoints = 100;
    w.Add(kUnitId, KIND_UNIT, "Scout", "", Owned(unit, true));
    ModelTypeFields hall = unit;
    hall.radius = 3;
    hall.hitPoints = 400;
    w.Add(kBuildingId, KIND_BUILDING, "Hall", "", Owned(hall, false));
    w.Add(kMapId, KIND_BITMAP, "BMPMapBench", "",
          Bitmap(0, NoisePicture(91, 91, {40, 110, 40}, {150, 130, 80}, kSeed)));
    const Picture frame = CheckerPicture(96, 96, {0, 0, 0}, {0, 0, 0}, 1);
    w.Add(kWorkId, KIND_BITMAP, "BMPSysMiniMap", "", Bitmap(1, frame));
    w.Add(kShownId, KIND_BITMAP, "BMPSysMiniMapBack", "", Bitmap(1, frame));
    TerrainSource t;
    t.mapBitmap = static_cast<uint32_t>(kMapId);
    AddTerrainMesh(t, FlatGroundMesh("land", 0, 0, 512, 512, 0, 64), 0x0B);
    w.Add(kTerrainId, KIND_TERRAIN, "TERRBench", "", TerrainRecord(t));
    return w;
}

void ReleaseAll() {
    miniMapMan.Release();
    g_procMan.Release();
    g_kdf.Reset();
    ReleaseGameDisplay();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

template <typename T>
void Spawn(T* (QProcMan::*create)(const SpawnInfo&), LONG type, BYTE player, int count, float visionLo, float visionHi) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(type);
    s.player = player;
    for (int i = 0; i < count; ++i) {
        T* o = (g_procMan.*create)(s);
        if (!o) std::abort();
        o->SetPosition({RandIn(16, 496), 0, RandIn(16, 496)}, 1);
        o->vision = static_cast<LONG>(RandIn(visionLo, visionHi));
        o->poFlags |= PO_SEEN_LOCAL;
        g_objects.push_back(o);
    }
}

// The world above, made once and left to the end of the program.
void MakeWorld() {
    static bool made = [] {
        g_folder = EnterBenchFolder();
        if (!CreateGameDisplay(GameDisplayRequest{})) std::abort();
        static std::vector<BYTE> maps(3 * static_cast<size_t>(kVisionMapSize) * kVisionMapSize, 0);
        g_visionMap = maps.data();
        g_visionCopy = g_visionMap + kVisionMapSize * kVisionMapSize;
        g_exploredMap = g_visionCopy + kVisionMapSize * kVisionMapSize;
        static std::vector<WORD> counters(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters, 0);
        pObjInfo = counters.data();
        for (int i = 0; i < kPlayerCount; ++i) {
            g_players[i].Init();
            g_players[i].index = i;
        }
        g_sysInfo.localPlayer = 0;
        g_pCurPlayer = &g_players[0];
        g_bTitleMode = 0;
        if (!Archive().Write("BENCH") || g_kdf.Open("BENCH") != 1 || g_procMan.Init() != 1) std::abort();
        if (miniMapMan.Init() != 1) std::abort();
        auto* terrain = dynamic_cast<QTerrain*>(g_kdf.LoadObject(kTerrainId, 1));
        if (!terrain || !terrain->mapBitmap) std::abort();
        g_pTerrain = terrain;
        std::atexit(ReleaseAll);
        host::srand(kSeed);
        Spawn(&QProcMan::CreateUnit, kUnitId, 0, kLocalUnits, 15, 40);
        Spawn(&QProcMan::CreateUnit, kUnitId, 1, kEnemyUnits, 15, 40);
        Spawn(&QProcMan::CreateUnit, kUnitId, 4, kNeutralUnits, 15, 40);
        Spawn(&QProcMan::CreateBuilding, kBuildingId, 0, kLocalBuildings, 20, 50);
        Spawn(&QProcMan::CreateBuilding, kBuildingId, 1, kEnemyBuildings, 20, 50);
        return true;
    }();
    (void)made;
}

// One object in ten under attack again, as the window before left them.
void MarkAttacked() {
    for (size_t i = 0; i < g_objects.size(); i += 10)
        if (auto* o = dynamic_cast<QPlayerGameObj*>(g_objects[i])) o->poFlags |= PO_UNDER_ATTACK;
}

// The four half-second ticks: on each, a third of the local objects reveal by their pool index.
void Ticks() {
    for (int t = 0; t < kTicks; ++t) {
        g_bHalfSecondTick = 1;
        g_halfSecondCount += 1;
        for (QGameObj* o : g_objects)
            RevealOnTick(o, o->vision);
        g_bHalfSecondTick = 0;
    }
}

void Refresh() {
    RefreshMiniMap(true);
}

// One window counted, untimed: the Reveal calls (traced) and the cells seen at its end.
void Count() {
    MarkAttacked();
    host::ClearTrace();
    host::SetTracing(true);
    Ticks();
    host::SetTracing(false);
    g_figures.calls = 0;
    for (const std::string& l : host::TraceLines())
        g_figures.calls += l.rfind("QMiniMapMan::Reveal(", 0) == 0;
    host::ClearTrace();
    g_figures.cells = 0;
    for (int i = 0; i < kVisionMapSize * kVisionMapSize; ++i)
        g_figures.cells += g_visionMap[i] != 0;
    Refresh();
}

}  // namespace

static void BM_VisionWindow(benchmark::State& state) {
    MakeWorld();
    for (auto _ : state) {
        state.PauseTiming();
        MarkAttacked();
        state.ResumeTiming();
        Ticks();
        Refresh();
    }
}
BENCHMARK(BM_VisionWindow)->Unit(benchmark::kMicrosecond);

static void BM_VisionReveals(benchmark::State& state) {
    MakeWorld();
    for (auto _ : state) {
        Ticks();
        state.PauseTiming();
        MarkAttacked();
        Refresh();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VisionReveals)->Unit(benchmark::kMicrosecond);

static void BM_VisionRefresh(benchmark::State& state) {
    MakeWorld();
    for (auto _ : state) {
        state.PauseTiming();
        MarkAttacked();
        Ticks();
        state.ResumeTiming();
        Refresh();
    }
}
BENCHMARK(BM_VisionRefresh)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MakeWorld();
    Count();
    LastLineReporter reporter([](const std::string& name, double us) {
        if (name == "BM_VisionWindow") g_figures.windowUs = us;
        if (name == "BM_VisionReveals") g_figures.revealsUs = us;
        if (name == "BM_VisionRefresh") g_figures.refreshUs = us;
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const Figures& f = g_figures;
    const double worst = f.refreshUs + f.revealsUs / 3.0;
    std::printf("vision window: seed %u, %ld cells seen; the refresh tick (the refresh and a third of the reveals) "
                "%.1f us, %.1f%% of a 60 Hz frame\n",
                kSeed, f.cells, worst, 100.0 * worst / kFrameUs);
    std::printf("vision refresh: %d objects (%d local), 2-s window %.1f us: reveals %.1f us (%ld calls), refresh %.1f us\n",
                kObjects, kLocalUnits + kLocalBuildings, f.windowUs, f.revealsUs, f.calls, f.refreshUs);
    return 0;
}
