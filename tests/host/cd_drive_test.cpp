// The virtual CD drive of the media control interface: opening by type, status queries, time
// formats, plays within one track and their notifications.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "tools/writers/wav_writer.h"

using host::testkit::Harness;

namespace {

// Drives the CD through mciSendCommandA as a program would. The helpers fill the parameter blocks,
// and the window made in SetUp receives the notifications that Play asks for.
struct DriveTest : ::testing::Test {
    Harness h;
    HWND window = nullptr;

    void SetUp() override {
        WNDCLASSA wc{0, nullptr, "DriveTest"};
        host::RegisterClassA(&wc);
        window = host::CreateWindowExA(0, "DriveTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                       nullptr);
    }

    // Returns 0 when the open is refused, so callers can tell failure from a device number, which
    // starts at 1.
    static MCIDEVICEID Open() {
        MCI_OPEN_PARMSA p{};
        // With MCI_OPEN_TYPE_ID the type field carries a numeric constant in place of a string
        // pointer, hence the cast.
        p.lpstrDeviceType = reinterpret_cast<const char*>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
        if (host::mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<uintptr_t>(&p)))
            return 0;
        return p.wDeviceID;
    }

    // Track 0 means a question about the whole disc and leaves out MCI_TRACK. The value is copied
    // out even on an error, so check the result first.
    static MCIERROR Status(MCIDEVICEID id, DWORD item, DWORD track, uintptr_t* value) {
        MCI_STATUS_PARMS p{};
        p.dwItem = item;
        p.dwTrack = track;
        MCIERROR e = host::mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | (track ? MCI_TRACK : 0),
                                           reinterpret_cast<uintptr_t>(&p));
        *value = p.dwReturn;
        return e;
    }

    static MCIERROR SetFormat(MCIDEVICEID id, DWORD format) {
        MCI_SET_PARMS p{0, format, 0};
        return host::mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<uintptr_t>(&p));
    }

    // The device reads both positions in its current time format, so a test must call SetFormat
    // with the format its positions are packed in.
    MCIERROR Play(MCIDEVICEID id, DWORD from, DWORD to) {
        MCI_PLAY_PARMS p{reinterpret_cast<uintptr_t>(window), from, to};
        return host::mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, reinterpret_cast<uintptr_t>(&p));
    }

    static MCIERROR Send(MCIDEVICEID id, UINT message) {
        MCI_GENERIC_PARMS p{};
        return host::mciSendCommandA(id, message, 0, reinterpret_cast<uintptr_t>(&p));
    }

    // The notifications waiting in the queue, as (code, device) pairs.
    static std::vector<std::pair<WPARAM, LPARAM>> Notifications() {
        // Takes every message off the queue and drops those of other kinds, so a second call
        // reports only what arrived since the first. The loop ends on an empty retrieval, which
        // also moves the fake clock.
        std::vector<std::pair<WPARAM, LPARAM>> out;
        MSG m;
        while (host::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == MM_MCINOTIFY) out.emplace_back(m.wParam, m.lParam);
        return out;
    }
};

using N = std::vector<std::pair<WPARAM, LPARAM>>;

}  // namespace

TEST_F(DriveTest, TheFolderIsTheDiscAndBadFilesAreDataTracks) {
    // 11025 x 3 samples at 11025 Hz make a track of 3 seconds, and the mixed-case name must still
    // be found.
    h.WriteFile("cd/Track01.Wav", WriteWav(MakeWav(1, 11025, 8, 11025 * 3, [](uint32_t) { return 0; })));
    h.WriteFile("cd/TRACK03.WAV", "RIFF junk");
    h.WriteFile("cd/TRACK100.WAV", WriteWav(MakeWav(1, 11025, 8, 11025, [](uint32_t) { return 0; })));
    h.WriteFile("cd/notes.txt", "not a track");
    ::setenv("MURROX_CD", h.Path("cd").c_str(), 1);
    MCIDEVICEID id = Open();
    ASSERT_EQ(id, 1u);
    uintptr_t v = 0;
    ASSERT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS, 0, &v), 0u);
    // The highest usable number sets the count: track 3 makes it 3 although track 2 has no file,
    // while TRACK100 and the text file add nothing.
    EXPECT_EQ(v, 3u);
    ASSERT_EQ(Status(id, MCI_STATUS_LENGTH, 1, &v), 0u);
    EXPECT_EQ(v, MCI_MAKE_MSF(0, 3, 0));
    // Track 2 is absent and track 3 is not a valid WAV; both keep their number with length 0.
    for (DWORD t : {2u, 3u}) {
        ASSERT_EQ(Status(id, MCI_STATUS_LENGTH, t, &v), 0u);
        EXPECT_EQ(v, 0u) << t;
    }
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH, 4, &v), MCIERR_OUTOFRANGE);
    // A data track cannot be played: its end is not after its start.
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_TMSF), 0u);
    EXPECT_EQ(Play(id, MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 0, 0)), MCIERR_OUTOFRANGE);
}

TEST_F(DriveTest, DevicesAreNumberedOnceAndAClosedOneRefusesEverything) {
    // Track lengths are in frames, 75 to the second, so this disc holds one track of one second.
    host::cd::InsertDisc({{75, {}}});
    MCIDEVICEID a = Open(), b = Open();
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(Send(a, MCI_CLOSE), 0u);
    // A closed number is not handed out again: after 1 and 2, closing 1 still gives 3.
    EXPECT_EQ(Open(), 3u);
    uintptr_t v;
    EXPECT_EQ(Status(a, MCI_STATUS_NUMBER_OF_TRACKS, 0, &v), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(SetFormat(a, MCI_FORMAT_TMSF), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Play(a, 0, 0), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Send(a, MCI_STOP), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Send(a, MCI_CLOSE), MCIERR_INVALID_DEVICE_ID);
    // Opened by a name other than the CD's, or without a drive.
    MCI_OPEN_PARMSA p{};
    // Without MCI_OPEN_TYPE_ID the same field is read as a name.
    p.lpstrDeviceType = "waveaudio";
    EXPECT_EQ(host::mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<uintptr_t>(&p)),
              MCIERR_INVALID_DEVICE_NAME);
    p.lpstrDeviceType = "CDAudio";
    EXPECT_EQ(host::mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<uintptr_t>(&p)), 0u);
    host::cd::RemoveDrive();
    EXPECT_EQ(Open(), 0u);
}

TEST_F(DriveTest, PlaysStayInsideOneTrackAndEndAfterTheyStart) {
    host::cd::InsertDisc({{75 * 10, {}}, {75 * 20, {}}});
    MCIDEVICEID id = Open();
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_TMSF), 0u);
    struct Case {
        DWORD from, to;
        MCIERROR result;
    };
    // Track 1 lasts 10 s and track 2 lasts 20 s. An end exactly at the track's length is allowed,
    // but one frame more (10:01) is refused, as are an empty or backward range, a range crossing
    // into track 2 and a track that does not exist. The last case plays the final frame, 19:74 to
    // 20:00.
    const Case cases[] = {
        {MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 0, 10, 0), 0},
        {MCI_MAKE_TMSF(1, 0, 5, 0), MCI_MAKE_TMSF(1, 0, 5, 0), MCIERR_OUTOFRANGE},
        {MCI_MAKE_TMSF(1, 0, 5, 0), MCI_MAKE_TMSF(1, 0, 4, 0), MCIERR_OUTOFRANGE},
        {MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 0, 10, 1), MCIERR_OUTOFRANGE},
        {MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 1, 0), MCIERR_OUTOFRANGE},
        {MCI_MAKE_TMSF(3, 0, 0, 0), MCI_MAKE_TMSF(3, 0, 1, 0), MCIERR_OUTOFRANGE},
        {MCI_MAKE_TMSF(2, 0, 19, 74), MCI_MAKE_TMSF(2, 0, 20, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Play(id, c.from, c.to), c.result) << std::hex << c.from << " " << c.to;
    // In MSF the positions are places on the disc: 0:15:0 lies 5 s into track 2.
    ASSERT_EQ(SetFormat(id, MCI_FORMAT_MSF), 0u);
    EXPECT_EQ(Play(id, MCI_MAKE_MSF(0, 15, 0), MCI_MAKE_MSF(0, 16, 0)), 0u);
    // The logged command is in track time: track 1 takes the first 10 s of the disc, so 0:15 and
    // 0:16 become 5 s and 6 s of track 2.
    EXPECT_EQ(host::cd::Commands().back(), "play 1 2:0:5:0 to 2:0:6:0 notify");
    EXPECT_EQ(SetFormat(id, 99), MCIERR_BAD_TIME_FORMAT);
}

TEST_F(DriveTest, NotificationsOfEndedSupersededAndAbortedPlays) {
    host::cd::InsertDisc({{75, {}}, {75, {}}});
    MCIDEVICEID a = Open(), b = Open();
    SetFormat(a, MCI_FORMAT_TMSF);
    SetFormat(b, MCI_FORMAT_TMSF);
    ASSERT_EQ(Play(a, MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 0, 1, 0)), 0u);
    // Both devices share one drive, so the play on b ends the one on a, and a's window is told it
    // was superseded.
    ASSERT_EQ(Play(b, MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 1, 0)), 0u);
    EXPECT_EQ(Notifications(), (N{{MCI_NOTIFY_SUPERSEDED, a}}));
    EXPECT_EQ(host::cd::PlayingDevice(), b);
    // The end arrives at the first retrieval once the clock has moved by the play's length.
    // (Each empty retrieval moves the fake clock by 1/64 s.)
    host::clock::AdvanceSeconds(1.0 - 2.0 / 64);
    EXPECT_EQ(Notifications(), (N{}));
    EXPECT_EQ(Notifications(), (N{{MCI_NOTIFY_SUCCESSFUL, b}}));
    EXPECT_EQ(host::cd::PlayingDevice(), 0u);
    ASSERT_EQ(Play(b, MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 1, 0)), 0u);
    // Closing during a play reports it as aborted, not successful.
    EXPECT_EQ(Send(b, MCI_CLOSE), 0u);
    EXPECT_EQ(Notifications(), (N{{MCI_NOTIFY_ABORTED, b}}));
    // Stopping a device that is not playing notifies nothing.
    EXPECT_EQ(Send(a, MCI_STOP), 0u);
    EXPECT_EQ(Notifications(), (N{}));
}

TEST_F(DriveTest, FaultPointsRefuseTheirCommands) {
    host::cd::InsertDisc({{75, {}}});
    // An armed fault refuses one call and is then spent, which is why the second Open succeeds.
    host::ArmFault("mciSendCommandA:MCI_OPEN");
    EXPECT_EQ(Open(), 0u);
    MCIDEVICEID id = Open();
    uintptr_t v;
    host::ArmFault("mciSendCommandA:MCI_STATUS");
    EXPECT_NE(Status(id, MCI_STATUS_NUMBER_OF_TRACKS, 0, &v), 0u);
    host::ArmFault("mciSendCommandA:MCI_SET");
    EXPECT_NE(SetFormat(id, MCI_FORMAT_TMSF), 0u);
    host::ArmFault("mciSendCommandA:MCI_PLAY");
    // The refused SetFormat left the device in MSF, so these positions are packed as MSF. The
    // second, identical play shows that the fault, not the range, caused the refusal.
    EXPECT_NE(Play(id, MCI_MAKE_MSF(0, 0, 0), MCI_MAKE_MSF(0, 1, 0)), 0u);
    EXPECT_EQ(Play(id, MCI_MAKE_MSF(0, 0, 0), MCI_MAKE_MSF(0, 1, 0)), 0u);
}

TEST(WavWriter, TheFileIsItsFormatChunkAndItsSamples) {
    // The function is called with the frame number, and its value goes to both channels: frame 0
    // gives 34 12 twice, frame 1 gives FE FF twice. That is 8 bytes after the 44-byte header.
    WavSound s = MakeWav(2, 22050, 16, 2, [](uint32_t k) { return k ? -2 : 0x1234; });
    std::string f = WriteWav(s);
    ASSERT_EQ(f.size(), 44u + 8u);
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(f.substr(36, 4), "data");
    EXPECT_EQ(static_cast<uint8_t>(f[24]), 0x22);  // 22050 = 0x5622
    EXPECT_EQ(static_cast<uint8_t>(f[32]), 4);     // block align
    EXPECT_EQ(f.substr(44), std::string("\x34\x12\x34\x12\xFE\xFF\xFE\xFF", 8));
    // 8 bits: the high byte plus 128.
    EXPECT_EQ(MakeWav(1, 8000, 8, 1, [](uint32_t) { return 0x1000; }).data, "\x90");
}
