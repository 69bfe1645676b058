// Positional voices: volume and pan from the camera, the audible distance, replacement of the
// farthest voice, sources already playing, the failures and their messages, reaping and release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/clock.h"
#include "shell/frame.h"
#include "shell/overlay.h"
#include "tests/platform/sound_world.h"

namespace {

// A sound buffer as a sound's load makes it: 16-bit mono at 22050 Hz, `seconds` long.
IDirectSoundBuffer* Source(double seconds = 1.0) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC d{kDsBufferDescSize, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_LOCSOFTWARE,
                   static_cast<DWORD>(seconds * 22050) * 2, 0, &f};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(g_pDS->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    return b;
}

// The sources of a test, released at its end.
struct Sources {
    std::vector<IDirectSoundBuffer*> list;
    IDirectSoundBuffer* New(double seconds = 1.0) {
        list.push_back(Source(seconds));
        return list.back();
    }
    ~Sources() {
        for (IDirectSoundBuffer* b : list)
            b->Release();
    }
};

int BusyVoices() {
    int n = 0;
    for (const QVoice& v : g_voices)
        n += v.duplicate != nullptr;
    return n;
}

void PlaceCamera(D3DVECTOR at, D3DVECTOR right, D3DVECTOR dir) {
    g_cam.vPosition = at;
    g_cam.vRight = right;
    g_cam.vDir = dir;
}

// Seven sounds straight ahead of the camera at the origin: six at 10 to 60 fill the voices.
void FillAhead(Sources& s) {
    for (int i = 1; i <= 6; ++i) {
        D3DVECTOR p{0, 0, 10.0f * i};
        SOUND3D_StartVoice(s.New(), &p);
    }
    ASSERT_EQ(BusyVoices(), 6);
}

}  // namespace

TEST(Voices, VolumeAndPanComeFromTheSoundsPlaceSeenFromTheCamera) {
    struct Case {
        const char* what;
        D3DVECTOR camera, right, sound;
        bool plays;
        LONG volume, pan;
    };
    const Case cases[] = {
        {"at the camera", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, true, 0, 0},
        {"40 to the right", {0, 0, 0}, {1, 0, 0}, {40, 0, 0}, true, -2500, 1000},
        {"40 to the left", {0, 0, 0}, {1, 0, 0}, {-40, 0, 0}, true, -2500, -1000},
        {"20 ahead", {0, 0, 0}, {1, 0, 0}, {0, 0, 20}, true, -625, 0},
        {"40 to the right of a turned camera", {100, 5, 100}, {0, 0, -1}, {100, 5, 60}, true, -2500, 1000},
        {"30 to the right and 30 ahead", {0, 0, 0}, {1, 0, 0}, {30, 0, 30}, true, -2812, 707},
        {"exactly at 80", {10, 0, 10}, {1, 0, 0}, {10, 80, 10}, true, -10000, 0},
        {"just beyond 80", {10, 0, 10}, {1, 0, 0}, {10, 80.01f, 10}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundWorld w;
        Sources s;
        PlaceCamera(c.camera, c.right, {0, 0, 1});
        SOUND3D_StartVoice(s.New(), &c.sound);
        ASSERT_EQ(BusyVoices(), c.plays ? 1 : 0);
        if (!c.plays) continue;
        const QVoice& v = g_voices[0];
        EXPECT_EQ(SoundWorld::Volume(v.duplicate), c.volume);
        EXPECT_EQ(SoundWorld::Pan(v.duplicate), c.pan);
        EXPECT_EQ(SoundWorld::Status(v.duplicate), DSBSTATUS_PLAYING);
        EXPECT_EQ(v.source, s.list[0]);
        EXPECT_EQ(v.position.x, c.sound.x);
        EXPECT_EQ(v.position.y, c.sound.y);
        EXPECT_EQ(v.position.z, c.sound.z);
        EXPECT_NE(v.duplicate, s.list[0]);
    }
}

TEST(Voices, ASeventhSoundTakesTheFarthestVoiceWhenItIsNearerAtAQuarterOfTheAttenuation) {
    SoundWorld w;
    Sources s;
    FillAhead(s);
    host::ClearTrace();
    D3DVECTOR p{0, 0, 5};
    SOUND3D_StartVoice(s.New(), &p);
    // The voice at 60 is the one replaced: its duplicate destroyed (the allocator may hand its
    // address to the new one), its place taken by the new source at the new position.
    EXPECT_EQ(SoundWorld::Traced("IDirectSoundBuffer destroyed").size(), 1u);
    EXPECT_EQ(g_voices[5].source, s.list[6]);
    EXPECT_EQ(g_voices[5].position.z, 5.0f);
    EXPECT_EQ(SoundWorld::Volume(g_voices[5].duplicate), -9);  // (5/80)^2 x -2500, truncated
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g_voices[i].source, s.list[i]) << i;
}

TEST(Voices, ANewSoundFartherThanEveryBusyVoiceIsDropped) {
    SoundWorld w;
    Sources s;
    FillAhead(s);
    std::vector<IDirectSoundBuffer*> before;
    for (const QVoice& v : g_voices)
        before.push_back(v.duplicate);
    D3DVECTOR p{0, 0, 70};
    SOUND3D_StartVoice(s.New(), &p);
    for (int i = 0; i < kVoiceCount; ++i)
        EXPECT_EQ(g_voices[i].duplicate, before[i]) << i;
    // At the distance of the farthest voice it is taken (not farther is enough).
    D3DVECTOR tie{0, 60, 0};
    SOUND3D_StartVoice(s.New(), &tie);
    EXPECT_EQ(g_voices[5].source, s.list[7]);
}

TEST(Voices, AfterTheCameraMovesEachVoiceIsMeasuredFromItsNewPlaceToWhereTheVoiceStarted) {
    SoundWorld w;
    Sources s;
    FillAhead(s);
    const LONG nearVolume = SoundWorld::Volume(g_voices[0].duplicate);
    EXPECT_EQ(nearVolume, -156);
    // Now the voices lie 45 to 95 away: those at 85 and 95 are beyond hearing. The first of them
    // is taken, not the farthest, by a sound farther than every voice still in hearing.
    PlaceCamera({0, 0, -35}, {1, 0, 0}, {0, 0, 1});
    D3DVECTOR far{0, 0, 45};  // 80 away
    SOUND3D_StartVoice(s.New(), &far);
    EXPECT_EQ(g_voices[4].source, s.list[6]);
    EXPECT_EQ(g_voices[5].source, s.list[5]);
    EXPECT_EQ(SoundWorld::Volume(g_voices[4].duplicate), -2500);
    // The next sound takes the other voice beyond hearing.
    D3DVECTOR next{0, 0, 40};
    SOUND3D_StartVoice(s.New(), &next);
    EXPECT_EQ(g_voices[5].source, s.list[7]);
    // The voices that play keep the volume and pan they started with.
    EXPECT_EQ(SoundWorld::Volume(g_voices[0].duplicate), nearVolume);
    EXPECT_EQ(SoundWorld::Pan(g_voices[0].duplicate), 0);
}

TEST(Voices, WhenEveryVoiceIsAtTheCameraVoiceZeroIsTheOneToTake) {
    SoundWorld w;
    Sources s;
    D3DVECTOR here{0, 0, 0};
    for (int i = 0; i < kVoiceCount; ++i)
        SOUND3D_StartVoice(s.New(), &here);
    SOUND3D_StartVoice(s.New(), &here);
    EXPECT_EQ(g_voices[0].source, s.list[6]);
    D3DVECTOR away{0, 0, 1};
    SOUND3D_StartVoice(s.New(), &away);
    EXPECT_EQ(g_voices[0].source, s.list[6]);
    for (int i = 1; i < kVoiceCount; ++i)
        EXPECT_EQ(g_voices[i].source, s.list[i]) << i;
}

TEST(Voices, PlayLeavesASourceThatAVoiceHoldsEvenStoppedAndStartVoiceAddsASecond) {
    SoundWorld w;
    Sources s;
    IDirectSoundBuffer* shortSound = s.New(0.05);
    D3DVECTOR p{0, 0, 10};
    SOUND3D_Play(shortSound, &p);
    ASSERT_EQ(BusyVoices(), 1);
    SOUND3D_Play(shortSound, &p);
    EXPECT_EQ(BusyVoices(), 1);
    // Its duplicate has played out, but no frame has reaped the voice yet.
    SoundWorld::Wait(0.1);
    EXPECT_EQ(SoundWorld::Status(g_voices[0].duplicate), 0u);
    SOUND3D_Play(shortSound, &p);
    EXPECT_EQ(BusyVoices(), 1);
    SOUND3D_StartVoice(shortSound, &p);
    EXPECT_EQ(BusyVoices(), 2);
    EXPECT_EQ(g_voices[1].source, shortSound);
    // Another source plays through Play.
    SOUND3D_Play(s.New(), &p);
    EXPECT_EQ(BusyVoices(), 3);
}

TEST(Voices, ASourceWhoseStatusFailsOrIsLostStartsNothing) {
    for (const char* fault : {"IDirectSoundBuffer::GetStatus", "IDirectSoundBuffer::BufferLost"}) {
        SCOPED_TRACE(fault);
        SoundWorld w;
        Sources s;
        IDirectSoundBuffer* b = s.New();
        D3DVECTOR p{0, 0, 10};
        host::ArmFault(fault);
        SOUND3D_StartVoice(b, &p);
        EXPECT_EQ(BusyVoices(), 0);
        SOUND3D_StartVoice(nullptr, &p);
        EXPECT_EQ(BusyVoices(), 0);
        EXPECT_EQ(g_msgMiddleTime, 0.0f);
    }
}

TEST(Voices, AFailedDuplicateOrPlayShowsItsMessageAndLeavesTheVoiceEmpty) {
    struct Case {
        const char* fault;
        bool replacing;
        const char* text;
    };
    const Case cases[] = {
        {"IDirectSound::DuplicateSoundBuffer", false, "No SND Dup!"},
        {"IDirectSoundBuffer::Play", false, "No SND Play!"},
        {"IDirectSound::DuplicateSoundBuffer", true, "No SND Dup2!"},
        {"IDirectSoundBuffer::Play", true, "No SND Play2!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SoundWorld w;
        Sources s;
        g_msgMiddleTime = 0;
        g_msgMiddle[0] = '\0';
        if (c.replacing) FillAhead(s);
        const int busy = BusyVoices();
        D3DVECTOR p{0, 0, 5};
        host::ArmFault(c.fault);
        SOUND3D_StartVoice(s.New(), &p);
        EXPECT_STREQ(g_msgMiddle, c.text);
        EXPECT_EQ(g_msgMiddleTime, 0.2f);
        const int slot = c.replacing ? 5 : 0;
        EXPECT_EQ(g_voices[slot].duplicate, nullptr);
        EXPECT_EQ(g_voices[slot].source, nullptr);
        EXPECT_EQ(BusyVoices(), c.replacing ? busy - 1 : 0);
    }
}

TEST(Voices, WithoutDirectSoundNothingPlaysAndNoMessageShows) {
    SoundWorld w;
    Sources s;
    IDirectSoundBuffer* b = s.New();
    IDirectSound* ds = g_pDS;
    g_pDS = nullptr;
    g_msgMiddleTime = 0;
    D3DVECTOR p{0, 0, 10};
    SOUND3D_StartVoice(b, &p);
    SOUND3D_Play(b, &p);
    EXPECT_EQ(BusyVoices(), 0);
    EXPECT_EQ(g_msgMiddleTime, 0.0f);
    g_pDS = ds;
}

TEST(Voices, TheFrameFreesStoppedVoicesAndReleaseStopsAndReleasesAllSix) {
    SoundWorld w;
    Sources s;
    D3DVECTOR p{0, 0, 10};
    SOUND3D_StartVoice(s.New(0.05), &p);
    SOUND3D_StartVoice(s.New(2.0), &p);
    SOUND3D_StartVoice(s.New(2.0), &p);
    SoundWorld::Wait(0.1);
    // Only the frame's first steps run while it is paused.
    g_bPaused = 1;
    host::ArmFault("IDirectSoundBuffer::GetStatus", 2);  // the third voice cannot say
    GameFrame();
    EXPECT_EQ(g_voices[0].duplicate, nullptr);
    EXPECT_EQ(g_voices[0].source, nullptr);
    EXPECT_NE(g_voices[1].duplicate, nullptr);
    EXPECT_EQ(g_voices[2].duplicate, nullptr);
    g_bPaused = 0;
    FillAhead(s);
    host::ClearTrace();
    SOUND3D_Release();
    EXPECT_EQ(SoundWorld::Traced("IDirectSoundBuffer destroyed").size(), 6u);
    EXPECT_EQ(BusyVoices(), 0);
    for (const QVoice& v : g_voices)
        EXPECT_EQ(v.source, nullptr);
}
