// The terrain's height query, which every moving object asks many times a frame, and a full
// rebuild of the cell flags (about a million height queries), on the test terrain.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench/bench_folder.h"
#include "host/api.h"
#include "host/null/null_driver.h"
#include "objects/archive.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/file_out.h"
#include "world/terrain.h"

namespace {

std::string g_folder;

// The archive's objects go before the devices and the host they were made on, then the folder.
void ReleaseAll() {
    g_kdf.Reset();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// The test terrain built by the data builder into a temporary folder, which becomes the working
// folder (every load writes "MapDef.txt"), and loaded with the game's reader.
QTerrain* TestTerrain() {
    static QTerrain* terrain = [] {
        g_folder = EnterBenchFolder();
        std::ostringstream out, err;
        const std::string manifest = std::string(MURROX_TEST_TERRAINS) + "/manifest.txt";
        if (RunMrxdata({"kdf", manifest, "TEST"}, out, err) != 0) std::abort();
        static TextureDevice textures;
        static RenderDevice device;
        if (g_kdf.Open("TEST") != 1) std::abort();
        auto* t = dynamic_cast<QTerrain*>(g_kdf.LoadObject(g_kdf.FindId("TERRTest", KIND_TERRAIN), 1));
        if (!t) std::abort();
        std::atexit(ReleaseAll);  // registered after the devices: it runs before they go
        return t;
    }();
    return terrain;
}

}  // namespace

static void BM_GetHeight(benchmark::State& state) {
    QTerrain* t = TestTerrain();
    host::srand(1);
    D3DVECTOR points[1024];
    for (D3DVECTOR& p : points)
        p = {host::rand() * (512.0f / 32768.0f), 0, host::rand() * (512.0f / 32768.0f)};
    size_t i = 0;
    for (auto _ : state) {
        float h;
        MapDefEntry e;
        benchmark::DoNotOptimize(t->GetHeight(points[i++ & 1023], &h, &e, 0, nullptr));
    }
}
BENCHMARK(BM_GetHeight);

static void BM_RebuildCellFlags(benchmark::State& state) {
    QTerrain* t = TestTerrain();
    for (auto _ : state) {
        t->RebuildCellFlags();
        benchmark::DoNotOptimize(t->cellFlags[300 * 512 + 300]);
    }
}
BENCHMARK(BM_RebuildCellFlags)->Unit(benchmark::kMillisecond);
