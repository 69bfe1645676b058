// What the game's sound reader needs outside the game (for the data builder's checks and
// "mrxdata sound"): a DirectSound object in g_pDS on the host's audio output, at the normal
// cooperative level. A process that has one already keeps its own; one made here goes at the end.
#pragma once

#include "host/api.h"
#include "shell/startup_sound.h"

struct SoundDevice {
    IDirectSound* made = nullptr;

    SoundDevice() {
        if (g_pDS) return;
        if (FAILED(DirectSoundCreate(nullptr, &made, nullptr))) {
            made = nullptr;
            return;
        }
        if (FAILED(made->SetCooperativeLevel(nullptr, DSSCL_NORMAL))) {
            SafeRelease(made);
            return;
        }
        g_pDS = made;
    }
    ~SoundDevice() {
        if (!made) return;
        g_pDS = nullptr;
        SafeRelease(made);
    }
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;
};
