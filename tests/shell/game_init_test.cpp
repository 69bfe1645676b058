// Game initialisation and shutdown on the start-up's display objects and the fixture archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <tuple>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/console.h"
#include "host/api.h"
#include "host/testkit/testkit.h"
#include "levels/batch_man.h"
#include "levels/batch_map_man.h"
#include "levels/grid_man.h"
#include "levels/net_session.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "platform/keyboard.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "shell/camera.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup_sound.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/shell/game_display.h"
#include "tests/shell/pass_log.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "ui/menu/menu_man.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "ui/tactical_map.h"
#include "ui/vision_map.h"
#include "units/player.h"
#include "world/da.h"
#include "world/terrain.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

// Returns the traced calls that begin with one of the prefixes, in the order they were made, so
// one comparison checks both which calls happened and their order.
V Traced(const V& prefixes) {
    return traced::Calls(prefixes);
}
using traced::LoadingLines;
using traced::LogLines;

// Each test calls Open itself instead of a SetUp, so that it can first change what the start-up
// sees, such as the device's limits or g_pDI. Some tests quit on their own and one never opens a
// display, so the GameQuit in TearDown also has to work after an earlier quit and without any
// initialisation.
struct InitTest : ::testing::Test {
    Harness h;
    std::unique_ptr<GameDisplay> display;

    void Open(const FixtureOptions& fixture = {}, const DisplayOptions& options = {}) {
        // The new GameDisplay is constructed before the pointer lets go of an old one, and the old
        // one's destructor releases globals that both share. A test that opens again in a loop
        // therefore resets display first; otherwise the old destructor would release the display
        // just made.
        display = std::make_unique<GameDisplay>(h, fixture, options);
        ASSERT_TRUE(display->ok);
        // Drops what the start-up traced, so that the log lines a test reads begin with GameInit.
        host::ClearTrace();
    }
    void TearDown() override {
        // The game quits before the display goes, because what GameQuit releases, the viewports
        // among them, was made on the display's device.
        GameQuit();
        display.reset();
    }
};

}  // namespace

TEST_F(InitTest, RunsItsStepsInOrderAndQuitsCleanly) {
    Open();
    ASSERT_EQ(GameInit(), 1);
    // The whole log is compared, not a selection, so a step that is added, lost or moved changes
    // kGameInitLog as well.
    EXPECT_EQ(LogLines(), kGameInitLog);
    EXPECT_EQ(g_bLoadingText, 0u);
    host::ClearTrace();
    GameQuit();
    // The archive writes log lines of its own while it is released. They are filtered out so that
    // the comparison holds just the two lines of the shutdown.
    V quit = WithoutArchiveLines(LogLines());
    EXPECT_EQ(quit, (V{"Release QTextureMan", "QUIT GAME"}));
    EXPECT_EQ(h.DebugOutput().back(), "No mem error detected.");
}

// With the art of the maker's splash, the splash runs its five seconds after the cursors are in
// and is released before the title and its loading lines follow.
TEST_F(InitTest, TheSplashRunsBetweenTheCursorsAndTheTitle) {
    FixtureOptions fixture;
    fixture.splash = true;
    Open(fixture);
    // Taken after Open, so that pictures shown while the display was made do not count towards the
    // splash.
    const int presents = h.Null().PresentCount();
    ASSERT_EQ(GameInit(), 1);
    V expected = kGameInitLog;
    // The splash adds a single line to the normal log, the release of its bitmap, and that line
    // stands directly before the title's.
    expected.insert(std::find(expected.begin(), expected.end(), "show game title"), "Release BITMAP : BMPSysKELDOBack");
    EXPECT_EQ(LogLines(), expected);
    // Five seconds in 320 empty turns come to 15.625 ms a turn. The next check wants more than 320
    // new presents, so at least one for each turn and one besides.
    EXPECT_EQ(h.Null().EmptyTurns(), 320);
    EXPECT_GT(h.Null().PresentCount(), presents + 320);
    // Both prefixes go into one query, which shows that the title is up before the first loading
    // line is written.
    EXPECT_EQ(Traced({"TitleScreen_Run", "LoadingLog(Create DD"}), (V{"TitleScreen_Run()", "LoadingLog(Create DD... OK)"}));
}

TEST_F(InitTest, TheLoadingLinesFollowTheirLogLines) {
    // With no DirectInput object, and no sound asked for in Open, the DS and DI lines read FAILED.
    // Neither ends initialisation: GameInit still returns 1.
    g_pDI = nullptr;
    Open();
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(LoadingLines(),
              (V{"Create DD... OK", "Create D3D... OK", "Create DS... FAILED", "Create DI... FAILED",
                 "LIGHTNING_Init()... OK", "PROJ_Init()... OK", "GUTS_Init()... OK", "PARTICLESYSTEM_Init()... OK",
                 "SOUND3D_Init()... OK", "miniMapMan.Init()... OK", "projMan.Init()... OK", "uiMan.Init()... OK",
                 "mapMan.Init()... OK", "netMan.Init()... OK", "procMan.Init()... OK", "batchMan.Init()... OK",
                 "batchMapMan.Init()... OK", "eventMan.Init()... OK", "cityMan.Init()... OK",
                 "STATS_Init()... OK", "gridMan.Init()... OK"}));
    // Each manager's log line comes before its loading line.
    const V both = Traced({"Log(uiMan.Init)", "LoadingLog(uiMan", "Log(menuMan", "LoadingLog(STATS"});
    // The menu manager writes a log line but no loading line, which is why it is absent from the
    // list above and stands here between the uiMan and STATS loading lines.
    EXPECT_EQ(both, (V{"Log(uiMan.Init)", "LoadingLog(uiMan.Init()... OK)", "Log(menuMan.Init)",
                       "LoadingLog(STATS_Init()... OK)"}));
    EXPECT_EQ(menuMan.open, g_bTitleMode);
    // The last ten lines are kept.
    EXPECT_EQ(g_nLoadingLines, 10);
    // Of the 21 lines written the first eleven have scrolled out, so slot 0 holds the twelfth,
    // uiMan, and slot 9 the last, gridMan. The stored text carries a "> " that the traced line
    // does not have.
    EXPECT_STREQ(g_loadingLines[0], "> uiMan.Init()... OK");
    EXPECT_STREQ(g_loadingLines[9], "> gridMan.Init()... OK");
}

TEST_F(InitTest, TheSoundAndInputLinesSayWhatTheStartUpMade) {
    // Input and sound are made before GameInit, because its loading lines report what it finds in
    // g_pDI and g_pDS.
    ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &g_pDI, nullptr), DI_OK);
    ASSERT_EQ(DirectSoundCreate(nullptr, &g_pDS, nullptr), DS_OK);
    // With its cooperative level, as the start-up sets it: the sounds make their buffers on it.
    ASSERT_EQ(g_pDS->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
    Open();
    ASSERT_EQ(GameInit(), 1);
    const V lines = LoadingLines();
    // The sound and input lines are the third and fourth loading lines, after Create DD and Create
    // D3D.
    EXPECT_EQ(lines[2], "Create DS... OK");
    EXPECT_EQ(lines[3], "Create DI... OK");
    SafeRelease(g_pDI);
    SafeRelease(g_pDS);
}

// Every failing step ends GameInit after the last log line of the step before it.
TEST_F(InitTest, EachFailingStepEndsInitialisationAfterTheLineBeforeIt) {
    // A case uses one of fault, leaveOut and arrange and leaves the other two null, so a single
    // cause lies behind each failure.
    struct Case {
        const char* what;
        const char* fault;      // a fault point, or
        const char* leaveOut;   // a resource the archive lacks, or
        // A plain function pointer, so the lambdas capture nothing and work on globals. It is
        // called after Open, which is what points g_pCurLevelRec at the level record that two of
        // the cases change.
        void (*arrange)();      // something else that fails
        // This has to be a line of kGameInitLog, since the expected log is cut from that list just
        // behind it.
        const char* lastLine;   // the last log line written
        const char* box;        // the box shown, if any
    };
    // Cases that share a last line fail in steps with no log line between them. The four viewport
    // cases, for example, create, add, describe and select a viewport, and all of them end at
    // "init console".
    const Case cases[] = {
        {"obj info", "GameInit:objInfo", nullptr, nullptr, "textureMan.Init()", nullptr},
        {"viewing structs", "GameInit:viewing", nullptr, nullptr, "alloc obj info", nullptr},
        {"vision maps", "GameInit:visMap", nullptr, nullptr, "alloc 3D viewing structs", nullptr},
        {"first font", "CreateFontIndirectA", nullptr, nullptr, "alloc vis map", nullptr},
        {"archive path", nullptr, nullptr, [] { g_pCurLevelRec->archive[0] = '\0'; }, "init cam", nullptr},
        {"archive", nullptr, nullptr, [] { std::strcpy(g_pCurLevelRec->archive, "NOSUCH"); }, "init cam", nullptr},
        {"game information", nullptr, "GAME_INFO", nullptr, "init cam", nullptr},
        {"projectile list", nullptr, "BMPSysProjList", nullptr, "MRXDEMO", nullptr},
        {"a cursor", nullptr, "CurSysRepair", nullptr, "MRXDEMO", nullptr},
        {"mouse back", nullptr, "BMPSysMouseBack", nullptr, "init cursors", nullptr},
        {"yellow pen", "CreatePen", nullptr, nullptr, "show game title", "Unable to create yellow pen!"},
        {"console", nullptr, nullptr, [] { g_console.initResult = 0; }, "create yellow pen", nullptr},
        {"first viewport", "IDirect3D3::CreateViewport", nullptr, nullptr, "init console", nullptr},
        {"add viewport", "IDirect3DDevice3::AddViewport", nullptr, nullptr, "init console", nullptr},
        {"describe viewport", "IDirect3DViewport3::SetViewport2", nullptr, nullptr, "init console", nullptr},
        {"current viewport", "IDirect3DDevice3::SetCurrentViewport", nullptr, nullptr, "init console", nullptr},
        {"electricity", nullptr, "DASysUnitElectricity", nullptr, "Intro", nullptr},
        {"material", "GameInit:material", nullptr, nullptr, "Intro", nullptr},
        {"interface texture", nullptr, "DASysTransMenu", nullptr, "init explosion lights", nullptr},
        {"lightning", nullptr, "DASysLBolt", nullptr, "EVSOUND_Init()", nullptr},
        {"thunder", nullptr, "SNDSysThunder", nullptr, "EVSOUND_Init()", nullptr},
        {"spot light", nullptr, "DASysSpotLight", nullptr, "LIGHTNING_Init", nullptr},
        {"ice guts", nullptr, "PRJSysIceGuts", nullptr, "PROJ_Init", nullptr},
        {"particles", nullptr, "DASysParticles", nullptr, "GUTS_Init", nullptr},
        {"minimap", nullptr, "BMPSysMiniMap", nullptr, "SOUND3D_Init", nullptr},
        {"minimap display", nullptr, "BMPSysMiniMapBack", nullptr, "SOUND3D_Init", nullptr},
        {"projectile panel", nullptr, nullptr, [] { projMan.initResult = 0; }, "miniMapMan.Init", nullptr},
        {"command panel", nullptr, "SNDButtonClick", nullptr, "projMan.Init", nullptr},
        {"tactical map", nullptr, nullptr, [] { mapMan.initResult = 0; }, "uiMan.Init", nullptr},
        {"net", nullptr, nullptr, [] { netMan.initResult = 0; }, "mapMan.Init", nullptr},
        {"pools", "QProcMan::Init:grid", nullptr, nullptr, "netMan.Init", nullptr},
        {"batches", nullptr, nullptr, [] { batchMan.initResult = 0; }, "procMan.Init", nullptr},
        {"batch map", nullptr, nullptr, [] { batchMapMan.initResult = 0; }, "batchMan.Init", nullptr},
        {"events", nullptr, "ArrowLeft", nullptr, "batchMapMan.Init", nullptr},
        {"events' right arrow", nullptr, "ArrowRight", nullptr, "batchMapMan.Init", nullptr},
        {"menu", nullptr, nullptr, [] { menuMan.initResult = 0; }, "cityMan.Init", nullptr},
        {"grid", "QGridMan::Init:grids", nullptr, nullptr, "menuMan.Init", nullptr},
    };
    // The managers are globals that outlive a case. A 0 left in one of these results would make
    // the next case stop at the wrong step.
    auto succeedAll = [] {
        for (int* result : {&g_console.initResult, &projMan.initResult, &mapMan.initResult,
                            &netMan.initResult, &batchMan.initResult, &batchMapMan.initResult, &menuMan.initResult})
            *result = 1;
    };
    for (const Case& c : cases) {
        FixtureOptions fixture;
        // The resource is left out while the archive is built, so this has to be settled before
        // Open installs it.
        if (c.leaveOut) fixture.leaveOut = {c.leaveOut};
        Open(fixture);
        // The results are set to 1 before arrange runs, so that the 0 an arrange writes is the one
        // GameInit sees. The fault is armed after Open so that it meets a call of GameInit and not
        // one of the display's creation.
        succeedAll();
        if (c.fault) host::ArmFault(c.fault);
        if (c.arrange) c.arrange();
        // The harness keeps its boxes through the whole loop, so each case looks only at those
        // added after this count.
        const size_t boxesBefore = h.Null().Boxes().size();
        EXPECT_EQ(GameInit(), 0) << c.what;
        const V log = LogLines();
        ASSERT_FALSE(log.empty()) << c.what;
        // The archive writes its own lines after the step's; the step before is still found.
        const auto last = std::find(log.begin(), log.end(), c.lastLine);
        // The line is searched for and not expected at the end of the log, because the archive may
        // have written behind it.
        EXPECT_NE(last, log.end()) << c.what;
        EXPECT_EQ(std::find(log.begin(), log.end(), "IN GAME"), log.end()) << c.what;
        const size_t pos = static_cast<size_t>(last - log.begin());
        // The end of the range lies one past the found line, so the expected part of kGameInitLog
        // includes that line.
        const V expected(kGameInitLog.begin(),
                         std::find(kGameInitLog.begin(), kGameInitLog.end(), c.lastLine) + 1);
        // If the line was not found, pos equals the log's size, and min keeps the slice inside it:
        // with 12 lines pos is 12, pos + 1 is 13, and the slice ends at 12. The mismatch is then
        // reported without reading past the end.
        EXPECT_EQ(V(log.begin(), log.begin() + static_cast<long>(std::min(pos + 1, log.size()))), expected)
            << c.what;
        // What follows the last line may come from the archive, but none of it may be a line of
        // the normal start. That shows no later step was reached.
        for (size_t i = pos + 1; i < log.size(); ++i)
            EXPECT_EQ(std::find(kGameInitLog.begin(), kGameInitLog.end(), log[i]), kGameInitLog.end())
                << c.what << ": " << log[i];
        const std::vector<host::null::BoxRecord> boxes(h.Null().Boxes().begin() + static_cast<long>(boxesBefore),
                                                       h.Null().Boxes().end());
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0].text, c.box);
        } else {
            // Other failures may show boxes with texts of their own. What is ruled out here is a
            // pen message for a step that has nothing to do with pens.
            EXPECT_TRUE(std::none_of(boxes.begin(), boxes.end(),
                                     [](const auto& b) { return b.text.find("pen") != std::string::npos; }))
                << c.what;
        }
        // The quit after any failure is clean, and the viewports are gone.
        host::DisarmFaults();
        // The trace is cleared so that the last line checked below belongs to the quit and not to
        // the failed start.
        host::ClearTrace();
        GameQuit();
        EXPECT_EQ(g_pViewport, nullptr) << c.what;
        EXPECT_EQ(g_pViewport2, nullptr) << c.what;
        EXPECT_EQ(g_selection, nullptr) << c.what;
        EXPECT_EQ(LogLines().back(), "QUIT GAME") << c.what;
        // Released here because the next turn's Open would otherwise build its display while this
        // one still exists.
        display.reset();
    }
    // The last case leaves a result at 0 or 1 depending on its kind, so the globals are set to
    // succeed for whatever test runs next.
    succeedAll();
}

// A start that fails on a system record says which record and why on the line before the
// loop's failure line: a player without a debugger learns what is wrong with the install.
TEST_F(InitTest, AFailedSystemRecordIsNamedWithTheReadersReasonBeforeTheFailureLine) {
    // Here the archive exists and is then rewritten, in contrast to the table above, where a
    // resource is missing from the start. This gives records that are present but cannot be read.
    struct Case {
        const char* what;
        // A std::function, since these lambdas capture the write helper, which a plain function
        // pointer could not hold.
        std::function<void(const std::string& kdf)> arrange;  // writes the archive
        std::string reason;                                  // the line before "game init...FAILED"
    };
    const auto write = [](const std::string& kdf, const KdfWriter& w) { ASSERT_TRUE(WriteFixture(w, kdf)); };
    const Case cases[] = {
        {"no game information",
         [&](const std::string& kdf) { write(kdf, FixtureArchive({{"GAME_INFO"}})); },
         "system resource \"GAME_INFO\" (kind 17): the archive holds no record of that name and kind"},
        {"game information cut short",
         [&](const std::string& kdf) {
             // The full record is left out and one with the same id, kind and name but a body of
             // four bytes takes its place. The lookup by name therefore succeeds, which is why the
             // message can give id 1, and it is the load that fails.
             KdfWriter w = FixtureArchive({{"GAME_INFO"}});
             w.Add(fixture::kGameInfo, KIND_GAMEINFO, "GAME_INFO", "", ByteWriter().U32(0));
             write(kdf, w);
         },
         "system resource \"GAME_INFO\" (kind 17, id 1) does not load: KDF: id 1: KDFLoad FAILED"},
        {"the first record deleted",
         [&](const std::string& kdf) {
             KdfWriter w;
             // 1u << 30 is the 1073741824 of the message, an offset far beyond the data. The entry
             // is added before the fixture's records so that it becomes entry 0, the first one the
             // reader meets.
             w.AddEntry("900", 1u << 30);
             AddFixtureRecords(w);
             write(kdf, w);
         },
         "system resource \"GAME_INFO\" (kind 17): KDF: entry 0 (id 900): no record at offset 1073741824"},
        {"a duplicate id",
         [&](const std::string& kdf) {
             KdfWriter w = FixtureArchive();
             // The new record is stored under id 900 with kind 5, and a second index entry for id
             // 1 points at it. The name still leads to id 1, but loading id 1 then arrives at the
             // record of kind 5.
             w.AddEntry("1", w.Add(900, KIND_DA, "Other", "", ByteWriter().U32(0)));
             write(kdf, w);
         },
         "system resource \"GAME_INFO\" (kind 17, id 1) does not load: KDF: id 1 is of kind 5 where kind 17 is "
         "wanted"},
        {"every record's bytes damaged",
         [&](const std::string& kdf) {
             const KdfWriter w = FixtureArchive();
             std::string data = w.DataBytes();
             // The bytes up to and including the first zero byte are kept and all the rest become
             // 0xFF, so the damage starts behind the text at the head of the file.
             std::fill(data.begin() + static_cast<long>(data.find('\0') + 1), data.end(), '\xFF');
             write(kdf, w);
             // The data file is overwritten after write has made the pair, so the index stays
             // intact while the records it points to are damaged. In the other order write would
             // put the good data back.
             std::ofstream(kdf + "/MRXDEMO.KDF", std::ios::binary) << data;
         },
         "system resource \"GAME_INFO\" (kind 17): the archive holds no record of that name and kind"},
        {"a cursor's frame missing",
         [&](const std::string& kdf) { write(kdf, FixtureArchive({{"BMPCurAction5"}})); },
         "system resource \"CurSysRepair\" (kind 4, id 25) does not load: KDF: id 25: KDFLoad FAILED"},
        {"an index of no bytes",
         [](const std::string& kdf) { std::ofstream(kdf + "/MRXDEMO.DIX", std::ios::binary); },
         "MRXDEMO.DIX: the header is unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        // Open has installed a good archive by now. It is replaced in place before GameRun, whose
        // initialisation reads it.
        c.arrange(display->Install() + "/kdf");
        host::ClearTrace();
        h.Null().SetFrameBudget(1);
        // GameRun is called and not GameInit, because the line "game init...FAILED" is written by
        // the loop.
        GameRun();
        const V log = LogLines();
        const auto failed = std::find(log.begin(), log.end(), "game init...FAILED");
        ASSERT_NE(failed, log.end());
        // Guards the step back to the line before: if the failure line were the first, there would
        // be no such line to read.
        ASSERT_NE(failed, log.begin());
        const std::string& before = *(failed - 1);
        EXPECT_GE(before.size(), c.reason.size());
        // Only the end of the line is compared, so text in front of the reason is allowed. The min
        // keeps the start from wrapping below zero when the line is shorter than the reason: 10
        // characters against 60 gives 10 - 10 = 0, and the whole line is compared.
        EXPECT_EQ(before.substr(before.size() - std::min(before.size(), c.reason.size())), c.reason);
        // The status stays a failure, and no box is added for the line.
        EXPECT_EQ(g_bGameInitFailed, 1u);
        // Both flags are globals that the failed run leaves behind, and they are cleared so that
        // the next case's GameRun starts without them.
        g_bGameInitFailed = 0;
        g_bQuitGame = 0;
        display.reset();
    }
}

TEST_F(InitTest, TheDragPenFailsAfterTheYellowPen) {
    Open();
    // The second argument is the number of calls let through first. With 1 the yellow pen is made
    // and logged, and the next CreatePen, for the green dashed pen, fails.
    host::ArmFault("CreatePen", 1);
    EXPECT_EQ(GameInit(), 0);
    EXPECT_EQ(LogLines().back(), "create yellow pen");
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    EXPECT_EQ(h.Null().Boxes()[0].text, "Unable to create green dashed pen!");
}

TEST_F(InitTest, TheSecondFontFailsAfterTheFirst) {
    Open();
    // One call passes, so the first font is made and its line logged before the failure. When the
    // first font itself fails, the log ends one step earlier, at "alloc vis map".
    host::ArmFault("CreateFontIndirectA", 1);
    EXPECT_EQ(GameInit(), 0);
    EXPECT_EQ(LogLines().back(), "create font arial 8");
}

TEST_F(InitTest, ASecondInitialisationAfterAQuitWorks) {
    Open();
    ASSERT_EQ(GameInit(), 1);
    GameQuit();
    host::ClearTrace();
    // The display is not rebuilt in between, so the quit has to leave the DirectDraw and Direct3D
    // objects usable and give back everything the first start made on them.
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(LogLines(), kGameInitLog);
}

TEST_F(InitTest, TheCameraPathIsReadInTitleModeOnly) {
    // Twelve numbers make a record. From r0 to r1 the first number rises by 1 and the second by 2,
    // and with these two records the expected rates are 2 and 4, twice the change. Between equal
    // records the rate is 0.
    const std::array<float, 12> r0 = {1, 2, 3, 0, 0, 1, 0, 1, 0, 1, 0, 0};
    const std::array<float, 12> r1 = {2, 4, 6, 0, 0, 1, 0, 1, 0, 1, 0, 0};
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // empty: no file
        bool title;
        int records;
        float rate0;  // the rate of the first number
    };
    // More lines than the path can hold: 240 records are kept and the remaining 60 are ignored.
    std::vector<std::string> many(300, CamLine(r0));
    // The middle line has one number too few. It must neither end the reading nor take up a
    // record, so r1 becomes record 1.
    std::vector<std::string> skipped = {CamLine(r0), "1 2 3 4 5 6 7 8 9 10 11", CamLine(r1)};
    const Case cases[] = {
        {"300 lines", many, true, 240, 0.0f},
        {"one line", {CamLine(r0)}, true, 1, 0.0f},
        {"eleven numbers", skipped, true, 2, 2.0f},
        {"two records", {CamLine(r0), CamLine(r1)}, true, 2, 2.0f},
        {"no file", {}, true, 0, 0.0f},
        {"outside title mode", {CamLine(r0), CamLine(r1)}, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        Open();
        // Any camera file already in the install is removed, so that the case without a file
        // really has none.
        std::remove((display->Install() + "/wav/CAM.TXT").c_str());
        if (!c.lines.empty()) {
            ASSERT_TRUE(WriteCamFile(display->Install() + "/wav", c.lines));
        }
        g_bTitleMode = c.title ? 1 : 0;
        g_nCamPath = 0;
        // 99 is not a rate that any case expects, so a 0 found afterwards was computed by GameInit
        // and not left from before.
        std::fill(std::begin(g_camPathRate), std::end(g_camPathRate), 99.0f);
        ASSERT_EQ(GameInit(), 1) << c.what;
        EXPECT_EQ(g_nCamPath, c.records) << c.what;
        // Without a file the rest of the step is skipped.
        if (c.title && !c.lines.empty()) {
            EXPECT_EQ(g_camPathRate[0], c.rate0) << c.what;
            EXPECT_EQ(g_camPathRate[1], 2.0f * c.rate0) << c.what;
        }
        if (c.records == 2) {
            EXPECT_EQ(g_camPath[1][0], 2.0f) << c.what;  // the valid line after the skipped one
        }
        // Steps 16 and 17 put the camera at (10, 10, 10) in every case.
        EXPECT_EQ(g_cam.vPosition.x, 10.0f) << c.what;
        EXPECT_EQ(g_cam.vPosition.y, 10.0f) << c.what;
        EXPECT_EQ(g_cam.vPosition.z, 10.0f) << c.what;
        GameQuit();
        display.reset();
    }
}

TEST_F(InitTest, TheDeviceThePlayersTheLightAndTheCursor) {
    // The limit is lowered before Open, since the device is created there.
    host::machine::Display().drivers[0].devices[1].maxSimultaneousTextures = 1;
    Open();
    // The constructor behind Open resets g_sysInfo and loads the settings again, so these values
    // are set after it. With a device limited to one texture at a time GameInit has to turn
    // MultiTex off, and the odd type 7 has to be overwritten.
    g_sysInfo.MultiTex = 1;
    g_sysInfo.localPlayer = 2;
    g_players[3].type = 7;
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(g_sysInfo.MultiTex, 0);
    // The direction has length 1: it is (-1, 1, 0) divided by the square root of 2.
    EXPECT_EQ(g_lightDir.x, -0.70710677f);
    EXPECT_EQ(g_lightDir.y, 0.70710677f);
    EXPECT_EQ(g_lightDir.z, 0.0f);
    EXPECT_EQ(g_cursorPos.x, -1000);
    EXPECT_EQ(g_cursorPos.y, -1000);
    RECT clip;
    ASSERT_TRUE(GetClipCursor(&clip));
    // The cursor is kept two pixels inside the 640 x 480 screen: 2 to 640 - 2 = 638 across and 2
    // to 480 - 2 = 478 down.
    EXPECT_EQ(clip.left, 2);
    EXPECT_EQ(clip.top, 2);
    EXPECT_EQ(clip.right, 638);
    EXPECT_EQ(clip.bottom, 478);
    const LONG types[kPlayerCount] = {1, 2, 2, 2, 3};
    for (int i = 0; i < kPlayerCount; ++i) {
        EXPECT_EQ(g_players[i].index, i);
        EXPECT_EQ(g_players[i].type, types[i]) << i;
        EXPECT_EQ(g_players[i].seat, static_cast<LONG>(g_sysInfo.slotIds[i]));
    }
    // The current player is the one at the index in localPlayer, which was set to 2 above.
    EXPECT_EQ(g_pCurPlayer, &g_players[2]);
    EXPECT_EQ(g_editBrush.kind, 0u);
    GameQuit();
    RECT free;
    ASSERT_TRUE(GetClipCursor(&free));
    // The clip rectangle belongs to the whole system and not to the game, so the quit has to lift
    // it.
    EXPECT_NE(free.right, 638);
    EXPECT_EQ(g_bCursorSaved, 0u);
}

TEST_F(InitTest, TheFieldOfViewGivesTheDistancesTheFogAndTheProjections) {
    Open();
    // The field of view is read during GameInit, so it is set before the call, and trying another
    // angle takes a quit and a new start.
    g_fov = 45.0f;
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(g_viewDist, 100.0f);
    EXPECT_EQ(g_viewDistSq, 10000.0f);
    // The terrain's squared distance is twice the squared view distance: 2 x 10000 here, and 2 x
    // 25600 = 51200 at 60 degrees.
    EXPECT_EQ(g_terrainDistSq, 20000.0f);
    EXPECT_EQ(g_fogStart, 80.0f);
    EXPECT_EQ(g_fogEnd, 99.0f);
    // The matrix is read as 16 floats row by row, so index 10 is _33, 11 is _34 and 14 is _43.
    const float* m = &g_projMatrix._11;
    for (int i = 0; i < 16; ++i) {
        // These are the terms for half the angle: cos 22.5 = 0.9238795 and sin 22.5 = 0.3826834.
        // With a near plane of 0.5 and a far plane at the view distance of 100, _33 is 0.3826834 /
        // (1 - 0.5 / 100) = 0.3846065, and _43 is that times -0.5. Both _11 and _22 hold the
        // cosine, so the matrix carries no aspect ratio.
        const float expect = i == 0 || i == 5 ? 0.9238795f : i == 10 ? 0.3846065f : i == 11 ? 0.3826834f
                             : i == 14 ? -0.1923032f : 0.0f;
        EXPECT_NEAR(m[i], expect, 1e-6) << i;
    }
    // The second projection differs in its far plane, which lies at about 10000: 0.3826834 / (1 -
    // 0.5 / 10000) is 0.3827026 within the tolerance.
    EXPECT_NEAR(g_projMatrixFar._33, 0.3827026f, 1e-6);
    GameQuit();
    g_fov = 60.0f;
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(g_viewDist, 160.0f);
    EXPECT_EQ(g_viewDistSq, 25600.0f);
    EXPECT_EQ(g_terrainDistSq, 51200.0f);
    EXPECT_EQ(g_fogStart, 100.0f);
    EXPECT_EQ(g_fogEnd, 160.0f);
    // The same formula with a half angle of 30 degrees and the view distance of 160: 0.5 / (1 -
    // 0.5 / 160) = 0.5015674.
    EXPECT_NEAR(g_projMatrix._33, 0.5015674f, 1e-6);
    g_fov = 45.0f;
}

TEST_F(InitTest, BothViewportsCoverTheScreenAndTheFirstIsCurrent) {
    Open();
    ASSERT_EQ(GameInit(), 1);
    for (IDirect3DViewport3* vp : {g_pViewport, g_pViewport2}) {
        ASSERT_NE(vp, nullptr);
        D3DVIEWPORT2 d{};
        // DirectX structures carry their own size, and GetViewport2 refuses one whose dwSize is
        // not set.
        d.dwSize = sizeof d;
        ASSERT_EQ(vp->GetViewport2(&d), D3D_OK);
        EXPECT_EQ(d.dwX, 0u);
        EXPECT_EQ(d.dwY, 0u);
        EXPECT_EQ(d.dwWidth, 640u);
        EXPECT_EQ(d.dwHeight, 480u);
        EXPECT_EQ(d.dvClipX, -1.0f);
        // The clip volume makes up for the aspect ratio that the projection leaves out. Its height
        // is 2 x 480 / 640 = 1.5, and its top is half of that, 0.75.
        EXPECT_EQ(d.dvClipY, 0.75f);
        EXPECT_EQ(d.dvClipWidth, 2.0f);
        EXPECT_EQ(d.dvClipHeight, 1.5f);
        EXPECT_EQ(d.dvMinZ, 0.0f);
        EXPECT_EQ(d.dvMaxZ, 1.0f);
    }
    IDirect3DViewport3* current = nullptr;
    ASSERT_EQ(g_pD3DDevice->GetCurrentViewport(&current), D3D_OK);
    EXPECT_EQ(current, g_pViewport);
    // GetCurrentViewport adds a reference for the caller. Kept, it would leave the viewport alive
    // past the quit.
    current->Release();
}

TEST_F(InitTest, AnExtraReferenceToTheViewportIsLoggedAtTheQuit) {
    Open();
    ASSERT_EQ(GameInit(), 1);
    IDirect3DViewport3* kept = g_pViewport;
    // The reference taken here is the one left over when GameQuit releases its own, hence the
    // count of 1 in the logged line.
    kept->AddRef();
    host::ClearTrace();
    GameQuit();
    const V log = LogLines();
    const auto rc = std::find(log.begin(), log.end(), "VIEW RC=1");
    ASSERT_NE(rc, log.end());
    EXPECT_EQ(*(rc + 1), "QUIT GAME");
    // The test now holds the last reference, so its release has to bring the count to 0.
    EXPECT_EQ(kept->Release(), 0u);
}

TEST_F(InitTest, TheDefaultStatesReachTheDeviceInTheirOrder) {
    for (int filters = 0; filters < 2; ++filters) {
        Open();
        // The settings are changed after Open, because the display's constructor loads them from
        // the install.
        QSettings& s = g_sysInfo.settings;
        s.DitherOn = filters;
        s.TexFilterOn = filters;
        s.MipMapsOn = filters;
        s.FogOn = filters;
        D3DRecorder rec;
        ASSERT_EQ(GameInit(), 1);
        // ResetRenderStates: the ten states as 0, whatever the cache held.
        std::vector<DWORD> states;
        for (const auto& c : rec.Calls())
            if (c.call == D3DCall::SetRenderState) states.push_back(c.state);
        const std::vector<DWORD> reset = {D3DRENDERSTATE_ALPHABLENDENABLE, D3DRENDERSTATE_ALPHATESTENABLE,
                                          D3DRENDERSTATE_COLORKEYENABLE,   D3DRENDERSTATE_ZBIAS,
                                          D3DRENDERSTATE_ZWRITEENABLE,     D3DRENDERSTATE_ZENABLE,
                                          D3DRENDERSTATE_DITHERENABLE,     D3DRENDERSTATE_SPECULARENABLE,
                                          D3DRENDERSTATE_FOGENABLE,        D3DRENDERSTATE_TEXTUREPERSPECTIVE};
        // Other states may be set before the reset, so its ten calls are looked for as one
        // unbroken run and not expected at the front.
        const auto at = std::search(states.begin(), states.end(), reset.begin(), reset.end());
        ASSERT_NE(at, states.end());
        std::vector<DWORD> expected = {D3DRENDERSTATE_ZENABLE, D3DRENDERSTATE_ZWRITEENABLE};
        // With dithering off no call is expected, as the reset has just set that state to 0.
        if (filters) expected.push_back(D3DRENDERSTATE_DITHERENABLE);
        for (DWORD st : {D3DRENDERSTATE_TEXTUREPERSPECTIVE, D3DRENDERSTATE_SHADEMODE, D3DRENDERSTATE_FILLMODE,
                         D3DRENDERSTATE_ZFUNC, D3DRENDERSTATE_TEXTUREHANDLE, D3DRENDERSTATE_WRAPU,
                         D3DRENDERSTATE_WRAPV, D3DRENDERSTATE_TEXTUREADDRESS, D3DRENDERSTATE_CULLMODE,
                         D3DRENDERSTATE_SUBPIXEL, D3DRENDERSTATE_SRCBLEND, D3DRENDERSTATE_DESTBLEND,
                         D3DRENDERSTATE_ALPHAREF, D3DRENDERSTATE_ALPHAFUNC})
            expected.push_back(st);
        // The comparison starts behind the ten reset states. The min keeps the slice within the
        // recorded calls if fewer were made than expected.
        EXPECT_EQ(std::vector<DWORD>(at + 10, std::min(at + 10 + static_cast<long>(expected.size()), states.end())),
                  expected)
            << filters;
        // The reset's 0 is the single value this state gets in the whole start.
        EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_SPECULARENABLE), std::vector<DWORD>{0});
        // Filters, mipmaps and fog by the settings; the ambient colour.
        const DWORD f = filters ? 2 : 1;
        // Collects the magnifying and the minifying filter of three stages, so at least 3 x 2 = 6
        // entries. The expected value is 1 for point and 2 for linear sampling.
        std::vector<std::pair<DWORD, DWORD>> mag;
        for (DWORD stage = 0; stage < 3; ++stage)
            for (auto [st, v] : rec.StageStates(stage))
                if (st == D3DTSS_MAGFILTER || st == D3DTSS_MINFILTER) mag.push_back({st, v});
        ASSERT_GE(mag.size(), 6u);
        for (auto [st, v] : mag) EXPECT_EQ(v, f) << filters;
        // 3 is linear fog and 0 is none. The mode is set exactly once in either case.
        EXPECT_EQ(rec.Values(D3DCall::SetLightState, D3DLIGHTSTATE_FOGMODE), std::vector<DWORD>{filters ? 3u : 0u});
        const auto ambient = rec.Values(D3DCall::SetLightState, D3DLIGHTSTATE_AMBIENT);
        ASSERT_FALSE(ambient.empty());
        EXPECT_EQ(ambient[0], 0xFF8C8C8Cu);
        GameQuit();
        display.reset();
    }
}

// From the projection on, the device's own calls of the default states: the thirteen direct
// states, the stages' coordinate indices and addressing, the diffuse-alpha preset, the six
// filters stage by stage, the mip filter only with mipmaps, and the fog and ambient light.
TEST_F(InitTest, TheDirectStatesFiltersAndLightFollowTheProjectionInTheirOrder) {
    using Call = std::tuple<D3DCall, DWORD, DWORD, DWORD>;  // call, stage, state, value
    const D3DCall RS = D3DCall::SetRenderState, TSS = D3DCall::SetTextureStageState,
                  LS = D3DCall::SetLightState;
    // The stage states that are compared. Others, such as the arguments of the colour and alpha
    // operations, are dropped before the comparison.
    const std::vector<DWORD> kept = {D3DTSS_TEXCOORDINDEX, D3DTSS_ADDRESS, D3DTSS_COLOROP, D3DTSS_ALPHAOP,
                                     D3DTSS_MAGFILTER,     D3DTSS_MINFILTER, D3DTSS_MIPFILTER};
    for (int on = 0; on < 2; ++on) {
        Open();
        QSettings& s = g_sysInfo.settings;
        s.TexFilterOn = s.MipMapsOn = s.FogOn = on;
        D3DRecorder rec;
        ASSERT_EQ(GameInit(), 1);
        std::vector<Call> calls;
        bool from = false;
        for (const auto& c : rec.Calls()) {
            // Turns true at the first projection transform and stays so, which cuts off the reset
            // and everything else before it.
            from = from || (c.call == D3DCall::SetTransform && c.state == D3DTRANSFORMSTATE_PROJECTION);
            if (!from) continue;
            // A transform is recorded with value 0, because its matrix is not compared here and
            // only its place in the order matters.
            if (c.call == RS || c.call == LS || c.call == D3DCall::SetTransform ||
                (c.call == TSS && std::count(kept.begin(), kept.end(), c.state)))
                calls.push_back({c.call, c.stage, c.state, c.call == D3DCall::SetTransform ? 0 : c.value});
        }
        const DWORD f = on ? 2 : 1;
        // The list is the start of the recorded sequence: calls may follow it, but none of the
        // compared kinds may come in between.
        std::vector<Call> expected = {
            {D3DCall::SetTransform, 0, D3DTRANSFORMSTATE_PROJECTION, 0},
            {RS, 0, D3DRENDERSTATE_SHADEMODE, 2}, {RS, 0, D3DRENDERSTATE_FILLMODE, 3},
            {RS, 0, D3DRENDERSTATE_ZFUNC, 4}, {RS, 0, D3DRENDERSTATE_TEXTUREHANDLE, 0},
            {RS, 0, D3DRENDERSTATE_WRAPU, 0}, {RS, 0, D3DRENDERSTATE_WRAPV, 0},
            {RS, 0, D3DRENDERSTATE_TEXTUREADDRESS, 1}, {RS, 0, D3DRENDERSTATE_CULLMODE, 3},
            {RS, 0, D3DRENDERSTATE_SUBPIXEL, 1}, {RS, 0, D3DRENDERSTATE_SRCBLEND, 2},
            {RS, 0, D3DRENDERSTATE_DESTBLEND, 5}, {RS, 0, D3DRENDERSTATE_ALPHAREF, 15},
            {RS, 0, D3DRENDERSTATE_ALPHAFUNC, 4},
            {TSS, 0, D3DTSS_TEXCOORDINDEX, 0}, {TSS, 1, D3DTSS_TEXCOORDINDEX, 1},
            {TSS, 0, D3DTSS_ADDRESS, 1}, {TSS, 1, D3DTSS_ADDRESS, 1},
            // The diffuse-alpha preset.
            {TSS, 0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {TSS, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2},
            {TSS, 1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {TSS, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
            {TSS, 2, D3DTSS_COLOROP, D3DTOP_DISABLE}, {TSS, 2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
            {TSS, 0, D3DTSS_MAGFILTER, f}, {TSS, 0, D3DTSS_MINFILTER, f},
            {TSS, 1, D3DTSS_MAGFILTER, f}, {TSS, 1, D3DTSS_MINFILTER, f},
            {TSS, 2, D3DTSS_MAGFILTER, f}, {TSS, 2, D3DTSS_MINFILTER, f},
        };
        // Unlike the other two filters, the mip filter is set for stages 0 and 1 only, and without
        // mipmaps it is not set at all.
        if (on) {
            expected.push_back({TSS, 0, D3DTSS_MIPFILTER, D3DTFP_POINT});
            expected.push_back({TSS, 1, D3DTSS_MIPFILTER, D3DTFP_POINT});
        }
        // Light states take a DWORD, so the two fog distances travel as the bit pattern of their
        // floats: 80.0f is sent as 0x42A00000. The distances are sent even when the fog mode is 0.
        for (Call c : std::vector<Call>{{LS, 0, D3DLIGHTSTATE_FOGMODE, on ? 3u : 0u},
                                        {LS, 0, D3DLIGHTSTATE_FOGSTART, std::bit_cast<DWORD>(80.0f)},
                                        {LS, 0, D3DLIGHTSTATE_FOGEND, std::bit_cast<DWORD>(99.0f)},
                                        {LS, 0, D3DLIGHTSTATE_AMBIENT, 0xFF8C8C8Cu}})
            expected.push_back(c);
        ASSERT_GE(calls.size(), expected.size()) << on;
        EXPECT_EQ(std::vector<Call>(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected)
            << on;
        GameQuit();
        display.reset();
    }
}

// Only the interface texture is loaded at full detail: at half detail the unit electricity's
// 4 x 4 frames are halved, the interface quads' 16 x 16 are not, and the flag is clear again
// afterwards.
TEST_F(InitTest, OnlyTheInterfaceTextureLoadsAtFullDetail) {
    Open();
    const LONG detail = g_sysInfo.settings.TextureDetail;
    // At 50 per cent a frame 4 wide becomes 2 wide, while an interface quad has to keep its 16.
    // The value is set after Open, which loads the settings, and the old one is put back at the
    // end.
    g_sysInfo.settings.TextureDetail = 50;
    ASSERT_EQ(GameInit(), 1);
    auto width = [](const QDA* da) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        EXPECT_EQ(da->frames[0].surface->GetSurfaceDesc(&d), DD_OK);
        return d.dwWidth;
    };
    // Stops the test before the lambda follows a null texture or frame pointer.
    ASSERT_TRUE(g_pHudDA && g_pHudDA->frames && g_daUnitElectricity && g_daUnitElectricity->frames);
    EXPECT_EQ(width(g_pHudDA), 16u);
    EXPECT_EQ(width(g_daUnitElectricity), 2u);
    EXPECT_EQ(g_bFullDetailTextures, 0);
    g_sysInfo.settings.TextureDetail = detail;
}

TEST_F(InitTest, ResetGameGlobalsGivesTheStartValuesAndLeavesTheTimeScale) {
    // No display is opened here, as the reset only touches globals. Each value checked as reset is
    // first moved off its start value where the test sets it, so that a reset doing nothing is
    // noticed.
    g_timeScale = 0.5f;
    g_fps = 3;
    g_bViewChanged = 0;
    g_bPaused = g_bTestMode = g_bMouseLook = 1;
    g_nSelected = 4;
    int dummy;
    // Any address other than null will do. The pointer is only compared and is not followed in
    // this test.
    g_pHover = reinterpret_cast<QGameObj*>(&dummy);
    ResetGameGlobals();
    EXPECT_EQ(g_fps, 10);
    EXPECT_EQ(g_bViewChanged, 1u);
    EXPECT_EQ(g_bPaused, 0u);
    EXPECT_EQ(g_bTestMode, 0u);
    EXPECT_EQ(g_bMouseLook, 0u);
    EXPECT_EQ(g_nSelected, 0);
    EXPECT_EQ(g_pHover, nullptr);
    EXPECT_EQ(g_pTerrain, nullptr);
    EXPECT_EQ(g_timeScale, 0.5f);
    // The reset leaves the time scale alone, so the test itself puts back the normal 1.
    g_timeScale = 1.0f;
}

TEST_F(InitTest, AfterAHardwareResetTheTitleCoversBothBuffersAndTheRunningGameReturns) {
    Open();
    // The flag makes GameInit take another path: the title does not run, and "!RESET!" is loaded
    // although the level record names no file. GameInit clears the flag itself, so it counts for
    // one start.
    g_bResetHardware = 1;
    g_bLoadingText = 0;
    const size_t boxesBefore = h.Null().Boxes().size();
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(Traced({"TitleScreen_Run", "LoadLevel"}), (V{"LoadLevel(!RESET!)"}));
    EXPECT_EQ(g_bResetHardware, 0u);
    EXPECT_EQ(g_bLoadingText, 0u);
    // Nothing has saved "!RESET!" yet: the load fails as for any missing file, with its box.
    const V resetLog = LogLines();
    // A level that does not load is reported in the log and in a box, but it does not fail the
    // initialisation: GameInit returned 1 above.
    EXPECT_NE(std::find(resetLog.begin(), resetLog.end(), "load level...FAILED(2)"), resetLog.end());
    ASSERT_EQ(h.Null().Boxes().size(), boxesBefore + 1);
    EXPECT_EQ(h.Null().Boxes().back().text, "load level...FAILED(2)");
    // The title picture lies under the loading lines on the back buffer and alone on the front.
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(g_pFrontSurf->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    // The display mode has 16 bits a pixel, so one WORD is the top left pixel. A value other than
    // 0 shows that something was drawn there.
    const WORD px = static_cast<const WORD*>(d.lpSurface)[0];
    g_pFrontSurf->Unlock(nullptr);
    EXPECT_NE(px, 0u);
    GameQuit();
    // The second start has the flag clear and a file to load, so the title runs again and the
    // level's own name is loaded, without a new box.
    std::snprintf(display->Level().file, sizeof display->Level().file, "INTRO");
    ASSERT_TRUE(WriteLevel(display->Install(), "INTRO", FixtureLevel()));
    host::ClearTrace();
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(Traced({"TitleScreen_Run", "LoadLevel"}), (V{"TitleScreen_Run()", "LoadLevel(INTRO)"}));
    EXPECT_EQ(h.Null().Boxes().size(), boxesBefore + 1);
    GameQuit();
    // The third start has an empty file name: LoadLevel is not called, yet the step still counts
    // as done.
    display->Level().file[0] = '\0';
    host::ClearTrace();
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(Traced({"LoadLevel"}), V{});
    EXPECT_NE(std::find(LogLines().begin(), LogLines().end(), "loading level...OK"), LogLines().end());
}

TEST_F(InitTest, ShutdownRunsItsStepsInOrder) {
    Open();
    ASSERT_EQ(GameInit(), 1);
    // Gives the quit a camera recording to close. It is opened through the host's fopen, in the
    // harness's own directory.
    g_camRecFile = host::fopen((h.Dir() + "/rec.txt").c_str(), "wt");
    ASSERT_NE(g_camRecFile, nullptr);
    g_bInputEnabled = 1;
    host::ClearTrace();
    GameQuit();
    EXPECT_EQ(g_camRecFile, nullptr);
    // The prefixes pick the calls and the trace keeps their order. "QGridMan::" is left open at
    // the end so that both Dump and Release are caught.
    EXPECT_EQ(Traced({"CD_Stop", "EVSOUND_Release", "SOUND3D_Release", "QPlayerAI::Release", "QMiniMapMan::Release",
                      "QProjMan::Release", "QUIMan::Release", "QMapMan::Release", "QNetMan::Release",
                      "QBatchMan::Release", "QBatchMapMan::Release", "QMenuMan::Release", "QGridMan::",
                      "Log(Release QTextureMan)", "QEventMan::Release", "QCityMan::Release", "STATS_Release",
                      "QConsole::Release", "Log(QUIT GAME)"}),
              (V{"CD_Stop()", "EVSOUND_Release()", "SOUND3D_Release()", "QPlayerAI::Release(0)",
                 "QPlayerAI::Release(1)", "QPlayerAI::Release(2)", "QPlayerAI::Release(3)", "QPlayerAI::Release(4)",
                 "QMiniMapMan::Release()", "QProjMan::Release()", "QUIMan::Release()", "QMapMan::Release()",
                 "QNetMan::Release()", "QBatchMan::Release()", "QBatchMapMan::Release()", "QMenuMan::Release()",
                 "QGridMan::Dump()", "QGridMan::Release()", "Log(Release QTextureMan)", "QEventMan::Release()",
                 "QCityMan::Release()", "STATS_Release()", "QConsole::Release()", "Log(QUIT GAME)"}));
    // The casts bring pointers of different types into one list. Each has to be null after the
    // quit, since GameQuit runs again in TearDown and must not find something already released.
    for (const void* p : {static_cast<const void*>(pObjInfo), static_cast<const void*>(g_selection),
                          static_cast<const void*>(g_drawList), static_cast<const void*>(g_drawHVerts),
                          static_cast<const void*>(g_drawObjs), static_cast<const void*>(g_drawScreen),
                          static_cast<const void*>(g_sphereResults), static_cast<const void*>(g_sphereRadii),
                          static_cast<const void*>(g_sphereCentres), static_cast<const void*>(g_visionMap),
                          static_cast<const void*>(g_visionCopy), static_cast<const void*>(g_exploredMap),
                          static_cast<const void*>(g_heightCache), static_cast<const void*>(g_pMaterial),
                          static_cast<const void*>(g_fontSmall), static_cast<const void*>(g_crossPen)})
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_bInputEnabled, 0u);
    // After a hardware reset the music goes on.
    ASSERT_EQ(GameInit(), 1);
    // Set after GameInit, which would clear it. It is cleared again below so that the quit in
    // TearDown and the tests that follow do not see it.
    g_bResetHardware = 1;
    host::ClearTrace();
    GameQuit();
    g_bResetHardware = 0;
    EXPECT_TRUE(Traced({"CD_Stop"}).empty());
}
