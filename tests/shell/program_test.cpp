// The game as a program: started headless, it writes its log and ends through its quit path.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "host/testkit/testkit.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/game_archive.h"
#include "tests/shell/pass_log.h"
#include "tests/shell/program_run.h"

using host::testkit::Harness;

namespace {

// The fixture install with the maker's splash, as a player's install has it.
FixtureOptions WithSplash() {
    FixtureOptions o;
    o.splash = true;
    return o;
}

// The game started headless on the fixture install.
pid_t Start(Harness& h, const char* frames, const char* screenshot = nullptr, const FixtureOptions& o = WithSplash()) {
    InstallFixture(h, o);
    return program::Start(h, frames, screenshot);
}

using program::LogTexts;
using program::WaitStatus;

}  // namespace

// The budget's quit comes inside the splash: the splash ends, the game comes up and the game
// loop takes the quit at its first turn.
TEST(Program, AHeadlessRunWithAFrameBudgetEndsWithStatusZero) {
    Harness h;
    EXPECT_EQ(WaitStatus(Start(h, "100")), 0);
    auto texts = LogTexts(h);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "get DD info...");
    auto from = std::find(texts.begin(), texts.end(), "analize system");
    const std::vector<std::string> pass(from, texts.end());
    EXPECT_EQ(WithoutArchiveLines(pass), PassLog("Intro", true));
    // The archive's reset released the system resources.
    EXPECT_NE(std::find(pass.begin(), pass.end(), "Release DA : DASysTransMenu"), pass.end());
    EXPECT_NE(std::find(pass.begin(), pass.end(), "Release BITMAP : BMPSysLoading"), pass.end());
    // And the sounds that game initialisation loads: the event sounds and the thunder.
    for (const char* sound : {"SNDEvUnitReady", "SNDEvNotEnoughMajik", "SNDSysThunder"})
        EXPECT_NE(std::find(pass.begin(), pass.end(), std::string("Release SOUND : ") + sound), pass.end()) << sound;
    // The settings were saved to the profile.
    EXPECT_NE(h.ReadFile("profile.ini").find("2DDriver=\"Primary\"\r\n"), std::string::npos);
}

// Ctrl+C, a termination and the hang-up of the terminal that started it.
TEST(Program, AnInterruptATerminationOrAHangUpEndsTheGameThroughItsQuitPath) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Harness h;
        pid_t pid = Start(h, nullptr);
        for (int i = 0; i < 1000 && h.ReadFile("MRXLOG.TXT").find("game loop...") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(pid, signal);
        EXPECT_EQ(WaitStatus(pid), 0);
        auto texts = LogTexts(h);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2], "QUIT GAME");
        EXPECT_EQ(texts.back(), "quit game");
    }
}

// Without a window the log is not at hand: a start that fails says why on standard error, and
// a frame budget that is no number is refused before anything starts.
TEST(Program, AStartThatFailsSaysWhyOnStandardErrorAndABadFrameBudgetIsRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> leaveOut;  // resources the archive lacks
        const char* frames;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"no game information", {"GAME_INFO"}, "10", 1,
         "murrox: system resource \"GAME_INFO\" (kind 17): the archive holds no record of that name and kind\n"},
        {"a runnable game", {}, "10", 0, ""},
        {"frames that are no number", {}, "ten", 2,
         "murrox: MURROX_FRAMES \"ten\" is not a whole number of frames (0 or more)\n"},
        {"negative frames", {}, "-1", 2,
         "murrox: MURROX_FRAMES \"-1\" is not a whole number of frames (0 or more)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        InstallFixture(h, {c.leaveOut});
        EXPECT_EQ(WaitStatus(program::Start(h, c.frames)), c.status);
        EXPECT_EQ(h.ReadFile("stderr.txt"), c.err);
    }
}

TEST(Program, AScreenshotThatCannotBeWrittenIsAWarningNotAFailure) {
    struct Case {
        const char* path;
        bool written;
    };
    const Case cases[] = {
        {"shot.png", true},
        {"shot.tga", true},
        {"no such folder/shot.png", false},
        {"MRXLOG.TXT/shot.tga", false},  // under a file
    };
    for (const Case& c : cases) {
        Harness h;
        EXPECT_EQ(WaitStatus(Start(h, "3", c.path)), 0) << c.path;
        EXPECT_EQ(h.FileExists(c.path), c.written) << c.path;
        const std::string warning = std::string("murrox: warning: the screenshot \"") + c.path +
                                    "\" cannot be written\n";
        const std::string errors = h.ReadFile("stderr.txt");
        EXPECT_EQ(errors.find(warning) != std::string::npos, !c.written) << c.path << ": " << errors;
        EXPECT_EQ(errors.find(warning) == errors.rfind(warning), true) << "warned once: " << errors;
    }
}

namespace {

// The screenshot of a run without frames on the install made, 640 x 480, as 0xRRGGBB; empty when
// there is none.
std::vector<int> ShotWithoutFrames(Harness& h) {
    EXPECT_EQ(WaitStatus(program::Start(h, "0", "title.png")), 0);
    int w = 0, hh = 0, n = 0;
    unsigned char* png = stbi_load(h.Path("title.png").c_str(), &w, &hh, &n, 3);
    std::vector<int> shot;
    if (!png || w != 640 || hh != 480) return shot;
    for (int i = 0; i < w * hh; ++i)
        shot.push_back((png[3 * i] << 16) | (png[3 * i + 1] << 8) | png[3 * i + 2]);
    stbi_image_free(png);
    return shot;
}

}  // namespace

// Without frames the quit waits at the first retrieval of the queue: the splash's, when the
// install has its art; else the game loop's.
TEST(Program, WithoutFramesTheScreenshotIsTheSplashsFirstFrame) {
    Harness h;
    InstallFixture(h, WithSplash());
    const std::vector<int> shot = ShotWithoutFrames(h);
    ASSERT_EQ(shot.size(), 640u * 480u);
    // The fixture's splash: a gradient from kSplashLeft to kSplashRight and a white square.
    EXPECT_EQ(shot[240 * 640 + 320], 0xFFFFFF);
    const Rgb left = fixture::kSplashLeft;
    const int at0 = shot[10 * 640];
    EXPECT_NEAR(at0 >> 16, left.r, 8);
    EXPECT_NEAR((at0 >> 8) & 0xFF, left.g, 8);
    EXPECT_NEAR(at0 & 0xFF, left.b, 8);
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("QUIT GAME"), std::string::npos);
}

TEST(Program, WithoutFramesOrSplashTheScreenshotIsTheLastLoadingPicture) {
    Harness h;
    InstallFixture(h);
    const std::vector<int> shot = ShotWithoutFrames(h);
    ASSERT_EQ(shot.size(), 640u * 480u);
    const int w = 640, hh = 480;
    auto at = [&](int x, int y) { return shot[static_cast<size_t>(y) * w + x]; };
    // The orange of the 5-6-5 surface, widened: (255, 130, 0), over black shadows.
    constexpr int kOrange = 0xFF8200;
    int orange = 0, lowest = hh, highest = 0, left = w;
    for (int y = 0; y + 1 < hh; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            if (at(x, y) != kOrange) continue;
            ++orange;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
            left = std::min(left, x);
            const int below = at(x + 1, y + 1);
            EXPECT_TRUE(below == 0 || below == kOrange) << x << "," << y;
        }
    EXPECT_GT(orange, 100);
    EXPECT_GE(lowest, 95);
    EXPECT_LE(highest, 95 + 11 * 10);  // ten lines of 11 rows
    EXPECT_GE(left, 2);
    // The title picture covers the rest of the screen.
    EXPECT_NE(at(600, 400), 0);
}

// With a level, the loader fades the loading lines to black before the game loop takes the quit.
TEST(Program, WithoutFramesOrSplashALevelsLoadEndsOnBlack) {
    Harness h;
    const std::string install = InstallFixture(h, {}, "KDF MRXDEMO\r\nINTRO MRXDEMO * INTRO ~Intro\r\n");
    ASSERT_TRUE(WriteLevel(install, "INTRO", FixtureLevel()));
    const std::vector<int> shot = ShotWithoutFrames(h);
    ASSERT_EQ(shot.size(), 640u * 480u);
    EXPECT_EQ(std::count(shot.begin(), shot.end(), 0), 640 * 480);
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("load level...OK"), std::string::npos);
}
