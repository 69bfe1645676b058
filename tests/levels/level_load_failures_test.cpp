// The level loader's refusals: a file cut inside each field, the bounds of the blocks it keeps,
// the terrain of another kind, the lists this form cannot rebuild yet, and a failed load in a
// game with particle bursts.
#include "tests/levels/level_world.h"

#include <cmath>
#include <limits>
#include <map>

#include "levels/level.h"
#include "levels/player_ai.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "units/player.h"
#include "world/particle_system.h"

using V = traced::Lines;

namespace {

// These tests build a level file from FixtureLevel, cut or damage it, load it, and check how the
// loader refuses it. CutCode gives the code expected for a cut in a named field, and ExpectFailure
// compares the returned code with the message box and the log. Several tests then load a good file
// or run a frame, to show that a refusal leaves the game usable. The remaining tests cover
// references that are dropped without failing the load, and failures that return a code but show
// nothing.
struct LoadFailures : LevelWorld {
    // The load fails with the code, logged and shown as the loader's failure.
    void ExpectFailure(int rc, int code, const std::string& what) {
        EXPECT_EQ(rc, code) << what;
        // For code 2021 the line is "load level...FAILED(2021)", the same text in the box and in
        // the log.
        const std::string line = "load level...FAILED(" + std::to_string(code) + ")";
        const V boxes = BoxTexts();
        // Guards the call of back() below, which must not be made on an empty list.
        ASSERT_FALSE(boxes.empty()) << what;
        EXPECT_EQ(boxes.back(), line) << what;
        const V log = traced::LogLines();
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << what;
        // The load has already run when its result is passed in as rc, so the trace is cleared at
        // the end, for the next load, and not at the start.
        host::ClearTrace();
    }
};

// The code of the step that fails when the file ends inside the field.
int CutCode(const std::string& field) {
    // Codes are not unique to a field: a count and its block can share one, as rforceCount and
    // rforce share 2901.
    static const std::map<std::string, int> kCodes = {
        {"magic", 200},         {"flags1", 333},         {"flags2", 3333},        {"partTitle", 1000},
        {"levelTitle", 1001},   {"story", 1002},         {"voiceFile", 1003},     {"primObjectives", 1004},
        {"secObjectives", 1005}, {"script", 1006},       {"markX", 1007},         {"markY", 1008},
        {"nextLevel", 1009},    {"cdTrack", 334},        {"humanProjsCount", 2021}, {"humanProjs", 2022},
        {"humanSpellsCount", 2023}, {"humanSpells", 2024}, {"computerProjsCount", 2025},
        {"computerProjs", 2026}, {"computerSpellsCount", 2027}, {"computerSpells", 2028},
        {"computerMoneyLeft", 2029}, {"rforceCount", 2901}, {"rforce", 2901}, {"objectiveCount", 2902},
        {"objectives", 2902},   {"counters", 3},         {"vision", 4},           {"explored", 5},
        {"atmosphere", 599},    {"terrainId", 600},      {"fog", 601},            {"fogColours", 601},
        {"camHeight", 107},     {"statics", 7},          {"units", 11},           {"buildings", 15},
        {"das", 37},            {"weapons", 19},         {"tis", 57},             {"projectiles", 23},
        {"explosions", 67},     {"spells", 77},          {"grids", 300},          {"groups", 301},
        {"timerCount", 302},    {"timers", 302},         {"cities", 303},         {"clock", 400},
        {"humanSide", 500},     {"computerSide", 500}};
    // rfind with position 0 tests for a prefix, so every field of a player record gives 6,
    // whichever player it belongs to.
    if (field.rfind("players[", 0) == 0) return 6;
    if (field.rfind("computers[", 0) == 0) return 401;
    // A cut tag cannot be read: the loader goes on, and the counter table is then short.
    if (field.size() > 3 && field.compare(field.size() - 3, 3, "Tag") == 0) return 3;
    const auto it = kCodes.find(field);
    // -1 marks a field without an entry. The cut test stops on it, so a field added to the file
    // layout needs a code here.
    return it == kCodes.end() ? -1 : it->second;
}

}  // namespace

TEST_F(LoadFailures, AFileCutInsideEachFieldFailsWithThatStepsCode) {
    LevelLayout layout;
    const std::string bytes = LevelFile(FixtureLevel(), &layout).Bytes();
    ASSERT_EQ(bytes.size(), kLevelEmptyFileSize);
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const auto& [field, start] = layout.fields[i];
        // A field ends where the next one starts, and the last one at the end of the file.
        const size_t end = i + 1 < layout.fields.size() ? layout.fields[i + 1].second : bytes.size();
        const int code = CutCode(field);
        ASSERT_NE(code, -1) << field;
        // Keeps the first half of the field: one of 4 bytes starting at 100 leaves a file of 102
        // bytes. All fields before it are whole, so the code belongs to this one.
        ExpectFailure(LoadBytes(bytes.substr(0, start + (end - start) / 2)), code, field);
    }
    // The uncut file still loads after all those failures, so none of them left something behind
    // that blocks a later load.
    EXPECT_EQ(LoadBytes(bytes), 0);
}

TEST_F(LoadFailures, TheDecidedAndMendedBoundsRefuseDamagedBlocks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures. The bad float therefore
        // reaches them through the static s_bad.
        void (*damage)(LevelSource&);
        int code;
    };
    static float s_bad;
    // The terrain rows expect 1000 and not the 600 of a cut terrainId, because the id is read in
    // full and only then refused. A cut partTitle gives 1000 as well, so the code alone does not
    // name the step.
    const Case cases[] = {
        {"257 human projectiles", [](LevelSource& l) { l.humanProjs.count = 257; }, 2021},
        {"257 human spells", [](LevelSource& l) { l.humanSpells.count = 257; }, 2023},
        {"257 computer projectiles", [](LevelSource& l) { l.computerProjs.count = 257; }, 2025},
        {"257 computer spells", [](LevelSource& l) { l.computerSpells.count = 257; }, 2027},
        {"6 reinforcement blocks", [](LevelSource& l) { l.rforceCount = 6; }, 2901},
        {"a counted block of 6 entries",
         [](LevelSource& l) {
             l.rforceCount = 1;
             // Four zero bytes and then a 6. The lengths are given explicitly because a zero byte
             // would end a C string.
             l.rforce = std::string(4, '\0') + std::string("\x06", 1);
         },
         2901},
        {"17 objectives", [](LevelSource& l) { l.objectiveCount = 17; }, 2902},
        {"a camera position not a number", [](LevelSource& l) { l.players[0].camT[1] = s_bad; }, 6},
        {"a camera axis not finite", [](LevelSource& l) { l.players[0].camF[2] = -s_bad; }, 6},
        {"a camera height not a number", [](LevelSource& l) { l.camHeight = s_bad; }, 107},
        {"257 repairs", [](LevelSource& l) { l.computers[1].repairCount = 257; }, 401},
        {"a computer player's index beyond the players", [](LevelSource& l) { l.computers[2].index = 5; }, 401},
        {"129 bought projectiles", [](LevelSource& l) { l.players[3].boughtCount = 129; }, 6},
        {"a terrain id naming nothing", [](LevelSource& l) { l.terrainId = 999; }, 1000},
        {"a terrain id of a DA", [](LevelSource& l) { l.terrainId = fixture::kChrome; }, 1000},
        {"a terrain id 0", [](LevelSource& l) { l.terrainId = 0; }, 1000},
        {"a city with more members than the file holds",
         [](LevelSource& l) {
             LevelCity c;
             // Claims 268,435,456 members without adding one, so the count must not be believed
             // before the file is seen to hold them.
             c.memberCount = 0x10000000;
             l.cities = {c};
         },
         303},
        {"a side list naming no type",
         [](LevelSource& l) { l.humanSide.lists = ByteWriter().U32(1).U32(999).U32(0).U32(0).Raw(std::string(36, '\0')).Bytes(); },
         500},
    };
    // NaN compares false with everything and so passes a test such as "below the minimum or above
    // the maximum", while infinity fails it. Both are tried, and -s_bad adds negative infinity.
    for (float bad : {nan, inf}) {
        s_bad = bad;
        for (const Case& c : cases) {
            // A fresh source for each row, so that only one damage is in the file at a time.
            LevelSource l = FixtureLevel();
            c.damage(l);
            ExpectFailure(Load(l), c.code, c.what);
        }
    }
    // The uncounted blocks and lists are not looked at.
    LevelSource l = FixtureLevel();
    // The same bytes that were refused above with rforceCount 1. Here the counts stay as the
    // fixture has them, and what lies past a count may hold anything.
    l.rforce = std::string(4, '\0') + std::string("\x06", 1);
    l.humanProjs.ids.fill(0xFFFFFFFF);
    EXPECT_EQ(Load(l), 0);
}

TEST_F(LoadFailures, SideListsOfLoadableTypesLoad) {
    // The side record is a run of ten lists. Below, the first has a count of 1, the building's id
    // and two flag words; the 36 zero bytes are the 4-byte counts of the other nine, all empty.
    LevelSource l = FixtureLevel();
    // One allowed building with its flag words.
    l.computerSide.lists = ByteWriter().U32(1).U32(fixture::kBuildingAnt).U32(0x80000000).U32(0x6000000)
                               .Raw(std::string(36, '\0')).Bytes();
    l.computerSide.slaves = 12;
    ASSERT_EQ(Load(l), 0);
    EXPECT_EQ(g_level.computerRules.allowedBuildings.count, 1);
    EXPECT_EQ(g_level.computerRules.slaves, 12);
    // A quit destroys the archive's types: the level's lists that named them go with them, so
    // that the next game's load does not touch them.
    GameQuit();
    // Both the count and the pointer must be reset, as the array held pointers to types that the
    // quit destroyed.
    EXPECT_EQ(g_level.computerRules.allowedBuildings.count, 0);
    EXPECT_EQ(g_level.computerRules.allowedBuildings.defs, nullptr);
    // GameQuit took the game down, so it has to be initialised again before a level can be loaded.
    ASSERT_EQ(GameInit(), 1);
    ASSERT_EQ(Load(l), 0);
    EXPECT_EQ(g_level.computerRules.allowedBuildings.count, 1);
}

TEST_F(LoadFailures, RepairHandlesNameBuildingsOnlyAndBoughtIdsProjectilesOnly) {
    LevelSource l = FixtureLevel();
    l.flags2 = 0;  // a game in progress keeps what its players bought
    l.computers[1].repairCount = 2;
    l.computers[1].repair[0] = {3, 12};  // a unit
    l.computers[1].repair[1] = {4, 13};  // a building
    l.players[1].bought = {static_cast<uint32_t>(fixture::kProjectileLight), static_cast<uint32_t>(fixture::kChrome)};
    ASSERT_EQ(Load(l), 0);
    EXPECT_EQ(g_aiCtl[1].repairCount, 2);
    // The unit's entry becomes null in its place and the count stays 2, so code that walks
    // repairList must expect nulls below repairCount.
    EXPECT_EQ(g_aiCtl[1].repairList[0], nullptr);
    EXPECT_NE(g_aiCtl[1].repairList[1], nullptr);
    // The pair {4, 13} in the file stands for the handle {4, 0, 13}.
    EXPECT_EQ(g_aiCtl[1].repairList[1], g_procMan.HandleToObject(ObjHandle{4, 0, 13}));
    EXPECT_EQ(g_aiCtl[1].repairList[2], nullptr);
    // The bought list closes up instead: of two ids only the projectile is kept, and the count
    // falls to 1.
    EXPECT_EQ(g_players[1].nBProjectiles, 1);
}

TEST_F(LoadFailures, PoolsThatCannotBeMadeAgainReturnEightWithoutALineOrABox) {
    const std::string bytes = LevelFile(FixtureLevel()).Bytes();
    ASSERT_TRUE(WriteLevelBytes(display.Install(), "LEVEL", bytes));
    // Boxes may have been shown before, so the test compares their number and not whether there
    // are none.
    const size_t boxes = BoxTexts().size();
    host::ArmFault("QProcMan::Init:grid");
    EXPECT_EQ(LoadLevel("LEVEL"), 8);
    EXPECT_EQ(BoxTexts().size(), boxes);
    for (const std::string& line : traced::LogLines())
        EXPECT_EQ(line.find("FAILED"), std::string::npos) << line;
    // Disarmed before the next fault is armed, so that the second 8 comes from that one alone.
    host::DisarmFaults();
    host::ArmFault("LoadLevel");
    EXPECT_EQ(LoadLevel("LEVEL"), 8);
    EXPECT_EQ(BoxTexts().size(), boxes);
}

TEST_F(LoadFailures, AMissingFileFailsWithTwoAfterTheGameWasTornDown) {
    const int rc = LoadLevel("NOSUCH");
    // Read before ExpectFailure, which clears the trace.
    const V log = traced::LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "attempt open level NOSUCH..."), log.end());
    // The pools are made anew even though the file cannot be opened, so a failed load does not
    // give the former game back.
    EXPECT_NE(std::find(log.begin(), log.end(), "load level...g_procMan.Init()...OK"), log.end());
    ExpectFailure(rc, 2, "missing");
}

TEST_F(LoadFailures, ALoadThatFailsAfterThePoolsLeavesNoBurstListed) {
    ASSERT_EQ(Load(FixtureLevel()), 0);
    ParticleSpawn ps;
    ps.kind = 12;
    ps.position = {20, 2, 20};
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(g_procMan.CreateParticleSystem(&ps), nullptr);
    // Runs one frame with the five bursts listed, as in a running game, before the load replaces
    // the pools.
    GameFrame();
    LevelLayout layout;
    const std::string bytes = LevelFile(FixtureLevel(), &layout).Bytes();
    // Cut at the first byte of the vision map, not in its middle: everything before it is read,
    // and the load fails only after the pools were made again.
    ExpectFailure(LoadBytes(bytes.substr(0, layout.At("vision"))), 4, "cut in the vision map");
    for (LONG count : g_particleCounts)
        EXPECT_EQ(count, 0);
    // A new burst after the failure is drawn alone.
    ASSERT_NE(g_procMan.CreateParticleSystem(&ps), nullptr);
    // The kind, 12, is the index of the count. Five bursts left over from before would make this
    // 6.
    EXPECT_EQ(g_particleCounts[12], 1);
    // Nothing is compared here; the frame only has to get through, which a burst still listed from
    // the old pools could prevent.
    GameFrame();
}
