/*
 * Writes the running game to one level file, block by block in a fixed order, and defines the
 * globals holding the level's texts, flags and offset tables. SaveLevel ends a pending building
 * placement, empties g_savedBlocks, opens the file and hands it to a LevelSaver. The saver runs
 * its steps until one returns a non-zero code, and block offsets are collected in g_savedBlocks on
 * the way. Such a code discards the output; otherwise the save succeeds once the file has closed
 * without error.
 */
#include "levels/level_save.h"

#include <cstdio>
#include <cstring>

#include "levels/atmosphere.h"
#include "levels/batch_man.h"
#include "levels/grid_man.h"
#include "levels/level.h"
#include "levels/level_objects.h"
#include "levels/objectives.h"
#include "levels/player_ai.h"
#include "levels/rforce.h"
#include "levels/timer_man.h"
#include "objects/game_obj.h"
#include "objects/le_fields.h"
#include "platform/data_folders.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/log.h"
#include "shell/selection.h"
#include "ui/screens/item_buy.h"
#include "ui/vision_map.h"
#include "units/city_man.h"
#include "units/player.h"
#include "world/terrain.h"

DWORD g_bScenario = 1;
DWORD g_bLevelStart;
char partTitle[kTitleSize];
char levelTitle[kTitleSize];
char story[kStorySize];
char voiceFile[kVoiceFileSize];
char g_script[kScriptSize];
DWORD g_mapMarkX;
DWORD g_mapMarkY;
char g_nextLevel[kNextLevelSize];
DWORD g_levelCdTrack;
QLevelBlocks g_savedBlocks;
QLevelBlocks g_loadedBlocks;

// The entry lists are fixed array members, so each is emptied in place. Without this a second save
// would append its offsets after those of the first.
void QLevelBlocks::Clear() {
    rows.clear();
    for (std::vector<long>& list : entries)
        list.clear();
}

// Searches in the order the rows were noted, so the first of several rows with one name wins. The
// pointer leads into the vector and goes stale when a later Note makes it grow or Clear empties
// it.
const QLevelBlock* QLevelBlocks::Find(const std::string& name) const {
    for (const QLevelBlock& row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

namespace {

// 262,144 bytes, the size World writes for each of the two vision maps, so both buffers must hold
// at least that many.
constexpr int kMapBytes = 512 * 512;

// Writes the file's blocks in order, each with one write call, noting where each begins.
class LevelSaver {
public:
    LevelSaver(host::FILE* f, DWORD flags1, DWORD flags2) : f_(f), flags1_(flags1), flags2_(flags2) {}

    // Every block; 0 or the code of the first that failed.
    int Run() {
        // The order of these steps is the file's layout, so moving one changes the format. A
        // step's non-zero code ends the loop and leaves the later steps unrun.
        for (int (LevelSaver::*step)() : {&LevelSaver::Head, &LevelSaver::TaggedBlocks, &LevelSaver::World,
                                          &LevelSaver::TerrainAndPlayers, &LevelSaver::Objects,
                                          &LevelSaver::Managers, &LevelSaver::Computers})
            if (const int rc = (this->*step)()) return rc;
        return 0;
    }

private:
    // The past argument places a row ahead of the current position, for a field that a later call
    // writes behind another one. With the file at 100 and past 4, the row gets 104.
    void Note(const char* name, long past = 0) { g_savedBlocks.Note(name, host::ftell(f_) + past); }
    // The data goes out as a single item of size bytes, so fwrite answers 1 only when all of it
    // was taken. The row is noted first and therefore stays in the table even when the write
    // fails.
    bool Block(const char* name, const void* data, size_t size) {
        Note(name);
        return host::fwrite(data, size, 1, f_) == 1;
    }
    bool U32(const char* name, DWORD v) {
        BYTE b[4];
        PutU32(b, v);
        return Block(name, b, sizeof b);
    }
    // N comes from the array type, so the whole fixed array is written, including what stands
    // after the terminator. A plain pointer would not bind here.
    template <size_t N>
    bool Text(const char* name, const char (&text)[N]) {
        return Block(name, text, N);
    }
    // All kMaxBoughtItems ids are written whatever the count says, which keeps the block's length
    // constant.
    bool Ids(const char* name, const DWORD (&ids)[kMaxBoughtItems]) {
        static BYTE bytes[kMaxBoughtItems * 4];
        for (int i = 0; i < kMaxBoughtItems; ++i)
            PutU32(bytes + 4 * i, ids[i]);
        return Block(name, bytes, sizeof bytes);
    }
    // A bought list pair with its codes from firstCode on.
    int Bought(const char* side, const QBoughtItems& items, int firstCode) {
        // For side "human" and firstCode 2021 the rows are humanProjsCount, humanProjs,
        // humanSpellsCount and humanSpells, and their failures answer 2021 to 2024.
        const std::string s = side;
        if (!U32((s + "ProjsCount").c_str(), items.nProjs)) return firstCode;
        if (!Ids((s + "Projs").c_str(), items.projs)) return firstCode + 1;
        if (!U32((s + "SpellsCount").c_str(), items.nSpells)) return firstCode + 2;
        if (!Ids((s + "Spells").c_str(), items.spells)) return firstCode + 3;
        return 0;
    }

    // The blocks add up to kLevelHeadSize: 11 bytes of magic, 8 of flags, 6,720 of texts, 8 for
    // the mark, 64 for the next level and 4 for the track make 6,815. A changed field size must
    // change that constant too.
    int Head() {
        if (!Block("magic", kLevelMagic, kLevelMagicSize)) return 200;
        Log("save file version");
        if (!U32("flags1", flags1_)) return 333;
        if (!U32("flags2", flags2_)) return 3333;
        // The record writers that read the level-start bit see this save's own flag.
        g_bLevelStart = flags2_;
        Log("save flags");
        const struct {
            const char* name;
            const char* text;
            size_t size;
            const char* line;
        } texts[] = {{"partTitle", partTitle, kTitleSize, "save partTitle"},
                     {"levelTitle", levelTitle, kTitleSize, "save levelTitle"},
                     {"story", story, kStorySize, "save story"},
                     {"voiceFile", voiceFile, kVoiceFileSize, "save voiceFile"},
                     {"primObjectives", g_primObjectives, kObjectiveTextSize, "save primObjectives"},
                     {"secObjectives", g_secObjectives, kObjectiveTextSize, "save secObjectives"},
                     {"script", g_script, kScriptSize, "save script"}};
        // The code follows the position in the table: partTitle fails with 1000 and script, the
        // seventh text, with 1006, just before the 1007 of markX.
        int code = 1000;
        for (const auto& t : texts) {
            if (!Block(t.name, t.text, t.size)) return code;
            Log(t.line);
            ++code;
        }
        if (!U32("markX", g_mapMarkX)) return 1007;
        if (!U32("markY", g_mapMarkY)) return 1008;
        if (!Text("nextLevel", g_nextLevel)) return 1009;
        Log("save next QSV");
        if (!U32("cdTrack", g_levelCdTrack)) return 334;
        Log("save cdTrack");
        return 0;
    }

    // The tags are written with their exact letter counts, so no terminator reaches the file. A
    // changed tag needs its length changed with it.
    int TaggedBlocks() {
        if (!Block("boughtTag", "BOUGHTITEMS", 11)) return 2020;
        if (const int rc = Bought("human", g_humanBought, 2021)) return rc;
        if (!Block("computerBoughtTag", "COMPUTERBOUGHTITEMS", 19)) return 2025;
        if (const int rc = Bought("computer", g_computerBought, 2026)) return rc;
        if (!U32("computerMoneyLeft", static_cast<DWORD>(g_computerMoneyLeft))) return 2030;
        if (!Block("rforceTag", "RFORCEHEADER", 12)) return 2900;
        // RFORCE_Save writes the count and the records in one call, so both rows are noted
        // beforehand, the second one past the 4-byte count. The objectives below work the same
        // way.
        Note("rforceCount");
        Note("rforce", 4);
        if (!RFORCE_Save(f_)) return 2901;
        if (!Block("objectiveTag", "OBJECTIVEHEADER", 15)) return 2902;
        Note("objectiveCount");
        Note("objectives", 4);
        if (!OBJECTIVES_Save(f_)) return 2903;
        return 0;
    }

    // The counter table, the two vision maps and the atmosphere.
    int World() {
        constexpr int kCounters = kObjInfoRecords * kObjInfoCounters;
        static BYTE table[kCounters * 2];
        // Without a counter table zeros are written, so the block keeps its size. A missing vision
        // map, in contrast, fails the save with 4 or 5.
        for (int i = 0; i < kCounters; ++i)
            PutU16(table + 2 * i, pObjInfo ? pObjInfo[i] : 0);
        if (!Block("counters", table, sizeof table)) return 3;
        Log("save pObjInfo");
        if (!g_visionMap || !Block("vision", g_visionMap, kMapBytes)) return 4;
        Log("save visionMap");
        if (!g_exploredMap || !Block("explored", g_exploredMap, kMapBytes)) return 5;
        Log("save prevVisionMap");
        BYTE atmosphere[kAtmosphereWords * 4];
        for (int i = 0; i < kAtmosphereWords; ++i)
            PutU32(atmosphere + 4 * i, g_atmosphere[i]);
        if (!Block("atmosphere", atmosphere, sizeof atmosphere)) return 599;
        return 0;
    }

    int TerrainAndPlayers() {
        // A game without a level has no terrain to name.
        if (!g_pTerrain || !U32("terrainId", static_cast<DWORD>(g_pTerrain->id))) return 600;
        // The terrain's SaveRaw writes both fields, so the row of the colours is set 20 bytes
        // ahead of the current position.
        Note("fog");
        Note("fogColours", 20);
        if (!g_pTerrain->SaveRaw(f_)) return 601;
        Log("save Terrain");
        char name[16];
        for (int i = 0; i < kPlayerCount; ++i) {
            std::snprintf(name, sizeof name, "players[%d]", i);
            Note(name);
            if (!g_players[i].SaveRaw(f_)) return 6;
        }
        Log("save Players");
        BYTE height[4];
        PutF32(height, g_camHeight);
        if (!Block("camHeight", height, sizeof height)) return 107;
        return 0;
    }

    // The list writer notes its own rows and entry offsets in the same table. Its codes run from 7
    // for the count of the statics to 90 for a spell's record.
    int Objects() { return SaveObjectLists(f_, g_savedBlocks); }

    int Managers() {
        Note("grids");
        if (!gridMan.Save(f_)) return 300;
        Log("save gridMan");
        Note("groups");
        if (!batchMan.SaveRaw(f_)) return 301;
        Log("save BatchMan");
        // The file always holds an empty timer table.
        QTimerMan timers;
        timers.Init();
        Note("timerCount");
        Note("timers", 4);
        // The result is kept until after Release, so the temporary table is released on a failed
        // write too.
        const int timersWritten = timers.Save(f_);
        timers.Release();
        if (!timersWritten) return 302;
        Log("save TimerMan");
        Note("cities");
        if (!cityMan.Save(f_)) return 303;
        Log("save CityMan");
        BYTE clock[4];
        // A level at its start is stored with clock 0, while a game in progress keeps its time.
        // With g_gameClock at 12.5, flags2 of 1 writes 0.0 and flags2 of 0 writes 12.5.
        PutF32(clock, (flags2_ & 1) ? 0.0f : g_gameClock);
        if (!Block("clock", clock, sizeof clock)) return 400;
        return 0;
    }

    int Computers() {
        char name[16];
        for (int i = 0; i < kPlayerCount; ++i) {
            std::snprintf(name, sizeof name, "computers[%d]", i);
            Note(name);
            if (!g_aiCtl[i].SaveRaw(f_)) return 401;
        }
        Log("save brains");
        Note("humanSide");
        long second = 0;
        const int sides = g_level.SaveSides(f_, &second);
        // SaveSides reports where the second side begins, and 0 means it gave no position, since
        // the magic already stands at offset 0. The row is noted before the result is checked, so
        // a failure inside that side still leaves it in the table.
        if (second) g_savedBlocks.Note("computerSide", second);
        if (!sides) return 500;
        Log("save Level");
        return 0;
    }

    // Borrowed: SaveLevel opens the file and closes or discards it after Run.
    host::FILE* f_;
    DWORD flags1_;
    DWORD flags2_;
};

// A building under the mouse whose builder is set goes; the placement ends in any case.
void EndPlacement() {
    if (g_pPlacing && g_pPlacing->owner) g_pPlacing->Release(0);
    g_pPlacing = nullptr;
}

int Fail(int code) {
    char line[48];
    std::snprintf(line, sizeof line, "save level...FAILED(%d)", code);
    Log(line);
    return code;
}

}  // namespace

int SaveLevel(const char* name, DWORD flags1, DWORD flags2) {
    Trace("SaveLevel(%s, %u, %u)", name, flags1, flags2);
    // The placement ends before any block is written, so the building under the mouse is dealt
    // with before the object lists are walked.
    EndPlacement();
    g_savedBlocks.Clear();
    Log("save level...");
    char path[kPathSize];
    if (!GetQsvPath(path, name)) return Fail(1);
    host::FILE* f = host::fopen(path, "wb");
    if (!f) return Fail(2);
    const int rc = LevelSaver(f, flags1, flags2).Run();
    // A failed save leaves the file that stood under the name as it was.
    if (rc) {
        host::fdiscard(f);
        return Fail(rc);
    }
    // A failed close counts as a failed save and shares code 2 with a failed open, so the OK line
    // is logged only after the file is complete.
    if (host::fclose(f) != 0) return Fail(2);
    Log("save level...OK");
    return 0;
}
