// The game's state that a benchmark's world of pooled objects needs, set up once for the whole
// program in a fresh folder of its own: flat ground (a terrain with its grids and a level height
// cache), the per-definition counter table, the five players with player 0 the local one, the
// level, and the archive the writer makes, written and opened, with the pools. The program ends
// when any of it cannot be had.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "levels/level.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "tools/writers/kdf_writer.h"
#include "units/player.h"
#include "world/terrain.h"

// The bench folder's path.
inline std::string EnterBenchWorld(const KdfWriter& archive) {
    const std::string folder = EnterBenchFolder();
    static QTerrain terrain;
    static std::vector<float> heights(static_cast<size_t>(kHeightCacheSize) * kHeightCacheSize, 0.0f);
    static std::vector<WORD> counters(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters, 0);
    if (terrain.Init() != 1) std::abort();
    g_pTerrain = &terrain;
    g_heightCache = heights.data();
    pObjInfo = counters.data();
    for (int i = 0; i < kPlayerCount; ++i) {
        g_players[i].Init();
        g_players[i].index = i;
    }
    g_sysInfo.localPlayer = 0;
    g_pCurPlayer = &g_players[0];
    g_pLevel = &g_level;
    if (!archive.Write("BENCH") || g_kdf.Open("BENCH") != 1 || g_procMan.Init() != 1) std::abort();
    return folder;
}
