// QSound: a sound effect of the archive (kind 2), a WAV image in its own DirectSound buffer that
// every player of the sound shares; and the event sounds loaded at game start.
//
// Record: the base record (name and second string), a u32 value, then the WAV image in its
// canonical 44-byte layout, read at fixed offsets from the start of the image (no chunk is
// searched for):
//
//     0 "RIFF"   4 RIFF size   8 "WAVE"   12 "fmt "   16 format size (16)
//     20 u16 tag   22 u16 channels   24 u32 rate   28 u32 bytes per second (recomputed)
//     32 u16 block align   34 u16 bits   36 "data"   40 u32 data size   44 the samples
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QFile;

// The numbers of a WAV image's fixed header that the buffer is made from.
struct QWavHeader {
    WORD tag = 0;
    WORD channels = 0;
    DWORD rate = 0;
    DWORD bytesPerSec = 0;
    WORD blockAlign = 0;
    WORD bits = 0;
    DWORD dataSize = 0;
};
constexpr DWORD kWavHeaderSize = 44;

// Reads the header of the WAV image at the file's position and moves behind it; 0, or -1 (the
// position unchanged) when the file holds fewer than the header's bytes or fewer samples than
// the data size names.
int ReadWavHeader(QFile& file, QWavHeader* header);

class QSound : public QResource {
public:
    static constexpr DWORD kKind = KIND_SOUND;

    int Init() override;
    // Logs "Release SOUND : %s", releases the buffer and clears the base's strings.
    void Release() override;
    ~QSound() override;
    // Without DirectSound: 1 at once, no buffer and nothing read. Otherwise the base record, the
    // value and the buffer made and filled from the WAV image; 1, or 0 at the first failure.
    int Load(KdfRecord& rec) override;
    // Plays the sound once from its start with this volume and pan (hundredths of a decibel);
    // the buffer's Play result, or 0 without DirectSound or buffer.
    HRESULT Play(LONG volume, LONG pan);

    DWORD value = 0;                       // read from the record, not used by the sound code
    IDirectSoundBuffer* buffer = nullptr;  // owned; null without DirectSound

private:
    int MakeBuffer(const QWavHeader& h);
    int FillBuffer(const BYTE* samples, DWORD size);
};

// The event sounds, in their fixed order.
constexpr int kEventSoundCount = 21;
constexpr int EVSND_BUILDING_READY = 1;
constexpr int EVSND_BRING_IT_ON = 4;  // the three voice lines of a unit under fire
constexpr int EVSND_TOUGH_GUY = 5;
constexpr int EVSND_SNARL = 6;
constexpr int EVSND_GETTING_ASS_KICKED = 7;  // the losing check's warning
constexpr int EVSND_BUILDING_CAPTURED = 17;
constexpr int EVSND_UNIT_RESCUED = 18;
constexpr int EVSND_NOT_ENOUGH_MAJIK = 20;
extern QSound* g_evSounds[kEventSoundCount];
// Their archive names, in the order of g_evSounds.
extern const char* const kEventSoundNames[kEventSoundCount];

// Loads the event sounds from the game archive (a missing one leaves its entry null); 1.
int EVSOUND_Init();
// The sounds belong to the archive: nothing to release here.
void EVSOUND_Release();
// Plays an event sound (null plays nothing) unless it is already playing.
void EVSOUND_Play(QSound* sound);
