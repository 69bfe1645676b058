/*
 * Starts the whole application inside the test process and judges it by its exit status, the
 * recorded host calls, the log file and the globals it leaves behind; one case only checks how
 * arguments are joined. RunApp prepares the host and then runs theApp for a limited number of
 * frames. Whatever a run should meet, such as a posted message or an armed fault, has to be in
 * place before RunApp, which returns only once the program has ended. Because theApp and the
 * game's state are globals, the App fixture puts them back after each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "shell/app.h"
#include "shell/log.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/game_state.h"

using host::testkit::ExitStatusOf;
using host::testkit::Harness;

namespace {

// Starts the application as the host does, with a frame budget so the game loop ends.
int RunApp(Harness& h, const std::string& cmdLine, int frames = 2) {
    // TearDown does this too, but one case may start the application twice, and the second start
    // must not find the first one's window.
    delete theApp.m_pMainWnd;
    theApp.m_pMainWnd = nullptr;
    RegisterGameResources();
    h.Null().SetFrameBudget(frames);
    theApp.m_pszAppName = "MURROX";
    host::profile::SetLocation("KELDO Technologies, Inc.", "MURROX");
    InstallFixture(h);
    host::AfxSetCommandLine(cmdLine.c_str());
    return ExitStatusOf([] { theApp.InitInstance(); });
}

// The result keeps the order of the lines, not of the prefixes, so a case can check the order of
// calls. A prefix counts only at position 0, and the break adds a line once even if several
// prefixes fit.
std::vector<std::string> Filter(const std::vector<std::string>& lines,
                                const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        for (const auto& p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                break;
            }
    return out;
}

// A case runs the whole program; the next one starts from a fresh program's state.
struct App : ::testing::Test {
    Harness h;
    void TearDown() override {
        delete theApp.m_pMainWnd;
        theApp.m_pMainWnd = nullptr;
        PutBackGameState();
    }
};

}  // namespace

TEST_F(App, InitInstanceRunsItsStepsInOrderAndEndsInTheStartRoutine) {
    EXPECT_EQ(RunApp(h, ""), 0);
    auto t = Filter(host::TraceLines(),
                    {"Enable3d", "SetRegistryKey", "LoadStd", "CD_Read", "CreateWindowExA", "ShowWindow",
                     "UpdateWindow", "RegisterWindowMessageA(MSWHEEL", "Log(IN GAME)"});
    EXPECT_EQ(
        t, (std::vector<std::string>{
               "Enable3dControlsStatic()", "SetRegistryKey(KELDO Technologies, Inc.)",
               "LoadStdProfileSettings(4)", "CD_ReadTracks()",
               "CreateWindowExA(MURROX, 0x90000000, 352, 264, 320, 240)", "ShowWindow(1)", "UpdateWindow()",
               "RegisterWindowMessageA(MSWHEEL_ROLLMSG)", "UpdateWindow()", "Log(IN GAME)"}));
    EXPECT_EQ(host::profile::Path(), h.Dir() + "/KELDO Technologies, Inc./MURROX.ini");
    // Registered message names ignore case, so the lower-case name has to give the same number as
    // the upper-case one in the trace.
    EXPECT_EQ(g_wheelMsg, host::RegisterWindowMessageA("mswheel_rollmsg"));
    EXPECT_EQ(theApp.m_pMainWnd->m_hWnd, host::GetMainWindow());
}

TEST_F(App, TheCommandLineKeepsAtMost1023Characters) {
    std::string longLine(2000, 'a');
    RunApp(h, longLine);
    EXPECT_EQ(std::strlen(g_cmdLine), 1023u);
    // The start-up upper-cases it in place.
    EXPECT_EQ(std::string(g_cmdLine), std::string(1023, 'A'));
    // g_cmdLine outlives a run, so an empty command line must replace the 1023 characters left by
    // the run before.
    RunApp(h, "");
    EXPECT_STREQ(g_cmdLine, "");
}

TEST_F(App, TheCommandLineIsTheArgumentsJoinedByBlanks) {
    char a0[] = "murrox", a1[] = "/S", a2[] = "my_level", a3[] = "/nostory";
    char* argv[] = {a0, a1, a2, a3};
    // The program's own name, argv[0], is left out, and the case is kept, since upper-casing
    // belongs to the start-up.
    EXPECT_EQ(host::JoinCommandLine(4, argv), "/S my_level /nostory");
    EXPECT_EQ(host::JoinCommandLine(1, argv), "");
}

TEST_F(App, AResetRunsAnotherPassAndAQuitEndsWithStatusZero) {
    RegisterGameResources();
    // Posted before the start, the message is already waiting when the loop runs: it causes the
    // second DoGame, while the quit is still logged once.
    host::PostMessageA(nullptr, host::RegisterWindowMessageA("QM_RESETHARDWARE"), 0, 0);
    EXPECT_EQ(RunApp(h, "", 5), 0);
    auto log = host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT"));
    int doGame = 0, quit = 0;
    for (auto& l : log) {
        if (l.find("> DoGame") != std::string::npos) ++doGame;
        if (l.find("> quit game") != std::string::npos) ++quit;
    }
    EXPECT_EQ(doGame, 2);
    EXPECT_EQ(quit, 1);
    // The program ends with its window restored to 0 x 0.
    RECT r;
    host::GetWindowRect(host::GetMainWindow(), &r);
    EXPECT_EQ(r.right - r.left, 0);
}

TEST_F(App, AFailedGameInitEndsWithAFailureStatus) {
    // The viewing structures cannot be allocated.
    host::ArmFault("GameInit:viewing");
    EXPECT_EQ(RunApp(h, ""), 1);
    auto log = h.ReadFile("MRXLOG.TXT");
    EXPECT_NE(log.find("> game init...FAILED\r\n"), std::string::npos);
    EXPECT_NE(log.find("> quit game\r\n"), std::string::npos);
    EXPECT_EQ(log.find("DoGame"), std::string::npos);
    auto t = host::TraceLines();
    EXPECT_NE(std::find(t.begin(), t.end(), "Log(QUIT GAME)"), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), "Log(IN GAME)"), t.end());
}
