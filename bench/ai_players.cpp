// The computer players' controllers alone. The world comes from a fixed seed of the host's
// generator on the tests' fixture level ground: two computer players with 150 units each (120
// fighters, 10 workers, 10 casters, 10 wanderers) and 20 buildings each around their bases, and a
// local player with 60 units and 20 buildings over 12 cells, every building of importance 20;
// gridMan rebuilt by InitialUpdate.
//
// Timed: windows of 600 frames of 1/30 s. Each frame runs the controllers of players 1 and 2, then
// every unit's controller in pool order; nothing else of the frame. Outside the timing the order
// queue is emptied after each frame without running, and the world is built again before each
// window. Then single calls of timers 0, 3, 5 and 6 of player 1 are timed on a fresh world, each
// from the same state on a cell where the step acts.
// The output ends with the line "ai players: 2 x 150 units; frame X us (players Y us, units Z us);
// timer 0 A us, timer 3 B us, timer 5 C us, timer 6 D us".
// The tests' world first: the test framework's headers must come before the host's names.
#include "tests/levels/ai_units_world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/last_line_reporter.h"
#include "levels/ai_grid.h"
#include "levels/net_session.h"
#include "shell/frame.h"
#include "tests/fixtures/caster_types.h"
#include "tests/fixtures/game_archive.h"

namespace {

constexpr unsigned kSeed = 2026;
constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kTimerCalls = 200;
constexpr D3DVECTOR kBases[3] = {{256, 0, 120}, {130, 0, 380}, {380, 0, 380}};

struct Figures {
    double frameUs = 0, playersUs = 0, unitsUs = 0;
    double timerUs[7] = {};
};
Figures g_figures;

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

D3DVECTOR Around(const D3DVECTOR& c, float r) {
    return {c.x + RandIn(-r, r), 0, c.z + RandIn(-r, r)};
}

void Place(LONG type, BYTE player, const D3DVECTOR& at) {
    if (!OrderWorld::Place(type, player, at)) std::abort();
}

// The world of the seed; gridMan rebuilt and the computer players marked, as a level's load
// leaves them. The buildings weigh 20, as the frame run's do: a building of importance 0 draws no
// garrison and no wave, and the two timers would time an early return.
void BuildWorld() {
    auto* building = dynamic_cast<Q3DObject*>(g_kdf.LoadRecord(fixture::kBuildingAnt, 1, KIND_BUILDING).object);
    if (!building) std::abort();
    building->importance = 20;
    host::srand(kSeed);
    for (BYTE p = 1; p <= 2; ++p) {
        const D3DVECTOR base = kBases[p];
        for (int i = 0; i < 20; ++i)
            if (!OrderWorld::Placed(fixture::kBuildingAnt, p, Around(base, 60))) std::abort();
        for (int i = 0; i < 120; ++i)
            Place(i % 2 ? 463 : 605, p, Around(base, 50));
        for (int i = 0; i < 10; ++i) {
            Place(fixture::kWorkerUnit, p, Around(base, 40));
            Place(fixture::kAICaster, p, Around(base, 40));
            Place(fixture::kAIWanderer, p, Around(base, 40));
        }
        for (LONG& amount : g_players[p].resAmount)
            amount = 5000;
    }
    // The local player over 12 cells: a band of 6 x 2 cells of 32 units.
    for (int i = 0; i < 20; ++i) {
        const D3DVECTOR at = {160.0f + 32.0f * static_cast<float>(i % 6) + 16, 0, 96.0f + 32.0f * static_cast<float>(i / 6 % 2) + 16};
        if (!OrderWorld::Placed(fixture::kBuildingAnt, 0, Around(at, 8))) std::abort();
    }
    for (int i = 0; i < 60; ++i)
        Place(463, 0, {RandIn(160, 352), 0, RandIn(96, 160)});
    AI_ScanPlayersPresent();
    gridMan.InitialUpdate();
    for (int p = 0; p < 5; ++p)
        g_aiCtl[p].Init(p);
}

using Clock = std::chrono::steady_clock;
double Us(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// One window of frames: the players' and the units' time in microseconds.
void Window(double* players, double* units) {
    for (int f = 0; f < kFrames; ++f) {
        const auto t0 = Clock::now();
        g_aiCtl[1].Update();
        g_aiCtl[2].Update();
        const auto t1 = Clock::now();
        auto& pool = g_procMan.units;
        for (int i = 0; i < kUnitPool; ++i)
            if (pool.objects[i].inUse && pool.objects[i].pAI) pool.objects[i].pAI->Update();
        const auto t2 = Clock::now();
        *players += Us(t0, t1);
        *units += Us(t1, t2);
        netMan.fill = 0;
    }
}

}  // namespace

static void BM_AIPlayers(benchmark::State& state) {
    double players = 0, units = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            AIUnitsWorld w;
            if (!w.ok) std::abort();
            BuildWorld();
            g_frameTime = kFrame;
            state.ResumeTiming();
            Window(&players, &units);
            state.PauseTiming();
            frames += kFrames;
        }
        state.ResumeTiming();
    }
    g_figures.playersUs = players / frames;
    g_figures.unitsUs = units / frames;
    g_figures.frameUs = g_figures.playersUs + g_figures.unitsUs;
}
BENCHMARK(BM_AIPlayers)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first place of the AI cell order whose cell holds something of the local player: where a
// wave goes out. Earlier places only move the cursor on.
DWORD FirstWaveCell() {
    for (DWORD i = 0; i < static_cast<DWORD>(kAIGridCells); ++i) {
        const DWORD c = gridMan.aiOrder[i];
        if (gridMan.localBuildings[c].values[GRID_IMPORTANCE] > 0 || gridMan.localUnits[c].values[GRID_POWER] > 0)
            return i;
    }
    return 0;
}

// Each call starts from the same world: timer 0 on the computer side's most important cell,
// timer 3 on the first cell a wave goes to, and the units' AI bits and tags as before the call
// (outside the timing), so that every call finds the same idle units to sort and send.
static void BM_AITimers(benchmark::State& state) {
    for (auto _ : state) {
        AIUnitsWorld w;
        if (!w.ok) std::abort();
        BuildWorld();
        auto& pool = g_procMan.units;
        std::vector<std::pair<DWORD, DWORD>> kept(kUnitPool);
        for (int i = 0; i < kUnitPool; ++i)
            kept[i] = {pool.objects[i].uFlags, pool.objects[i].groupID};
        const DWORD waveCell = FirstWaveCell();
        QPlayerAI& ai = g_aiCtl[1];
        for (const DWORD k : {0u, 3u, 5u, 6u}) {
            double us = 0;
            for (int call = 0; call < kTimerCalls; ++call) {
                ai.defendCursor = 0;
                ai.attackCursor = waveCell;
                const auto t0 = Clock::now();
                ai.Think(k);
                us += Us(t0, Clock::now());
                netMan.fill = 0;
                for (int i = 0; i < kUnitPool; ++i)
                    std::tie(pool.objects[i].uFlags, pool.objects[i].groupID) = kept[i];
            }
            g_figures.timerUs[k] = us / kTimerCalls;
        }
    }
}
BENCHMARK(BM_AITimers)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    LastLineReporter reporter([](const std::string&, double) {});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const Figures& f = g_figures;
    std::printf("ai players: 2 x 150 units; frame %.1f us (players %.1f us, units %.1f us); timer 0 %.1f us, timer 3 "
                "%.1f us, timer 5 %.1f us, timer 6 %.1f us\n",
                f.frameUs, f.playersUs, f.unitsUs, f.timerUs[0], f.timerUs[3], f.timerUs[5], f.timerUs[6]);
    return 0;
}
