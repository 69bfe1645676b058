// The fuzzing target of the level's program script: every input (at most 2048 bytes, not
// terminated) is parsed by OBJECTIVES_Init over a small archive of unit, building and projectile
// types with the object pools made and empty, then checked 20 times and counted down for 20
// frames of a second without a terrain, so that every spawn fails. The same bytes, written to a
// file, are read by the level resource's text reader.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "levels/level.h"
#include "levels/objectives.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/log.h"
#include "tests/fixtures/fixture_writer.h"
#include "tests/fixtures/level_types.h"
#include "tools/fuzz/fuzz_jobs.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/file_out.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace {

constexpr size_t kMaxInput = 2048;
constexpr int kRuns = 20;

std::string g_dir;
std::vector<float> g_heights;
std::vector<WORD> g_counters;

void RemoveFiles() {
    for (const char* f : {"/types.DIX", "/types.KDF", "/MRXLOG.TXT", "/rules.txt"})
        ::unlink((g_dir + f).c_str());
    ::rmdir(g_dir.c_str());
}

// The players and the level as game initialisation leaves them, and the archive of the types.
void StartWorld() {
    static constexpr LONG kTypes[kPlayerCount] = {1, 2, 2, 2, 3};
    for (int i = 0; i < kPlayerCount; ++i) {
        g_players[i].Init();
        g_players[i].index = i;
        g_players[i].type = kTypes[i];
    }
    g_sysInfo.localPlayer = 0;
    g_pCurPlayer = &g_players[0];
    g_pLevel = &g_level;
    g_level.humanRules.Init();
    g_level.computerRules.Init();
    g_heights.assign(static_cast<size_t>(kHeightCacheSize) * kHeightCacheSize, 0.0f);
    g_heightCache = g_heights.data();
    g_counters.assign(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters, 0);
    pObjInfo = g_counters.data();
    KdfWriter archive;
    FixtureOptions options;
    FixtureWriter w(archive, options);
    AddLevelFixtureTypes(w);
    archive.Add(1, KIND_DA, "DASysChrome", "", DARecord(DASource()));
    if (!archive.Write(g_dir + "/types") || !g_kdf.Open((g_dir + "/types").c_str()) || g_procMan.Init() != 1)
        std::abort();
    g_pTerrain = nullptr;
}

// Every unit and building freed, so that each input starts with the pools empty.
void EmptyPools() {
    while (g_procMan.units.count > 0)
        g_procMan.units.objects[g_procMan.units.active[0]].Release(0);
    while (g_procMan.buildings.count > 0)
        g_procMan.buildings.objects[g_procMan.buildings.active[0]].Release(0);
}

void DrainMessages() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_dir = MakeTempFolder("murrox-fuzz-script");
    if (g_dir.empty()) std::abort();
    // The game's log goes into the working folder (not the jobs' starter's: the jobs' logs stay).
    if (!StartsJobsOnly(*argc, *argv) && ::chdir(g_dir.c_str()) != 0) std::abort();
    std::atexit(RemoveFiles);
    StartWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > kMaxInput) size = kMaxInput;
    // Exactly the input's bytes, so that a read past them is the sanitizer's fault.
    auto text = std::make_unique<char[]>(size ? size : 1);
    std::memcpy(text.get(), bytes, size);
    LogReset();
    OBJECTIVES_Init(text.get(), static_cast<int>(size));
    for (int i = 0; i < kRuns; ++i) {
        g_objectiveTimer = 1.0f;
        OBJECTIVES_Update();
    }
    g_frameTime = 1.0f;
    for (int i = 0; i < kRuns; ++i)
        RFORCE_Update();
    DrainMessages();
    EmptyPools();

    if (!WriteFileReplacing(g_dir + "/rules.txt", std::string(reinterpret_cast<const char*>(bytes), size)))
        std::abort();
    static QLevel level;
    level.Init();
    level.ParseText("rules.txt");
    level.Release();
    return 0;
}
