#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "levels/level_load.h"
#include "levels/level_save.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "shell/log.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/screen_input.h"
#include "tests/shell/game_display.h"
#include "ui/menu/menu_man.h"

using host::testkit::Harness;

namespace {

// The stand-ins and host calls whose order the game loop decides.
// Game initialisation and shutdown are seen by their last log lines.
const std::vector<std::string> kWatched = {
    "RunStatsScreen", "FadeOutScreen",   "RunWinScreen", "SetPage",   "SetPaused",   "Log(QUIT GAME)",
    "Log(IN GAME)",   "LoadLevel",       "SaveLevel",    "CD_Stop",   "PostQuitMessage", "MessageBoxA",
    "SetGamma"};

std::vector<std::string> Watched() {
    std::vector<std::string> out;
    for (const auto& l : host::TraceLines())
        for (const auto& w : kWatched)
            if (l.rfind(w, 0) == 0) {
                out.push_back(l.rfind("Log(", 0) == 0 ? l.substr(4, l.size() - 5) : l);
                break;
            }
    return out;
}

struct LoopTest : ::testing::Test {
    Harness h;
    GameDisplay display;

    explicit LoopTest(const FixtureOptions& fixture = {}) : display(h, fixture) {}

    void SetUp() override {
        ASSERT_TRUE(display.ok);
        // The intro loads no level file, so the watched calls are the loop's own.
        display.Level().file[0] = '\0';
        g_bTitleMode = 0;
        g_bScenario = 1;
        g_nextLevel[0] = '\0';
    }

    void Post(const char* name) { host::PostMessageA(nullptr, host::RegisterWindowMessageA(name), 0, 0); }

    // Runs the pump: messages posted first, then `frames` empty turns until the budget quits.
    std::vector<std::string> Run(int frames = 1) {
        h.Null().SetFrameBudget(frames);
        host::ClearTrace();
        GameRun();
        // Every run begins with the gamma and the initialisation.
        auto w = Watched();
        EXPECT_GE(w.size(), 2u);
        EXPECT_EQ(w[0].rfind("SetGamma(", 0), 0u);
        EXPECT_EQ(w[1], "IN GAME");
        w.erase(w.begin(), w.begin() + std::min<size_t>(2, w.size()));
        return w;
    }
};

// A campaign's level start shows its briefing and shop, whose pictures this fixture has; the
// input leaves each of them.
struct CampaignLoopTest : LoopTest {
    CampaignLoopTest() : LoopTest(CampaignFixture()) {}
    static FixtureOptions CampaignFixture() {
        FixtureOptions o;
        o.campaignScreens = true;
        return o;
    }
    ScreenInput input{h};
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(LoopTest, EveryRunRegistersTheSevenMessagesAndAppliesTheGammaFirst) {
    g_sysInfo.settings.Gamma = 0x12345;
    h.Null().SetFrameBudget(1);
    GameRun();
    auto t = host::TraceLines();
    // The game's own messages (the title splash registers its exit message as well).
    std::vector<std::string> regs;
    for (auto& l : t)
        if (l.rfind("RegisterWindowMessageA(QM_", 0) == 0) regs.push_back(l);
    EXPECT_EQ(regs,
              (V{"RegisterWindowMessageA(QM_RESETHARDWARE)", "RegisterWindowMessageA(QM_NEWLEVEL)",
                 "RegisterWindowMessageA(QM_TOGGLEMENU)", "RegisterWindowMessageA(QM_MYPRIMARYCOMPLETE)",
                 "RegisterWindowMessageA(QM_MYSECONDARYCOMPLETE)",
                 "RegisterWindowMessageA(QM_COMPUTERPRIMARYCOMPLETE)",
                 "RegisterWindowMessageA(QM_COMPUTERSECONDARYCOMPLETE)"}));
    auto w = Watched();
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0], "SetGamma(9029)");
    EXPECT_EQ(w[1], "IN GAME");
}

TEST_F(LoopTest, OneFrameRunsPerEmptyTurn) {
    Run(10);
    EXPECT_EQ(g_fpsFrames, 10);
    EXPECT_EQ(g_frameTime, 1.0f / 64.0f);
    // The network is polled before each of them.
    const auto& t = host::TraceLines();
    EXPECT_EQ(std::count(t.begin(), t.end(), "QNetMan::Poll()"), 10);
}

TEST_F(LoopTest, AScenarioWinLeavesTheMenuOpenAndTheWorldPaused) {
    Post("QM_MYPRIMARYCOMPLETE");
    EXPECT_EQ(Run(), (V{"RunStatsScreen(0, Level Complete)", "CD_Stop()", "FadeOutScreen(2000)", "SetPage(0)",
                        "SetPaused(1)", "FadeOutScreen(2000)", "CD_Stop()", "QUIT GAME", "CD_Stop()"}));
    EXPECT_EQ(menuMan.open, 1u);
    EXPECT_EQ(g_procMan.bPaused, 1u);
    EXPECT_EQ(g_bLevelEnded, 1u);
}

TEST_F(CampaignLoopTest, ACampaignWinLoadsTheNextLevelAndSavesItsReplay) {
    g_bScenario = 0;
    std::strcpy(g_nextLevel, "LEVEL02");
    LevelSource level = FixtureLevel();
    level.flags1 = 0;  // a campaign level
    ASSERT_TRUE(WriteLevel(display.Install(), "LEVEL02", level));
    Post("QM_MYPRIMARYCOMPLETE");
    auto t = Run(500);
    // The statistics, the fade, then the level's briefing and shop, each after its fade and with
    // its own music stopped for the next; the level's fade and the replay of its start.
    ASSERT_GE(t.size(), 11u);
    EXPECT_EQ(V(t.begin(), t.begin() + 11),
              (V{"RunStatsScreen(0, Level Complete)", "CD_Stop()", "FadeOutScreen(2000)", "FadeOutScreen(2000)",
                 "LoadLevel(LEVEL02)", "FadeOutScreen(2000)", "CD_Stop()", "FadeOutScreen(2000)", "CD_Stop()",
                 "FadeOutScreen(2000)", "SaveLevel(!REPLAY, 0, 0)"}));
    EXPECT_EQ(g_bScenario, 0u);
    // A campaign level without objectives is won at its first check; it names no next level, so
    // the campaign ends with the win screen.
    EXPECT_EQ(V(t.begin() + 11, t.end()),
              (V{"RunStatsScreen(0, Level Complete)", "CD_Stop()", "FadeOutScreen(2000)", "FadeOutScreen(2000)",
                 "RunWinScreen()", "CD_Stop()", "FadeOutScreen(2000)", "CD_Stop()", "QUIT GAME"}));
    // The replay was written whole and loads back in the next game.
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(LoadLevel("!REPLAY"), 0);
    GameQuit();
}

TEST_F(LoopTest, TheEndOfACampaignShowsTheWinScreenAndReturnsInTitleMode) {
    for (const char* end : {"<end>", "<END>", ""}) {
        g_bScenario = 0;
        g_bTitleMode = 0;
        g_bQuitGame = 0;
        menuMan.open = 0;
        std::strcpy(g_nextLevel, end);
        Post("QM_MYPRIMARYCOMPLETE");
        EXPECT_EQ(Run(), (V{"RunStatsScreen(0, Level Complete)", "CD_Stop()", "FadeOutScreen(2000)", "RunWinScreen()", "CD_Stop()",
                            "CD_Stop()", "QUIT GAME"}))
            << end;
        EXPECT_EQ(g_bTitleMode, 1u);
        EXPECT_EQ(menuMan.open, 1u);
        EXPECT_EQ(g_bQuitGame, 0u);
        EXPECT_EQ(g_bResetHardware, 0u);
        host::PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE);  // the budget's quit, left over
    }
}

TEST_F(LoopTest, ANextLevelThatFailsToLoadKeepsTheReplayAndOpensTheMenu) {
    g_bScenario = 0;
    std::strcpy(g_nextLevel, "BROKEN");
    host::ArmFault("LoadLevel");
    Post("QM_MYPRIMARYCOMPLETE");
    auto t = Run();
    EXPECT_EQ(V(t.begin(), t.begin() + 6), (V{"RunStatsScreen(0, Level Complete)", "CD_Stop()", "FadeOutScreen(2000)",
                                              "LoadLevel(BROKEN)", "SetPage(0)", "SetPaused(1)"}));
    EXPECT_EQ(std::count(t.begin(), t.end(), "SaveLevel(!REPLAY, 0, 0)"), 0);
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("> load level...FAILED(8)\r\n"), std::string::npos);
}

TEST_F(LoopTest, ADefeatShowsTheStatisticsAsLostAndPausesInTheMenu) {
    Post("QM_COMPUTERPRIMARYCOMPLETE");
    EXPECT_EQ(Run(), (V{"RunStatsScreen(1, Defeated!)", "CD_Stop()", "FadeOutScreen(2000)", "SetPage(0)", "SetPaused(1)",
                        "FadeOutScreen(2000)", "CD_Stop()", "QUIT GAME", "CD_Stop()"}));
    EXPECT_EQ(g_bLevelEnded, 1u);
}

TEST_F(LoopTest, QuittingARunningLevelAdmitsDefeat) {
    EXPECT_EQ(Run(),
              (V{"RunStatsScreen(1, Admitted Defeat)", "CD_Stop()", "FadeOutScreen(2000)", "CD_Stop()", "QUIT GAME", "CD_Stop()"}));
    EXPECT_EQ(g_bQuitGame, 1u);
}

TEST_F(LoopTest, QuittingFromTheTitleShowsNoStatistics) {
    g_bTitleMode = 1;
    EXPECT_EQ(Run(), (V{"FadeOutScreen(2000)", "CD_Stop()", "QUIT GAME", "CD_Stop()"}));
    // The fade's last picture is the last one shown: black.
    const host::PixelView* v = h.Null().LastFrame();
    ASSERT_NE(v, nullptr);
    long lit = 0;
    for (int y = 0; y < v->height; ++y)
        for (int x = 0; x < v->width; ++x) lit += host::ReadPixel(*v, x, y) != 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(LoopTest, AResetSavesTheGameAndReturnsWithBothFlags) {
    Post("QM_RESETHARDWARE");
    EXPECT_EQ(Run(),
              (V{"SaveLevel(!RESET!, 1, 0)", "PostQuitMessage(0)", "FadeOutScreen(2000)", "QUIT GAME"}));
    EXPECT_EQ(g_bResetHardware, 1u);
    EXPECT_EQ(g_bQuitGame, 1u);
}

TEST_F(LoopTest, AResetInsideACampaignKeepsItACampaignLevel) {
    g_bScenario = 0;
    Post("QM_RESETHARDWARE");
    auto t = Run();
    EXPECT_EQ(t[0], "SaveLevel(!RESET!, 0, 0)");
}

TEST_F(LoopTest, EscTwiceOpensAndClosesTheMenu) {
    menuMan.open = 0;
    Post("QM_TOGGLEMENU");
    Post("QM_TOGGLEMENU");
    auto t = Run();
    EXPECT_EQ(V(t.begin(), t.begin() + 2), (V{"SetPaused(1)", "SetPaused(0)"}));
    EXPECT_EQ(menuMan.open, 0u);
    EXPECT_EQ(g_procMan.bPaused, 0u);
}

TEST_F(LoopTest, TheSecondaryMessagesChangeNothing) {
    Post("QM_MYSECONDARYCOMPLETE");
    Post("QM_COMPUTERSECONDARYCOMPLETE");
    EXPECT_EQ(Run(),
              (V{"RunStatsScreen(1, Admitted Defeat)", "CD_Stop()", "FadeOutScreen(2000)", "CD_Stop()", "QUIT GAME", "CD_Stop()"}));
}

TEST_F(LoopTest, ANewLevelRestartsTheGame) {
    Post("QM_NEWLEVEL");
    auto t = Run();
    EXPECT_EQ(V(t.begin(), t.begin() + 3), (V{"CD_Stop()", "QUIT GAME", "IN GAME"}));
    // The frame clock starts again with the new game.
    auto log = host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT"));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.substr(17) == " > DoGame\r"; }),
              2);
    EXPECT_EQ(g_bInputEnabled, 0u);  // the budget's quit took the game down
}

// The frame after a message shows the time scale it left: one 1/64 s step times the scale. After
// a level's end it also holds the fade to black, 129 steps of the fake clock, as the frame after
// a fade of 2 s does on a real machine.
TEST_F(LoopTest, LevelEndsNewLevelAndQuitResetTheTimeScaleAndTheOthersLeaveIt) {
    struct Row {
        const char* message;
        float frameTime;
    };
    const Row rows[] = {{"QM_MYPRIMARYCOMPLETE", 130.0f / 64},
                        {"QM_COMPUTERPRIMARYCOMPLETE", 130.0f / 64},
                        {"QM_NEWLEVEL", 1.0f / 64},
                        {"QM_TOGGLEMENU", 0.5f / 64},
                        {"QM_MYSECONDARYCOMPLETE", 0.5f / 64},
                        {"QM_COMPUTERSECONDARYCOMPLETE", 0.5f / 64}};
    for (const Row& row : rows) {
        g_timeScale = 0.5f;
        Post(row.message);
        Run();
        EXPECT_EQ(g_frameTime, row.frameTime) << row.message;
        EXPECT_EQ(g_timeScale, 1.0f) << "after the quit, " << row.message;
    }
    g_timeScale = 0.5f;
    Post("QM_RESETHARDWARE");
    Run();
    EXPECT_EQ(g_timeScale, 1.0f);
}

TEST_F(LoopTest, DoGameStartsTheClockAndLogsItsSteps) {
    LogReset();  // the log of the display's analysis
    DoGame();
    EXPECT_EQ(g_bInputEnabled, 1u);
    EXPECT_EQ(g_perfFreq, host::clock::kFakeFrequency);
    EXPECT_EQ(h.ReadFile("MRXLOG.TXT"),
              "01/02/03 04:05:06 > DoGame\r\n01/02/03 04:05:06 > init fps counter\r\n"
              "01/02/03 04:05:06 > game loop...\r\n");
}

TEST_F(LoopTest, DoGameWithoutACounterShowsBothBoxesAndGoesOn) {
    ASSERT_EQ(GameInit(), 1);
    host::ArmFault("QueryPerformanceCounter");
    host::ArmFault("QueryPerformanceFrequency");
    host::ClearTrace();
    DoGame();
    EXPECT_EQ(Watched(), (V{"MessageBoxA(\"No hi performace timer available\", \"MESSAGE\", 0x0)",
                            "MessageBoxA(\"Unable to get timer frequency.\", \"MESSAGE\", 0x0)"}));
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("game loop..."), std::string::npos);
    // Without a frequency the frames still measure time, from the multimedia clock: the 31 ms
    // slept and the boxes' four pictures, a 1/64 s step each as no time passes between them.
    host::Sleep(31);
    GameFrame();
    EXPECT_EQ(g_frameTime, 0.094f);
    GameQuit();
}

TEST_F(LoopTest, DoGameClearsThePreviousSelectionAndKeepsTheCursor) {
    g_nPrevSelected = 3;
    host::SetCursorPos(123, 45);
    DoGame();
    EXPECT_EQ(g_nPrevSelected, 0);
    EXPECT_EQ(g_mouseLookPos.x, 123);
    EXPECT_EQ(g_mouseLookPos.y, 45);
}

TEST_F(LoopTest, NextCampaignLevelEndsOnEmptyOrEndInAnyCase) {
    for (const char* end : {"", "<End>", "<end>", "<eNd>"}) {
        std::strcpy(g_nextLevel, end);
        EXPECT_EQ(NextCampaignLevel(), 0) << end;
    }
    std::strcpy(g_nextLevel, "<End>x");
    EXPECT_EQ(NextCampaignLevel(), 1);
}

TEST_F(LoopTest, ANextLevelNameThatFillsItsWholeFieldIsReadNoFurther) {
    const std::string name(sizeof g_nextLevel, 'N');
    ASSERT_TRUE(WriteLevel(display.Install(), name, FixtureLevel()));
    std::memset(g_nextLevel, 'N', sizeof g_nextLevel);
    host::ClearTrace();
    ASSERT_EQ(GameInit(), 1);
    EXPECT_EQ(NextCampaignLevel(), 1);
    EXPECT_EQ(Watched(), (V{"IN GAME", "LoadLevel(" + name + ")", "CD_Stop()", "FadeOutScreen(2000)",
                            "SaveLevel(!REPLAY, 0, 0)"}));
    GameQuit();
}
