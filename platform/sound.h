// QSound: a sound effect of the archive (kind 2), a WAV image in its own DirectSound buffer that
// every player of the sound shares; and the event sounds loaded at game start.
//
// This form reads the record's base part and its value and holds the buffer; making the buffer
// from the WAV image joins it later in this file.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QSound : public QResource {
public:
    static constexpr DWORD kKind = KIND_SOUND;

    int Init() override;
    void Release() override;
    ~QSound() override;
    int Load(KdfRecord& rec) override;

    DWORD value = 0;                       // read from the record, not used by the sound code
    IDirectSoundBuffer* buffer = nullptr;  // owned; null without DirectSound
};

// The event sounds, in their fixed order.
constexpr int kEventSoundCount = 21;
constexpr int EVSND_BRING_IT_ON = 4;  // the three voice lines of a unit under fire
constexpr int EVSND_TOUGH_GUY = 5;
constexpr int EVSND_SNARL = 6;
constexpr int EVSND_GETTING_ASS_KICKED = 7;  // the losing check's warning
extern QSound* g_evSounds[kEventSoundCount];

// Loads the event sounds; 1.
int EVSOUND_Init();
// The sounds belong to the archive: nothing to release here.
void EVSOUND_Release();
// Plays an event sound (null plays nothing) unless it is already playing.
void EVSOUND_Play(QSound* sound);
