// What the player hears: a sound's voice captured from the null host's output (22050 Hz, 16-bit
// stereo) against the samples the archive holds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/clock.h"
#include "shell/frame.h"
#include "tests/platform/sound_world.h"

namespace {

constexpr uint32_t kFrames = 22050;  // one second
constexpr double kAmplitude = 16000;

// The fixture sound: a 1 kHz sine of amplitude 16000, 16-bit mono at 22050 Hz, one second long.
WavSound Tone() {
    return SineWav(1, 22050, 16, kFrames, 1000.0, kAmplitude);
}

// Each byte goes through uint8_t first because char may be signed: a low byte of 0x80 or more
// would otherwise fill the high byte with ones. The bytes 0x80 0x3E give 0x3E80, which is 16000.
// An odd last byte is left out.
std::vector<int> SamplesOf(const WavSound& s) {
    std::vector<int> v;
    for (size_t i = 0; i + 1 < s.data.size(); i += 2)
        v.push_back(static_cast<int16_t>(static_cast<uint8_t>(s.data[i]) | (static_cast<uint8_t>(s.data[i + 1]) << 8)));
    return v;
}

struct Channels {
    std::vector<int> left, right;
};

// The capture as left and right samples.
Channels Split(const std::vector<uint8_t>& bytes) {
    Channels c;
    // A frame is four bytes, each sample low byte first, left before right. An incomplete frame at
    // the end is dropped, so both lists have the same length.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        c.left.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        c.right.push_back(static_cast<int16_t>(bytes[i + 2] | (bytes[i + 3] << 8)));
    }
    return c;
}

// Samples past the end of `v` count as silence, since the sum is divided by `count` and not by the
// number read; `count` must not be 0.
double Rms(const std::vector<int>& v, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < v.size(); ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// The world with the tone loaded, the capture emptied just before the voice starts at `at`.
struct Heard {
    SoundWorld w;
    QSound* sound = nullptr;
    explicit Heard(LONG primaryVolume) : w(primaryVolume) {}

    Channels Play(D3DVECTOR at, double seconds) {
        sound = w.LoadOne(SoundRecord(Tone()));
        if (!sound) return {};
        // Emptying the capture here makes index 0 of the result belong to the start of the voice,
        // which the sample-by-sample comparison relies on.
        w.h.Null().AudioCapture();
        w.h.Null().ClearAudioCapture();
        SOUND3D_StartVoice(sound->buffer, &at);
        SoundWorld::Wait(seconds);
        return Split(w.h.Null().AudioCapture());
    }
};

void ExpectRatio(double measured, double expected) {
    EXPECT_NEAR(measured / expected, 1.0, 0.02) << measured << " against " << expected;
}

}  // namespace

TEST(VoicesHeard, ASoundAtTheCameraComesOutAsItsSamplesInBothChannels) {
    Heard t(0);
    const Channels c = t.Play({0, 0, 0}, 1.0);
    ASSERT_GE(c.left.size(), kFrames);
    const std::vector<int> source = SamplesOf(Tone());
    for (size_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(c.left[i], source[i]) << i;
        ASSERT_EQ(c.right[i], source[i]) << i;
    }
}

TEST(VoicesHeard, ASoundFortyToTheRightIsQuieterOnTheLeftByThePanAndTheLeftMirrorsIt) {
    const double source = Rms(SamplesOf(Tone()), 0, kFrames);
    // Volumes are in hundredths of a decibel, so the amplitude factor is 10^(v/2000). At a
    // distance of 40 the voice gets -2500, about 0.056; the pan of 1000 takes another 1000 off the
    // left channel, -3500 in all, about 0.018.
    const double right = source * std::pow(10.0, -2500 / 2000.0);
    const double left = source * std::pow(10.0, -3500 / 2000.0);
    {
        Heard t(0);
        const Channels c = t.Play({40, 0, 0}, 1.0);
        ExpectRatio(Rms(c.right, 0, kFrames), right);
        ExpectRatio(Rms(c.left, 0, kFrames), left);
        ExpectRatio(Rms(c.left, 0, kFrames) / Rms(c.right, 0, kFrames), std::pow(10.0, -0.5));
    }
    Heard t(0);
    const Channels c = t.Play({-40, 0, 0}, 1.0);
    ExpectRatio(Rms(c.left, 0, kFrames), right);
    ExpectRatio(Rms(c.right, 0, kFrames), left);
}

TEST(VoicesHeard, ThePrimaryVolumeAttenuatesTheWholeMix) {
    Heard t(-2000);
    const Channels c = t.Play({0, 0, 0}, 1.0);
    const double source = Rms(SamplesOf(Tone()), 0, kFrames);
    // -2000 is 20 dB down, a factor of 10^-1 in both channels.
    ExpectRatio(Rms(c.left, 0, kFrames), source / 10);
    ExpectRatio(Rms(c.right, 0, kFrames), source / 10);
}

TEST(VoicesHeard, AfterItsLastSampleTheOutputIsSilentAndTheNextFrameFreesTheVoice) {
    Heard t(0);
    const Channels c = t.Play({0, 0, 0}, 1.5);
    // At 22050 Hz, 1.5 seconds make 33075 frames; the tone and the silence measured after it need
    // 33050.
    ASSERT_GE(c.left.size(), kFrames + 11000);
    EXPECT_GT(Rms(c.left, 0, kFrames), 1000.0);
    EXPECT_EQ(Rms(c.left, kFrames, 11000), 0.0);
    EXPECT_EQ(Rms(c.right, kFrames, 11000), 0.0);
    // The voice has played out but still holds its duplicate, so the null found at the end is the
    // work of GameFrame.
    ASSERT_NE(g_voices[0].duplicate, nullptr);
    EXPECT_EQ(SoundWorld::Status(g_voices[0].duplicate), 0u);
    g_bPaused = 1;  // only the frame's first steps run
    GameFrame();
    g_bPaused = 0;
    EXPECT_EQ(g_voices[0].duplicate, nullptr);
}
