// The skirmish's battle music: the runner on SKIRMISH asks for the game's track 2, which the CD
// drive plays as disc track 3 of the tree, and what the null host mixes then holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tools/skirmish_run.h"
#include "tools/writers/wav_writer.h"

using host::testkit::Harness;

namespace {

// The mean square of the 16-bit samples of a WAV file after its 44-byte header.
double MeanSquare(const std::string& wav) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2, ++n) {
        const auto v = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | (static_cast<uint8_t>(wav[i + 1]) << 8));
        sum += static_cast<double>(v) * v;
    }
    return n ? sum / static_cast<double>(n) : 0;
}

}  // namespace

TEST(SkirmishMusic, TheSkirmishPlaysDiscTrackThreeFromItsStart) {
    Harness h;
    skirmish::Runs runs(h);
    ASSERT_TRUE(runs.HasLevel("SKIRMISH"));
    // A second disc, the tree's with its track 3 silent for as long.
    const std::string quiet = h.Path("quiet-cd");
    std::filesystem::copy(runs.Install() + "/cd", quiet);
    const std::string track = h.ReadFile("quiet-cd/TRACK03.WAV");
    ASSERT_GT(track.size(), 44u);
    ASSERT_TRUE(WriteFileReplacing(quiet + "/TRACK03.WAV", WriteWav(WavSound{1, 22050, 16, std::string(track.size() - 44, '\0')})));
    const std::vector<std::string> options = {"--level", "SKIRMISH", "--frames", "192", "--raster-skip"};
    ::setenv("MURROX_AUDIO", "heard.wav", 1);
    ::setenv("MURROX_CD", (runs.Install() + "/cd").c_str(), 1);
    const pid_t music = runs.Start("music", options);
    ::setenv("MURROX_CD", quiet.c_str(), 1);
    const pid_t silent = runs.Start("silent", options);
    ::unsetenv("MURROX_CD");
    ::unsetenv("MURROX_AUDIO");
    const skirmish::RunResult a = runs.Wait(music, "music");
    const skirmish::RunResult b = runs.Wait(silent, "silent");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(a.out.find("frame 0: CD_PlayTrack(2, 0, 0)\n"), std::string::npos) << a.out;
    // Three seconds of the output's 22050 Hz stereo, louder by the music of track 3 alone.
    const std::string heard = h.ReadFile("music/heard.wav"), without = h.ReadFile("silent/heard.wav");
    ASSERT_GE(heard.size(), 44u + 2 * 22050 * 4);
    ASSERT_GE(without.size(), 44u + 2 * 22050 * 4);
    EXPECT_GT(MeanSquare(heard), MeanSquare(without) + 1000.0 * 1000.0)
        << MeanSquare(heard) << " against " << MeanSquare(without);
}
