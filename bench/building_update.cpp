// The buildings' update as the object pass runs it, with mining buildings that look for their
// resource sources every frame. The world comes from a fixed seed of the host's generator, so
// that the figures compare across commits:
//   - 256 buildings of player 0, each a mining building (gatherRange 30, mineTime 3.0, metal 5)
//     with two idle slaves (the player's slaves raised to cover them); half of them stand where
//     resource statics lie within their range, half where none does;
//   - 1,024 resource statics (the whole static pool) of 500 metal each, scattered over the first
//     half of the map;
//   - flat ground, frames of 1/60 s.
// Each benchmark iteration runs the object pass's building walk once, every building's Update; the
// setup stays outside. The output ends with one line of the time per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "bench/last_line_reporter.h"
#include "host/api.h"
#include "host/null/null_driver.h"
#include "levels/level.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/object_pass.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/file_out.h"
#include "tools/writers/kdf_writer.h"
#include "units/building.h"
#include "units/player.h"
#include "units/static_obj.h"
#include "world/terrain.h"

namespace {

constexpr unsigned kSeed = 2026;
constexpr int kBuildings = 256;
constexpr int kStatics = kStaticPool;
constexpr LONG kChromeId = 1;
constexpr LONG kMineId = 2;
constexpr LONG kOreId = 3;
constexpr float kFrame = 1.0f / 60.0f;

std::string g_folder;
double g_usPerFrame = 0;

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

KdfWriter Archive() {
    KdfWriter w;
    w.Add(kChromeId, KIND_DA, "DASysChrome", "", DARecord(DASource()));
    ByteWriter mine;
    MenuFields menu;
    menu.flags = 0x1Fu << 24;
    WriteMenuPart(mine, menu);
    ModelTypeFields hall;
    hall.radius = 2;
    hall.halfExtents[0] = hall.halfExtents[2] = 1.4f;
    hall.hitPoints = 100;
    WriteModelTypePart(mine, hall, "");
    WritePlayerObjPart(mine, PlayerObjFields());
    BuildingTypeFields work;
    work.gatherRange = 30;
    work.mineTime = 3.0f;
    work.mineAmount[2] = 5;
    WriteBuildingTypePart(mine, work);
    w.Add(kMineId, KIND_BUILDING, "Mine", "", mine);
    ByteWriter ore;
    MenuFields oreMenu;
    oreMenu.flags = MENU_RESOURCE_SOURCE;
    oreMenu.cost[2] = 500;
    WriteMenuPart(ore, oreMenu);
    ModelTypeFields rock;
    rock.radius = 1;
    rock.hitPoints = 10;
    WriteModelTypePart(ore, rock, "");
    WriteDefaultKindPart(ore, KIND_STATIC);
    w.Add(kOreId, KIND_STATIC, "Ore", "", ore);
    return w;
}

void ReleaseAll() {
    g_procMan.Release();
    g_kdf.Reset();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// The world above, made once and left to the end of the program.
void MakeWorld() {
    static bool made = [] {
        g_folder = EnterBenchWorld(Archive());
        g_players[0].nSlavesTotal = 2 * kBuildings;
        std::atexit(ReleaseAll);
        host::srand(kSeed);
        SpawnInfo ore;
        ore.defId = static_cast<DWORD>(kOreId);
        ore.player = kPlayerNobody;
        for (int i = 0; i < kStatics; ++i) {
            QStatic* s = g_procMan.CreateStatic(ore);
            if (!s) std::abort();
            s->SetPosition({RandIn(20, 240), 0, RandIn(20, 490)}, 1);
        }
        SpawnInfo mine;
        mine.defId = static_cast<DWORD>(kMineId);
        for (int i = 0; i < kBuildings; ++i) {
            QBuilding* b = g_procMan.CreateBuilding(mine);
            if (!b || b->TakeSlaves(2) != 1) std::abort();
            // Half among the statics, half beyond their reach.
            const float x = i % 2 == 0 ? RandIn(30, 230) : RandIn(300, 490);
            b->SetPosition({x, 0, RandIn(30, 480)}, 1);
        }
        g_frameTime = kFrame;
        return true;
    }();
    (void)made;
}

void (*BuildingWalk())() {
    for (const ObjectPassStep& step : kObjectPassSteps)
        if (std::string(step.name) == "update buildings") return step.run;
    std::abort();
}

}  // namespace

static void BM_BuildingUpdate(benchmark::State& state) {
    MakeWorld();
    void (*walk)() = BuildingWalk();
    for (auto _ : state) walk();
    state.counters["buildings"] = benchmark::Counter(static_cast<double>(g_procMan.buildings.count));
}
BENCHMARK(BM_BuildingUpdate)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    LastLineReporter reporter([](const std::string& name, double us) {
        if (name == "BM_BuildingUpdate") g_usPerFrame = us;
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("building update: %d buildings, %d statics; %.1f us/frame\n", kBuildings, kStatics, g_usPerFrame);
    return 0;
}
