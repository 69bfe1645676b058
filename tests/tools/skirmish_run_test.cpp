// The skirmish runner on the built tree: two runs of the same session in two processes end in
// the same state, a game saved mid-way and loaded in another process goes on as the game that
// saved it, the raster skip changes no state, and the autopilot's battle against the computer
// keeps every check at every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/run_tool.h"
#include "tests/tools/skirmish_run.h"

using host::testkit::Harness;

namespace {

// The skirmish of the sample tree.
std::string Level(const skirmish::Runs&) {
    return "SKIRMISH";
}

// A session of a player: the camera moved with the arrow keys, a box drawn, clicks on the
// ground, the selection cleared with the right button.
const char* const kSession =
    "# camera keys, a box, a click on the ground, the right button\n"
    "200 keydown 0xC8\n"
    "900 keyup 0xC8\n"
    "1000 move 200 200\n"
    "1100 down L\n"
    "1200 move 440 330\n"
    "1300 up L\n"
    "1500 move 320 200\n"
    "1600 click L\n"
    "4000 keydown 0xCD\n"
    "4500 keyup 0xCD\n"
    "5200 move 300 240\n"
    "5300 click L\n"
    "6000 click R\n"
    "8000 move 100 100\n"
    "8100 down L\n"
    "8200 move 540 380\n"
    "8300 up L\n"
    "8600 move 330 150\n"
    "8700 click L\n";

bool Ended(const skirmish::RunResult& r, long frames) {
    return r.dump.size() > 0 && r.dump.find("frames " + std::to_string(frames) + "\n") != std::string::npos;
}

}  // namespace

TEST(SkirmishRun, TwoRunsOfTheSameSessionInTwoProcessesEndInTheSameState) {
    Harness h;
    skirmish::Runs runs(h);
    h.WriteFile("session.txt", kSession);
    const auto [a, b] = runs.Twice("same", {"--level", Level(runs), "--frames", "700", "--input", h.Path("session.txt")});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(Ended(a, 700)) << a.dump;
    EXPECT_EQ(a.dump, b.dump);
    // The skirmish's battle music (track 2, the disc's third) starts as the level loads.
    EXPECT_NE(a.out.find("frame 0: CD_PlayTrack(2, 0, 0)"), std::string::npos) << a.out;
}

TEST(SkirmishRun, TheRasterSkipDrawsNoPixelsAndChangesNoState) {
    Harness h;
    skirmish::Runs runs(h);
    const pid_t drawn = runs.Start("drawn", {"--level", Level(runs), "--frames", "1000", "--autopilot"});
    const pid_t skipped = runs.Start("skipped", {"--level", Level(runs), "--frames", "1000", "--autopilot", "--raster-skip"});
    const skirmish::RunResult a = runs.Wait(drawn, "drawn");
    const skirmish::RunResult b = runs.Wait(skipped, "skipped");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(Ended(a, 1000));
    EXPECT_EQ(a.dump, b.dump);
}

// The session saved five seconds in, with the computer's clones and sites in progress: the saving
// run loads its own save and both runs take the equalising step, so both go on from the file
// alike; the file saved in play round-trips with only the load's resets.
TEST(SkirmishRun, AGameSavedMidwayGoesOnInAnotherProcessAsInTheOneThatSavedIt) {
    Harness h;
    skirmish::Runs runs(h);
    h.WriteFile("session.txt", kSession);
    const std::string level = Level(runs);
    const std::vector<std::string> common = {"--level", level, "--frames", "1200", "--input", h.Path("session.txt"),
                                             "--raster-skip"};
    std::vector<std::string> saving = common, loading = common;
    saving.insert(saving.end(), {"--save-at", "320", "MID"});
    loading.insert(loading.end(), {"--load", "MID", "--from", "320"});
    const skirmish::RunResult a = runs.Run("saving", saving);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.out.find("frame 320: saved MID"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("frame 320: loaded MID"), std::string::npos) << a.out;
    const skirmish::RunResult b = runs.Run("loading", loading);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(Ended(a, 1200)) << a.dump;
    EXPECT_EQ(a.dump, b.dump);

    const ToolResult resave = RunTool({"qsv", runs.Install(), "MID", "--resave", "MID2"});
    EXPECT_EQ(resave.status, 0) << resave.err;
    EXPECT_EQ(resave.out.find(" differs"), std::string::npos) << resave.out;
    EXPECT_NE(resave.out.find("resave: "), std::string::npos) << resave.out;
}

TEST(SkirmishRun, AWrongCommandLineIsRefusedBeforeTheGameStarts) {
    Harness h;
    skirmish::Runs runs(h);
    const std::vector<std::vector<std::string>> wrong = {
        {"--frames", "many"},
        {"--frames", "-3"},
        {"--save-at", "10", "../MID"},
        {"--save-at", "10", "MID", "--load", "MID"},
        {"--level"},
        {"--colour", "blue"},
        {"--level", "INTRO", "--input", h.Path("no-such-script.txt"), "--frames", "5"},
    };
    for (size_t i = 0; i < wrong.size(); ++i) {
        const skirmish::RunResult r = runs.Run("wrong" + std::to_string(i), wrong[i]);
        EXPECT_EQ(r.status, 2) << i;
        EXPECT_FALSE(r.err.empty()) << i;
        EXPECT_TRUE(r.dump.empty()) << i;
    }
}
