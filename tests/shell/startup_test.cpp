// The start-up: passes over the machine's devices, the command line, the failure boxes and the
// release of everything after the game loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cstring>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "levels/level_save.h"
#include "levels/objectives.h"
#include "platform/sysinfo.h"
#include "shell/app.h"
#include "shell/config_dialogs.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/log.h"
#include "shell/startup.h"
#include "shell/startup_sound.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/game_state.h"
#include "tests/shell/pass_log.h"

using host::testkit::ExitStatusOf;
using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

// The text InstallFixture puts in place as the catalogue. The tests depend on its titles: "The
// Intro" is the level an empty command line starts, and "My Level" is what "/smy_level" selects,
// so a changed title must be changed in those tests too.
const char* kCatalogue = "KDF MRXDEMO\n"
                         "INTRO MRXDEMO intro * ~The Intro\n"
                         "SCENERIOS\n"
                         "res1 file1 ~My Level\n"
                         "* file2 ~Second One\n"
                         "SCENERIO\n";

// Base of the start-up tests. A test prepares the fake machine, the profile and any posted message
// first, then calls Run, and judges the pass by three records: the log file, the host's call trace
// and the globals the start-up leaves behind.
struct StartupTest : ::testing::Test {
    Harness h;

    // Title mode begins at 1, so a test that finds it 0 after Run has seen the start-up clear it.
    void SetUp() override {
        RegisterGameResources();
        theApp.m_pszAppName = "MURROX";
        host::profile::SetLocation("KELDO Technologies, Inc.", "MURROX");
        // The empty list leaves the archive complete; AFailedGameInitQuitsWithAFailureStatus
        // passes a cursor's name here to have it left out.
        InstallFixture(h, {}, kCatalogue);
        g_bTitleMode = 1;
    }
    void TearDown() override {
        // Deleting null does nothing, so this also holds for tests that never start the
        // application. The pointer is nulled so that a later delete cannot free the same window
        // twice.
        delete theApp.m_pMainWnd;
        theApp.m_pMainWnd = nullptr;
        PutBackGameState();
    }

    // Starts the application as the host does; the frame budget ends the game loop.
    int Run(const std::string& cmdLine, int frames = 2) {
        // A test may call Run several times. The window of the previous run is dropped first,
        // while the profile, g_sysInfo and the armed faults carry over unless the test resets
        // them.
        delete theApp.m_pMainWnd;
        theApp.m_pMainWnd = nullptr;
        // The budget covers the whole run, not one pass: the tests that go through a second pass
        // ask for 3 frames instead of the default 2.
        h.Null().SetFrameBudget(frames);
        host::AfxSetCommandLine(cmdLine.c_str());
        // Cleared right before the start, so the trace holds nothing from an earlier Run or from
        // the test's own preparation.
        host::ClearTrace();
        // InitInstance ends the program itself, so its result is taken as an exit status: 0 for a
        // normal end, 1 in the failure tests.
        return ExitStatusOf([] { theApp.InitInstance(); });
    }

    V Log() const {
        V texts;
        // Cuts the 20 characters before the text and the '\r' at the end. For "quit game" the line
        // has 20 + 9 + 1 = 30 characters, and 30 - 21 leaves the 9 of the text. A line shorter
        // than 20 characters would make substr throw.
        for (auto& line : host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT")))
            texts.push_back(line.substr(20, line.size() - 21));
        return texts;
    }

    // Compares whole lines, not beginnings: "parsing command line..." and "parsing command
    // line...OK" are two different entries, and tests use the difference to tell a step begun from
    // a step done. The file is read again at each call.
    bool Logged(const std::string& text) const {
        V l = Log();
        return std::find(l.begin(), l.end(), text) != l.end();
    }

    // The trace from the start-up's own DirectDraw object on (after the analysis).
    static V StartupTrace() {
        const auto& t = host::TraceLines();
        // Searched from the back because the analysis creates a DirectDraw object too. After a run
        // of two passes this finds the second pass's object, so the result covers the last pass
        // alone.
        auto last = std::find_if(t.rbegin(), t.rend(),
                                 [](const std::string& l) { return l.rfind("DirectDrawCreate(", 0) == 0; });
        // base() of a reverse iterator points one element past the one it refers to, hence the -
        // 1: for a match at index 6, base() is index 7. Without it the DirectDrawCreate line
        // itself would be missing.
        return last == t.rend() ? V{} : V(last.base() - 1, t.end());
    }

    // The objects released, in the order of their first release line.
    static V Released(const V& lines) {
        V out;
        for (const auto& l : lines) {
            // The name is what stands before "::Release()" or " destroyed":
            // "IDirectDraw4::Release() = 1" gives "IDirectDraw4". Any other line gives an empty
            // name and is passed over.
            size_t at = l.find("::Release()");
            std::string who = at != std::string::npos                     ? l.substr(0, at)
                              : l.find(" destroyed") != std::string::npos ? l.substr(0, l.find(" destroyed"))
                                                                          : "";
            // Objects that share a name, such as the sound buffers, fold into one entry at the
            // place of the first release. The list therefore proves an order, not a number of
            // releases.
            if (!who.empty() && std::find(out.begin(), out.end(), who) == out.end()) out.push_back(who);
        }
        return out;
    }

    static bool Has(const V& lines, const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    }

    // The window gave the desktop back before the first box: a RestoreWindow right before it.
    static bool RestoredBeforeTheBox() {
        const auto& t = host::TraceLines();
        auto box = std::find_if(t.begin(), t.end(),
                                [](const std::string& l) { return l.rfind("MessageBoxA", 0) == 0; });
        // The test against begin() protects box - 1; the test against end() covers a run without a
        // box, where box - 1 would be just the last line of the trace.
        return box != t.begin() && box != t.end() && *(box - 1) == "RestoreWindow()";
    }

    // Looks at the pointers alone. A null pointer does not show that the object is gone;
    // references left over appear in the log as "DD RC" and "D3DDEV RC" lines.
    static void ExpectAllReleased() {
        EXPECT_EQ(g_pDD, nullptr);
        EXPECT_EQ(g_pDD4, nullptr);
        EXPECT_EQ(g_pD3D, nullptr);
        EXPECT_EQ(g_pFrontSurf, nullptr);
        EXPECT_EQ(g_pBackSurf, nullptr);
        EXPECT_EQ(g_pZBuffer, nullptr);
        EXPECT_EQ(g_pD3DDevice, nullptr);
        EXPECT_EQ(g_pGammaControl, nullptr);
        EXPECT_EQ(g_pDS, nullptr);
        EXPECT_EQ(g_pDSPrimary, nullptr);
    }

    // Only the emulation device: the software path.
    static void SoftwareOnly() {
        // Replaces the whole device list, so it has to be called before Run, whose analysis reads
        // the machine.
        host::machine::Display().drivers[0].devices = {host::machine::StandardEmulationDevice()};
    }
};

// The log from the given line on, that line included, or an empty list if it was not logged.
// Callers that take element [1] to get the following line therefore need the line to be present
// and not the last.
V From(const V& log, const std::string& first) {
    auto it = std::find(log.begin(), log.end(), first);
    return V(it, log.end());
}

}  // namespace

TEST_F(StartupTest, APassCreatesTheDisplayRunsTheGameAndReleasesInItsOrder) {
    EXPECT_EQ(Run(""), 0);
    // Compared from "analize system" on; the lines before that are covered by the check of the
    // first line alone.
    EXPECT_EQ(WithoutArchiveLines(From(Log(), "analize system")), PassLog("The Intro"));
    EXPECT_EQ(Log().front(), "get DD info...");
    ExpectAllReleased();
    EXPECT_EQ(g_bHardwareDevice, 1u);
    EXPECT_EQ(g_screenW, 640);
    EXPECT_EQ(g_screenH, 480);
    EXPECT_EQ(g_screenBpp, 16);

    V t = StartupTrace();
    // The order is judged from the keyboard's release on. Released keeps the first line of each
    // name, so a sound buffer or surface released earlier in the pass would otherwise move its
    // name forward.
    auto keyb = std::find(t.begin(), t.end(), "KEYB_Release()");
    ASSERT_NE(keyb, t.end());
    V end(keyb + 1, t.end());
    // Whatever rests on another object goes before it: buffers before IDirectSound, the device
    // before its surfaces, and the surfaces before the DirectDraw interfaces.
    EXPECT_EQ(Released(end),
              (V{"IDirectSoundBuffer", "IDirectSound", "IDirect3DDevice3", "IDirectDrawGammaControl",
                 "IDirectDrawSurface4[z]", "IDirectDrawSurface4[back]", "IDirectDrawSurface4[primary]",
                 "IDirect3D3", "IDirectDraw4", "IDirectDraw"}));
    // The normal level is set back just before DirectDraw 4 goes; no references remain.
    auto coop = std::find(end.begin(), end.end(), "IDirectDraw4::SetCooperativeLevel(0x8)");
    // Has to be an ASSERT, since the next checks read the two lines after this one.
    ASSERT_NE(coop, end.end());
    // The 1 left here is the reference held through g_pDD; the release on the next line takes it
    // to 0.
    EXPECT_EQ(*(coop + 1), "IDirectDraw4::Release() = 1");
    EXPECT_EQ(*(coop + 2), "IDirectDraw::Release() = 0");
    for (const auto& l : Log())
        EXPECT_TRUE(l.rfind("DD RC", 0) != 0 && l.rfind("D3DDEV RC", 0) != 0) << l;
    // The keyboard around the game loop; the mouse capture is given back.
    V order;
    // Picks the keyboard calls and the "IN GAME" log line out of the trace, which records log
    // texts as "Log(...)". The prefix test lets both KEYB_Acquire(1) and KEYB_Acquire(0) through,
    // so a missing or doubled call shows up in the comparison.
    for (const auto& l : t)
        if (l == "KEYB_Init()" || l.rfind("KEYB_Acquire", 0) == 0 || l == "KEYB_Release()" ||
            l == "Log(IN GAME)")
            order.push_back(l);
    EXPECT_EQ(order,
              (V{"KEYB_Init()", "KEYB_Acquire(1)", "Log(IN GAME)", "KEYB_Acquire(0)", "KEYB_Release()"}));
    EXPECT_EQ(host::GetCapture(), nullptr);
}

TEST_F(StartupTest, TheEndOfAPassLogsReferencesLeftAndNullsEveryPointer) {
    // The objects of a pass, one reference too many kept on the 3D device and on DirectDraw.
    ASSERT_EQ(DirectDrawCreate(nullptr, &g_pDD, nullptr), DD_OK);
    // The objects are made by hand rather than through Run, so that the test can hold references
    // of its own while ReleaseDirectX works on the globals.
    ASSERT_EQ(g_pDD->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&g_pDD4)), DD_OK);
    ASSERT_EQ(g_pDD4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&g_pD3D)), DD_OK);
    ASSERT_EQ(g_pDD4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    // One complex surface with one back buffer: the back surface is not created separately but
    // fetched from the front one with GetAttachedSurface.
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    ASSERT_EQ(g_pDD4->CreateSurface(&d, &g_pFrontSurf, nullptr), DD_OK);
    DDSCAPS2 back{DDSCAPS_BACKBUFFER, 0, 0, 0};
    ASSERT_EQ(g_pFrontSurf->GetAttachedSurface(&back, &g_pBackSurf), DD_OK);
    ASSERT_EQ(g_pD3D->CreateDevice(host::machine::StandardHardwareDevice().guid, g_pBackSurf, &g_pD3DDevice,
                                   nullptr),
              DD_OK);
    // With these two calls the device and DirectDraw each carry one reference that ReleaseDirectX
    // does not know of.
    g_pD3DDevice->AddRef();
    g_pDD->AddRef();
    // Copies are needed because ReleaseDirectX nulls the globals, and the extra references must
    // still be given back at the end of the test.
    IDirect3DDevice3* device = g_pD3DDevice;
    IDirectDraw* dd = g_pDD;
    ReleaseDirectX();
    // Creation and AddRef make two references on the device; ReleaseDirectX gives back one, so one
    // is left to report.
    EXPECT_TRUE(Logged("D3DDEV RC = 1"));
    // The device still holds Direct3D, and Direct3D holds DirectDraw.
    EXPECT_TRUE(Logged("DD RC = 2"));
    ExpectAllReleased();
    // Gives back the test's own references, the device first, since it still keeps Direct3D and
    // through it DirectDraw alive.
    device->Release();
    dd->Release();
}

TEST(GuardPass, AnExceptionInAPassIsLoggedAndReportedAsAFailure) {
    Harness h;
    // Starts the log anew, so that the two failing calls below account for its lines exactly; the
    // pass that succeeds adds none.
    LogReset();
    EXPECT_TRUE(GuardPass([](void*) {}, nullptr));
    // MFC exceptions are thrown as pointers and standard ones as objects, so the guard needs a
    // handler for both forms. Each must turn into a false result and not leave GuardPass.
    EXPECT_FALSE(GuardPass([](void*) { throw new CException("Out of window handles."); }, nullptr));
    EXPECT_FALSE(GuardPass([](void*) { throw std::bad_alloc(); }, nullptr));
    auto lines = host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT"));
    ASSERT_EQ(lines.size(), 2u);
    // The text is compared with its '\r', which SplitLines leaves at the end of the line.
    EXPECT_EQ(lines[0].substr(20), "Out of window handles.\r");
    EXPECT_EQ(lines[1].substr(20), "std::bad_alloc\r");
}

TEST_F(StartupTest, AResetRunsASecondPassWithoutASecondAnalysis) {
    // Posted before the program starts, the message waits in the queue until the first pass's game
    // loop takes it. Registering the same name again yields the same message number, so the test
    // and the game agree on it.
    host::PostMessageA(nullptr, host::RegisterWindowMessageA("QM_RESETHARDWARE"), 0, 0);
    EXPECT_EQ(Run("", 3), 0);
    V log = Log();
    // The counts separate what belongs to the program from what belongs to a pass: one analysis,
    // but two readings of the command line and two devices created.
    EXPECT_EQ(std::count(log.begin(), log.end(), "analize system"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "parsing command line..."), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "create D3D device"), 2);
    // The fixture loads no level: the reset has no terrain to save, leaves no file, and the
    // second pass's load of it fails as for any missing file.
    EXPECT_EQ(std::count(log.begin(), log.end(), "save level...FAILED(600)"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "load level...FAILED(2)"), 1);
    EXPECT_FALSE(std::filesystem::exists(h.Path("install/qsv/!RESET!.QSV")));
    EXPECT_EQ(log.back(), "quit game");
    // The flag has to be down again after the second pass, or the program would go on to a further
    // one.
    EXPECT_EQ(g_bResetHardware, 0u);
    ExpectAllReleased();
}

TEST_F(StartupTest, EveryPassReadsTheSettingsSoAResetCanSwitchToTheSoftwareDevice) {
    // "/CONFIG" shows its dialog at every pass: the first keeps the hardware device (device 0),
    // the second chooses the emulation device.
    host::testkit::OnDialog(IDD_CONFIG, [](host::testkit::DialogDriver& d) { d.OK(); });
    // Handlers for the same dialog are used up in the order they were added, one for each showing,
    // so this one answers the second pass's dialog.
    host::testkit::OnDialog(IDD_CONFIG, [](host::testkit::DialogDriver& d) {
        d.Select(IDC_3DDRIVER, 1);
        d.OK();
    });
    host::PostMessageA(nullptr, host::RegisterWindowMessageA("QM_RESETHARDWARE"), 0, 0);
    EXPECT_EQ(Run("/config", 3), 0);
    EXPECT_EQ(g_bHardwareDevice, 0u);
    // The trace begins at the last DirectDrawCreate, so these lines come from the second pass. A
    // primary and a separate offscreen surface in place of a flip chain mark the software path.
    V t = StartupTrace();
    EXPECT_TRUE(Has(t, "IDirectDraw4::CreateSurface(primary 640x480)"));
    EXPECT_TRUE(Has(t, "IDirectDraw4::CreateSurface(offscreen 640x480)"));
    EXPECT_TRUE(Has(t, "IDirect3D3::CreateDevice(RGB Emulation)"));
    char text[33];
    GuidToText(text, host::machine::StandardEmulationDevice().guid);
    // The profile stores the device as the text of its GUID, not as its position in the list.
    EXPECT_NE(
        h.ReadFile("KELDO Technologies, Inc./MURROX.ini").find(std::string("3DDevice=\"") + text + "\""),
        std::string::npos);
}

TEST_F(StartupTest, TheEndOfACampaignStartsANewPassInTitleMode) {
    // A campaign win at the last level: the loop returns with neither flag set.
    g_bScenario = 0;
    g_nextLevel[0] = '\0';
    host::PostMessageA(nullptr, host::RegisterWindowMessageA("QM_MYPRIMARYCOMPLETE"), 0, 0);
    EXPECT_EQ(Run("", 3), 0);
    V log = Log();
    // Two readings of the command line prove that a new pass began although no reset was asked
    // for; the single analysis shows that it stayed within the same program run.
    EXPECT_EQ(std::count(log.begin(), log.end(), "parsing command line..."), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "analize system"), 1);
    EXPECT_EQ(g_bTitleMode, 1u);
}

// ---------------------------------------------------------------------------------------------
// The command line

TEST(CommandLine, SwitchesAndScenarioNames) {
    struct Case {
        const char* line;
        bool config;
        bool noStory;
        std::string scenario;
    };
    // Longer than the scenario name can be: of the 70 characters the parser keeps the first 64.
    std::string seventy(70, 'X');
    std::string seventyLine = "/S" + seventy;
    // A blank ends a name, so "_" stands for a blank within it: "/SMY_LEVEL" gives "MY LEVEL",
    // while "/S MY_LEVEL" gives no name at all. The first /S counts, so "/SA_B /SC" stays "A B",
    // and nothing after /CONFIG is read. Case holds a bare pointer into seventyLine, which must
    // therefore outlive the table.
    const Case cases[] = {
        {"", false, false, ""},
        {"/SMY_LEVEL", false, false, "MY LEVEL"},
        {"/NOSTORY /SMRXBASE", false, true, "MRXBASE"},
        {"/S MY_LEVEL", false, false, ""},
        {"/CONFIG /SMY_LEVEL", true, false, ""},
        {"/SA_B /SC", false, false, "A B"},
        {seventyLine.c_str(), false, false, seventy.substr(0, 64)},
    };
    for (const Case& c : cases) {
        QCommandLine cl = ParseCommandLine(c.line);
        EXPECT_EQ(cl.config, c.config) << c.line;
        EXPECT_EQ(cl.noStory, c.noStory) << c.line;
        EXPECT_EQ(std::string(cl.scenario), c.scenario) << c.line;
    }
}

TEST_F(StartupTest, AnEmptyCommandLineSavesTheSettingsAndStartsTheIntroInTitleMode) {
    EXPECT_EQ(Run(""), 0);
    // Compared by address: the current level must be the intro record inside g_sysInfo, not a copy
    // of it.
    EXPECT_EQ(g_pCurLevelRec, &g_sysInfo.intro);
    EXPECT_STREQ(g_pCurLevelRec->displayName, "The Intro");
    EXPECT_EQ(g_bTitleMode, 1u);
    // No dialog was shown, yet the settings are in the profile: a plain start writes them as well.
    EXPECT_NE(h.ReadFile("KELDO Technologies, Inc./MURROX.ini").find("ColorKeyDecals=0"), std::string::npos);
}

TEST_F(StartupTest, AScenarioNameInAnyCaseSelectsItAndLeavesTitleMode) {
    // "my_level" becomes "my level" and still matches the title "My Level", so the comparison
    // ignores case.
    EXPECT_EQ(Run("/smy_level"), 0);
    ASSERT_NE(g_pCurLevelRec, nullptr);
    EXPECT_STREQ(g_pCurLevelRec->displayName, "My Level");
    EXPECT_EQ(g_bTitleMode, 0u);
    EXPECT_EQ(g_bEditPlace, 0u);
    V log = Log();
    auto at = std::find(log.begin(), log.end(), "parsing command line...");
    ASSERT_NE(at, log.end());
    // The title of the chosen level is logged directly after the parsing line, which is why the
    // iterator is checked before it is advanced.
    EXPECT_EQ(*(at + 1), "My Level");
}

TEST_F(StartupTest, TheBaseScenarioOpensInTheEditorWithObjectivesOff) {
    // MRXBASE is no entry of kCatalogue, yet the start-up takes the first scenario record for it
    // and switches on the editor.
    EXPECT_EQ(Run("/Smrxbase"), 0);
    EXPECT_EQ(g_pCurLevelRec, &g_sysInfo.scenarios[0]);
    EXPECT_EQ(g_bObjectivesOff, 1u);
    EXPECT_EQ(g_bEditPlace, 1u);
    EXPECT_EQ(g_bTitleMode, 0u);
}

TEST_F(StartupTest, ABlankAfterTheScenarioSwitchIsNoScenario) {
    // The parser finds no name after the blank, so the run is that of an empty command line:
    // intro, title mode and saved settings. It does not end in "Scenario not found!".
    EXPECT_EQ(Run("/S my_level"), 0);
    EXPECT_EQ(g_pCurLevelRec, &g_sysInfo.intro);
    EXPECT_EQ(g_bTitleMode, 1u);
    EXPECT_NE(h.ReadFile("KELDO Technologies, Inc./MURROX.ini").find("2DDriver="), std::string::npos);
}

TEST_F(StartupTest, AnUnknownScenarioEndsBeforeAnyDirectXObject) {
    EXPECT_EQ(Run("/SNOWHERE"), 1);
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    EXPECT_EQ(h.Null().Boxes()[0].text, "Scenario not found!");
    EXPECT_EQ(h.Null().Boxes()[0].caption, "NO SCENARIO");
    EXPECT_EQ(h.Null().Boxes()[0].type, MB_OK);
    // The analysis made the only DirectDraw object.
    const auto& t = host::TraceLines();
    // A second DirectDrawCreate would mean that the start-up had begun its own display work before
    // it refused the name.
    EXPECT_EQ(std::count_if(t.begin(), t.end(),
                            [](const std::string& l) { return l.rfind("DirectDrawCreate(", 0) == 0; }),
              1);
    EXPECT_FALSE(Logged("create DD"));
    // The "...OK" form is logged when the step has succeeded; an unknown scenario stops the step
    // before that.
    EXPECT_FALSE(Logged("parsing command line...OK"));
    EXPECT_TRUE(RestoredBeforeTheBox());
}

TEST_F(StartupTest, TheConfigDialogDecidesWhetherTheGameRuns) {
    struct Case {
        int answer;
        int runGame;
        int status;
        bool runs;
    };
    // The game runs if the dialog is closed with OK and the run box is checked. Cancel wins over a
    // checked box, and OK with the box cleared ends the program too. Ending this way is no
    // failure, so the status is 0 in all three rows.
    const Case cases[] = {{IDCANCEL, 1, 0, false}, {IDOK, 0, 0, false}, {IDOK, 1, 0, true}};
    for (const Case& c : cases) {
        host::DisarmFaults();
        // Each round starts without handlers from the one before, so the dialog gets the answer of
        // the current case.
        host::testkit::ResetDialogHandlers();
        host::testkit::OnDialog(IDD_CONFIG, [&c](host::testkit::DialogDriver& d) {
            d.CheckBox(IDC_RUNGAME, c.runGame);
            d.Press(c.answer);
        });
        // /config with /s: the dialog only, the scenario switch is not looked at.
        EXPECT_EQ(Run("/config /smy_level"), c.status) << c.answer << c.runGame;
        // "create DD" is the first log line of the display creation, so its presence tells whether
        // the start-up went past the dialog.
        EXPECT_EQ(Logged("create DD"), c.runs) << c.answer << c.runGame;
        EXPECT_EQ(g_pCurLevelRec, &g_sysInfo.intro);
        EXPECT_TRUE(Has(host::TraceLines(), "CDialog::DoModal(143)"));
    }
}

TEST_F(StartupTest, TheModeChosenInTheConfigDialogIsTheDisplayMode) {
    host::testkit::OnDialog(IDD_CONFIG, [](host::testkit::DialogDriver& d) {
        EXPECT_EQ(d.Checked(IDC_RUNGAME), 1);  // the start-up presets it
        // The choices are positions in the dialog's controls: entry 1 of the mode list is 800x600,
        // row 6 of the options is the fog, and position 3 of the slider is stored as a texture
        // detail of 100. A reordered list or row breaks the checks below.
        d.Select(IDC_VIDMODE, 1);
        d.CheckRow(IDC_OPTIONS, 6, 0);
        d.Slide(IDC_TEXDETAIL, 3);
        d.OK();
    });
    EXPECT_EQ(Run("/CONFIG"), 0);
    EXPECT_EQ(g_screenW, 800);
    EXPECT_EQ(g_screenH, 600);
    EXPECT_EQ(g_sysInfo.settings.FogOn, 0);
    EXPECT_EQ(g_sysInfo.settings.TextureDetail, 100);
}

TEST_F(StartupTest, CancelLeavesTheProfileUnsaved) {
    host::testkit::OnDialog(IDD_CONFIG, [](host::testkit::DialogDriver& d) { d.Cancel(); });
    EXPECT_EQ(Run("/CONFIG"), 0);
    // A start that saves its settings writes "2DDriver" to the profile, as
    // ABlankAfterTheScenarioSwitchIsNoScenario shows, so its absence proves that nothing was
    // saved.
    EXPECT_EQ(h.ReadFile("KELDO Technologies, Inc./MURROX.ini").find("2DDriver"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The analysis error and the empty display lists

TEST_F(StartupTest, TheAnalysisErrorComesAfterTheCommandLine) {
    // No catalogue: code 17. "/CONFIG" still shows its dialog first.
    std::remove(h.Path("install/qlc/init.qlc").c_str());
    // The analysis has already failed when this dialog appears. Its error is held back until the
    // command line has been dealt with, so that the player can still reach the settings.
    host::testkit::OnDialog(IDD_CONFIG, [](host::testkit::DialogDriver& d) {
        EXPECT_EQ(d.Checked(IDC_RUNGAME), 1);
        d.OK();
    });
    EXPECT_EQ(Run("/CONFIG"), 1);
    EXPECT_TRUE(Has(host::TraceLines(), "CDialog::DoModal(143)"));
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    EXPECT_EQ(h.Null().Boxes()[0].text, "General init error.");
    EXPECT_EQ(h.Null().Boxes()[0].caption, "GENERAL ERROR");
    EXPECT_EQ(h.Null().Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    V log = Log();
    // The comparison takes in the rest of the log: after the error text there is neither a "create
    // DD" nor a "quit game".
    EXPECT_EQ(From(log, "parsing command line...OK"),
              (V{"parsing command line...OK", "General init error."}));
    EXPECT_TRUE(RestoredBeforeTheBox());
}

TEST_F(StartupTest, TheGeneralInitErrorLogsWhatFailedBeforeItsBox) {
    struct Case {
        const char* name;
        const char* appPath;    // null: the install folder of the fixture
        const char* catalogue;  // null: none
        std::string reason;     // "<install>" stands for the install folder
    };
    const Case cases[] = {
        {"no appPath", "", kCatalogue, "no install folder: the settings hold no appPath"},
        {"a folder that is gone", "/nowhere/murrox", kCatalogue, "cannot open /nowhere/murrox\\qlc\\init.qlc"},
        {"no catalogue", nullptr, nullptr, "cannot open <install>\\qlc\\init.qlc"},
        {"too few words", nullptr, "; the catalogue\nKDF MRXDEMO\n\nSCENERIOS\nres1 file1\n",
         "init.qlc line 5: too few words"},
    };
    for (const Case& c : cases) {
        // Run for each case to undo the one before: the first two rows overwrite appPath, and the
        // last two need the fixture's folder back. For a row without a catalogue an empty one is
        // written and then removed.
        h.Install(c.catalogue ? c.catalogue : "");
        if (!c.catalogue) std::remove(h.Path("install/qlc/init.qlc").c_str());
        // Must come after Install, which would otherwise replace the case's folder with the
        // fixture's.
        if (c.appPath) host::profile::WriteString("General", "appPath", c.appPath);
        h.Null().QueueBoxAnswer(IDOK);
        // The boxes add up over the cases, so the check is for one more than before and not for a
        // total of 1.
        size_t boxes = h.Null().Boxes().size();
        EXPECT_EQ(Run(""), 1) << c.name;
        ASSERT_EQ(h.Null().Boxes().size(), boxes + 1) << c.name;
        EXPECT_EQ(h.Null().Boxes().back().text, "General init error.") << c.name;
        std::string reason = c.reason;
        // 9 is the length of "<install>". The real folder is known only at run time, so the table
        // cannot spell it out.
        if (size_t at = reason.find("<install>"); at != std::string::npos)
            reason.replace(at, 9, h.Path("install"));
        V log = Log();
        // From gives an empty list when the reason was not logged, so this one check demands both
        // that the reason is there and that the error text follows it.
        EXPECT_TRUE(Has(From(log, reason), "General init error.")) << c.name << ": " << reason;
    }
}

TEST_F(StartupTest, AStartWithoutAnInstallFolderKeepsTheStoredDeviceChoices) {
    // The player chose the second driver, a 3D device other than the first and a display mode.
    auto board = host::machine::StandardDisplayDriver();
    // A driver with a GUID of its own beside the primary one, so that the stored choice can differ
    // from the first entry.
    board.primary = false;
    board.guid = {0xABCD0001, 0x0102, 0x0A0B, {0x0C, 0x0D, 0xE0, 0xF0, 1, 2, 3, 4}};
    board.description = "Board";
    host::machine::Display().drivers.push_back(board);
    g_sysInfo.Reset();
    ASSERT_EQ(g_sysInfo.Analyse(), 0);
    g_sysInfo.LoadSettings();
    ASSERT_EQ(g_sysInfo.drivers.size(), 2u);
    // The analysis lists the board ahead of the primary driver although it was added last, so
    // index 1 below means the primary one.
    ASSERT_TRUE(g_sysInfo.drivers[1].primary);
    ASSERT_GE(g_sysInfo.drivers[1].devices.size(), 2u);
    // Each choice differs from index 0, so a start that fell back to first entries and saved them
    // would be noticed.
    g_sysInfo.settings.DriverIndex = 1;
    g_sysInfo.settings.DeviceIndex = 1;
    g_sysInfo.settings.VidMode = 3;
    g_sysInfo.SaveSettings();
    // Reads the profile itself and not g_sysInfo.settings. The defaults "?" and -1 make a deleted
    // entry look different from a kept one.
    auto choices = [] {
        return V{host::profile::GetString("General", "2DDriver", "?"),
                 host::profile::GetString("General", "3DDevice", "?"),
                 std::to_string(static_cast<int>(host::profile::GetInt("General", "VidMode", -1)))};
    };
    const V chosen = choices();
    ASSERT_EQ(chosen[0], "Primary");
    ASSERT_EQ(chosen[2], "3");
    // Two ways to have no install folder: no entry for it, and an entry whose folder does not
    // exist.
    for (const char* appPath : {"", "/nowhere/murrox"}) {
        // A new program: the analysis finds its lists anew.
        g_sysInfo.drivers.clear();
        g_sysInfo.soundDrivers.clear();
        host::profile::WriteString("General", "appPath", appPath);
        EXPECT_EQ(Run(""), 1) << appPath;
        EXPECT_EQ(h.Null().Boxes().back().text, "General init error.") << appPath;
        // The failed start must not write its settings over the stored ones, whatever its own
        // lists held at that moment.
        EXPECT_EQ(choices(), chosen) << appPath;
    }
}

TEST(AnalysisErrorText, EveryCode) {
    // The position in the array is the code, so the order matters: entry 3 is the text for code 3.
    const char* texts[] = {"General init error.",
                           "Unable to get DD drivers.",
                           "Unable to create DD.",
                           "Unable to create DD2.",
                           "Unable to get DD caps.",
                           "No 3D hardware detected.",
                           "Unable to get vid modes.",
                           "Unable to set vid mode.",
                           "3D hardware error.",
                           "Unable to set DD coop level.",
                           "Unable to create front buffer.",
                           "Unable to create back buffer.",
                           "Unable to create 12 point font.",
                           "Unable to create 20 point font.",
                           "Unable to open game KDF.",
                           "KDF registry key not found.",
                           "General init error."};
    for (int code = 0; code <= 16; ++code)
        EXPECT_STREQ(AnalysisErrorText(code), texts[code]) << code;
    // 17, the code of a missing catalogue, lies one past the table and -1 lies before it; both
    // must get the general text and not read outside the table.
    EXPECT_STREQ(AnalysisErrorText(17), "General init error.");
    EXPECT_STREQ(AnalysisErrorText(-1), "General init error.");
}

TEST_F(StartupTest, AFailingDirect3DQueryEndsWithItsAnalysisCode) {
    host::machine::Display().drivers[0].direct3D = false;
    EXPECT_EQ(Run(""), 1);
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    // This is entry 3 of the table in EveryCode, so the code of the failing query reaches the box
    // unchanged.
    EXPECT_EQ(h.Null().Boxes()[0].text, "Unable to create DD2.");
}

TEST_F(StartupTest, ADriverWithoutA3DDeviceHasNothingToRunOn) {
    // The analysis itself reports no error for an empty device list. The start-up finds nothing it
    // could choose and stops with a box of its own, before it creates any display object.
    host::machine::Display().drivers[0].devices.clear();
    EXPECT_EQ(Run(""), 1);
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    EXPECT_EQ(h.Null().Boxes()[0].text, "No usable 3D device or display mode found.");
    EXPECT_EQ(h.Null().Boxes()[0].caption, "NO DEVICE");
    EXPECT_FALSE(Logged("create DD"));
}

// ---------------------------------------------------------------------------------------------
// The failure table of the DirectX creation

struct FailureCase {
    // Either the name of a host call, which ArmFault makes fail, or one of the words "zbits",
    // "nodepth" and "sysz", for which the test alters the fake machine because no call has to fail
    // there.
    const char* fault;
    int skip;  // calls of the analysis before the start-up's own
    bool software;
    const char* text;
    const char* caption;
    bool normal;  // the exclusive level is given back first
    // The names that Released must give, in release order: the surfaces made so far, then the
    // interfaces beneath them. It is empty when not even IDirectDraw exists.
    V released;
};

// GoogleTest finds this overload by its name and uses it to show the parameter; without it the
// struct would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.caption;
}

// StartupTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class StartupFailure : public StartupTest, public ::testing::WithParamInterface<FailureCase> {};

// These three lists are the interfaces alive after each of the first creation steps, newest first,
// which is also the order in which they are released.
const V kDD = {"IDirectDraw"};
const V kDD4 = {"IDirectDraw4", "IDirectDraw"};
const V kD3D = {"IDirect3D3", "IDirectDraw4", "IDirectDraw"};
// Puts the names of later objects in front of a base list: With({"IDirectDrawSurface4[primary]"},
// kD3D) gives the primary surface, IDirect3D3, IDirectDraw4 and IDirectDraw.
V With(std::initializer_list<const char*> first, const V& rest) {
    V v(first.begin(), first.end());
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

TEST_P(StartupFailure, ShowsItsBoxReleasesInReverseAndEndsWithAFailureStatus) {
    const FailureCase& c = GetParam();
    if (c.software) SoftwareOnly();
    if (std::string(c.fault) == "zbits") {
        // Here the devices claim no Z buffer depth at all, while in "nodepth" they keep the claim
        // but offer no format. Both must end in the same box.
        for (auto& d : host::machine::Display().drivers[0].devices)
            d.zBufferBitDepths = 0;
    } else if (std::string(c.fault) == "nodepth") {
        for (auto& d : host::machine::Display().drivers[0].devices)
            d.depthFormats.clear();
    } else if (std::string(c.fault) == "sysz") {
        // The Z buffer is created without an error but lies in system memory, which the start-up
        // refuses for a hardware device.
        host::machine::Display().drivers[0].depthInSystemMemory = true;
    } else {
        // The skip lets the analysis's own calls of the same function pass, so that the fault
        // strikes in the start-up and shows the start-up's box instead of an analysis error.
        host::ArmFault(c.fault, c.skip);
    }
    EXPECT_EQ(Run(""), 1);
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    EXPECT_EQ(h.Null().Boxes()[0].text, c.text);
    EXPECT_EQ(h.Null().Boxes()[0].caption, c.caption);
    EXPECT_EQ(h.Null().Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    V t = StartupTrace();
    EXPECT_EQ(Released(t), c.released);
    // 0x8 is DDSCL_NORMAL, the level that gives up the exclusive screen.
    EXPECT_EQ(Has(t, "IDirectDraw4::SetCooperativeLevel(0x8)"), c.normal);
    ExpectAllReleased();
    // Sound comes after the display, so a failed display step must keep the run from reaching it.
    EXPECT_FALSE(Logged("create DS"));
    EXPECT_NE(Log().back(), "quit game");
    // The window gave the desktop back before the box.
    auto box =
        std::find_if(t.begin(), t.end(), [](const std::string& l) { return l.rfind("MessageBoxA", 0) == 0; });
    ASSERT_NE(box, t.end());
    // The search stops at the box, so a RestoreWindow after it does not count. Other calls may
    // stand between the two, unlike in RestoredBeforeTheBox.
    EXPECT_TRUE(std::find(t.begin(), box, "RestoreWindow()") != box);
}

const V kHwSurfaces = {"IDirectDrawSurface4[back]", "IDirectDrawSurface4[primary]"};
const V kSwSurfaces = {"IDirectDrawSurface4[offscreen]", "IDirectDrawSurface4[primary]"};

// Test names must be unique and free of blanks. "NO Z ABILITY" occurs in a hardware and in a
// software row, which become NO_Z_ABILITY and NO_Z_ABILITY_software.
std::string RowName(const ::testing::TestParamInfo<FailureCase>& info) {
    std::string name = std::string(info.param.caption) + (info.param.software ? " software" : "");
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// The rows follow the creation steps, so the released lists grow from row to row within each path.
// A suffix such as ":Primary" limits a fault to that kind of surface. "GetSurfaceDesc" without one
// counts the calls for every surface, so its skip of 1 passes the primary's description and hits
// the rendering surface's. Two rows with the same caption and the same device path would get the
// same test name.
INSTANTIATE_TEST_SUITE_P(
    Rows, StartupFailure,
    ::testing::Values(
        FailureCase{"DirectDrawCreate", 1, false, "Failed to create IDirectDraw!", "NO DD", false, {}},
        FailureCase{"IDirectDraw::QueryInterface", 1, false, "Failed to create IDirectDraw4!", "NO DD4",
                    false, kDD},
        FailureCase{"IDirectDraw4::QueryInterface", 3, false, "Failed to create IDirect3D2!", "NO D3D3",
                    false, kDD4},
        FailureCase{"IDirectDraw4::SetCooperativeLevel", 1, false, "Failed to set coop mode exclusive!",
                    "NO COOP SET", false, kD3D},
        FailureCase{"IDirectDraw4::SetDisplayMode", 1, false, "Failed to set vid mode!", "NO VID MODE SET",
                    false, kD3D},
        FailureCase{"IDirectDraw4::CreateSurface:FlipChain", 0, false, "Failed to create front buffer!",
                    "NO FRONT BUFFER", true, kD3D},
        FailureCase{"IDirectDrawSurface4::GetAttachedSurface", 0, false,
                    "Failed to get attached back buffer!", "NO BACK BUFFER", true,
                    With({"IDirectDrawSurface4[primary]"}, kD3D)},
        FailureCase{"IDirectDrawSurface4::GetSurfaceDesc:Primary", 0, false,
                    "Failed to get front surface description!", "NO FRONT DESC", true,
                    With({}, With({"IDirectDrawSurface4[back]", "IDirectDrawSurface4[primary]"}, kD3D))},
        FailureCase{"IDirectDraw4::CreateSurface:Primary", 1, true, "Failed to get primary suface!",
                    "NO PRIMARY SURFACE", true, kD3D},
        FailureCase{"IDirectDrawSurface4::GetSurfaceDesc:Primary", 0, true,
                    "Failed to get primary surface description!", "NO PRIMARY DESC", true,
                    With({"IDirectDrawSurface4[primary]"}, kD3D)},
        FailureCase{"IDirectDraw4::CreateSurface:Offscreen", 0, true, "Failed to create rendering surface!",
                    "NO RENDERING SURF", true, With({"IDirectDrawSurface4[primary]"}, kD3D)},
        FailureCase{"IDirectDrawSurface4::GetSurfaceDesc", 1, false,
                    "Failed to get rendering surface description!", "NO RENDERING SURF DESC", true,
                    With({"IDirectDrawSurface4[back]", "IDirectDrawSurface4[primary]"}, kD3D)},
        FailureCase{"zbits", 0, false, "This game requires a driver that can do Z buffers!", "NO Z ABILITY",
                    true, With({"IDirectDrawSurface4[back]", "IDirectDrawSurface4[primary]"}, kD3D)},
        FailureCase{"nodepth", 0, true, "This game requires a driver that can do Z buffers!", "NO Z ABILITY",
                    true, With({"IDirectDrawSurface4[offscreen]", "IDirectDrawSurface4[primary]"}, kD3D)},
        FailureCase{"IDirectDraw4::CreateSurface:ZBuffer", 0, false, "Failed to create Z buffer!", "NO Z",
                    true, With({"IDirectDrawSurface4[back]", "IDirectDrawSurface4[primary]"}, kD3D)},
        FailureCase{
            "IDirectDrawSurface4::AddAttachedSurface", 0, false, "Failed to attach Z buffer to back buffer!",
            "NO Z ATTACH", true,
            With({"IDirectDrawSurface4[z]", "IDirectDrawSurface4[back]", "IDirectDrawSurface4[primary]"},
                 kD3D)},
        FailureCase{
            "IDirectDrawSurface4::GetSurfaceDesc:ZBuffer", 0, true, "Failed to get Z buffer description!",
            "NO Z DESC", true,
            With({"IDirectDrawSurface4[z]", "IDirectDrawSurface4[offscreen]", "IDirectDrawSurface4[primary]"},
                 kD3D)},
        FailureCase{
            "sysz", 0, false, "Failed to alloc Z buffer in VRAM for hardware device!", "NO Z IN VRAM", true,
            With({"IDirectDrawSurface4[z]", "IDirectDrawSurface4[back]", "IDirectDrawSurface4[primary]"},
                 kD3D)},
        FailureCase{
            "IDirect3D3::CreateDevice", 2, false, "Failed to create IDirect3DDevice2!", "NO D3DDEV2", false,
            With({"IDirectDrawSurface4[z]", "IDirectDrawSurface4[back]", "IDirectDrawSurface4[primary]"},
                 kD3D)}),
    RowName);

// ---------------------------------------------------------------------------------------------
// DirectSound, step by step

TEST_F(StartupTest, SoundFailuresLeaveTheGameSilentAndGoOn) {
    // What is left of DirectSound depends on the step that fails; the flags say how far it got and
    // how long the object lived.
    struct Case {
        const char* fault;
        bool created;       // a DirectSound object was made
        bool keptToTheEnd;  // it lived until the end of the pass
        bool primary;       // the primary buffer exists
        bool format;        // SetFormat was tried
    };
    // In the second row the object is made and then given up at once, because its cooperative
    // level cannot be set. From the third row on it is kept to the end, even without a primary
    // buffer, since the game's own sounds still use it.
    const Case cases[] = {
        {"DirectSoundCreate", false, false, false, false},
        {"IDirectSound::SetCooperativeLevel", true, false, false, false},
        {"IDirectSound::CreateSoundBuffer", true, true, false, false},
        {"IDirectSoundBuffer::SetFormat", true, true, true, true},
    };
    for (const Case& c : cases) {
        // A fault armed with -1 strikes at every call and would otherwise last into the next case.
        host::DisarmFaults();
        // Only the primary buffer's creation fails: game initialisation needs the thunder's
        // buffer, so a DirectSound object that makes no buffer at all ends it.
        const bool buffers = std::string(c.fault) == "IDirectSound::CreateSoundBuffer";
        // The third argument is how many times the fault strikes: 1 spares the buffers that come
        // after the primary one, and -1 means without limit.
        host::ArmFault(c.fault, 0, buffers ? 1 : -1);
        EXPECT_EQ(Run(""), 0) << c.fault;
        // The line right after the device's tells how far the sound got: a failed SetFormat leaves
        // its own line there, while the earlier failures go straight on to "create DS".
        EXPECT_EQ(From(Log(), "create D3D device")[1],
                  c.format ? "Set DS prim buff to stereo, 16bit, 22050Hz...FAILED" : "create DS")
            << c.fault;
        EXPECT_TRUE(Logged("create DS")) << c.fault;
        EXPECT_TRUE(Logged("GAMMA CONTROL FOUND!!!")) << c.fault;
        V t = StartupTrace();
        auto destroyed = std::find(t.begin(), t.end(), "IDirectSound destroyed");
        auto keyb = std::find(t.begin(), t.end(), "KEYB_Release()");
        EXPECT_EQ(destroyed != t.end(), c.created) << c.fault;
        // Needed because destroyed is end() when no object was made, and end() would compare as
        // later than the keyboard's release.
        if (c.created) {
            EXPECT_EQ(destroyed > keyb, c.keptToTheEnd) << c.fault;
        }
        // Every buffer goes: the sounds' and, when it was made, the primary buffer.
        const auto count = [&t](const std::string& prefix) {
            return std::count_if(t.begin(), t.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        };
        // The prefix on the right also matches the primary's call, so that is taken out and added
        // back as 1 if the buffer really exists. With n other buffers, the third row expects n + 1
        // - 1 + 0 = n destroyed and the fourth n + 1 - 1 + 1 = n + 1.
        EXPECT_EQ(count("IDirectSoundBuffer destroyed"),
                  count("IDirectSound::CreateSoundBuffer(") - count("IDirectSound::CreateSoundBuffer(primary)") +
                      (c.primary ? 1 : 0))
            << c.fault;
        EXPECT_EQ(Has(t, "IDirectSoundBuffer::SetFormat"), c.format) << c.fault;
        ExpectAllReleased();
    }
}

TEST_F(StartupTest, NoSoundCardInBothFormsRunsSilent) {
    // No driver at all: the list is empty (no failure), step 20 is skipped.
    host::machine::Sound().drivers.clear();
    EXPECT_EQ(Run(""), 0);
    EXPECT_TRUE(g_sysInfo.soundDrivers.empty());
    EXPECT_TRUE(Logged("create DS"));
    // With an empty driver list DirectSound is not even tried, unlike in the second half, where
    // the call is made and fails.
    EXPECT_FALSE(Has(StartupTrace(), "DirectSoundCreate(primary)"));
    EXPECT_TRUE(Logged("get DS info...OK"));
    // A driver that cannot be opened.
    host::machine::ResetSound();
    // Armed for every call, so the driver is listed but no attempt to open it succeeds.
    host::ArmFault("DirectSoundCreate", 0, -1);
    EXPECT_EQ(Run(""), 0);
    EXPECT_TRUE(Logged("create DS"));
    EXPECT_EQ(From(Log(), "create D3D device")[1], "create DS");
}

TEST_F(StartupTest, ALongHeadlessRunWithSoundOnMixesNoSilence) {
    // Every empty turn is one second of fake time here: 400 turns are nearly 7 minutes of output
    // from a playing primary buffer with no sound in it, more than the capture keeps. Nothing
    // plays, so the mixer renders nothing, and the capture holds silence up to its room.
    host::null::NullDriver& n = h.Null();
    // A step of kFakeFrequency ticks is one second of the fake clock, so the 400 frames below last
    // 400 seconds.
    n.SetFrameStep(host::clock::kFakeFrequency);
    EXPECT_EQ(Run("", 400), 0);
    EXPECT_TRUE(Logged("Set DS prim buff to stereo, 16bit, 22050Hz...OK"));
    // 400 seconds at 22050 frames each are 8,820,000 frames of output. They count as mixed because
    // time passed, while the rendered count stays 0 because no sound was playing.
    EXPECT_GE(n.AudioFramesMixed(), 400LL * 22050);
    EXPECT_EQ(n.AudioFramesRendered(), 0);
    const std::vector<uint8_t>& heard = n.AudioCapture();
    EXPECT_EQ(heard.size(), host::null::NullDriver::kMaxAudioCapture);
    // std::count returns a signed number and size() an unsigned one; the cast keeps the comparison
    // between like types.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0), static_cast<std::ptrdiff_t>(heard.size()));
}

TEST_F(StartupTest, WithoutAGammaControlTheGameRunsOn) {
    host::machine::Display().drivers[0].gamma = false;
    EXPECT_EQ(Run(""), 0);
    V log = Log();
    // The gamma control is looked for right after the sound step, and its absence is logged
    // without ending the pass.
    EXPECT_EQ(From(log, "create DS")[1], "NO GAMMA CONTROL");
    EXPECT_FALSE(Logged("GAMMA CONTROL FOUND!!!"));
    EXPECT_TRUE(Logged("game loop..."));
    EXPECT_FALSE(Has(StartupTrace(), "IDirectDrawGammaControl::Release() = 0"));
    ExpectAllReleased();
}

TEST_F(StartupTest, AFailedGameInitQuitsWithAFailureStatus) {
    // The archive lacks a cursor.
    InstallFixture(h, {{"CurSysRepair"}}, kCatalogue);
    EXPECT_EQ(Run(""), 1);
    V log = Log();
    EXPECT_TRUE(Logged("MRXDEMO"));
    // "MRXDEMO" shows that the start got as far as the archive, and the missing "init cursors"
    // shows that it stopped at the cursors.
    EXPECT_FALSE(Logged("init cursors"));
    const V after = From(log, "game init...FAILED");
    EXPECT_NE(std::find(after.begin(), after.end(), "QUIT GAME"), after.end());
    // "QUIT GAME" above and this "quit game" are two separate lines, and the comparison minds the
    // case. A failed game init still goes through the normal end, while a failed display creation
    // does not log this line.
    EXPECT_EQ(log.back(), "quit game");
    ExpectAllReleased();
}

TEST_F(StartupTest, AGameThatCannotStartAfterAResetEndsTheProgram) {
    // The pass after the reset fails to initialise its game: the reset flag is still set then,
    // and no further pass may run.
    host::ArmFault("GameInit:objInfo", 1, 1);
    host::PostMessageA(nullptr, host::RegisterWindowMessageA("QM_RESETHARDWARE"), 0, 0);
    EXPECT_EQ(Run("", 3), 1);
    V log = Log();
    // Two readings of the command line are the first pass and the one after the reset; a third
    // would mean that the flag had started another pass after the failure.
    EXPECT_EQ(std::count(log.begin(), log.end(), "parsing command line..."), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "game init...FAILED"), 1);
    EXPECT_EQ(log.back(), "quit game");
    ExpectAllReleased();
}
