// Sound resources and event sounds: the buffer a record makes and what it holds, the load's
// failures, the sound without DirectSound, Play and Release, and the 21 event sounds.
#include <gtest/gtest.h>

#include <string>

#include "host/clock.h"
#include "tests/platform/sound_world.h"

namespace {

// A WAV image in the canonical layout with every header field as the test gives it.
struct Image {
    // The cases fill this struct by position, so the order of the fields matters. The defaults
    // agree with each other: 22050 Hz times an align of 2 gives 44100 bytes per second.
    WORD tag = 1;
    WORD channels = 1;
    DWORD rate = 22050;
    DWORD bytesPerSec = 44100;
    WORD align = 2;
    WORD bits = 16;
    std::string data = std::string(400, '\x11');
    DWORD dataSize = 0xFFFFFFFF;  // the data's size unless given
};

// The record is the sound's value followed by the WAV image. The RIFF size counts what comes after
// it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the data header make 36, plus the samples.
// A given `dataSize` goes into the header only, so the header can promise more bytes than `data`
// holds.
ByteWriter Record(const Image& im, DWORD value = 0) {
    const DWORD size = im.dataSize == 0xFFFFFFFF ? static_cast<DWORD>(im.data.size()) : im.dataSize;
    ByteWriter w;
    w.U32(value).Raw("RIFF").U32(36 + size).Raw("WAVE").Raw("fmt ").U32(16);
    w.U16(im.tag).U16(im.channels).U32(im.rate).U32(im.bytesPerSec).U16(im.align).U16(im.bits);
    w.Raw("data").U32(size).Raw(im.data);
    return w;
}

// Bytes that differ from position to position, so a rotation shows.
std::string Ramp(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + i / 256);
    // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats, and i / 256 shifts
    // the next run by one: position 0 holds 0, position 256 holds 1.
    return s;
}

// The trace line expected for one creation. Flags 0xC8 are volume control (0x80), pan control
// (0x40) and software mixing (0x08). The tag is fixed at 1, PCM, whatever tag the image stores.
std::string CreateLine(DWORD bytes, WORD channels, DWORD rate, DWORD perSec, WORD align, WORD bits) {
    return "IDirectSound::CreateSoundBuffer(" + std::to_string(bytes) + " bytes, flags 0xC8, tag 1, " +
           std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz, " + std::to_string(perSec) +
           " bytes/s, align " + std::to_string(align) + ", " + std::to_string(bits) + " bits)";
}

}  // namespace

TEST(SoundLoad, TheBufferIsMadeFromTheImageWhateverItStoresForTagAndBytesPerSecond) {
    struct Case {
        const char* what;
        Image image;
        std::string line;
    };
    // The stored bytes per second are wrong in all four images, while the expected lines carry the
    // rate times the align, such as 22050 x 4 = 88200. A load that copied the stored number would
    // fail here.
    Image mono8{1, 1, 11025, 0, 1, 8, std::string(300, '\x80')};
    Image stereo16{1, 2, 22050, 1, 4, 16, std::string(400, '\x01')};
    Image three{1, 3, 44100, 7, 4, 16, std::string(400, '\x02')};  // more than one channel: stereo
    Image floatTag{3, 1, 8000, 99999, 2, 16, std::string(64, '\x03')};  // played as PCM all the same
    const Case cases[] = {
        {"mono 8-bit", mono8, CreateLine(300, 1, 11025, 11025, 1, 8)},
        {"stereo 16-bit", stereo16, CreateLine(400, 2, 22050, 88200, 4, 16)},
        {"three channels", three, CreateLine(400, 2, 44100, 176400, 4, 16)},
        {"another tag", floatTag, CreateLine(64, 1, 8000, 16000, 2, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundWorld w;
        host::ClearTrace();
        QSound* s = w.LoadOne(Record(c.image, 42));
        ASSERT_NE(s, nullptr);
        // Comparing with a list of one line also proves that the load creates exactly one buffer.
        EXPECT_EQ(SoundWorld::Traced("IDirectSound::CreateSoundBuffer("), std::vector<std::string>{c.line});
        ASSERT_NE(s->buffer, nullptr);
        EXPECT_EQ(s->value, 42u);
        EXPECT_STREQ(s->name, "SNDTest");
        EXPECT_EQ(SoundWorld::Contents(s->buffer), c.image.data);
    }
}

TEST(SoundLoad, AfterTheLoadTheBufferStandsStoppedAtItsStartWithoutAttenuation) {
    SoundWorld w;
    // A cursor away from 0 makes the lock begin inside the buffer, so the checks below also cover
    // a load that had to wrap around.
    host::testkit::StartNextWriteCursorAt(100);
    QSound* s = w.LoadOne(Record(Image{}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SoundWorld::Status(s->buffer), 0u);
    EXPECT_EQ(SoundWorld::Position(s->buffer), 0u);
    EXPECT_EQ(SoundWorld::Volume(s->buffer), 0);
    EXPECT_EQ(SoundWorld::Pan(s->buffer), 0);
}

TEST(SoundLoad, WithTheWriteCursorAtAnOffsetTheSamplesComeThroughBothPartsRotated) {
    // The offsets are even, so no 16-bit sample is split between the two parts. 0 leaves the data
    // unrotated, and 398 leaves just one sample for the first part.
    for (DWORD offset : {0u, 2u, 100u, 398u}) {
        SCOPED_TRACE(offset);
        SoundWorld w;
        Image im;
        im.data = Ramp(400);
        host::testkit::StartNextWriteCursorAt(offset);
        QSound* s = w.LoadOne(Record(im));
        ASSERT_NE(s, nullptr);
        // The first part, from the cursor to the end, takes the first samples; the second, from
        // the start of the buffer, the rest.
        const std::string expected = im.data.substr(400 - offset) + im.data.substr(0, 400 - offset);
        // With the cursor at 100, bytes 100 to 399 take the first 300 bytes of the data and bytes
        // 0 to 99 take the last 100, so the buffer reads as data from 300 on, then data from 0.
        EXPECT_EQ(SoundWorld::Contents(s->buffer), expected);
    }
}

TEST(SoundLoad, AFailedCreationOrLockFailsTheLoadAndALockedBufferGoesWithTheSound) {
    {
        SoundWorld w;
        host::ArmFault("IDirectSound::CreateSoundBuffer");
        EXPECT_EQ(w.LoadOne(Record(Image{})), nullptr);
        // A failed load returns null but leaves its object in the slot, so the object is fetched
        // from there to see how far the load got.
        auto* kept = dynamic_cast<QSound*>(g_kdf.Slot(7).object);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->buffer, nullptr);
    }
    SoundWorld w;
    host::ArmFault("IDirectSoundBuffer::Lock");
    EXPECT_EQ(w.LoadOne(Record(Image{})), nullptr);
    auto* kept = dynamic_cast<QSound*>(g_kdf.Slot(7).object);
    ASSERT_NE(kept, nullptr);
    // The buffer was created before the lock failed, so the sound still owns it and the release
    // below must destroy it.
    EXPECT_NE(kept->buffer, nullptr);
    host::ClearTrace();
    g_kdf.Release(7);
    EXPECT_EQ(SoundWorld::Traced("IDirectSoundBuffer destroyed").size(), 1u);
    EXPECT_TRUE(w.Logged("Release SOUND : SNDTest"));
}

TEST(SoundLoad, AnImageBeyondTheEndOfTheDataFileFailsBeforeABufferIsMade) {
    struct Case {
        const char* what;
        ByteWriter record;
    };
    Image tooLong;
    tooLong.dataSize = 401;  // one byte more than the file holds
    ByteWriter shortHeader;
    // This header ends after the channel count, before the rate, so the format cannot be read in
    // full.
    shortHeader.U32(0).Raw("RIFF").U32(36).Raw("WAVE").Raw("fmt ").U32(16).U16(1).U16(1);
    const Case cases[] = {
        {"a data size past the end", Record(tooLong)},
        {"a header cut short", shortHeader},
        {"no image at all", ByteWriter().U32(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundWorld w;
        host::ClearTrace();
        EXPECT_EQ(w.LoadOne(c.record), nullptr);
        // An empty trace shows that the image is checked before DirectSound is asked for a buffer.
        EXPECT_TRUE(SoundWorld::Traced("IDirectSound::CreateSoundBuffer(").empty());
        EXPECT_TRUE(w.Logged("QSound Load FAILED: the WAV image of SNDTest is cut short"));
    }
}

TEST(SoundLoad, TheHostRefusesWhatItCannotPlaySoTheLoadFails) {
    struct Case {
        const char* what;
        Image image;
    };
    // Each image has one field or size at fault. The zero bytes per second are not the reason for
    // the refusal, since a mono image with 0 there loads in the first test. An align of 4 does not
    // fit one channel of 16 bits, which takes 2.
    const Case cases[] = {
        {"12 bits", Image{1, 1, 22050, 0, 2, 12}},
        {"a block align that does not fit", Image{1, 1, 22050, 0, 4, 16}},
        {"a rate of 50", Image{1, 1, 50, 0, 2, 16}},
        {"two bytes of data", Image{1, 1, 22050, 0, 2, 16, "ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundWorld w;
        EXPECT_EQ(w.LoadOne(Record(c.image)), nullptr);
    }
}

TEST(SoundLoad, WithoutDirectSoundEverySoundLoadsWithoutABufferOrItsRecordAndPlaysNothing) {
    SoundWorld w;
    SafeRelease(g_pDSPrimary);
    SafeRelease(g_pDS);
    // Even a record that is no sound at all.
    QSound* s = w.LoadOne(ByteWriter().U32(1));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->buffer, nullptr);
    // The name stays null because the record is not read, which is why the release log expected
    // below has nothing between the colon and the line end.
    EXPECT_EQ(s->name, nullptr);
    EXPECT_EQ(s->Play(0, 0), 0);
    EVSOUND_Play(s);
    g_kdf.Reset();
    EXPECT_TRUE(w.Logged("Release SOUND : \r\n"));
}

TEST(SoundPlay, ASoundHalfWayThroughRestartsFromItsStartWithTheNewVolumeAndPanAndPlaysOnce) {
    SoundWorld w;
    Image im;
    im.data = std::string(22050 * 2, '\x10');  // one second
    QSound* s = w.LoadOne(Record(im));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Play(-300, 200), DS_OK);
    SoundWorld::Wait(0.5);
    // Half a second is about 22050 bytes of 44100; the bound of 20000 leaves some room.
    EXPECT_GT(SoundWorld::Position(s->buffer), 20000u);
    EXPECT_EQ(s->Play(-500, -1200), DS_OK);
    EXPECT_EQ(SoundWorld::Position(s->buffer), 0u);
    EXPECT_EQ(SoundWorld::Volume(s->buffer), -500);
    EXPECT_EQ(SoundWorld::Pan(s->buffer), -1200);
    EXPECT_EQ(SoundWorld::Status(s->buffer), DSBSTATUS_PLAYING);  // not looping
    // Slightly more than the full second: the sound ends only now because it restarted from 0, and
    // its stopping shows that it does not loop.
    SoundWorld::Wait(1.01);
    EXPECT_EQ(SoundWorld::Status(s->buffer), 0u);
}

TEST(SoundRelease, LogsItsNameAndReleasesItsBuffer) {
    SoundWorld w;
    QSound* s = w.LoadOne(Record(Image{}), 7, "SNDBang");
    ASSERT_NE(s, nullptr);
    host::ClearTrace();
    g_kdf.Release(7);
    EXPECT_TRUE(w.Logged("Release SOUND : SNDBang\r\n"));
    EXPECT_EQ(SoundWorld::Traced("IDirectSoundBuffer destroyed").size(), 1u);
}

TEST(EventSounds, InitFillsTheTableInItsOrderAndAMissingNameLeavesItsEntryEmpty) {
    SoundWorld w;
    KdfWriter archive;
    // In reverse order of the table, so the ids say nothing of the places; two are missing.
    for (int i = kEventSoundCount - 1; i >= 0; --i)
        if (i != 3 && i != 20)
            archive.Add(200 - i, KIND_SOUND, kEventSoundNames[i], "", Record(Image{}, static_cast<DWORD>(i)));
    archive.Add(300, KIND_BITMAP, "SNDEvLowOnAmmo", "", ByteWriter());  // a name of another kind
    ASSERT_TRUE(w.Open(archive));
    // Two missing names do not make Init fail: it still returns 1, and no message box appears.
    EXPECT_EQ(EVSOUND_Init(), 1);
    for (int i = 0; i < kEventSoundCount; ++i) {
        SCOPED_TRACE(kEventSoundNames[i]);
        if (i == 3 || i == 20) {
            EXPECT_EQ(g_evSounds[i], nullptr);
            continue;
        }
        ASSERT_NE(g_evSounds[i], nullptr);
        EXPECT_STREQ(g_evSounds[i]->name, kEventSoundNames[i]);
        EXPECT_EQ(g_evSounds[i]->value, static_cast<DWORD>(i));
    }
    // The loop compares the entries with the name table itself and would pass for any order of
    // names, so these literals pin three of the places.
    EXPECT_STREQ(kEventSoundNames[0], "SNDEvUnitReady");
    EXPECT_STREQ(kEventSoundNames[9], "SNDEvBuildingsUnderAttack");
    EXPECT_STREQ(kEventSoundNames[20], "SNDEvNotEnoughMajik");
    EXPECT_EQ(w.h.Null().Boxes().size(), 0u);  // no error
}

TEST(EventSounds, PlayStartsAtFullVolumeInTheMiddleAndNeverRestartsAPlayingSound) {
    SoundWorld w;
    Image im;
    im.data = std::string(22050 * 2, '\x10');
    QSound* s = w.LoadOne(Record(im));
    ASSERT_NE(s, nullptr);
    // Volume and pan are moved off 0 first, so the zeros read after the play must have been set by
    // it.
    s->buffer->SetVolume(-700);
    s->buffer->SetPan(900);
    EVSOUND_Play(s);
    EXPECT_EQ(SoundWorld::Status(s->buffer), DSBSTATUS_PLAYING);
    EXPECT_EQ(SoundWorld::Volume(s->buffer), 0);
    EXPECT_EQ(SoundWorld::Pan(s->buffer), 0);
    SoundWorld::Wait(0.25);
    const DWORD at = SoundWorld::Position(s->buffer);
    EXPECT_GT(at, 0u);
    EVSOUND_Play(s);  // still playing: goes on where it is
    // A restart would put the position back to 0, below `at`, which was just found to be above 0.
    EXPECT_GE(SoundWorld::Position(s->buffer), at);
    EVSOUND_Play(nullptr);
    // A status query that fails plays nothing.
    s->buffer->Stop();
    // The sound is stopped first, because a playing one would be left alone anyway. The volume of
    // -700 is a marker: had the play gone ahead, it would read 0.
    s->buffer->SetVolume(-700);
    host::ArmFault("IDirectSoundBuffer::GetStatus");
    EVSOUND_Play(s);
    EXPECT_EQ(SoundWorld::Status(s->buffer), 0u);
    EXPECT_EQ(SoundWorld::Volume(s->buffer), -700);
}
