// Step 4 of "mrxdata check": every level the catalogue names, and "!base", loaded by the game's
// loader in the game brought up on the tree, with its objects standing where the level put them.
#include <set>
#include <string>
#include <vector>

#include "levels/level_load.h"
#include "levels/level_save.h"
#include "levels/objectives.h"
#include "objects/proc_man.h"
#include "platform/data_folders.h"
#include "platform/play_wav.h"
#include "platform/sysinfo.h"
#include "tools/mrxdata/tree_check.h"
#include "units/building.h"
#include "units/side_rules.h"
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

// The side's research offer with the item-buy prices, and its research money.
std::string ResearchOffer(int side) {
    const QSideRules* rules = GetSideRules(side);
    if (!rules) return "none";
    std::string text;
    for (const QDefList* list : {&rules->researchProjs, &rules->researchSpells})
        for (LONG i = 0; i < list->count; ++i)
            if (const Q3DObject* def = list->defs[i])
                text += (text.empty() ? "" : ", ") + std::string(def->name) + " " + std::to_string(def->yield[2]);
    return (text.empty() ? "nothing" : text) + " (money " + std::to_string(rules->researchMoney) + ")";
}

// A campaign level's spoken briefing: a plain name of a file in the tree's wav/ folder.
void CheckVoice(const std::string& file, CheckReport& r) {
    if (!voiceFile[0]) return;
    char dir[kPathSize];
    // Opened as the game opens it, through the host's file layer.
    HANDLE h = INVALID_HANDLE_VALUE;
    if (PlainFileName(voiceFile) && GetWavDir(dir))
        h = CreateFileA((std::string(dir) + voiceFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    else
        r.Fail("level " + file + ": the voice file \"" + voiceFile + "\" is no WAV of wav/");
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
              << Counted(buildings, "building") << ", " << Counted(statics, "static");
        if (g_bScenario == 0) {
            CheckVoice(file, r);
            r.out << "; research: human " << ResearchOffer(1) << ", computer " << ResearchOffer(2);
        }
        r.out << "\n";
    }
}
