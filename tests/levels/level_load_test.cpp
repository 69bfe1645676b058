// The level loader: the whole file read in order, the scene rebuilt from it, the level's clock,
// music and texts, and a second load on another terrain.
#include "tests/levels/level_world.h"
#include "tests/fixtures/level_types.h"
#include "tests/fixtures/order_types.h"

#include <bit>
#include <cstring>

#include "levels/atmosphere.h"
#include "levels/level.h"
#include "levels/level_save.h"
#include "levels/objectives.h"
#include "levels/rforce.h"
#include "levels/unit_ai.h"
#include "shell/overlay.h"
#include "ui/screens/end_screens.h"
#include "ui/screens/item_buy.h"
#include "objects/frame.h"
#include "platform/material.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "ui/vision_map.h"
#include "units/city_man.h"
#include "units/player.h"
#include "world/terrain.h"
#include "world/terrain_view.h"
#include "world/particle_system.h"
#include "objects/model_type.h"

using V = traced::Lines;

namespace {

// The tests share one pattern: FixtureLevel gives a LevelSource that loads, a test changes the
// fields it cares about, Load writes and loads it, and the globals, log and trace are checked
// afterwards. Load returns 0 on success and the loader's own failure code otherwise. Globals carry
// over from one Load to the next within a test, so tests that load more than once clear the trace
// in between or preset the globals they check.
struct LoadTest : LevelWorld {};

// The log from "load level..." to "load level...OK" without the terrain's own lines between its
// first and last line.
V LoaderLines() {
    // The order of the checks in the loop keeps both terrain markers: the flag drops before the
    // push for "terrain load...OK" and rises after the push for "terrain load...". The closing
    // "load level...OK" is pushed before the loop ends, and whatever is logged after it is left
    // out. A load that never logs that line yields the log to its end.
    V out;
    bool inTerrain = false;
    for (const std::string& line : LevelWorld::LogFrom("load level...")) {
        if (line == "terrain load...OK") inTerrain = false;
        if (!inTerrain) out.push_back(line);
        if (line == "terrain load...") inTerrain = true;
        if (line == "load level...OK") break;
    }
    return out;
}

// Builds the lines from the start up to OBJECTIVES_Init, with the name only in the two lines that
// open the file. What follows depends on the level's script, so the caller appends the script
// lines and the closing "load level...OK" itself.
V ExpectedLoaderLines(const std::string& name) {
    V v = {"load level...",
           "load level...SOUND3D_Release()",
           "load level...g_procMan.Release()",
           "load level...g_procMan.Init()...",
           "load level...g_procMan.Init()...OK",
           "load level...g_pTerrain->ResetTriDist()...",
           "attempt open level " + name + "...",
           "attempt open level " + name + "...OK",
           "terrain load...",
           "terrain load...OK",
           "load player data...",
           "load player data...OK"};
    for (const char* kind : {"statics", "units", "buildings", "das", "weapons", "tis", "projectiles", "explosions",
                             "spells"}) {
        v.push_back(std::string("load ") + kind + "...");
        v.push_back(std::string("load ") + kind + "...OK");
    }
    for (const char* l : {"load grid man...", "load grid man...OK", "load batch man...", "load batch man...OK",
                          "load timer man...", "load timer man...OK", "load CityMan...", "load CityMan...OK",
                          "load brains...", "load brains...OK", "attempting level load...",
                          "attempting level load...OK", "in gm iu...", "calc units...OK", "calc buildings...OK",
                          "calc statics...OK", "OBJECTIVES_Init"})
        v.push_back(l);
    return v;
}

// Exact comparison works here because the values are expected to come out of the file unchanged; a
// vector that went through arithmetic would need a tolerance.
bool Same(const D3DVECTOR& v, const float (&f)[3]) {
    return v.x == f[0] && v.y == f[1] && v.z == f[2];
}

}  // namespace

TEST_F(LoadTest, TheWholeFileIsReadInOrderWithItsLoadingLines) {
    LevelSource l = FixtureLevel();
    l.script = "PO CALLUNITS WIN 500\r\n";
    ASSERT_EQ(Load(l), 0);
    V expected = ExpectedLoaderLines("LEVEL");
    // The script is logged twice: first as one whole text that still has its "\r\n", then line by
    // line without the line ends. A script of two lines would need three entries here.
    expected.push_back(l.script);
    expected.push_back("PO CALLUNITS WIN 500");  // the parse logs each line
    expected.push_back("load level...OK");
    EXPECT_EQ(LoaderLines(), expected);
    // The terrain shows lines of its own.
    V loading;
    // rfind with position 0 can only match at the very start, so this is a starts-with test that
    // drops each line beginning with "loading terrain".
    for (const std::string& line : traced::LoadingLines())
        if (line.rfind("loading terrain", 0) != 0) loading.push_back(line);
    V expectedLoading = {"open level LEVEL... OK", "player.Load()... OK"};
    for (const char* kind : {"statics", "units", "buildings", "das", "weapons", "tis", "projectiles", "explosions",
                             "spells"})
        expectedLoading.push_back(std::string("load ") + kind + "... OK");
    for (const char* line : {"gridMan.Load()... OK", "batchMan.Load()... OK", "cityMan.Load()... OK",
                             "load brains... OK", "load level... OK"})
        expectedLoading.push_back(line);
    EXPECT_EQ(loading, expectedLoading);
    // A refused load puts its failure line in a message box, so a clean load must leave none.
    EXPECT_TRUE(BoxTexts().empty());
    // Its managers' and screens' calls: the panel first, the fade last.
    const V calls = traced::Calls({"QUIMan::SetMode", "QUIMan::Rebuild", "QGridMan::Load", "QBatchMan::LoadRaw",
                                   "QGridMan::InitialUpdate", "OBJECTIVES_Init", "CD_Stop", "CD_PlayTrack",
                                   "FadeOutScreen", "AI_ScanPlayersPresent"});
    // The size is asserted first because the fixed indexes below would otherwise read past the
    // end. Of the ten calls, those at 2, 3, 4, 6 and 7 are held only by this count; the others are
    // compared with their arguments.
    ASSERT_EQ(calls.size(), 10u) << ::testing::PrintToString(calls);
    EXPECT_EQ(calls[0], "QUIMan::SetMode(0)");
    EXPECT_EQ(calls[1], "QUIMan::Rebuild()");
    EXPECT_EQ(calls[5], "OBJECTIVES_Init(2048)");
    EXPECT_EQ(calls[8], "FadeOutScreen(2000)");
    EXPECT_EQ(calls[9], "AI_ScanPlayersPresent()");
}

TEST_F(LoadTest, TheSceneIsRebuiltFromTheTerrainThePlayersAndTheCamera) {
    LevelSource l = FixtureLevel();
    l.fogStart = 70.0f;
    l.fogColour = 0x102030;
    l.fogColour2 = 0x405060;
    l.fogDensity = 0.5f;
    l.camHeight = 7.5f;
    l.SetAtmosphere(0, 0.25f, 0.5f, 0.75f);
    // Only player 0's camera is moved. That player becomes the current one, and the camera checks
    // below compare against this record.
    l.players[0].camT[0] = 200.0f;
    l.players[2].resAmount[3] = 333;
    // The two maps get different fill bytes, so a load that swapped them would show. Since each is
    // uniform, any one cell, such as 1000, can stand for the whole map.
    l.vision = std::string(512 * 512, '\x05');
    l.explored = std::string(512 * 512, '\x07');
    // Both globals are set to the opposite of what the load must leave, so the checks below cannot
    // pass on values that were right before it.
    g_bTestMode = 1;
    g_aiResourceAvailable[2] = 0;
    ASSERT_EQ(Load(l), 0);
    ASSERT_NE(g_pTerrain, nullptr);
    EXPECT_STREQ(g_pTerrain->name, "TERRLevel");
    EXPECT_EQ(g_terrainView.terrain, g_pTerrain);
    EXPECT_EQ(g_fogStart, 70.0f);
    EXPECT_EQ(g_fogDensity, 0.5f);
    EXPECT_EQ(g_fogColour, 0x102030u);
    EXPECT_EQ(g_fogColour2, 0x405060u);
    // The fog ends are those the field of view set.
    EXPECT_EQ(g_fogEnd, 99.0f);
    EXPECT_EQ(g_fogEnd2, 40000.0f);
    // The material takes its colour from fogColour2, not fogColour: 0x405060 splits into red 0x40,
    // green 0x50 and blue 0x60, each divided by 255, which makes red 64 / 255, about 0.251.
    EXPECT_EQ(g_pMaterial->material.diffuse.r, 0x40 / 255.0f);
    EXPECT_EQ(g_pMaterial->material.diffuse.g, 0x50 / 255.0f);
    EXPECT_EQ(g_pMaterial->material.diffuse.b, 0x60 / 255.0f);
    EXPECT_EQ(AtmosphereFloat(ATMOS_SKY_RED), 0.25f);
    EXPECT_EQ(AtmosphereFloat(ATMOS_SKY_BLUE), 0.75f);
    EXPECT_EQ(AtmosphereFloat(ATMOS_SKY_GREEN), 0.5f);
    EXPECT_EQ(g_players[2].resAmount[3], 333);
    EXPECT_EQ(g_pCurPlayer, &g_players[0]);
    EXPECT_TRUE(Same(g_cam.vPosition, l.players[0].camT));
    EXPECT_TRUE(Same(g_cam.vDir, l.players[0].camF));
    EXPECT_EQ(g_camHeight, 7.5f);
    EXPECT_EQ(g_bViewLock, 1u);
    EXPECT_EQ(g_bViewChanged, 1u);
    EXPECT_EQ(g_bTestMode, 0u) << "the reveal-all switch is cleared";
    for (DWORD flag : g_aiResourceAvailable)
        EXPECT_EQ(flag, 1u);
    // The vision map went into its copy; the load then cleared the map itself.
    EXPECT_EQ(g_visionCopy[1000], 5);
    EXPECT_EQ(g_exploredMap[1000], 7);
    EXPECT_EQ(g_frameTime, 0.0f);
    EXPECT_EQ(g_bMiniMapRefresh, 1u);
    EXPECT_EQ(g_bShowClock, 0u);
}

TEST_F(LoadTest, ALevelStartClearsTheKillCountersAndTheClockWhileASavedGameKeepsThem) {
    // flags2 of 1 marks a level start and 0 a saved game. The same file contents go through both,
    // so a difference in clock or counters comes from this flag alone.
    for (const DWORD flags2 : {1u, 0u}) {
        LevelSource l = FixtureLevel();
        l.flags2 = flags2;
        l.clock = 12.5f;
        // Record 7: every counter byte set.
        l.counters = std::string(7 * 84, '\0') + std::string(84, '\x11');
        ASSERT_EQ(Load(l), 0) << flags2;
        EXPECT_EQ(g_gameClock, flags2 ? 0.0f : 12.5f);
        EXPECT_EQ(g_bLevelStart, flags2);
        // A record is 84 bytes, or 42 words, and the file's block fills only record 7, at byte 7 *
        // 84 = 588. Two bytes of 0x11 make the word 0x1111 in either byte order.
        const WORD* c = pObjInfo + 7 * kObjInfoCounters;
        for (int byte = 0; byte < 84; byte += 2) {
            // A level start clears bytes 10 to 29, 32 to 51 and 64 to 83 of a record, ten words
            // each. Bytes 0 to 9, 30 to 31 and 52 to 63 stay. At byte 28, for example, word 14 is
            // 0, while at byte 30 word 15 still holds 0x1111. A saved game keeps all 42 words.
            const bool cleared = flags2 && ((byte >= 10 && byte < 30) || (byte >= 32 && byte < 52) || byte >= 64);
            EXPECT_EQ(c[byte / 2], cleared ? 0u : 0x1111u) << flags2 << " byte " << byte;
        }
    }
}

TEST_F(LoadTest, ASavedGameGoesOnWithItsObjectivesAndReinforcementsAndSplitsItsTexts) {
    for (const DWORD flags2 : {0u, 1u}) {
        LevelSource l = FixtureLevel();
        l.flags2 = flags2;
        l.objectiveCount = 2;
        l.objectives = std::string(72, '\0');
        l.objectives[0] = 7;  // kind 7 in the first record
        l.rforceCount = 1;
        l.primObjectives = "Hold the ford\r\nKeep the bridge";
        // Both globals are preset because a level start must not touch them: the empty text and
        // the -1 have to survive that load. They are set anew on each turn, as the saved game of
        // the first turn changes them.
        g_splitPrimObjectives[0] = '\0';
        g_nPrimObjectiveLines = -1;
        ASSERT_EQ(Load(l), 0);
        if (flags2) {
            EXPECT_EQ(g_nObjectives, 0u) << "the script's objectives: none";
            EXPECT_EQ(g_nRForce, 0u);
        } else {
            EXPECT_EQ(g_nObjectives, 2u);
            EXPECT_EQ(g_objectives[0].kind, 7u);
            EXPECT_EQ(g_nRForce, 1u);
        }
        // Only a saved game splits its texts into the overlay's lines.
        EXPECT_STREQ(g_splitPrimObjectives, flags2 ? "" : "Hold the ford");
        // The text has two lines, yet the value is 1, so code that walks the split lines must not
        // take it for the number of lines. The unsplit text stays whole in g_primObjectives in
        // both cases.
        EXPECT_EQ(g_nPrimObjectiveLines, flags2 ? -1 : 1);
        EXPECT_STREQ(g_primObjectives, "Hold the ford\r\nKeep the bridge");
        host::ClearTrace();
    }
}

TEST_F(LoadTest, TheBoughtListsAndTheComputersMoneyAreKept) {
    LevelSource l = FixtureLevel();
    // Two ids are stored and the second is checked, which shows that the loader steps through the
    // list and does not just take its head. The human and computer sides have lists of their own,
    // so one is checked on each.
    l.humanProjs.count = 2;
    l.humanProjs.ids[0] = fixture::kProjectileLight;
    l.humanProjs.ids[1] = fixture::kSmallRound;
    l.computerSpells.count = 1;
    l.computerSpells.ids[0] = fixture::kSpellSpark;
    l.computerMoneyLeft = -40;
    ASSERT_EQ(Load(l), 0);
    EXPECT_EQ(g_loadedHumanItems.nProjs, 2u);
    EXPECT_EQ(g_loadedHumanItems.projs[1], static_cast<DWORD>(fixture::kSmallRound));
    EXPECT_EQ(g_loadedComputerItems.nSpells, 1u);
    EXPECT_EQ(g_loadedComputerItems.spells[0], static_cast<DWORD>(fixture::kSpellSpark));
    // The money may be negative, and the sign has to survive the trip through the file.
    EXPECT_EQ(g_computerMoneyLeft, -40);
}

TEST_F(LoadTest, TheCitiesOfTheFileAreLoadedAndACutCityRecordFails) {
    LevelSource l = FixtureLevel();
    LevelCity a;
    a.centre[0] = 100;
    a.centre[2] = 200;
    a.radius = 60;
    a.planned[0] = {668, 12};
    LevelCity b;
    b.cFlags = 1;
    b.centre[0] = 300;
    l.cities = {a, b};
    ASSERT_EQ(Load(l), 0);
    ASSERT_EQ(cityMan.Count(), 2);
    // Each city goes to the head of the list: the file's last comes first.
    const QCity* first = cityMan.pCities;
    EXPECT_EQ(first->vCenter.x, 300.0f);
    EXPECT_EQ(first->cFlags, 1u);
    // City b is given no radius above, so 75 is the value a LevelCity has when nobody sets one,
    // unlike the 60 set on city a.
    EXPECT_EQ(first->radius, 75.0f);
    const QCity* second = first->pNext;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->vCenter.z, 200.0f);
    EXPECT_EQ(second->radius, 60.0f);
    EXPECT_EQ(second->planned[0].typeId, 668u);
    EXPECT_EQ(second->planned[0].builder, 12u);
    // Only planned[0] of city a was filled; an entry left alone carries 65535 as its builder, not
    // 0.
    EXPECT_EQ(second->planned[1].builder, 65535u);
    EXPECT_EQ(second->pMembers, nullptr);
    // The file ending inside the second city's record.
    LevelLayout layout;
    const std::string bytes = LevelFile(l, &layout).Bytes();
    // The cut is counted from the start of the city block: 4 bytes for the count, 152 for the
    // whole first record and 100 of the second. The first city can still be read, and the load
    // fails with 303 on the second.
    EXPECT_EQ(LoadBytes(bytes.substr(0, layout.At("cities") + 4 + 152 + 100)), 303);
}

TEST_F(LoadTest, TheMagicIgnoresLetterCaseButNotADigitAndTheTagsMayBeMissing) {
    LevelSource l = FixtureLevel();
    // Only the letters of the magic change case here and the load accepts it; the next one differs
    // in its last digit and is refused with 201.
    l.magic = "qSv.001.010";
    EXPECT_EQ(Load(l), 0);
    l.magic = "QSV.001.011";
    EXPECT_EQ(Load(l), 201);
    // The source still holds the refused magic, so it is built afresh; otherwise the load below
    // would stop at 201 before it reached any tag.
    l = FixtureLevel();
    l.tags = false;
    EXPECT_EQ(LevelFile(l).Size(), 874779u);
    EXPECT_EQ(Load(l), 0) << "every tag comparison fails and the position is put back";
    // A wrong tag is no tag: its block is then read as the counter table, everything after it
    // comes too early, and the terrain id is read from the explored map's zeros.
    l = FixtureLevel();
    // Only the case of the last letter is off. Tags are compared exactly, unlike the magic, so
    // this is enough for the block not to be recognised.
    l.objectiveTag = "OBJECTIVEHEADEr";
    EXPECT_EQ(Load(l), 1000);
}

TEST_F(LoadTest, TextsThatFillTheirFieldsEndWithATerminator) {
    LevelSource l = FixtureLevel();
    // Each text fills its field to the last byte and leaves no room for a terminator in the file.
    // The load gives up the last character for it, so a field of 256 yields 255 characters and one
    // of 2048 yields 2047.
    l.partTitle = std::string(256, 'P');
    l.levelTitle = std::string(256, 'L');
    l.story = std::string(2048, 'S');
    l.voiceFile = std::string(64, 'V');
    l.primObjectives = std::string(1024, 'O');
    l.secObjectives = std::string(1024, 'o');
    l.nextLevel = std::string(64, 'N');
    ASSERT_EQ(Load(l), 0);
    EXPECT_EQ(std::strlen(partTitle), 255u);
    EXPECT_EQ(std::strlen(levelTitle), 255u);
    EXPECT_EQ(std::strlen(story), 2047u);
    EXPECT_EQ(std::strlen(voiceFile), 63u);
    EXPECT_EQ(std::strlen(g_primObjectives), 1023u);
    EXPECT_EQ(std::strlen(g_secObjectives), 1023u);
    EXPECT_EQ(std::strlen(g_nextLevel), 63u);
    l.script = std::string(2048, 'X');
    ASSERT_EQ(Load(l), 0);
    EXPECT_EQ(std::strlen(g_script), 2047u);
}

TEST_F(LoadTest, TrackZeroIsChosenAtRandomAndKeptAndEditingOrAResetPlaysNothing) {
    // The choice is the load's last draw of the generator: a load with a track of its own
    // leaves the generator where the choice would take its number.
    LevelSource l = FixtureLevel();
    l.cdTrack = 4;
    host::srand(77);
    ASSERT_EQ(Load(l), 0);
    // The first load has its own track and draws no number for it, so this call takes the draw
    // that the second load will use. The formula gives tracks 1 to 4: a draw of 6 would give 1 + 6
    // % 4 = 3.
    const int expected = 1 + host::rand() % 4;
    l.cdTrack = 0;
    // The same seed must be set again right before the load, and the source must differ in nothing
    // but the track; any other draw in between would shift the sequence and with it the expected
    // track.
    host::srand(77);
    host::ClearTrace();
    ASSERT_EQ(Load(l), 0);
    EXPECT_EQ(g_levelCdTrack, static_cast<DWORD>(expected));
    EXPECT_EQ(traced::Calls({"CD_"}), (V{"CD_Stop()", "CD_PlayTrack(" + std::to_string(expected) + ", 0, 0)"}));
    l.cdTrack = 3;
    host::ClearTrace();
    ASSERT_EQ(Load(l), 0);
    EXPECT_EQ(traced::Calls({"CD_PlayTrack"}), (V{"CD_PlayTrack(3, 0, 0)"}));
    // The flags are tried one at a time, and each is put back to 0 so that the second is tested
    // alone and no later load sees them. The filter "CD_" also covers CD_Stop, so not even a stop
    // may be traced, although track 3 is still set.
    for (DWORD* flag : {&g_bLoadForEdit, &g_bResetHardware}) {
        *flag = 1;
        host::ClearTrace();
        ASSERT_EQ(Load(l), 0);
        EXPECT_TRUE(traced::Calls({"CD_"}).empty());
        *flag = 0;
    }
}

TEST_F(LoadTest, ASecondLoadOnAnotherTerrainReleasesTheFirst) {
    ASSERT_EQ(Load(FixtureLevel()), 0);
    QTerrain* first = g_pTerrain;
    ASSERT_NE(first, nullptr);
    LevelSource raised = FixtureLevel();
    raised.terrainId = static_cast<uint32_t>(fixture::kTerrainLevel2);
    // Without this the first load's "terrain load..." line would still be in the log, and the
    // order check below would find that one.
    host::ClearTrace();
    ASSERT_EQ(Load(raised, "RAISED"), 0);
    const V log = traced::LogLines();
    const auto release = std::find(log.begin(), log.end(), "Release TERRAIN : TERRLevel");
    ASSERT_NE(release, log.end());
    // The old terrain goes only after the new load has begun. If the start line were missing, find
    // would return the end, which is not before the release line, so the check would fail as well.
    EXPECT_LT(std::find(log.begin(), log.end(), "terrain load..."), release);
    ASSERT_NE(g_pTerrain, nullptr);
    EXPECT_STREQ(g_pTerrain->name, "TERRRaised");
    EXPECT_EQ(g_terrainView.terrain, g_pTerrain);
    float h = 0;
    ASSERT_EQ(g_pTerrain->GetHeight({100, 50, 100}, &h, nullptr, 0, nullptr), 1);
    // The name alone could change without the data; the height of 5 at this point comes from the
    // terrain that is now loaded.
    EXPECT_EQ(h, 5.0f);
    // The same level again loads its terrain again.
    ASSERT_EQ(Load(raised, "RAISED"), 0);
    EXPECT_STREQ(g_pTerrain->name, "TERRRaised");
}

// A new level, the next campaign level and a hardware reset each quit the game and bring it up
// again in the same process: the second game loads side lists into types of a fresh archive,
// and no effect of the first game's archive is left behind.
TEST_F(LoadTest, ASecondGameInOneProcessLoadsItsSideListsAgain) {
    LevelSource l = FixtureLevel();
    // Both sides list the same building with different values. After the count and the id come
    // objFlags and then flags, so the computer side's 0x80000000 and 0x6000000 are the two numbers
    // expected on the definition below.
    l.humanSide.lists = ByteWriter().U32(1).U32(fixture::kBuildingAnt).U32(0x40000000).U32(0x1000000)
                            .Raw(std::string(36, '\0')).Bytes();
    l.computerSide.lists = ByteWriter().U32(1).U32(fixture::kBuildingAnt).U32(0x80000000).U32(0x6000000)
                               .Raw(std::string(36, '\0')).Bytes();
    for (int game = 0; game < 2; ++game) {
        // The first turn uses the game the fixture brought up. The second quits it, checks that
        // the rule lists and effect globals are empty, and starts a new one before the same source
        // is loaded again.
        if (game) {
            GameQuit();
            EXPECT_EQ(g_level.humanRules.allowedBuildings.count, 0);
            EXPECT_EQ(g_level.computerRules.allowedBuildings.defs, nullptr);
            EXPECT_EQ(g_daParticles, nullptr);
            EXPECT_EQ(g_curTexture0, nullptr);
            ASSERT_EQ(GameInit(), 1);
        }
        ASSERT_EQ(Load(l), 0) << "game " << game;
        // Asserted, not just expected, because defs[0] is read next and an empty list has no such
        // entry.
        ASSERT_EQ(g_level.computerRules.allowedBuildings.count, 1);
        const Q3DObject* ant = g_level.computerRules.allowedBuildings.defs[0];
        EXPECT_EQ(ant->objFlags, 0x80000000u);
        EXPECT_EQ(ant->flags, 0x6000000u);
        EXPECT_EQ(g_level.humanRules.allowedBuildings.count, 1);
        EXPECT_NE(g_daParticles, nullptr);
        // One frame has to run on the loaded level, which would touch pointers left over from the
        // game before.
        GameFrame();
    }
}
