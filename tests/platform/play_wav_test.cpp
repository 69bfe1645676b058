// The screens' spoken texts: a WAV file of the install's sound folder played with PlaySound, and
// names that would reach outside that folder refused.
#include <gtest/gtest.h>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/play_wav.h"
#include "tools/writers/wav_writer.h"

using host::testkit::Harness;

TEST(PlayWav, AFileOfTheSoundFolderPlaysAndNamesLeavingItAreRefused) {
    Harness h;
    h.Install();
    const std::string voice = WriteWav(MakeWav(1, 22050, 16, 2205, [](uint32_t) { return 500; }));
    h.WriteFile("install/wav/SNOBJ1.WAV", voice);
    h.WriteFile("install/other.wav", voice);
    h.WriteFile("install/wav/sub/inner.wav", voice);
    host::ClearTrace();
    EXPECT_EQ(PlayWavFile("SNOBJ1.WAV"), 1);
    EXPECT_TRUE(host::wav::Playing());
    // Asynchronous, not waiting for a busy output, and no default sound in place of a failure.
    const auto& t = host::TraceLines();
    ASSERT_FALSE(t.empty());
    EXPECT_NE(t.back().find(", 0x22003)"), std::string::npos) << t.back();
    PlaySound(nullptr, nullptr, 0);
    for (const char* name : {"..\\other.wav", "../other.wav", "sub/inner.wav", "sub\\inner.wav", "", "missing.wav"}) {
        EXPECT_EQ(PlayWavFile(name), 0) << name;
        EXPECT_FALSE(host::wav::Playing()) << name;
    }
    EXPECT_EQ(PlayWavFile(nullptr), 0);
}

TEST(PlayWav, WithoutAnInstallFolderNothingPlays) {
    Harness h;
    EXPECT_EQ(PlayWavFile("SNOBJ1.WAV"), 0);
}
