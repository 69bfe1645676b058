// Step 4 of "mrxdata check": every level the catalogue names, and "!base", loaded by the game's
// loader in the game brought up on the tree, with its objects standing where the level put them.
#include <set>
#include <string>
#include <vector>

#include "levels/level_load.h"
#include "levels/objectives.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "tools/mrxdata/tree_check.h"
#include "units/building.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace {

// "1 thing" or "N things".
std::string Counted(DWORD n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The level files the catalogue names, each once, and the built-in scenario's.
std::vector<std::string> LevelFiles() {
    std::vector<std::string> files;
    std::set<std::string> seen;
    auto add = [&](const std::string& f) {
        if (!f.empty() && seen.insert(f).second) files.push_back(f);
    };
    add(g_sysInfo.intro.file);
    for (LONG i = 0; i < g_sysInfo.scenarioCount; ++i)
        add(g_sysInfo.scenarios[i].file);
    for (LONG c = 0; c < g_sysInfo.campaignCount; ++c)
        for (LONG i = 0; i < g_sysInfo.campaigns[c].levelCount; ++i)
            if (g_sysInfo.campaigns[c].levels[i].file[0])
                add(std::string(g_sysInfo.campaigns[c].levels[i].file) + kCampaignLevelSuffix);
    add("!base");
    return files;
}

// Every object of the pool in use stands over the terrain's ground; the count in *n.
template <typename Pool>
void CheckPlaced(const Pool& pool, const char* kind, const std::string& file, DWORD* n, CheckReport& r) {
    *n = 0;
    if (!pool.objects) return;
    for (LONG i = 0; i < pool.count; ++i) {
        const auto& o = pool.objects[pool.active[i]];
        ++*n;
        float height;
        const bool inside =
            o.vPos.x >= 0 && o.vPos.z >= 0 && o.vPos.x < g_pTerrain->width && o.vPos.z < g_pTerrain->depth;
        if (!inside || g_pTerrain->GetHeight(o.vPos, &height, nullptr, 0, nullptr) != 1)
            r.Fail("level " + file + ": " + kind + " " + std::to_string(o.poolIndex) + " \"" + o.name +
                   "\" stands off the terrain's ground");
    }
}

}  // namespace

void CheckLevels(CheckReport& r) {
    for (const std::string& file : LevelFiles()) {
        const int rc = LoadLevel(file.c_str());
        if (rc != 0) {
            r.Fail("level " + file + ": load level...FAILED(" + std::to_string(rc) + ")");
            continue;
        }
        if (!g_pTerrain || g_pTerrain->kind != KIND_TERRAIN) {
            r.Fail("level " + file + ": its terrain id names no terrain");
            continue;
        }
        // The load's own parse of the program script, with the objects of the level standing.
        const QScriptFaultList& faults = OBJECTIVES_Faults();
        for (const QScriptFault& f : faults)
            r.Fail("level " + file + ": script line " + std::to_string(f.line) + ": " + ScriptFaultSeverity(f.severity) +
                   ": " + f.reason);
        if (faults.count > 0) continue;
        DWORD units, buildings, statics;
        CheckPlaced(g_procMan.units, "unit", file, &units, r);
        CheckPlaced(g_procMan.buildings, "building", file, &buildings, r);
        CheckPlaced(g_procMan.statics, "static", file, &statics, r);
        r.out << "level " << file << ": loads, terrain \"" << g_pTerrain->name << "\", " << Counted(g_nObjectives, "objective")
              << ", " << Counted(g_nRForce, "reinforcement block") << ", " << Counted(units, "unit") << ", "
              << Counted(buildings, "building") << ", " << Counted(statics, "static") << "\n";
    }
}
