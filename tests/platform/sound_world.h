// The world of the sound tests: DirectSound on the null host as the start-up makes it (exclusive,
// a looping 22050 Hz 16-bit stereo primary buffer at a volume of the test's choice), an archive
// of sounds that the writers built, opened in g_kdf, and the camera at the origin looking along
// +z with its right axis +x.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "shell/startup_sound.h"
#include "tools/writers/kdf_writer.h"
#include "tools/writers/sound_writer.h"

struct SoundWorld {
    host::testkit::Harness h;

    explicit SoundWorld(LONG primaryVolume = 0) {
        g_cam.Init();
        SOUND3D_Init();
        if (DirectSoundCreate(nullptr, &g_pDS, nullptr) != DS_OK) return;
        g_pDS->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
        DSBUFFERDESC desc{kDsBufferDescSize, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
        if (g_pDS->CreateSoundBuffer(&desc, &g_pDSPrimary, nullptr) != DS_OK) return;
        WAVEFORMATEX wf{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
        g_pDSPrimary->SetFormat(&wf);
        g_pDSPrimary->Play(0, 0, DSBPLAY_LOOPING);
        g_pDSPrimary->SetVolume(primaryVolume);
    }
    ~SoundWorld() {
        SOUND3D_Release();
        g_kdf.Reset();
        SafeRelease(g_pDSPrimary);
        SafeRelease(g_pDS);
        for (QSound*& s : g_evSounds)
            s = nullptr;
    }
    SoundWorld(const SoundWorld&) = delete;
    SoundWorld& operator=(const SoundWorld&) = delete;

    bool Open(const KdfWriter& w) { return w.Write("sounds") && g_kdf.Open("sounds") == 1; }
    // Writes an archive of one sound under the id and loads it; null when it does not load.
    QSound* LoadOne(const ByteWriter& record, LONG id = 7, const std::string& name = "SNDTest") {
        KdfWriter w;
        w.Add(id, KIND_SOUND, name, "", record);
        if (!Open(w)) return nullptr;
        return dynamic_cast<QSound*>(g_kdf.LoadObject(id, 1));
    }

    // Lets the null host's fake clock run on; the mixer catches up at the next sound call.
    static void Wait(double seconds) { host::clock::AdvanceSeconds(seconds); }
    // The bytes a buffer holds now.
    static std::string Contents(IDirectSoundBuffer* b) {
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER) != DS_OK) return "";
        std::string bytes(static_cast<const char*>(p1), n1);
        b->Unlock(p1, 0, p2, 0);
        return bytes;
    }
    static DWORD Status(IDirectSoundBuffer* b) {
        DWORD s = 0xFFFFFFFF;
        b->GetStatus(&s);
        return s;
    }
    static DWORD Position(IDirectSoundBuffer* b) {
        DWORD play = 0xFFFFFFFF, write = 0;
        b->GetCurrentPosition(&play, &write);
        return play;
    }
    static LONG Volume(IDirectSoundBuffer* b) {
        LONG v = 1;
        b->GetVolume(&v);
        return v;
    }
    static LONG Pan(IDirectSoundBuffer* b) {
        LONG p = 1;
        b->GetPan(&p);
        return p;
    }
    // The trace lines that begin with the prefix.
    static std::vector<std::string> Traced(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& l : host::TraceLines())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    bool Logged(const std::string& text) const {
        return h.FileExists("MRXLOG.TXT") && h.ReadFile("MRXLOG.TXT").find(text) != std::string::npos;
    }
};
