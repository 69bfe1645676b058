/*
 * Checks the host's DirectSound objects, buffers and mixer through the null driver, which captures
 * what would have been heard. The fixture opens an exclusive 16-bit stereo output at 22050 Hz. A
 * typical test fills a buffer with Make, notes FramesHeard, plays, moves the fake clock with Mix
 * and compares HeardFrames from the noted frame. The clock advances only when told to, so expected
 * samples are exact. Other tests create their own objects to cover enumeration, creation, error
 * codes, injected faults and further output formats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <cstdlib>

#include "host/dsound.h"
#include "host/machine.h"
#include "host/null/null_driver.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;
using namespace host;

namespace {

// The two control flags are what make SetVolume and SetPan work; a buffer made without them
// answers DSERR_CONTROLUNAVAIL.
constexpr DWORD kGameFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_LOCSOFTWARE;
// Arbitrary identifiers; they need only differ from each other and from GUID_NULL.
constexpr GUID kCardA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr GUID kCardB = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {9, 8, 7, 6, 5, 4, 3, 2}};

// Derives the two dependent fields so that they agree with the rest: 2 channels of 16 bits at
// 22050 Hz give a block of 4 bytes and 88200 bytes a second. Tests that need an inconsistent
// format change a field afterwards.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

DSBUFFERDESC PrimaryDesc() {
    // A primary buffer is described with zero bytes and no format; giving either is refused. Its
    // format is set later with SetFormat.
    return {kDsBufferDescSize, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
}

// Writes samples low byte first, as 16-bit PCM wants. For example -1000 is 0xFC18 and becomes
// 0x18, 0xFC. One entry is one sample, so a stereo frame takes two.
std::vector<uint8_t> Pcm16(const std::vector<int>& samples) {
    std::vector<uint8_t> bytes;
    for (int s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

// One callback's arguments, copied. Whether a GUID was passed is kept apart from its value,
// because the primary driver comes with a null pointer.
struct Enumerated {
    bool hasGuid;
    GUID guid;
    std::string description;
    std::string module;
};

// The context must point to a vector of Enumerated. Returning TRUE asks for the next driver.
BOOL Collect(GUID* guid, const char* description, const char* module, void* context) {
    auto* list = static_cast<std::vector<Enumerated>*>(context);
    list->push_back({guid != nullptr, guid ? *guid : GUID_NULL, description, module});
    return TRUE;
}

// A DirectSound object set up as the game's start-up does it: exclusive, compacted, with a
// playing primary buffer in the output format asked for. Frames are counted at that format.
class Sound : public ::testing::Test {
protected:
    void SetUp() override { Start(Pcm(2, 22050, 16)); }

    // Tests release the buffers they made themselves. The primary buffer goes before its object,
    // and either pointer may be null if Start stopped early.
    void TearDown() override {
        SafeRelease(primary);
        SafeRelease(ds);
    }

    // The order matters: creating the primary buffer before a cooperative level is set gives
    // DSERR_PRIOLEVELNEEDED, and Compact and SetFormat need more than the normal level. Play comes
    // last, so the output format is settled before any test mixes.
    void Start(const WAVEFORMATEX& output) {
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
        ASSERT_EQ(ds->Compact(), DS_OK);
        DSBUFFERDESC desc = PrimaryDesc();
        ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        ASSERT_EQ(primary->SetFormat(&output), DS_OK);
        // The looping flag is required; the primary buffer refuses Play without it.
        ASSERT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }

    // Creates a buffer as large as the data and fills it through Lock. The caller owns the
    // reference returned and must release it. The checks are EXPECTs because an ASSERT cannot be
    // used in a function that returns a value; null comes back if creation failed.
    IDirectSoundBuffer* Make(const WAVEFORMATEX& format, const std::vector<uint8_t>& data,
                             DWORD flags = kGameFlags) {
        DSBUFFERDESC desc{kDsBufferDescSize, flags, static_cast<DWORD>(data.size()), 0,
                          const_cast<WAVEFORMATEX*>(&format)};
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
        if (!b) return nullptr;
        void *p1, *p2;
        DWORD n1, n2;
        // Locks from the write cursor, which is at the start of a new buffer, so the whole buffer
        // comes as one region and the second is empty.
        EXPECT_EQ(b->Lock(0, static_cast<DWORD>(data.size()), &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR),
                  DS_OK);
        EXPECT_EQ(n1, data.size());
        EXPECT_EQ(n2, 0u);
        std::memcpy(p1, data.data(), n1);
        EXPECT_EQ(b->Unlock(p1, n1, p2, 0), DS_OK);
        return b;
    }

    // Moves the fake clock to the moment the output has played `frames` more frames.
    void Mix(LONGLONG frames) {
        null::NullDriver& n = h.Null();
        // The target is counted from the opening of the output, not from the present clock, so
        // rounding does not pile up over several calls.
        LONGLONG target = n.AudioFramesMixed() + frames;
        int rate = n.AudioOutputFormat().rate;
        // Rounds up to the first clock tick at which the target frame is complete. Rounding down
        // could stop just short of it and leave one frame fewer mixed.
        LONGLONG at = n.AudioOpenedAt() + (target * clock::kFakeFrequency + rate - 1) / rate;
        clock::Advance(at - clock::FakeNow());
        n.UpdateAudio();
        // The mixed count must match exactly. An ASSERT here leaves Mix but not the calling test,
        // which goes on with its own checks.
        ASSERT_EQ(n.AudioFramesMixed(), target);
    }

    // The 16-bit samples heard since the output was opened (channels interleaved).
    std::vector<int> Heard() {
        // Asking for the capture also mixes whatever the clock has made due.
        const std::vector<uint8_t>& bytes = h.Null().AudioCapture();
        std::vector<int> out;
        // Joins the low and high byte and sign-extends through int16_t, so 0x18, 0xFC reads as
        // -1000. The bound drops an odd byte at the end.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        return out;
    }

    // The samples heard from frame `from` on, `frames` frames of them.
    std::vector<int> HeardFrames(size_t from, size_t frames, int channels = 2) {
        // The index counts from the start of the capture, so it matches FramesHeard only while the
        // capture has not been emptied.
        std::vector<int> all = Heard();
        // The end is clamped to what was captured. Too few frames give a shorter vector, and a
        // start past the end an empty one, so a comparison fails instead of reading out of range.
        size_t a = from * channels, b = std::min(all.size(), (from + frames) * channels);
        return a < b ? std::vector<int>(all.begin() + a, all.begin() + b) : std::vector<int>{};
    }

    // Taken just before Play, this marks the frame at which the sound will begin.
    size_t FramesHeard() { return static_cast<size_t>(h.Null().AudioFramesMixed()); }

    DWORD Status(IDirectSoundBuffer* b) {
        // Starts at a value no test expects, so a GetStatus that wrote nothing is not taken for a
        // stopped buffer.
        DWORD s = 0xFFFF;
        EXPECT_EQ(b->GetStatus(&s), DS_OK);
        return s;
    }

    // Outlives TearDown, so the host still exists while the buffers and the object are released.
    Harness h;
    IDirectSound* ds = nullptr;
    IDirectSoundBuffer* primary = nullptr;
};

// The same on a null host that records what it plays into MURROX_AUDIO's file.
class RecordedSound : public Sound {
protected:
    void SetUp() override {
        ::setenv("MURROX_AUDIO", "heard.wav", 1);
        // The variable has to be set while the driver is created, and is removed right after so
        // that a later driver does not record as well. The new driver must be in place before
        // Sound::SetUp opens the output.
        host::SetDriver(null::CreateDriver());
        ::unsetenv("MURROX_AUDIO");
        Sound::SetUp();
    }

    // The file's bytes after its header, checking the header against the output's format and
    // the file's size.
    std::vector<uint8_t> Recorded() {
        const std::string f = h.ReadFile("heard.wav");
        EXPECT_GE(f.size(), 44u);
        // The check above only records a failure, so this return keeps the header reads below
        // within the string.
        if (f.size() < 44) return {};
        // Reads four bytes, low byte first. The top byte is widened to uint32_t before the shift,
        // because moving a value of 0x80 or more up 24 bits would not fit in an int.
        auto u32 = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8 |
                                         static_cast<uint8_t>(f[at + 2]) << 16 |
                                         static_cast<uint32_t>(static_cast<uint8_t>(f[at + 3])) << 24);
        };
        auto u16 = [&](size_t at) { return u32(at) & 0xFFFF; };
        EXPECT_EQ(f.substr(0, 4), "RIFF");
        // The RIFF size leaves out its own first 8 bytes, and the data size the whole 44-byte
        // header. 100 stereo 16-bit frames are 400 bytes of data, so the file has 444 bytes and
        // the two fields hold 436 and 400.
        EXPECT_EQ(u32(4), f.size() - 8);
        EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32(16), 16u);
        EXPECT_EQ(u16(20), 1u);
        EXPECT_EQ(u16(22), 2u);
        EXPECT_EQ(u32(24), 22050u);
        EXPECT_EQ(u32(28), 22050u * 4);
        EXPECT_EQ(u16(32), 4u);
        EXPECT_EQ(u16(34), 16u);
        EXPECT_EQ(f.substr(36, 4), "data");
        EXPECT_EQ(u32(40), f.size() - 44);
        return std::vector<uint8_t>(f.begin() + 44, f.end());
    }
};

}  // namespace

// A headless run can be listened to: everything the output plays goes into the file as it is
// mixed, in the output's format, and the file is whole after every piece (a run that ends
// abruptly leaves a file that plays). The tests' capture may be emptied; the file keeps all.
TEST_F(RecordedSound, MurroxAudioRecordsEveryFramePlayedAsItIsMixed) {
    IDirectSoundBuffer* b = Make(Pcm(2, 22050, 16), Pcm16({1000, -1000, 2000, -2000, 3000, -3000}));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Mix(100);
    // A copy, because the capture is emptied further down.
    const std::vector<uint8_t> first = h.Null().AudioCapture();
    EXPECT_EQ(Recorded(), first);
    EXPECT_EQ(first.size(), 100u * 4);
    // Not all bytes may be zero; otherwise two silent recordings would match and prove nothing.
    EXPECT_NE(std::count(first.begin(), first.end(), 0), static_cast<long>(first.size()));
    h.Null().ClearAudioCapture();
    ASSERT_EQ(b->Stop(), DS_OK);
    Mix(50);  // silence, heard as silence
    std::vector<uint8_t> all = first;
    const std::vector<uint8_t>& second = h.Null().AudioCapture();
    EXPECT_EQ(second, std::vector<uint8_t>(50 * 4, 0));
    all.insert(all.end(), second.begin(), second.end());
    // The file must hold both pieces, though the capture was emptied between them.
    EXPECT_EQ(Recorded(), all);
    b->Release();
}

// ---------------------------------------------------------------------------------------------
// Drivers and the DirectSound object

TEST(DirectSound, EnumeratesTheMachinesDriversWithNoGuidForThePrimary) {
    Harness h;
    // No driver, the primary alone, and the primary with a card. With an empty list the
    // enumeration still succeeds and simply makes no callback.
    const std::vector<std::vector<machine::SoundDriver>> machines = {
        {},
        {{true, GUID_NULL, "Primary Sound Driver", ""}},
        {{true, GUID_NULL, "Primary Sound Driver", ""}, {false, kCardA, "Card A", "carda.vxd"}},
    };
    for (const auto& drivers : machines) {
        machine::Sound().drivers = drivers;
        std::vector<Enumerated> seen;
        ASSERT_EQ(DirectSoundEnumerateA(Collect, &seen), DS_OK);
        ASSERT_EQ(seen.size(), drivers.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].hasGuid, !drivers[i].primary);
            if (seen[i].hasGuid) {
                EXPECT_EQ(seen[i].guid, drivers[i].guid);
            }
            EXPECT_EQ(seen[i].description, drivers[i].description);
            EXPECT_EQ(seen[i].module, drivers[i].module);
        }
    }
}

TEST(DirectSound, EnumerationStopsWhenTheCallbackSaysSoAndCanFail) {
    Harness h;
    machine::Sound().drivers = {{false, kCardA, "A", "a"}, {false, kCardB, "B", "b"}};
    int calls = 0;
    // A lambda without captures converts to the plain function pointer needed, so the counter
    // travels through the context.
    auto once = [](GUID*, const char*, const char*, void* c) -> BOOL {
        ++*static_cast<int*>(c);
        return FALSE;
    };
    // Stopping early is not an error: the result is still DS_OK.
    EXPECT_EQ(DirectSoundEnumerateA(once, &calls), DS_OK);
    EXPECT_EQ(calls, 1);
    ArmFault("DirectSoundEnumerateA");
    std::vector<Enumerated> seen;
    EXPECT_TRUE(FAILED(DirectSoundEnumerateA(Collect, &seen)));
    // An injected failure comes before any driver is reported.
    EXPECT_TRUE(seen.empty());
}

TEST(DirectSound, CreateFindsThePrimaryOrACardByGuid) {
    Harness h;
    machine::Sound().drivers = {{true, GUID_NULL, "Primary", ""}, {false, kCardA, "A", "a"}};
    struct Case {
        const GUID* guid;
        HRESULT expected;
    };
    // A null pointer and a pointer to GUID_NULL both choose the primary driver; a GUID not in the
    // list finds none.
    const Case cases[] = {{nullptr, DS_OK}, {&GUID_NULL, DS_OK}, {&kCardA, DS_OK}, {&kCardB, DSERR_NODRIVER}};
    for (const Case& c : cases) {
        // Starts non-null on purpose, so the check below proves that a failed create writes null.
        IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
        EXPECT_EQ(DirectSoundCreate(c.guid, &ds, nullptr), c.expected);
        EXPECT_EQ(ds != nullptr, c.expected == DS_OK);
        EXPECT_EQ(h.Null().AudioOpen(), c.expected == DS_OK);
        if (ds) {
            EXPECT_EQ(ds->Release(), 0u);
        }
        // The last Release closes the output. If it stayed open, the next case would meet
        // DSERR_ALLOCATED.
        EXPECT_FALSE(h.Null().AudioOpen());
    }
}

TEST(DirectSound, NoSoundCardOrAFaultMeansNoObject) {
    Harness h;
    IDirectSound* ds = nullptr;
    ArmFault("DirectSoundCreate");
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    machine::Sound().drivers.clear();
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    EXPECT_FALSE(h.Null().AudioOpen());
    EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    EXPECT_STREQ(ResultName(DSERR_NODRIVER), "DSERR_NODRIVER");
}

TEST(DirectSound, OneObjectOwnsTheOutputAtATime) {
    Harness h;
    IDirectSound *a = nullptr, *b = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &a, nullptr), DS_OK);
    // While one object holds the output, a second is refused with DSERR_ALLOCATED. Giving up an
    // extra reference does not free it; the release that returns 0 does.
    EXPECT_EQ(DirectSoundCreate(nullptr, &b, nullptr), DSERR_ALLOCATED);
    EXPECT_EQ(a->AddRef(), 2u);
    EXPECT_EQ(a->Release(), 1u);
    EXPECT_EQ(a->Release(), 0u);
    EXPECT_EQ(DirectSoundCreate(nullptr, &b, nullptr), DS_OK);
    EXPECT_EQ(b->Release(), 0u);
}

TEST(DirectSound, TheStartUpSequenceSetsTheOutputFormat) {
    Harness h;
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // The output starts at 22050 Hz, 8 bits, stereo.
    EXPECT_EQ(h.Null().AudioOutputFormat().bits, 8);
    DSBUFFERDESC desc = PrimaryDesc();
    IDirectSoundBuffer* primary = nullptr;
    // With no cooperative level set yet, even creating the primary buffer is refused.
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
    EXPECT_EQ(ds->Compact(), DS_OK);
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX f = Pcm(2, 22050, 16);
    ASSERT_EQ(primary->SetFormat(&f), DS_OK);
    const AudioFormat& out = h.Null().AudioOutputFormat();
    EXPECT_EQ(out.rate, 22050);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.bits, 16);
    // The primary buffer plays only as a loop.
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);
    ASSERT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    ASSERT_EQ(primary->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(primary->SetVolume(-1000), DS_OK);
    LONG v = 0;
    EXPECT_EQ(primary->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, -1000);
    // The primary buffer has no pan control and no bytes of its own.
    EXPECT_EQ(primary->SetPan(100), DSERR_CONTROLUNAVAIL);
    void* p = nullptr;
    DWORD n = 0;
    EXPECT_TRUE(FAILED(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0)));
    // Asking for the primary buffer again gives the same one.
    IDirectSoundBuffer* again = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &again, nullptr), DS_OK);
    EXPECT_EQ(again, primary);
    // Both creations counted on the same object, so one reference is left after this release and
    // none after the next.
    EXPECT_EQ(again->Release(), 1u);
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(ds->Release(), 0u);
}

TEST(DirectSound, RejectsBadDescriptionsAndFormats) {
    Harness h;
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // Set first, so that a missing priority level cannot be the reason for a refusal in the table.
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
    WAVEFORMATEX good = Pcm(1, 11025, 8);
    // Variants with one thing wrong each: the format tag, the channel count, the sample size, the
    // block size (2 where 8-bit mono needs 1) and the rate. A format that cannot be played gives
    // DSERR_BADFORMAT, while a block size that contradicts the other fields gives
    // DSERR_INVALIDPARAM.
    WAVEFORMATEX adpcm = good, three = Pcm(3, 22050, 16), twelve = Pcm(1, 22050, 12), align = good,
                 slow = Pcm(1, 50, 8);
    adpcm.wFormatTag = 2;
    align.nBlockAlign = 2;
    struct Case {
        DWORD size, flags, bytes;
        WAVEFORMATEX* format;
        HRESULT expected;
    };
    const Case cases[] = {
        {kDsBufferDescSize, kGameFlags, 100, &good, DS_OK},
        {sizeof(DSBUFFERDESC), kGameFlags, 100, &good, DS_OK},
        {16, kGameFlags, 100, &good, DSERR_INVALIDPARAM},
        {kDsBufferDescSize, kGameFlags, 100, nullptr, DSERR_INVALIDPARAM},
        {kDsBufferDescSize, kGameFlags, 0, &good, DSERR_INVALIDPARAM},
        {kDsBufferDescSize, kGameFlags, DSBSIZE_MAX + 1, &good, DSERR_INVALIDPARAM},
        {kDsBufferDescSize, kGameFlags, 100, &adpcm, DSERR_BADFORMAT},
        {kDsBufferDescSize, kGameFlags, 100, &three, DSERR_BADFORMAT},
        {kDsBufferDescSize, kGameFlags, 100, &twelve, DSERR_BADFORMAT},
        {kDsBufferDescSize, kGameFlags, 100, &slow, DSERR_BADFORMAT},
        {kDsBufferDescSize, kGameFlags, 100, &align, DSERR_INVALIDPARAM},
        {kDsBufferDescSize, DSBCAPS_PRIMARYBUFFER, 100, nullptr, DSERR_INVALIDPARAM},
        {kDsBufferDescSize, DSBCAPS_PRIMARYBUFFER, 0, &good, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        DSBUFFERDESC desc{c.size, c.flags, c.bytes, 0, c.format};
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), c.expected) << c.size << " " << c.bytes;
        // A refused description must leave the pointer null.
        EXPECT_EQ(b != nullptr, c.expected == DS_OK);
        SafeRelease(b);
    }
    EXPECT_EQ(ds->Release(), 0u);
}

TEST(DirectSound, SetFormatNeedsThePriorityLevelAndAPcmFormat) {
    Harness h;
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // The normal level is enough to create the primary buffer, but not to compact or to set the
    // format.
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(ds->Compact(), DSERR_PRIOLEVELNEEDED);
    DSBUFFERDESC desc = PrimaryDesc();
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX f = Pcm(2, 22050, 16), bad = Pcm(2, 22050, 24);
    EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
    // The refused 24-bit format leaves the output as it was, at 8 bits.
    EXPECT_EQ(h.Null().AudioOutputFormat().bits, 8);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    EXPECT_EQ(h.Null().AudioOutputFormat().bits, 16);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, 9), DSERR_INVALIDPARAM);
    primary->Release();
    ds->Release();
}

TEST(DirectSound, EveryFaultPointFailsItsCall) {
    struct Case {
        const char* point;
        HRESULT expected;
    };
    const Case cases[] = {
        {"IDirectSound::SetCooperativeLevel", DSERR_GENERIC},
        {"IDirectSound::Compact", DSERR_OUTOFMEMORY},
        {"IDirectSound::CreateSoundBuffer", DSERR_OUTOFMEMORY},
        {"IDirectSoundBuffer::SetFormat", DSERR_BADFORMAT},
        {"IDirectSound::DuplicateSoundBuffer", DSERR_OUTOFMEMORY},
        {"IDirectSoundBuffer::Lock", DSERR_GENERIC},
        {"IDirectSoundBuffer::Play", DSERR_GENERIC},
        {"IDirectSoundBuffer::GetStatus", DSERR_GENERIC},
    };
    for (const Case& c : cases) {
        // A fresh harness for each case, so an armed fault or an open output does not carry over.
        Harness h;
        IDirectSound* ds = nullptr;
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ArmFault(c.point);
        // The start-up's steps, then a sound's load, duplicate and play; the armed step fails.
        std::vector<HRESULT> results;
        results.push_back(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE));
        results.push_back(ds->Compact());
        DSBUFFERDESC pd = PrimaryDesc();
        IDirectSoundBuffer *primary = nullptr, *b = nullptr, *dup = nullptr;
        results.push_back(ds->CreateSoundBuffer(&pd, &primary, nullptr));
        WAVEFORMATEX f = Pcm(2, 22050, 16);
        // Later steps run only if what they need exists, so an early failure does not lead to a
        // call through a null pointer.
        if (primary) results.push_back(primary->SetFormat(&f));
        WAVEFORMATEX mono = Pcm(1, 11025, 8);
        DSBUFFERDESC sd{kDsBufferDescSize, kGameFlags, 64, 0, &mono};
        // Skipped when the cooperative level was refused, since no level is then set.
        if (SUCCEEDED(results[0])) results.push_back(ds->CreateSoundBuffer(&sd, &b, nullptr));
        if (b) {
            results.push_back(ds->DuplicateSoundBuffer(b, &dup));
            void *p1 = nullptr, *p2 = nullptr;
            DWORD n1 = 0, n2 = 0;
            HRESULT lock = b->Lock(0, 64, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR);
            results.push_back(lock);
            // Unlock is only valid for a lock that was granted.
            if (SUCCEEDED(lock)) b->Unlock(p1, n1, p2, n2);
            results.push_back(b->Play(0, 0, 0));
            DWORD status = 0;
            results.push_back(b->GetStatus(&status));
        }
        // Exactly one step may show the expected code. With CreateSoundBuffer armed, the primary
        // buffer takes the fault and the sound buffer after it must succeed; two failures would
        // count 2.
        EXPECT_EQ(std::count(results.begin(), results.end(), c.expected), 1) << c.point;
        EXPECT_GT(FaultCalls(c.point), 0) << c.point;
        SafeRelease(dup);
        SafeRelease(b);
        SafeRelease(primary);
        SafeRelease(ds);
    }
}

// ---------------------------------------------------------------------------------------------
// Buffers

TEST_F(Sound, LockGivesOneRegionOrTwoWhenTheRangeWraps) {
    IDirectSoundBuffer* b = Make(Pcm(1, 22050, 16), Pcm16({1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_NE(b, nullptr);
    // Byte 10 is the start of the sixth sample in a 16-byte buffer.
    ASSERT_EQ(b->SetCurrentPosition(10), DS_OK);
    DWORD play = 0, write = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 10u);
    void *p1, *p2;
    DWORD n1, n2;
    // The flag makes the lock start at the write cursor, not at offset 0. From byte 10 there are 6
    // bytes to the end, so the other 2 of the 8 come from the start as the second region.
    ASSERT_EQ(b->Lock(0, 8, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR), DS_OK);
    EXPECT_EQ(n1, 6u);
    EXPECT_EQ(n2, 2u);
    // The regions hold the buffer's bytes: samples 6, 7, 8 and then sample 1.
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 6);
    EXPECT_EQ(static_cast<uint8_t*>(p2)[0], 1);
    static_cast<uint8_t*>(p2)[0] = 0x44;
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // The lock was already given back, so a second Unlock has nothing to match.
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DSERR_INVALIDPARAM);
    // With this flag the whole buffer is locked, whatever offset and length are passed.
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(n1, 16u);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 0x44);
    EXPECT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);
    // An offset equal to the size is already outside, and a length may not exceed the 16 bytes.
    // The same bound holds for the cursor below.
    EXPECT_EQ(b->Lock(16, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 17, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetCurrentPosition(16), DSERR_INVALIDPARAM);
    b->Release();
}

TEST_F(Sound, APositionInsideAnUnfinishedLastFrameIsRefused) {
    // Six bytes of 16-bit stereo: one whole frame and half of one, as a sample file's data can
    // end. The half frame is never played, and the cursor cannot be put into it.
    IDirectSoundBuffer* b = Make(Pcm(2, 22050, 16), Pcm16({300, -300, 7}));
    ASSERT_NE(b, nullptr);
    // A stereo 16-bit frame takes 4 bytes, so bytes 4 and 5 belong to the half frame. The refusals
    // leave the cursor at 0.
    EXPECT_EQ(b->SetCurrentPosition(4), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetCurrentPosition(5), DSERR_INVALIDPARAM);
    DWORD play = 99;
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 0u);
    size_t from = FramesHeard();
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    Mix(2);
    // One frame is heard and then silence; the lone sample 7 never reaches the output.
    EXPECT_EQ(HeardFrames(from, 2), (std::vector<int>{300, -300, 0, 0}));
    EXPECT_EQ(Status(b), 0u);
    b->Release();
}

TEST_F(Sound, VolumeAndPanAreCheckedAndNeedTheirControls) {
    IDirectSoundBuffer* b = Make(Pcm(1, 22050, 16), Pcm16({0, 0}));
    // Made without the control flags, so even the valid value 0 is refused below.
    IDirectSoundBuffer* plain = Make(Pcm(1, 22050, 16), Pcm16({0, 0}), DSBCAPS_LOCSOFTWARE);
    // Volume runs from -10000 to 0, so it can only attenuate; the values tried here lie one step
    // outside the limits.
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-2500), DS_OK);
    EXPECT_EQ(b->SetPan(-5000), DS_OK);
    LONG v = 0, p = 0;
    EXPECT_EQ(b->GetVolume(&v), DS_OK);
    EXPECT_EQ(b->GetPan(&p), DS_OK);
    EXPECT_EQ(v, -2500);
    EXPECT_EQ(p, -5000);
    EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
    b->Release();
    plain->Release();
}

TEST_F(Sound, DuplicatesShareTheSamplesButNotTheirState) {
    IDirectSoundBuffer* b = Make(Pcm(1, 22050, 16), Pcm16({1000, 2000, 3000, 4000}));
    ASSERT_EQ(b->SetVolume(-2000), DS_OK);
    ASSERT_EQ(b->SetPan(3000), DS_OK);
    IDirectSoundBuffer* dup = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(b, &dup), DS_OK);
    ASSERT_NE(dup, b);
    LONG v = 0, p = 0;
    // The duplicate starts with the volume and pan the original had at that moment; from then on
    // the two are set independently.
    dup->GetVolume(&v);
    dup->GetPan(&p);
    EXPECT_EQ(v, -2000);
    EXPECT_EQ(p, 3000);
    ASSERT_EQ(dup->SetVolume(0), DS_OK);
    ASSERT_EQ(dup->SetPan(0), DS_OK);
    b->GetVolume(&v);
    EXPECT_EQ(v, -2000);
    // Samples written through the original are heard through the duplicate.
    void *p1, *p2;
    DWORD n1, n2;
    // Written after the duplication, so hearing it through the duplicate proves shared storage and
    // not a copy. 0x2710, low byte first, is 10000.
    ASSERT_EQ(b->Lock(0, 2, &p1, &n1, &p2, &n2, 0), DS_OK);
    static_cast<uint8_t*>(p1)[0] = 0x10;
    static_cast<uint8_t*>(p1)[1] = 0x27;  // 10000
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // The duplicate plays alone, and outlives its original.
    EXPECT_EQ(b->Release(), 0u);
    size_t from = FramesHeard();
    ASSERT_EQ(dup->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(dup), DSBSTATUS_PLAYING);
    Mix(6);
    EXPECT_EQ(HeardFrames(from, 6),
              (std::vector<int>{10000, 10000, 2000, 2000, 3000, 3000, 4000, 4000, 0, 0, 0, 0}));
    EXPECT_EQ(Status(dup), 0u);
    // The primary buffer cannot be duplicated. The old pointer in b is dead by now and serves only
    // as the place for a result.
    EXPECT_EQ(ds->DuplicateSoundBuffer(primary, &b), DSERR_INVALIDCALL);
    EXPECT_EQ(ds->DuplicateSoundBuffer(nullptr, &b), DSERR_INVALIDPARAM);
    dup->Release();
}

// ---------------------------------------------------------------------------------------------
// The mixer

TEST_F(Sound, VolumeAndPanAttenuateInHundredthsOfADecibel) {
    // Gains multiply, so hundredths of a decibel add up: -1000 on the buffer and -1000 on the
    // primary give -2000, a factor of 0.1. A positive pan attenuates the left channel and a
    // negative one the right, so pan 2000 turns 10000 into 1000 on the left only.
    struct Case {
        LONG volume, pan, primaryVolume;
        int left, right;
    };
    // 10^(-2000 / 2000) = 0.1 of 10000 is 1000; -10000 is silence.
    const Case cases[] = {
        {0, 0, 0, 10000, 10000},    {-2000, 0, 0, 1000, 1000}, {-10000, 0, 0, 0, 0},
        {0, 10000, 0, 0, 10000},    {0, -10000, 0, 10000, 0},  {0, 2000, 0, 1000, 10000},
        {0, -2000, 0, 10000, 1000}, {0, 0, -2000, 1000, 1000}, {-1000, 0, -1000, 1000, 1000},
        {0, 0, -10000, 0, 0},
    };
    // Two positive and two negative samples show that both signs are scaled alike.
    IDirectSoundBuffer* b = Make(Pcm(1, 22050, 16), Pcm16({10000, 10000, -10000, -10000}));
    for (const Case& c : cases) {
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        ASSERT_EQ(primary->SetVolume(c.primaryVolume), DS_OK);
        size_t from = FramesHeard();
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        // One frame more than the buffer holds, so it ends and rewinds before the next case plays
        // it again.
        Mix(5);
        EXPECT_EQ(HeardFrames(from, 5), (std::vector<int>{c.left, c.right, c.left, c.right, -c.left, -c.right,
                                                          -c.left, -c.right, 0, 0}))
            << c.volume << " " << c.pan << " " << c.primaryVolume;
    }
    b->Release();
}

TEST_F(Sound, AOneShotBufferStopsAtItsEndAndALoopingOneWraps) {
    IDirectSoundBuffer* once = Make(Pcm(1, 22050, 16), Pcm16({100, 200, 300}));
    IDirectSoundBuffer* loop = Make(Pcm(1, 22050, 16), Pcm16({1, 2}));
    size_t from = FramesHeard();
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Two of the three frames are played, so the one-shot buffer is still running with one to go.
    Mix(2);
    EXPECT_EQ(Status(once), DSBSTATUS_PLAYING);
    EXPECT_EQ(Status(loop), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    Mix(3);
    EXPECT_EQ(Status(once), 0u);
    // The two buffers add up: 100+1, 200+2, 300+1, and then the loop alone with 2 and 1.
    EXPECT_EQ(HeardFrames(from, 5), (std::vector<int>{101, 101, 202, 202, 301, 301, 2, 2, 1, 1}));
    // The finished buffer's cursor is back at the start; the looping one goes on until stopped.
    DWORD play = 99;
    once->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
    ASSERT_EQ(loop->Stop(), DS_OK);
    EXPECT_EQ(Status(loop), 0u);
    from = FramesHeard();
    Mix(2);
    EXPECT_EQ(HeardFrames(from, 2), (std::vector<int>{0, 0, 0, 0}));
    once->Release();
    loop->Release();
}

TEST_F(Sound, PastTheCapturesRoomSoundsMoveOnAsIfTheyWereMixed) {
    // Each case runs twice: once with room in the capture for every frame, so all are mixed, and
    // once with room for 10 frames after a stretch of silence, so the rest are only skipped.
    const LONGLONG room = 10;
    // A captured frame takes 4 bytes in the fixture's 16-bit stereo output.
    const LONGLONG captureFrames = static_cast<LONGLONG>(null::NullDriver::kMaxAudioCapture) / 4;
    struct Case {
        DWORD rate;
        DWORD flags;
        LONGLONG frames;
    };
    // The 30-frame buffer lasts 30 output frames at 22050 Hz, 60 at 11025 Hz and 15 at 44100 Hz.
    // The one-shot cases stop just before or after that end, such as 59 and 61. A loop at the
    // output's rate is at frame 13 after 1000003 frames, the remainder of dividing by 30.
    const Case cases[] = {
        {22050, DSBPLAY_LOOPING, 1000003}, {11025, DSBPLAY_LOOPING, 1000003}, {44100, DSBPLAY_LOOPING, 999},
        {16000, DSBPLAY_LOOPING, 77},      {22050, 0, 29},                    {22050, 0, 500},
        {11025, 0, 59},                    {11025, 0, 61},                    {44100, 0, 16},
    };
    for (const Case& c : cases) {
        std::vector<DWORD> seen[2];
        for (int skipped = 0; skipped < 2; ++skipped) {
            // Emptied before both runs, so the room left is known exactly.
            h.Null().ClearAudioCapture();
            if (skipped) Mix(captureFrames - room);
            const LONGLONG renderedBefore = h.Null().AudioFramesRendered();
            // 30 frames.
            IDirectSoundBuffer* b = Make(Pcm(2, c.rate, 16), Pcm16(std::vector<int>(60, 1000)));
            ASSERT_EQ(b->Play(0, 0, c.flags), DS_OK);
            Mix(c.frames);
            DWORD play = 99;
            ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
            // Status and cursor together must agree between the two runs, whether the frames were
            // mixed or skipped.
            seen[skipped] = {Status(b), play};
            const LONGLONG rendered = h.Null().AudioFramesRendered() - renderedBefore;
            // Proves that the second run really took the shortcut: no more than 10 frames were
            // rendered, however many had passed.
            EXPECT_EQ(rendered, skipped ? std::min(room, c.frames) : c.frames) << c.rate << " " << c.frames;
            b->Release();
        }
        EXPECT_EQ(seen[1], seen[0]) << c.rate << " " << c.flags << " " << c.frames;
    }
}

TEST_F(Sound, PlayAfterStopAndPositionZeroRestartsFromTheStart) {
    IDirectSoundBuffer* b = Make(Pcm(1, 22050, 16), Pcm16({10, 20, 30, 40}));
    size_t from = FramesHeard();
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    Mix(2);
    // Play on a playing buffer goes on where it is.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    Mix(1);
    // Stop alone leaves the cursor where it is; setting it to 0 is what makes the next Play start
    // over.
    ASSERT_EQ(b->Stop(), DS_OK);
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    Mix(5);
    // Three frames before the stop, with the third sample following on from the second Play, then
    // the full four from the start and one of silence.
    EXPECT_EQ(HeardFrames(from, 8),
              (std::vector<int>{10, 10, 20, 20, 30, 30, 10, 10, 20, 20, 30, 30, 40, 40, 0, 0}));
    b->Release();
}

TEST_F(Sound, ElevenKilohertzMonoEightBitIsResampledToTheOutput) {
    // 8-bit samples are unsigned around 128; each is heard twice as long, with the midpoints
    // interpolated and the last one held.
    IDirectSoundBuffer* b = Make(Pcm(1, 11025, 8), {128, 138, 148, 168});
    size_t from = FramesHeard();
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    Mix(10);
    std::vector<int> expected;
    // A sample is widened as (s - 128) * 256, so 138 becomes 2560 and 168 becomes 10240. Midpoints
    // are averages, such as 1280 between 0 and 2560. The last value has no successor and is
    // repeated, and after eight frames the sound is over.
    for (int s : {0, 1280, 2560, 3840, 5120, 7680, 10240, 10240, 0, 0})
        expected.insert(expected.end(), {s, s});
    EXPECT_EQ(HeardFrames(from, 10), expected);
    EXPECT_EQ(Status(b), 0u);
    b->Release();
}

TEST_F(Sound, EverySampleLayoutIsWidenedAndInterpolatedAlike) {
    // Frames at half the output's rate: each is heard twice, the midpoints interpolated and the
    // last one held, then the buffer stops (a buffer holds 4 bytes at least: the 8-bit mono one
    // still plays after five output frames).
    struct Case {
        WAVEFORMATEX format;
        std::vector<uint8_t> data;
        std::vector<int> expected;
        DWORD status;
    };
    const Case cases[] = {
        {Pcm(1, 11025, 16), Pcm16({1000, 2000}), {1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000, 0, 0}, 0},
        {Pcm(2, 11025, 16), Pcm16({1000, -1000, 3000, -3000}),
         {1000, -1000, 2000, -2000, 3000, -3000, 3000, -3000, 0, 0},
         0},
        {Pcm(1, 11025, 8),
         {138, 148, 158, 168},
         {2560, 2560, 3840, 3840, 5120, 5120, 6400, 6400, 7680, 7680},
         DSBSTATUS_PLAYING},
        {Pcm(2, 11025, 8), {138, 118, 148, 108}, {2560, -2560, 3840, -3840, 5120, -5120, 5120, -5120, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        IDirectSoundBuffer* b = Make(c.format, c.data);
        ASSERT_NE(b, nullptr);
        const size_t from = FramesHeard();
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        Mix(5);
        EXPECT_EQ(HeardFrames(from, 5), c.expected) << c.format.nChannels << " x " << c.format.wBitsPerSample;
        // Four 8-bit mono samples last eight output frames, so that case is still playing after
        // five; the others hold two frames and are done after four.
        EXPECT_EQ(Status(b), c.status);
        // Releasing also silences a buffer that is still playing, so its remaining frames are not
        // mixed into the next case.
        b->Release();
    }
}

TEST_F(Sound, BuffersAreSummedAndClipped) {
    IDirectSoundBuffer* a = Make(Pcm(2, 22050, 16), Pcm16({20000, -100, 30000, 5}));
    IDirectSoundBuffer* b = Make(Pcm(2, 22050, 16), Pcm16({20000, 100, -30000, 5}));
    size_t from = FramesHeard();
    a->Play(0, 0, 0);
    b->Play(0, 0, 0);
    Mix(2);
    // 20000 + 20000 is cut to 32767, the 16-bit limit. Clipping applies to the sum: 30000 and
    // -30000 cancel to 0, and 5 and 5 make 10.
    EXPECT_EQ(HeardFrames(from, 2), (std::vector<int>{32767, 0, 0, 10}));
    a->Release();
    b->Release();
}

TEST(DirectSoundMixer, MixesIntoEightBitAndMonoOutputs) {
    Harness h;
    // An 8-bit output keeps the high part of a sample, offset by 128: 1000 gives 3 + 128 = 131 and
    // -1024 gives -4 + 128 = 124. The mono average of 1000 and 3000 is 2000, which is 135 in 8
    // bits, or 0xD0, 0x07 in 16.
    struct Case {
        WAVEFORMATEX output;
        std::vector<uint8_t> expected;
    };
    // A stereo source (1000, 3000) then (-1024, -1024): a mono output hears the average.
    const Case cases[] = {
        {Pcm(2, 22050, 8), {131, 139, 124, 124}},
        {Pcm(1, 22050, 8), {135, 124}},
        {Pcm(1, 22050, 16), {0xD0, 0x07, 0x00, 0xFC}},
    };
    for (const Case& c : cases) {
        IDirectSound* ds = nullptr;
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        DSBUFFERDESC pd = PrimaryDesc();
        IDirectSoundBuffer *primary = nullptr, *b = nullptr;
        ds->CreateSoundBuffer(&pd, &primary, nullptr);
        ASSERT_EQ(primary->SetFormat(&c.output), DS_OK);
        WAVEFORMATEX f = Pcm(2, 22050, 16);
        std::vector<uint8_t> data = Pcm16({1000, 3000, -1024, -1024});
        DSBUFFERDESC sd{kDsBufferDescSize, kGameFlags, static_cast<DWORD>(data.size()), 0, &f};
        ASSERT_EQ(ds->CreateSoundBuffer(&sd, &b, nullptr), DS_OK);
        void *p1, *p2;
        DWORD n1, n2;
        // Eight bytes are the whole buffer, two stereo frames of 16 bits, so they come as one
        // region.
        ASSERT_EQ(b->Lock(0, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
        std::memcpy(p1, data.data(), 8);
        b->Unlock(p1, n1, p2, n2);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        // Two frames at 22050 Hz from the output's opening.
        clock::Advance(h.Null().AudioOpenedAt() + (2 * clock::kFakeFrequency + 22049) / 22050 -
                       clock::FakeNow());
        // No UpdateAudio call is needed, because reading the capture mixes the frames now due.
        EXPECT_EQ(h.Null().AudioCapture(), c.expected);
        b->Release();
        primary->Release();
        ds->Release();
    }
}

TEST(DirectSoundMixer, TheNullHostMixesWhatTheFakeClockHasMadeDue) {
    Harness h;
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // One empty turn of the queue is 1/64 s: 344 frames at 22050 Hz, heard once they are asked for.
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    // The order of these checks matters. Nothing is mixed until AudioCapture is called, and only
    // then does the count rise to 344. The output is still 8-bit stereo here, so a frame takes 2
    // bytes and the capture holds 688.
    EXPECT_EQ(h.Null().AudioFramesMixed(), 0);
    EXPECT_EQ(h.Null().AudioCapture().size(), 2u * (22050 / 64));
    EXPECT_EQ(h.Null().AudioFramesMixed(), 22050 / 64);
    ds->Release();
}

TEST_F(Sound, BuffersOutlivingTheirDirectSoundObjectAreLost) {
    IDirectSoundBuffer* b = Make(Pcm(1, 22050, 16), Pcm16({1, 2, 3, 4}));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The object is released with b still playing; its count reaches 0, so the buffer does not
    // keep it alive.
    SafeRelease(primary);
    EXPECT_EQ(ds->Release(), 0u);
    // Cleared so that TearDown does not release the object a second time.
    ds = nullptr;
    EXPECT_EQ(Status(b), DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
    // Stop and Release still succeed on a lost buffer, while Play reports the loss.
    EXPECT_EQ(b->Stop(), DS_OK);
    EXPECT_EQ(b->Release(), 0u);
}

TEST_F(Sound, ALostBufferCanBeInjected) {
    IDirectSoundBuffer* b = Make(Pcm(1, 22050, 16), Pcm16({1, 2}));
    ArmFault("IDirectSoundBuffer::BufferLost");
    EXPECT_EQ(Status(b), DSBSTATUS_BUFFERLOST);
    // The injected loss is reported once. The next query gives 0, since the buffer was never
    // played.
    EXPECT_EQ(Status(b), 0u);
    b->Release();
}
