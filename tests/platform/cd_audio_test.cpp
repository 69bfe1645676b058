// CD-audio music: the track table, plays and stops through the virtual drive, and the main
// window's restart of a track that has ended.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/cd_audio.h"
#include "platform/sysinfo.h"
#include "shell/app.h"
#include "shell/main_frame.h"
#include "shell/resources.h"
#include "shell/startup.h"
#include "shell/startup_sound.h"
#include "tools/writers/wav_writer.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

constexpr DWORD kSecond = 75;

// The recognisable sample k of a track: never silent, different for each k below 1000.
int Sample(uint32_t k) {
    return static_cast<int>(k % 1000) * 16 + 100;
}

// A described track of whole frames with no samples.
host::cd::TrackSpec Silent(DWORD frames) {
    return {frames, {}};
}

struct CdTest : ::testing::Test {
    Harness h;

    void SetUp() override {
        g_sysInfo.settings.CDVol = 1;
        g_cdTrackCount = 0;
        g_cdPlaying = 0;
        g_cdDeviceId = 0;
    }

    // A folder disc: TRACKnn.WAV files of the given seconds at 22050 Hz, 16-bit stereo.
    void FolderDisc(const std::vector<std::pair<std::string, double>>& files) {
        for (const auto& [name, seconds] : files) {
            auto frames = static_cast<uint32_t>(seconds * 22050);
            h.WriteFile("cd/" + name, WriteWav(MakeWav(2, 22050, 16, frames, Sample)));
        }
        ::setenv("MURROX_CD", h.Path("cd").c_str(), 1);
    }

    static V Commands() { return host::cd::Commands(); }
};

}  // namespace

TEST_F(CdTest, TheTrackTableOfAFolderDisc) {
    FolderDisc({{"TRACK02.WAV", 2.5}, {"track03.wav", 3.0}});
    EXPECT_EQ(CD_ReadTracks(), 3);
    EXPECT_EQ(g_cdTrackCount, 3);
    EXPECT_EQ(g_cdTrackLength[0], 0);
    EXPECT_EQ(g_cdTrackLength[1], 2);
    EXPECT_EQ(g_cdTrackLength[2], 3);
    EXPECT_EQ(Commands(), (V{"open cdaudio = 1", "status 1 tracks = 3", "status 1 length 1 = 0:0:0",
                             "status 1 length 2 = 0:2:37", "status 1 length 3 = 0:3:0", "close 1"}));
    EXPECT_EQ(host::TraceLines().back(), "CD_ReadTracks()");
}

TEST_F(CdTest, TheTableHoldsAHundredTracksInWholeSeconds) {
    std::vector<host::cd::TrackSpec> disc(120, Silent(3 * kSecond));
    disc[0] = Silent((4 * 60 + 30) * kSecond + 37);  // 4:30.5
    host::cd::InsertDisc(disc);
    EXPECT_EQ(CD_ReadTracks(), 100);
    EXPECT_EQ(g_cdTrackLength[0], 270);
    EXPECT_EQ(g_cdTrackLength[99], 3);
}

TEST_F(CdTest, NoDriveAndNoDiscGiveNoTracks) {
    EXPECT_EQ(CD_ReadTracks(), 0);  // MURROX_CD unset: no drive
    EXPECT_EQ(Commands(), (V{"open cdaudio refused"}));
    host::cd::ClearCommands();
    FolderDisc({});
    EXPECT_EQ(CD_ReadTracks(), 0);
    EXPECT_EQ(Commands(), (V{"open cdaudio = 1", "status 1 tracks refused", "close 1"}));
}

TEST_F(CdTest, AFailedReReadLeavesNoTracksAndEveryPlayIsRefused) {
    host::cd::InsertDisc({Silent(2 * kSecond)});
    EXPECT_EQ(CD_ReadTracks(), 1);
    host::cd::RemoveDrive();
    EXPECT_EQ(CD_ReadTracks(), 0);
    EXPECT_EQ(g_cdTrackCount, 0);
    host::cd::InsertDisc({Silent(2 * kSecond)});
    host::cd::ClearCommands();
    EXPECT_EQ(CD_PlayTrack(0, 0, 0), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(CdTest, PlaysGoFromTheStartToTheWholeSecondsOfTheTrack) {
    std::vector<host::cd::TrackSpec> disc(120, Silent(3 * kSecond));
    disc[6] = Silent((4 * 60 + 30) * kSecond + 37);
    host::cd::InsertDisc(disc);
    CD_ReadTracks();
    host::cd::ClearCommands();
    struct Case {
        int track;
        int result;
        V commands;
    };
    const Case cases[] = {
        {6, 1, {"open cdaudio = 2", "set 2 tmsf", "play 2 7:0:0:0 to 7:4:30:0 notify"}},
        {99, 1, {"open cdaudio = 3", "set 3 tmsf", "play 3 100:0:0:0 to 100:0:3:0 notify"}},
        {100, 0, {}},
        {-1, 0, {}},  // a negative number names no track either
    };
    for (const Case& c : cases) {
        host::cd::ClearCommands();
        EXPECT_EQ(CD_PlayTrack(c.track, 0, 0), c.result) << c.track;
        EXPECT_EQ(Commands(), c.commands) << c.track;
        if (c.result) {
            EXPECT_EQ(g_cdCurTrack, c.track);
            EXPECT_EQ(host::cd::PlayingDevice(), g_cdDeviceId);
            EXPECT_EQ(host::cd::PlayingTrack(), c.track + 1);
            CD_Stop();
        }
    }
}

TEST_F(CdTest, AStartPositionIsTheMinuteAndSecondOfTheTrack) {
    host::cd::InsertDisc({Silent(2 * kSecond), Silent(200 * kSecond)});
    CD_ReadTracks();
    host::cd::ClearCommands();
    EXPECT_EQ(CD_PlayTrack(1, 1, 5), 1);
    EXPECT_EQ(Commands().back(), "play 2 2:1:5:0 to 2:3:20:0 notify");
}

TEST_F(CdTest, RefusalsOfTheDrive) {
    host::cd::InsertDisc({Silent(2 * kSecond)});
    CD_ReadTracks();
    // CDVol 0: nothing is opened.
    g_sysInfo.settings.CDVol = 0;
    host::cd::ClearCommands();
    EXPECT_EQ(CD_PlayTrack(0, 0, 0), 0);
    EXPECT_TRUE(Commands().empty());
    g_sysInfo.settings.CDVol = 1;
    // A refused time format closes the device again.
    host::ArmFault("mciSendCommandA:MCI_SET");
    EXPECT_EQ(CD_PlayTrack(0, 0, 0), 0);
    EXPECT_EQ(Commands(), (V{"open cdaudio = 2", "set 2 tmsf refused", "close 2"}));
    // A refused play leaves the device open; the next stop closes it.
    host::cd::ClearCommands();
    host::ArmFault("mciSendCommandA:MCI_PLAY");
    EXPECT_EQ(CD_PlayTrack(0, 0, 0), 0);
    EXPECT_EQ(Commands(), (V{"open cdaudio = 3", "set 3 tmsf", "play 3 1:0:0:0 to 1:0:2:0 notify refused"}));
    host::cd::ClearCommands();
    EXPECT_EQ(CD_Stop(), 1);
    EXPECT_EQ(Commands(), (V{"stop 3", "close 3"}));
    // A failed open.
    host::ArmFault("mciSendCommandA:MCI_OPEN");
    EXPECT_EQ(CD_PlayTrack(0, 0, 0), 0);
}

TEST_F(CdTest, StopsBeforeAndAfterAPlay) {
    host::cd::InsertDisc({Silent(2 * kSecond)});
    CD_ReadTracks();
    host::cd::ClearCommands();
    EXPECT_EQ(CD_Stop(), 1);  // nothing started yet
    EXPECT_TRUE(Commands().empty());
    ASSERT_EQ(CD_PlayTrack(0, 0, 0), 1);
    host::cd::ClearCommands();
    EXPECT_EQ(CD_Stop(), 1);
    EXPECT_EQ(CD_Stop(), 1);  // the closed device refuses, harmlessly
    EXPECT_EQ(Commands(), (V{"stop 2", "close 2", "stop 2 refused", "close 2 refused"}));
    EXPECT_EQ(host::cd::PlayingDevice(), 0u);
}

namespace {

// The main window and the game loop's retrieval, in fake time.
struct CdLoopTest : CdTest {
    CQMainFrame* frame = nullptr;

    void SetUp() override {
        CdTest::SetUp();
        RegisterGameResources();
        frame = new CQMainFrame;
        g_hWnd = frame->m_hWnd;
    }
    void TearDown() override { delete frame; }

    // Runs the loop's turns until the fake clock reaches `seconds`; the messages are dispatched.
    static void RunUntil(double seconds) {
        const auto until = static_cast<LONGLONG>(seconds * host::clock::kFakeFrequency);
        MSG m;
        while (host::clock::FakeNow() < until)
            while (host::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                host::DispatchMessageA(&m);
        // The turn at that time.
        while (host::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            host::DispatchMessageA(&m);
    }

    // The left sample of frame k of the captured output (22050 Hz, 16-bit stereo).
    int Captured(size_t k) {
        const auto& c = h.Null().AudioCapture();
        if (c.size() < (k + 1) * 4) return -1;
        return static_cast<int16_t>(c[k * 4] | (c[k * 4 + 1] << 8));
    }

    // DirectSound as the start-up makes it: its default format, then the primary buffer's
    // 22050 Hz, 16-bit stereo.
    static bool OpenDirectSound() {
        if (DirectSoundCreate(nullptr, &g_pDS, nullptr) != DS_OK) return false;
        g_pDS->SetCooperativeLevel(g_hWnd, DSSCL_EXCLUSIVE);
        DSBUFFERDESC primary{kDsBufferDescSize, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
        if (g_pDS->CreateSoundBuffer(&primary, &g_pDSPrimary, nullptr) != DS_OK) return false;
        WAVEFORMATEX out{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
        return g_pDSPrimary->SetFormat(&out) == DS_OK;
    }

    static size_t CountOf(const V& lines, const std::string& line) {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

}  // namespace

TEST_F(CdLoopTest, ATrackThatEndsIsStartedAgainSoItsLastHalfSecondIsNeverHeard) {
    FolderDisc({{"TRACK01.WAV", 1.0}, {"TRACK02.WAV", 2.5}});
    ASSERT_EQ(CD_ReadTracks(), 2);
    ASSERT_EQ(CD_PlayTrack(1, 0, 0), 1);
    host::ClearTrace();
    RunUntil(1.98);
    EXPECT_TRUE(host::TraceLines().empty());
    RunUntil(2.0);
    EXPECT_EQ(host::TraceLines(), (V{"CD_Stop()", "CD_PlayTrack(1, 0, 0)"}));
    EXPECT_EQ(host::cd::PlayingTrack(), 2);
    // The output: the CD alone, opened at the first play, 22050 Hz.
    EXPECT_EQ(h.Null().AudioOutputFormat().rate, 22050);
    for (uint32_t k : {0u, 1u, 999u, 22050u})
        EXPECT_EQ(Captured(k), Sample(k)) << k;
    RunUntil(2.1);
    for (uint32_t k : {0u, 1u, 999u})
        EXPECT_EQ(Captured(44100 + k), Sample(k)) << k;
    // The part after 2.0 s of the first play (sample 44100 onward) was never mixed.
    EXPECT_EQ(Captured(44099), Sample(44099));
}

TEST_F(CdLoopTest, OtherDevicesAndAbortedPlaysRestartNothing) {
    host::cd::InsertDisc({Silent(1 * kSecond)});
    CD_ReadTracks();
    ASSERT_EQ(CD_PlayTrack(0, 0, 0), 1);
    host::PostMessageA(g_hWnd, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(g_cdDeviceId + 5));
    host::ClearTrace();
    RunUntil(0.5);
    EXPECT_TRUE(host::TraceLines().empty());
    // A stopped play reports "aborted", which the window leaves alone.
    CD_Stop();
    host::ClearTrace();
    RunUntil(2.0);
    EXPECT_TRUE(host::TraceLines().empty());
}

TEST_F(CdLoopTest, WithTheMusicOffTheRestartPlaysNothing) {
    host::cd::InsertDisc({Silent(1 * kSecond)});
    CD_ReadTracks();
    ASSERT_EQ(CD_PlayTrack(0, 0, 0), 1);
    g_sysInfo.settings.CDVol = 0;
    host::ClearTrace();
    RunUntil(1.5);
    EXPECT_EQ(host::TraceLines(), (V{"CD_Stop()", "CD_PlayTrack(0, 0, 0)"}));
    EXPECT_EQ(host::cd::PlayingDevice(), 0u);
}

TEST_F(CdLoopTest, TheTrackIsHeardWithoutASoundCard) {
    FolderDisc({{"TRACK01.WAV", 1.0}});
    CD_ReadTracks();
    host::machine::Sound().drivers.clear();
    CreateSound();
    EXPECT_EQ(g_pDS, nullptr);
    ASSERT_EQ(CD_PlayTrack(0, 0, 0), 1);
    RunUntil(0.5);
    EXPECT_TRUE(h.Null().AudioOpen());
    EXPECT_EQ(Captured(500), Sample(500));
}

TEST_F(CdLoopTest, CreatingAndReleasingDirectSoundGoesOnWithTheTrack) {
    FolderDisc({{"TRACK01.WAV", 2.0}});
    CD_ReadTracks();
    ASSERT_EQ(CD_PlayTrack(0, 0, 0), 1);
    const MCIDEVICEID device = g_cdDeviceId;
    // The track's frame at the fake clock's time now (22050 Hz).
    auto frameNow = [] { return static_cast<size_t>(host::clock::FakeNow() * 22050 / host::clock::kFakeFrequency); };
    RunUntil(0.25);
    // The start-up's sound: the output is opened anew, and the track goes on where it was.
    const size_t at = frameNow();
    ASSERT_TRUE(OpenDirectSound());
    RunUntil(0.5);
    EXPECT_EQ(Captured(0), Sample(at));
    EXPECT_EQ(Captured(123), Sample(at + 123));
    // Released, as at a hardware reset: the output stays in its format and the track plays on.
    h.Null().ClearAudioCapture();
    const size_t later = frameNow();
    ReleaseSound();
    EXPECT_EQ(g_pDS, nullptr);
    RunUntil(0.75);
    EXPECT_EQ(Captured(0), Sample(later));
    EXPECT_EQ(Captured(456), Sample(later + 456));
    EXPECT_EQ(host::cd::PlayingDevice(), device);
    EXPECT_TRUE(h.Null().AudioOpen());
}

TEST_F(CdLoopTest, TheTrackIsNotScaledByTheSoundVolume) {
    FolderDisc({{"TRACK01.WAV", 1.0}});
    CD_ReadTracks();
    // DirectSound as the start-up makes it, its primary buffer at -2000.
    ASSERT_TRUE(OpenDirectSound());
    g_pDSPrimary->Play(0, 0, DSBPLAY_LOOPING);
    g_pDSPrimary->SetVolume(-2000);
    // A buffer of a constant 10000 comes out at a tenth; the track beside it at its own level.
    WAVEFORMATEX wf{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    DSBUFFERDESC desc{kDsBufferDescSize, DSBCAPS_CTRLVOLUME, 88200, 0, &wf};
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    ASSERT_EQ(g_pDS->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* p1;
    DWORD n1;
    ASSERT_EQ(buffer->Lock(0, 88200, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    for (DWORD i = 0; i < n1 / 2; ++i) {
        static_cast<uint8_t*>(p1)[2 * i] = 10000 & 0xFF;
        static_cast<uint8_t*>(p1)[2 * i + 1] = 10000 >> 8;
    }
    buffer->Unlock(p1, n1, nullptr, 0);
    h.Null().ClearAudioCapture();
    buffer->Play(0, 0, 0);
    ASSERT_EQ(CD_PlayTrack(0, 0, 0), 1);
    RunUntil(0.25);
    for (uint32_t k : {0u, 500u, 4000u})
        EXPECT_EQ(Captured(k), 1000 + Sample(k)) << k;
    buffer->Release();
    ReleaseSound();
}

TEST_F(CdLoopTest, TheRestartAlsoHappensUnderAModalDialog) {
    host::cd::InsertDisc({Silent(1 * kSecond)});
    CD_ReadTracks();
    ASSERT_EQ(CD_PlayTrack(0, 0, 0), 1);
    const MCIDEVICEID first = g_cdDeviceId;
    host::ClearTrace();
    host::testkit::OnDialog("MURROX: teeth + claws Config", [](host::testkit::DialogDriver& d) {
        d.Wait(1500);
        d.Cancel();
    });
    CDialog dlg(143);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const auto& t = host::TraceLines();
    EXPECT_NE(std::find(t.begin(), t.end(), "CD_PlayTrack(0, 0, 0)"), t.end());
    EXPECT_NE(g_cdDeviceId, first);
    EXPECT_EQ(host::cd::PlayingTrack(), 1);
}
