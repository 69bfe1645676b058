// The cost of one empty turn of the message pump, which every frame of the game pays.
#include <benchmark/benchmark.h>

#include "host/api.h"
#include "host/null/null_driver.h"

static void BM_EmptyPumpTurn(benchmark::State& state) {
    host::SetDriver(host::null::CreateDriver());
    MSG msg;
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}
BENCHMARK(BM_EmptyPumpTurn);

static void BM_PostAndTakeMessage(benchmark::State& state) {
    host::SetDriver(host::null::CreateDriver());
    UINT id = RegisterWindowMessageA("QM_TOGGLEMENU");
    MSG msg;
    for (auto _ : state) {
        PostMessageA(nullptr, id, 0, 0);
        benchmark::DoNotOptimize(GetMessageA(&msg, nullptr, 0, 0));
    }
}
BENCHMARK(BM_PostAndTakeMessage);
