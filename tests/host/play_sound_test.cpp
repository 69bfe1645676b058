// PlaySound: a WAV file played once beside the mixer through the audio output, replaced by the
// next, stopped by no sound, and nothing for a file that is no PCM WAV.
#include <gtest/gtest.h>

#include "host/api.h"
#include "host/null/null_driver.h"
#include "host/testkit/testkit.h"
#include "tools/writers/wav_writer.h"

using host::testkit::Harness;

namespace {

constexpr DWORD kFlags = SND_FILENAME | SND_ASYNC | SND_NOWAIT | SND_NODEFAULT;

// A mono 16-bit sound at 22050 Hz of that many frames, every sample `value`.
std::string Tone(uint32_t frames, int value) {
    return WriteWav(MakeWav(1, 22050, 16, frames, [value](uint32_t) { return value; }));
}

// The left samples of the output (22050 Hz, 16-bit stereo) from the frame `from`, `count` of them.
std::vector<int> Left(Harness& h, size_t from, size_t count) {
    const std::vector<uint8_t>& bytes = h.Null().AudioCapture();
    std::vector<int> out;
    for (size_t f = from; f < from + count && 4 * f + 1 < bytes.size(); ++f)
        out.push_back(static_cast<int16_t>(bytes[4 * f] | (bytes[4 * f + 1] << 8)));
    return out;
}

std::vector<int> Same(size_t n, int v) {
    return std::vector<int>(n, v);
}

}  // namespace

TEST(PlaySound, AFilePlaysOnceAsItsOwnSamplesAndThenThereIsSilence) {
    Harness h;
    h.WriteFile("tone.wav", Tone(2205, 1000));
    ASSERT_TRUE(PlaySound(h.Path("tone.wav").c_str(), nullptr, kFlags));
    EXPECT_TRUE(host::wav::Playing());
    ASSERT_TRUE(h.Null().AudioOpen());
    EXPECT_EQ(h.Null().AudioOutputFormat().rate, 22050);
    host::clock::AdvanceSeconds(0.2);
    EXPECT_FALSE(host::wav::Playing());
    EXPECT_EQ(Left(h, 0, 2205), Same(2205, 1000));
    EXPECT_EQ(Left(h, 2205, 2000), Same(2000, 0));
}

TEST(PlaySound, ANewSoundReplacesTheOnePlayingAndNoSoundStopsIt) {
    Harness h;
    h.WriteFile("long.wav", Tone(44100, 1000));
    h.WriteFile("short.wav", Tone(441, -2000));
    ASSERT_TRUE(PlaySound(h.Path("long.wav").c_str(), nullptr, kFlags));
    host::clock::AdvanceSeconds(0.5);  // 11025 frames
    ASSERT_TRUE(PlaySound(h.Path("short.wav").c_str(), nullptr, kFlags));
    host::clock::AdvanceSeconds(0.5);
    EXPECT_EQ(Left(h, 0, 11025), Same(11025, 1000));
    EXPECT_EQ(Left(h, 11025, 441), Same(441, -2000));
    EXPECT_EQ(Left(h, 11466, 1000), Same(1000, 0));  // the first does not come back
    ASSERT_TRUE(PlaySound(h.Path("long.wav").c_str(), nullptr, kFlags));
    host::clock::AdvanceSeconds(0.05);
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_FALSE(host::wav::Playing());
    const size_t stopped = h.Null().AudioCapture().size() / 4;
    host::clock::AdvanceSeconds(0.05);
    EXPECT_EQ(Left(h, stopped, 1000), Same(1000, 0));
}

TEST(PlaySound, WhatIsNoPcmWavPlaysNothingAndAnswersFalse) {
    Harness h;
    h.WriteFile("tone.wav", Tone(22050, 1000));
    h.WriteFile("text.wav", "RIFF, but not a wave at all");
    WavSound wide = MakeWav(1, 22050, 16, 100, [](uint32_t) { return 1; });
    std::string file = WriteWav(wide);
    file[34] = 24;  // 24 bits a sample
    h.WriteFile("wide.wav", file);
    struct Case {
        const char* what;
        std::string path;
        DWORD flags;
    };
    for (const Case& c : {Case{"a missing file", h.Path("none.wav"), kFlags}, Case{"not a wave", h.Path("text.wav"), kFlags},
                          Case{"24 bits", h.Path("wide.wav"), kFlags}, Case{"not a file name", h.Path("tone.wav"), SND_ASYNC}}) {
        ASSERT_TRUE(PlaySound(h.Path("tone.wav").c_str(), nullptr, kFlags));
        EXPECT_FALSE(PlaySound(c.path.c_str(), nullptr, c.flags)) << c.what;
        EXPECT_FALSE(host::wav::Playing()) << c.what;  // and the one before stopped
    }
}

TEST(PlaySound, WithoutAsyncTheCallReturnsWhenTheSoundHasPlayed) {
    Harness h;
    h.WriteFile("tone.wav", Tone(22050 / 2, 1000));
    const LONGLONG before = host::clock::FakeNow();
    ASSERT_TRUE(PlaySound(h.Path("tone.wav").c_str(), nullptr, SND_FILENAME | SND_NODEFAULT));
    EXPECT_GE(host::clock::FakeNow() - before, host::clock::kFakeFrequency / 2);
    EXPECT_FALSE(host::wav::Playing());
}
