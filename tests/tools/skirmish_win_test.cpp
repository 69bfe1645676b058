// The skirmish won with the mouse and the camera keys, as a person plays it: the army boxed at
// the start camera, the camera raised and taken toward the near ford, a click on the ground to
// send the army across, and a click on the "Enemy Outpost" once the army sees it. The runner
// logs the won objective within three game minutes, and a second process plays the same to the
// same frame and end state. When it fails, a drawn run's pictures, its log and the script are
// kept in the build folder's test-pictures/ for a person to look at and replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/tools/program_shots.h"
#include "tests/tools/skirmish_run.h"

using host::testkit::Harness;

namespace {

constexpr long kThreeMinutes = 180 * 64;

// Times are game milliseconds (64 frames a second). The camera's forward key (S) moves it
// over the ground at the height the up key (W) left it at; the clicks' points were read from
// the raised camera's view of the ford: (304, 120) is the ground in front of the outpost,
// (304, 64) the outpost itself.
const char* const kWin =
    "# the whole army boxed at the start camera\n"
    "3000 move 10 60\n3100 down L\n3200 move 515 386\n3300 up L\n"
    "# the camera raised, then taken forward toward the near ford\n"
    "3500 move 320 240\n4000 keydown 0x11\n4400 keyup 0x11\n4500 keydown 0x1F\n5800 keyup 0x1F\n"
    "# a left click on the ground across the ford sends the army to the outpost\n"
    "6000 move 304 120\n6100 click L\n6300 move 304 72\n"
    "# the army in sight of it: a left click on the outpost orders the attack\n"
    "19900 move 304 64\n20000 click L\n";

// The same session drawn, with F12 pictures after the box, at the outpost and in the fight.
const char* const kPictures =
    "3400 keydown 0x58\n3500 keyup 0x58\n"
    "21000 keydown 0x58\n21100 keyup 0x58\n"
    "36000 keydown 0x58\n36100 keyup 0x58\n";
constexpr int kPictureCount = 3;

// The frame of the first "QM_MYPRIMARYCOMPLETE" the runner logged, or -1.
long WonAt(const std::string& out) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("frame (\\d+): QM_MYPRIMARYCOMPLETE\n"))) return -1;
    return std::stol(m[1]);
}

void KeepFile(const std::string& from, const std::string& name) {
    std::error_code ec;
    std::filesystem::create_directories(MURROX_TEST_PICTURES, ec);
    std::filesystem::copy_file(from, std::string(MURROX_TEST_PICTURES) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ec);
}

// A drawn run of the session for the person who reads the failure: its pictures, its game log,
// what it printed and the script, kept under test-pictures/.
void KeepWhatTheRunShowed(Harness& h, skirmish::Runs& runs) {
    h.WriteFile("pictures.txt", std::string(kWin) + kPictures);
    const skirmish::RunResult r =
        runs.Run("drawn", {"--level", "SKIRMISH", "--frames", std::to_string(kThreeMinutes), "--input", h.Path("pictures.txt")});
    for (int i = 0; i < kPictureCount; ++i) {
        const std::string shot = h.Path("drawn/MRX0" + std::to_string(i) + ".TGA");
        if (!h.FileExists("drawn/MRX0" + std::to_string(i) + ".TGA")) continue;
        shots::KeepPicture(colours::FromPng(shot), "skirmish_win_" + std::to_string(i) + ".png");  // stb reads TGA
    }
    KeepFile(h.Path("drawn/MRXLOG.TXT"), "skirmish_win_log.txt");
    KeepFile(h.Path("drawn/stdout.txt"), "skirmish_win_out.txt");
    KeepFile(h.Path("win.txt"), "skirmish_win_script.txt");
    ADD_FAILURE() << "the drawn run (status " << r.status << ") left its pictures, log and script in "
                  << MURROX_TEST_PICTURES << "/skirmish_win_*";
}

}  // namespace

TEST(SkirmishWin, TheArmyBoxedAndSentOntoTheOutpostWinsWithinThreeMinutesAlikeInTwoProcesses) {
    Harness h;
    skirmish::Runs runs(h);
    ASSERT_TRUE(runs.HasLevel("SKIRMISH"));
    h.WriteFile("win.txt", kWin);
    const auto [a, b] = runs.Twice("win", {"--level", "SKIRMISH", "--frames", std::to_string(kThreeMinutes), "--input",
                                           h.Path("win.txt"), "--raster-skip"});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    const long wonA = WonAt(a.out), wonB = WonAt(b.out);
    EXPECT_GE(wonA, 0) << "no won objective within " << kThreeMinutes << " frames:\n" << a.out;
    EXPECT_LE(wonA, kThreeMinutes);
    EXPECT_EQ(wonA, wonB) << "the two processes won at different frames";
    EXPECT_NE(a.dump.find("frames " + std::to_string(kThreeMinutes) + "\n"), std::string::npos) << a.err;
    EXPECT_TRUE(a.dump == b.dump) << "the two processes end apart";
    if (::testing::Test::HasFailure()) KeepWhatTheRunShowed(h, runs);
}
