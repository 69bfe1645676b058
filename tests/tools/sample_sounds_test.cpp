// What a player hears of the sample archive's sounds: an event sound and the thunder played
// through the null host's mixer as the game plays them, captured and kept in the build folder as
// test-pictures/sample_sounds.wav.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/clock.h"
#include "tests/platform/sound_world.h"
#include "tests/tools/run_tool.h"
#include "tools/writers/wav_writer.h"

namespace {

constexpr size_t kRate = 22050;

struct Stereo {
    std::vector<int> left, right;
};

Stereo Split(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    Stereo s;
    for (size_t i = from * 4; i + 3 < bytes.size() && i < to * 4; i += 4) {
        s.left.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        s.right.push_back(static_cast<int16_t>(bytes[i + 2] | (bytes[i + 3] << 8)));
    }
    return s;
}

double Rms(const std::vector<int>& v) {
    double sum = 0;
    for (int x : v)
        sum += static_cast<double>(x) * x;
    return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
}

}  // namespace

TEST(SampleSounds, AnEventSoundAndTheThunderAreHeardAndThenSilence) {
    SoundWorld w;
    // The built tree's archive: the builder, which draws the panel's portraits with a display of
    // its own, is not run inside this world.
    ASSERT_EQ(g_kdf.Open((std::string(MURROX_INSTALL_TREE) + "/kdf/MRXDEMO").c_str()), 1);
    ASSERT_EQ(EVSOUND_Init(), 1);
    QSound* ready = g_evSounds[0];
    QSound* thunder = LoadSystemResource<QSound>("SNDSysThunder");
    ASSERT_TRUE(ready && ready->buffer && thunder && thunder->buffer);

    w.h.Null().AudioCapture();
    w.h.Null().ClearAudioCapture();
    // "Unit ready" (0.3 s) at full volume, then quiet; then the thunder (1.6 s) 40 to the right.
    EVSOUND_Play(ready);
    SoundWorld::Wait(0.5);
    const D3DVECTOR right{40, 0, 0};
    SOUND3D_StartVoice(thunder->buffer, &right);
    SoundWorld::Wait(2.0);
    const std::vector<uint8_t> heard = w.h.Null().AudioCapture();
    ASSERT_GE(heard.size(), 4 * kRate * 5 / 2);

    const Stereo event = Split(heard, 0, kRate * 3 / 10);
    EXPECT_GT(Rms(event.left), 500.0);
    EXPECT_EQ(Rms(event.left), Rms(event.right));  // in the middle
    const Stereo pause = Split(heard, kRate * 31 / 100, kRate / 2);
    EXPECT_EQ(Rms(pause.left) + Rms(pause.right), 0.0);
    const Stereo storm = Split(heard, kRate / 2, kRate * 21 / 10);
    EXPECT_GT(Rms(storm.right), 100.0);
    EXPECT_GT(Rms(storm.right), 2.5 * Rms(storm.left));  // panned to the right
    const Stereo after = Split(heard, kRate * 22 / 10, kRate * 5 / 2);
    EXPECT_EQ(Rms(after.left) + Rms(after.right), 0.0);

    // For a person to listen to.
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    std::ofstream(std::string(MURROX_TEST_PICTURES) + "/sample_sounds.wav", std::ios::binary)
        << WriteWav(WavSound{2, 22050, 16, std::string(heard.begin(), heard.end())});
}
