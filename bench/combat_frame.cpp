// The object pass of a fight: two sides of 100 units each (half the fixture's gunners, half its
// biters) in ten ranks of ten on the fixture's flat level ground, their nearest ranks 40.0 apart
// and every unit within its vision of an enemy. Each side's units carry a group number and seek
// units (u2Flags 0x20000000); after one frame, which marks what each side sees, each takes its
// first target with FindTarget.
//
// Timed: the object pass alone (no drawing), frames of 1/30 s with the weapons' half-second
// tick, until one side is gone or 3,000 frames have run. The scene is set up outside the timing.
// The output ends with the line "combat: 200 units, F frames, X us/frame mean, Y us/frame 95th,
// side S won with N survivors, P rounds fired".
// The tests' world first: the test framework's headers must come before the host's names.
#include "tests/shell/combat_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "bench/last_line_reporter.h"
#include "shell/object_pass.h"

namespace {

constexpr int kRanks = 10, kFiles = 10;
constexpr float kGap = 40.0f;      // between the two front ranks
constexpr float kRankStep = 2.0f;  // the back ranks stay within the vision of 60
constexpr float kFileStep = 3.0f;
constexpr int kMaxFrames = 3000;
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kWeaponTick = 0.5f;

struct Figures {
    int frames = 0, rounds = 0, survivors = 0, winner = -1;
    double meanUs = 0, p95Us = 0;
};
Figures g_figures;

int SideCount(BYTE player) {
    int n = 0;
    for (QUnit* u : CombatWorld::Units()) n += u->iPlayer == player && u->hitpoints >= 0;
    return n;
}

// The two sides facing each other across the gap, gunners and biters alternating.
void PlaceSides() {
    for (int side = 0; side < 2; ++side)
        for (int r = 0; r < kRanks; ++r)
            for (int f = 0; f < kFiles; ++f) {
                const float x = side == 0 ? 100.0f - kRankStep * r : 100.0f + kGap + kRankStep * r;
                const LONG type = (r + f) % 2 == 0 ? fixture::kGunner : fixture::kBiter;
                QUnit* u = OrderWorld::Place(type, static_cast<BYTE>(side), {x, 0, 100.0f + kFileStep * f});
                if (!u) std::abort();
                u->groupID = static_cast<DWORD>(7 + side);
                u->u2Flags |= U2_SEEK_UNITS;
            }
}

}  // namespace

static void BM_CombatFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Figures fig;
        {
            CombatWorld w;
            if (!w.ok || !GameWorld::LoadLevelInSight()) std::abort();
            PlaceSides();
            w.Step();
            for (QUnit* u : CombatWorld::Units()) u->FindTarget(FIND_BUILDINGS | FIND_UNITS);
            g_frameTime = kFrame;
            float tick = 0;
            std::vector<double> times;
            std::set<QProjectile*> seen;
            while (SideCount(0) > 0 && SideCount(1) > 0 && fig.frames < kMaxFrames) {
                tick += kFrame;
                if (tick >= kWeaponTick) {
                    g_bWeaponTick = 1;
                    tick = 0;
                }
                state.ResumeTiming();
                const auto t0 = std::chrono::steady_clock::now();
                ObjectPass();
                const auto t1 = std::chrono::steady_clock::now();
                state.PauseTiming();
                g_bWeaponTick = 0;
                times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                ++fig.frames;
                for (QProjectile* p : CombatWorld::Flying(fixture::kSlug)) fig.rounds += seen.insert(p).second;
                for (auto it = seen.begin(); it != seen.end();) it = (*it)->inUse ? std::next(it) : seen.erase(it);
            }
            const int a = SideCount(0), b = SideCount(1);
            fig.winner = a > 0 && b == 0 ? 0 : b > 0 && a == 0 ? 1 : -1;
            fig.survivors = std::max(a, b);
            double sum = 0;
            for (double t : times) sum += t;
            fig.meanUs = times.empty() ? 0 : sum / static_cast<double>(times.size());
            std::sort(times.begin(), times.end());
            fig.p95Us = times.empty() ? 0 : times[std::min(times.size() - 1, times.size() * 95 / 100)];
        }
        g_figures = fig;
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(g_figures.frames);
}
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    LastLineReporter reporter([](const std::string&, double) {});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const Figures& f = g_figures;
    char side[16];
    if (f.winner < 0)
        std::snprintf(side, sizeof side, "none");
    else
        std::snprintf(side, sizeof side, "%c", f.winner == 0 ? 'A' : 'B');
    std::printf("combat: %d units, %d frames, %.1f us/frame mean, %.1f us/frame 95th, side %s won with %d survivors, "
                "%d rounds fired\n",
                2 * kRanks * kFiles, f.frames, f.meanUs, f.p95Us, side, f.survivors, f.rounds);
    return 0;
}
