/*
 * Loads archive sounds into DirectSound buffers and plays them, among them the event sounds kept
 * in g_evSounds. QSound::Load reads the base record and the value, takes the WAV header through
 * ReadWavHeader, and then has MakeBuffer create a buffer of the data size and FillBuffer copy the
 * samples in. Play restarts that single buffer, whereas EVSOUND_Play leaves a sound that is still
 * running alone. Without g_pDS loading still succeeds, but there is no buffer and playing does
 * nothing.
 */
#include "platform/sound.h"

#include <cstdio>
#include <cstring>

#include "objects/archive.h"
#include "objects/le_fields.h"
#include "objects/mapped_file.h"
#include "shell/log.h"
#include "shell/startup_sound.h"

QSound* g_evSounds[kEventSoundCount];

const char* const kEventSoundNames[kEventSoundCount] = {
    "SNDEvUnitReady",        "SNDEvBuildingReady",     "SNDEvImOutOfAmmo",        "SNDEvLowOnAmmo",
    "SNDEvBringItOn",        "SNDEvToughGuy",          "SNDEvSnarl",              "SNDEvGettingAssKicked",
    "SNDEvNeedHelpHere",     "SNDEvBuildingsUnderAttack", "SNDEvLowOnFood",       "SNDEvLowOnMetal",
    "SNDEvLowOnGold",        "SNDEvLowOnMajik",        "SNDEvLowOnLumber",        "SNDEvPrimaryComplete",
    "SNDEvSecondaryComplete", "SNDEvBuildingCaptured", "SNDEvUnitRescued",        "SNDEvRForce",
    "SNDEvNotEnoughMajik"};

namespace {

// The buffer's description: volume and pan control, mixed in software.
constexpr DWORD kSoundBufferFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_LOCSOFTWARE;

void LogCutShort(const char* name) {
    char line[kResourceStringSize + 64];
    std::snprintf(line, sizeof line, "QSound Load FAILED: the WAV image of %s is cut short", name ? name : "");
    Log(line);
}

}  // namespace

// Peek leaves the position where it is, so both -1 exits come before the file has moved; only the
// closing Seek steps over the 44 bytes.
int ReadWavHeader(QFile& file, QWavHeader* h) {
    // Records carry no length: the image must lie inside what the data file still holds.
    const DWORD left = file.Remaining();
    BYTE b[kWavHeaderSize];
    if (left < kWavHeaderSize || file.Peek(b, kWavHeaderSize) != 0) return -1;
    h->tag = GetU16(b + 20);
    h->channels = GetU16(b + 22);
    h->rate = GetU32(b + 24);
    h->bytesPerSec = GetU32(b + 28);
    h->blockAlign = GetU16(b + 32);
    h->bits = GetU16(b + 34);
    h->dataSize = GetU32(b + 40);
    // At least 44 bytes are left here, so the subtraction cannot wrap. With 1000 bytes left, a
    // data size of up to 956 passes.
    if (h->dataSize > left - kWavHeaderSize) return -1;
    return file.Seek(static_cast<LONG>(kWavHeaderSize), 1);
}

int QSound::Init() {
    if (QResource::Init() != 1) return 0;
    buffer = nullptr;
    return 1;
}

void QSound::Release() {
    // The line is built before the base's Release, which clears the name it prints.
    char line[kResourceStringSize + 24];
    // A sound loaded without DirectSound never read its name.
    std::snprintf(line, sizeof line, "Release SOUND : %s", name ? name : "");
    Log(line);
    if (buffer) buffer->Release();
    // Cleared so that the destructor does not release the same buffer again.
    buffer = nullptr;
    QResource::Release();
}

QSound::~QSound() {
    if (buffer) buffer->Release();
}

int QSound::MakeBuffer(const QWavHeader& h) {
    WAVEFORMATEX wf;
    std::memset(&wf, 0, sizeof wf);
    // Every image is played as PCM; the DirectSound object refuses what it cannot play.
    wf.wFormatTag = WAVE_FORMAT_PCM;
    // Any count above 1 plays as stereo, and 0 or 1 as mono.
    wf.nChannels = h.channels > 1 ? 2 : 1;
    wf.nSamplesPerSec = h.rate;
    wf.nBlockAlign = h.blockAlign;
    wf.wBitsPerSample = h.bits;
    // Worked out from block align and rate, not taken from the header's own figure: 4 bytes at
    // 22050 Hz give 88200.
    wf.nAvgBytesPerSec = static_cast<DWORD>(h.blockAlign) * h.rate;
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = kDsBufferDescSize;
    desc.dwFlags = kSoundBufferFlags;
    desc.dwBufferBytes = h.dataSize;
    desc.lpwfxFormat = &wf;
    if (FAILED(g_pDS->CreateSoundBuffer(&desc, &buffer, nullptr))) {
        buffer = nullptr;
        return 0;
    }
    return 1;
}

// The samples go in from the write cursor: into the first locked part, the rest into the second.
int QSound::FillBuffer(const BYTE* samples, DWORD size) {
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (FAILED(buffer->Lock(0, size, &part1, &bytes1, &part2, &bytes2, DSBLOCK_FROMWRITECURSOR))) return 0;
    std::memcpy(part1, samples, bytes1);
    // A locked range that wraps round the end of the buffer comes back in two parts. Of 1000 bytes
    // with 600 in the first part, the last 400 are copied from samples + 600.
    if (part2 && bytes2) std::memcpy(part2, samples + bytes1, bytes2);
    buffer->Unlock(part1, bytes1, part2, bytes2);
    return 1;
}

int QSound::Load(KdfRecord& rec) {
    buffer = nullptr;
    if (!g_pDS) return 1;
    if (QResource::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    if (f.ReadU32(&value) != 0) return 0;
    QWavHeader h;
    if (ReadWavHeader(f, &h) != 0) {
        LogCutShort(name);
        return 0;
    }
    // ReadWavHeader has moved the cursor to the first sample. Making and filling the buffer do not
    // move the file, so the Seek below has to step over the samples.
    const BYTE* samples = f.cursor;
    if (!MakeBuffer(h)) return 0;
    // On failure the buffer stays set, and Release or the destructor frees it.
    if (!FillBuffer(samples, h.dataSize)) return 0;
    f.Seek(static_cast<LONG>(h.dataSize), 1);
    buffer->Stop();
    // DirectSound volumes are attenuations: 0 is full volume, and pan 0 is the centre.
    buffer->SetVolume(0);
    buffer->SetPan(0);
    buffer->SetCurrentPosition(0);
    return 1;
}

// Playing a DirectSound buffer that is already running does not restart it, hence the stop and the
// rewind first.
HRESULT QSound::Play(LONG volume, LONG pan) {
    if (!g_pDS || !buffer) return 0;
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    buffer->SetVolume(volume);
    buffer->SetPan(pan);
    return buffer->Play(0, 0, 0);
}

int EVSOUND_Init() {
    Trace("EVSOUND_Init()");
    for (int i = 0; i < kEventSoundCount; ++i)
        g_evSounds[i] = LoadSystemResource<QSound>(kEventSoundNames[i]);
    return 1;
}

void EVSOUND_Release() {
    Trace("EVSOUND_Release()");
}

void EVSOUND_Play(QSound* sound) {
    Trace("EVSOUND_Play(%s)", sound && sound->name ? sound->name : "null");
    if (!sound || !g_pDS || !sound->buffer) return;
    DWORD status = 0;
    // A failed status query is treated like a sound that is still playing: nothing is started.
    if (FAILED(sound->buffer->GetStatus(&status)) || (status & DSBSTATUS_PLAYING)) return;
    sound->Play(0, 0);
}
