// The modal screens' framework: its layout helpers and fonts, the build and its failures, the
// registered exit message, the frame and the release; and its message loop, driven by input
// scripts over the test screen.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>

#include "tests/ui/screen_world.h"
#include "tests/ui/test_screen.h"
#include "ui/widgets/cursor.h"

namespace {

using namespace test_screen;
using V = std::vector<std::string>;

// Builds a script line that moves the cursor to the point p plus an offset, so the tests follow
// the test screen's layout instead of repeating its numbers.
std::string At(POINT p, int dx = 0, int dy = 0) {
    return "move " + std::to_string(p.x + dx) + " " + std::to_string(p.y + dy);
}

// Run returns when the screen has been left, so what a test reads of the screen afterwards is its
// state after the release.
struct Screens : ::testing::Test, ScreenWorld {
    void SetUp() override {
        ASSERT_TRUE(ok);
        // A guard: a screen that would never leave ends on the budget's quit.
        h.Null().SetFrameBudget(2000);
    }
    // Runs the test screen over the script; its result.
    int RunScript(TestScreen& s, const std::vector<std::pair<int, std::string>>& lines) {
        Script(lines);
        return s.Run();
    }
    // Whether the quit request waits in the queue (and takes it).
    static bool QuitWaits() {
        // The peek leaves the message in the queue, and the condition stops there unless it is a
        // quit. GetMessageA, which would block on an empty queue, is thus called just for a
        // waiting WM_QUIT, answers 0 for it and takes it out.
        MSG m;
        return PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message == WM_QUIT && !GetMessageA(&m, nullptr, 0, 0);
    }
};

}  // namespace

TEST(ScreenLayout, TheLayoutOf640x480AndTheScaledFontsFollowTheScreen) {
    DDSURFACEDESC2 d{};
    d.dwWidth = 1024;
    d.dwHeight = 768;
    // The layout's coordinates are for 640 x 480: 46 * 1024 / 640 = 73.6, cut to 73, and 150 * 768
    // / 480 = 240.
    EXPECT_EQ(ScaleX640(46, d), 73);
    EXPECT_EQ(ScaleY480(150, d), 240);
    struct Case {
        DWORD width;
        int tenths[3];
    };
    for (const Case& c : {Case{800, {180, 150, 120}}, Case{640, {150, 120, 100}}}) {
        ScreenFont f[3];
        ScaledScreenFonts(c.width, f);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f[i].tenths, c.tenths[i]) << c.width << " font " << i;
        EXPECT_STREQ(f[0].face, "Times New Roman Bold");
        EXPECT_STREQ(f[2].face, "Times New Roman");
    }
}

TEST_F(Screens, TheBuildSetsUpTheRootAndTheExitButtonAndTheReleaseKeepsTheCursorAndExitBitmap) {
    TestScreen s;
    // Escape, by its scan code, ends the run almost at once; the size, the root and the button can
    // still be read, since the release leaves them in the object.
    Script({{10, "key 0x01"}});
    ASSERT_EQ(s.Run(), 1);
    ASSERT_TRUE(s.built);
    EXPECT_EQ(s.W, 640u);
    EXPECT_EQ(s.H, 480u);
    EXPECT_EQ(s.scale, 1.25f);
    EXPECT_EQ(s.root.position.x, 0);
    EXPECT_EQ(s.root.box.right, 640);
    EXPECT_EQ(s.root.box.bottom, 480);
    EXPECT_EQ(s.root.focus, &s.root);
    EXPECT_EQ(s.root.cursor, dynamic_cast<QCursor*>(g_kdf.Slot(g_kdf.FindId("CurSysMenu", KIND_CURSOR)).object));
    EXPECT_EQ(s.exitButton.position.x, 640 - 64);
    EXPECT_EQ(s.exitButton.position.y, 480 - 32);
    EXPECT_EQ(s.exitButton.box.right, 32);
    EXPECT_EQ(s.exitButton.box.bottom, 16);
    EXPECT_EQ(s.exitButton.command, 1u);
    EXPECT_EQ(s.exitButton.mode, 0u);
    EXPECT_EQ(s.exitButton.parent, &s.root);
    EXPECT_STREQ(s.exitButton.bitmap->name, "BMPSysExit");
    // Released: the pen, the fonts and the background (through the archive); the cursor and the
    // exit bitmap stay loaded.
    EXPECT_EQ(s.pen, nullptr);
    EXPECT_EQ(s.fonts[0], nullptr);
    EXPECT_EQ(s.background, nullptr);
    // The archive's slot is checked besides the screen's own pointer, since a null member alone
    // would not show that the bitmap itself was unloaded.
    EXPECT_EQ(g_kdf.Slot(screen_fixture::kBack).object, nullptr);
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("Release BITMAP : BMPTestBack"), std::string::npos);
    EXPECT_NE(g_kdf.Slot(fixture::kSysExit).object, nullptr);
    EXPECT_NE(g_kdf.Slot(fixture::kCursors).object, nullptr);
}

TEST_F(Screens, AScreenThatCannotBeBuiltShowsNothingAndAnswersZero) {
    struct Case {
        const char* what;
        const char* fault;           // a fault point armed for every call
        const char* background;      // the background the screen names
        const char* leaveOut;        // a resource the archive lacks
    };
    const Case cases[] = {
        {"no background", nullptr, "BMPNoSuchBack", nullptr},
        {"no cursor", nullptr, "BMPTestBack", "CurSysMenu"},
        {"no exit bitmap", nullptr, "BMPTestBack", "BMPSysExit"},
        {"a font", "CreateFontIndirectA", "BMPTestBack", nullptr},
        {"the pen", "CreatePen", "BMPTestBack", nullptr},
        {"the surface description", "IDirectDrawSurface4::GetSurfaceDesc", "BMPTestBack", nullptr},
    };
    for (const Case& c : cases) {
        FixtureOptions o = screen_fixture::WithSplash();
        if (c.leaveOut) o.leaveOut = {c.leaveOut};
        // Each case writes and opens a new archive, less the resource it leaves out, and arms its
        // fault after the open, so that the failure falls in the screen's own build.
        KdfWriter w = FixtureArchive(o);
        screen_fixture::AddScreenPictures(w);
        g_kdf.Reset();
        ASSERT_TRUE(w.Write(display->Install() + "/kdf/MRXDEMO"));
        ASSERT_EQ(g_kdf.Open((display->Install() + "/kdf/MRXDEMO").c_str()), 1);
        if (c.fault) host::ArmFault(c.fault, 0, -1);
        const int presents = Presents();
        TestScreen s(TestScreen::Desc({27}, c.background));
        EXPECT_EQ(s.Run(), 0) << c.what;
        EXPECT_EQ(Presents(), presents) << c.what;
        EXPECT_FALSE(s.built) << c.what;
        EXPECT_EQ(s.pen, nullptr) << c.what;
        host::DisarmFaults();
    }
}

TEST_F(Screens, TheExitMessageIsRegisteredOnceForTheRun) {
    // Each pass makes a new TestScreen, so the message's id must outlive the object that
    // registered it; otherwise the trace would hold a second line.
    for (int run = 0; run < 2; ++run) {
        TestScreen s;
        Script({{10, "key 0x01"}});
        EXPECT_EQ(s.Run(), 1);
    }
    const auto t = host::TraceLines();
    EXPECT_EQ(std::count(t.begin(), t.end(), "RegisterWindowMessageA(TEST_SCREEN_EXIT)"), 1);
}

TEST_F(Screens, AFrameWithoutADeviceContextIsNeitherFinishedNorFlipped) {
    // The device context fails from the end of the build on (the bitmaps' loading uses it too).
    struct NoContext : TestScreen {
        int BuildOwn() override {
            const int built = TestScreen::BuildOwn();
            host::ArmFault("IDirectDrawSurface4::GetDC", 0, -1);
            return built;
        }
    };
    const int presents = Presents();
    NoContext s;
    // The loop goes on reading input though its frames cannot be drawn, so Escape still ends the
    // run; the 10 or more tries of GetDC below show that it kept attempting frames.
    EXPECT_EQ(RunScript(s, {{200, "key 0x01"}}), 1);
    EXPECT_EQ(Presents(), presents);
    EXPECT_GE(host::FaultCalls("IDirectDrawSurface4::GetDC"), 10);
}

TEST_F(Screens, TextsAreShadowedAndTheCursorIsDrawnAtItsHotSpot) {
    TestScreen s;
    // The cursor's frame: a yellow square inset 4 in 32 x 32, its hot spot (5, 7).
    EXPECT_EQ(RunScript(s, {{10, "move 100 300"}, {200, "key 0x01"}}), 1);
    const WORD title = StoredRef(kTitleColour), black = Stored({0, 0, 0});
    int colour = 0, shadowed = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 40; x < 140; ++x)
            if (Shown(x, y) == title) {
                ++colour;
                // The shadow lies one pixel right and down and may be covered by the letter
                // itself, so the title's colour counts as well as black.
                const WORD below = Shown(x + 1, y + 1);
                shadowed += below == black || below == title;
            }
    EXPECT_GT(colour, 30);
    EXPECT_EQ(shadowed, colour);
    const WORD yellow = Stored({255, 255, 0});
    // The cursor's top left is (100 - 5, 300 - 7) = (95, 293), so the yellow square fills x 99 to
    // 122 and y 297 to 320. The same count over the whole screen then shows that it is drawn there
    // and nowhere else.
    EXPECT_EQ(CountShown({100 - 5 + 4, 300 - 7 + 4, 100 - 5 + 28, 300 - 7 + 28}, yellow), 24 * 24);
    EXPECT_EQ(CountShown({0, 0, 640, 480}, yellow), 24 * 24);
}

TEST_F(Screens, AMoveLightsAToggleAndClicksRunItsCallbacks) {
    TestScreen s;
    EXPECT_EQ(RunScript(s, {{10, At(kMusic, 30, 8)}, {300, "key 0x01"}}), 1);
    // On the next tick the label is white.
    EXPECT_TRUE(s.music.state & CONTROL_HOVER);
    EXPECT_FALSE(s.effects.state & CONTROL_HOVER);
    EXPECT_GT(CountShown({kMusic.x + 17, kMusic.y + 2, kMusic.x + 80, kMusic.y + 16}, Stored({255, 255, 255})), 20);
    EXPECT_EQ(CountShown({kEffects.x + 17, kEffects.y + 2, kEffects.x + 80, kEffects.y + 16}, Stored({255, 255, 255})), 0);
    TestScreen again;
    // Two clicks without leaving the toggle: the first must switch it on and the second off, each
    // running one callback.
    EXPECT_EQ(RunScript(again, {{10, At(kEffects, 4, 4)}, {60, "click L"}, {110, "click L"}, {300, "key 0x01"}}), 1);
    EXPECT_EQ(again.log, (V{"on Sound effects", "off Sound effects"}));
}

TEST_F(Screens, AHeldButtonRepeatsUntilTheCursorLeavesIt) {
    TestScreen s;
    // The button is down from 60 to 410 ms: one code at the press and about three repeats, so the
    // range 3 to 5 leaves a margin for the frames' timing.
    EXPECT_EQ(RunScript(s, {{10, At(kRepeat, 5, 5)}, {60, "down L"}, {410, "up L"}, {500, "key 0x01"}}), 1);
    // On the press, then about every 100 ms of the 350 held.
    EXPECT_GE(s.panel.codes.size(), 3u);
    EXPECT_LE(s.panel.codes.size(), 5u);
    EXPECT_EQ(s.panel.codes, std::vector<DWORD>(s.panel.codes.size(), 7));
    TestScreen out;
    // The cursor leaves 20 ms after the press, before the first repeat is due, so just the press's
    // own code arrives.
    EXPECT_EQ(RunScript(out, {{10, At(kRepeat, 5, 5)}, {60, "down L"}, {80, At(kFree)}, {400, "up L"}, {500, "key 0x01"}}), 1);
    EXPECT_EQ(out.panel.codes.size(), 1u);
}

TEST_F(Screens, TheWheelOverTheListScrollsItAndADeltaOfNothingCountsAsUp) {
    TestScreen s;
    // The list's first row goes 1, 2, 1, 2, then back to 1 for the wheel of 0, and ends at 2; had
    // the 0 been ignored it would end at 3.
    EXPECT_EQ(RunScript(s, {{10, At(kList, 50, 50)}, {60, "wheel -1"}, {110, "wheel -1"}, {160, "wheel 1"},
                            {210, "wheel -1"}, {260, "wheel 0"}, {310, "wheel -1"}, {400, "key 0x01"}}),
              1);
    EXPECT_EQ(s.list.first, 2);
    TestScreen outside;
    EXPECT_EQ(RunScript(outside, {{10, At(kFree)}, {60, "wheel -1"}, {200, "key 0x01"}}), 1);
    EXPECT_EQ(outside.list.first, 0);
}

TEST_F(Screens, TheDownArrowScrollsTheListOnlyUnderTheCursor) {
    TestScreen s;
    // 0xD0 is the scan code of the down arrow. The first press is over the list and moves it to
    // row 1; the second, off it, must change nothing.
    EXPECT_EQ(RunScript(s, {{10, At(kList, 50, 50)}, {60, "key 0xD0"}, {110, At(kFree)}, {160, "key 0xD0"},
                            {300, "key 0x01"}}),
              1);
    EXPECT_EQ(s.list.first, 1);
}

TEST_F(Screens, AClickOnTheFreeRootTakesTheFocusFromAPressedButton) {
    TestScreen s;
    // The click on the root must clear the button's pressed state as well as take the focus, or
    // the later release over the button would complete a click on it.
    EXPECT_EQ(RunScript(s, {{10, At(kExit, 4, 4)},
                            {60, "down L"},
                            {110, At(kFree)},
                            {160, "click L"},
                            {210, At(kExit, 4, 4)},
                            {260, "up L"},  // pressed no more: the release sends nothing
                            {310, "focus 0"},
                            {410, "focus 1"},
                            {500, "key 0x01"}}),
              1);
    EXPECT_EQ(s.root.focus, &s.root);
    EXPECT_EQ(s.exitButton.pressed, 0u);
}

TEST_F(Screens, AClickOnTheExitButtonLeavesTheScreen) {
    // With no exit keys the button is the way out. The check for a waiting quit tells this from an
    // end by the frame budget, for which Run would answer 1 as well.
    TestScreen s(TestScreen::Desc({}));
    EXPECT_EQ(RunScript(s, {{10, At(kExit, 4, 4)}, {60, "click L"}}), 1);
    EXPECT_FALSE(h.Null().ScriptPending());
    EXPECT_EQ(s.fonts[0], nullptr);  // released
    EXPECT_FALSE(QuitWaits());
}

TEST_F(Screens, OnlyTheScreensExitKeysLeaveIt) {
    struct Case {
        std::vector<WPARAM> keys;
        const char* press;
        bool leaves;
    };
    // The screen's keys are virtual-key codes, 27 for Escape and 32 for the space bar, while the
    // script's are scan codes, 0x01 and 0x39 for the same two.
    const Case cases[] = {{{27, 32, 1}, "key 0x39", true},
                          {{27, 32, 1}, "key 0x01", true},
                          {{27}, "key 0x39", false},
                          {{27}, "key 0x01", true}};
    for (const Case& c : cases) {
        // A smaller budget, since the third case stays until it runs out. The check at the loop's
        // end also takes that quit from the queue, which keeps it from ending the next case's run.
        h.Null().SetFrameBudget(200);
        TestScreen s(TestScreen::Desc(c.keys));
        EXPECT_EQ(RunScript(s, {{10, c.press}}), 1);
        // A screen that stayed ended on the budget's quit, which it posted again.
        EXPECT_EQ(QuitWaits(), !c.leaves) << c.press << " with " << c.keys.size() << " keys";
    }
}

TEST_F(Screens, MessagesTheWidgetsDoNotTakeReachTheMainWindow) {
    TestScreen s;
    Script({{100, "key 0x01"}});
    // Posted before the run, so it is already waiting when the screen's loop reads the queue.
    PostMessageA(g_hWnd, WM_USER + 5, 0, 0);
    EXPECT_EQ(s.Run(), 1);
    EXPECT_NE(std::find(Seen().begin(), Seen().end(), WM_USER + 5), Seen().end());
    // The keys the router took are not dispatched.
    EXPECT_EQ(std::find(Seen().begin(), Seen().end(), WM_KEYDOWN), Seen().end());
}

TEST_F(Screens, AQuitLeavesTheScreenAndReachesTheGameLoopAfterIt) {
    TestScreen s;
    EXPECT_EQ(RunScript(s, {{10, At(kMusic, 30, 8)},
                            {60, "click L"},
                            {110, At(kList, 50, 50)},
                            {160, "wheel -1"},
                            {250, At(kList, 100, 130)},
                            {400, "quit"}}),
              1);
    EXPECT_EQ(s.fonts[0], nullptr);  // released
    // Run answers 1 as for an ordinary exit, so the quit has to be back in the queue, or the game
    // loop would never learn of it.
    EXPECT_TRUE(QuitWaits());
    // The test screen as it was when the quit came.
    const std::string folder = MURROX_TEST_PICTURES;
    std::filesystem::create_directories(folder);
    const std::vector<uint32_t>& shown = h.Null().ShownFrame();
    std::vector<unsigned char> rgb;
    for (uint32_t p : shown)
        for (int shift : {16, 8, 0})
            rgb.push_back(static_cast<unsigned char>(p >> shift));
    // Each shown pixel was split into three bytes, red first, so a row is 640 * 3 bytes long, the
    // stride given last.
    EXPECT_NE(stbi_write_png((folder + "/modal_screen.png").c_str(), 640, 480, 3, rgb.data(), 640 * 3), 0);
    EXPECT_EQ(s.list.first, 1);
    EXPECT_EQ(s.log, (V{"on Music"}));
}
