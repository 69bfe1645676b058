// DirectSound: the sound drivers of the machine, the DirectSound object, the primary buffer that
// sets the output format and the master volume, secondary buffers holding PCM samples, and
// duplicates that share a buffer's samples with their own play state, volume and pan.
//
// Every buffer is mixed in software into the primary buffer's format: 8- or 16-bit PCM, mono or
// stereo, at any rate, resampled by linear interpolation. Volume and pan are attenuations in
// hundredths of a decibel (amplitude 10^(value / 2000), -10000 silent); a positive pan attenuates
// the left channel by its value, a negative one the right channel. The primary buffer's volume
// applies to everything. A buffer that reaches its end stops unless it plays looping.
//
// The mixer runs on the driver's audio output: on the SDL host the device pulls samples on its
// own thread; on the null host the samples due by the fake clock are mixed whenever a sound call
// looks at the state (and at every empty turn of the message queue), and captured for tests.
#pragma once

#include "host/core.h"

namespace host {

// ---------------------------------------------------------------------------------------------
// Result codes

constexpr HRESULT MakeDsResult(uint32_t code) {
    return MakeResult(0x88780000u | code);
}

constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DSERR_NOAGGREGATION = MakeResult(0x80040110u);
constexpr HRESULT DSERR_ALLOCATED = MakeDsResult(10);
constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeDsResult(30);
constexpr HRESULT DSERR_INVALIDCALL = MakeDsResult(50);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeDsResult(70);
constexpr HRESULT DSERR_BADFORMAT = MakeDsResult(100);
constexpr HRESULT DSERR_NODRIVER = MakeDsResult(120);
constexpr HRESULT DSERR_ALREADYINITIALIZED = MakeDsResult(130);
constexpr HRESULT DSERR_BUFFERLOST = MakeDsResult(150);
constexpr HRESULT DSERR_OTHERAPPHASPRIO = MakeDsResult(160);
constexpr HRESULT DSERR_UNINITIALIZED = MakeDsResult(170);

// ---------------------------------------------------------------------------------------------
// Formats and descriptions

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
using LPWAVEFORMATEX = WAVEFORMATEX*;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;

// The buffer description. The game fills dwSize with 20, the record's size on the machine the
// game was written for; the host's own size (with an 8-byte pointer) is accepted as well.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
constexpr DWORD kDsBufferDescSize = 20;

// Sizes and rates a secondary buffer may have.
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 100000;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// ---------------------------------------------------------------------------------------------
// Interfaces

class IDirectSoundBuffer : public IUnknown {
public:
    // Primary buffer only: the output format (cooperative level DSSCL_PRIORITY or above).
    // Fault point "IDirectSoundBuffer::SetFormat".
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    // Starts playing from the current position; DSBPLAY_LOOPING wraps at the end (the primary
    // buffer must be played looping). Both reserved arguments are 0.
    // Fault point "IDirectSoundBuffer::Play".
    virtual HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) = 0;
    // Stops; the position stays where the mixer had got to.
    virtual HRESULT Stop() = 0;
    // Hundredths of a decibel, DSBVOLUME_MIN..DSBVOLUME_MAX (needs DSBCAPS_CTRLVOLUME).
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    // Hundredths of a decibel, DSBPAN_LEFT..DSBPAN_RIGHT (needs DSBCAPS_CTRLPAN).
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    // DSBSTATUS_PLAYING, DSBSTATUS_LOOPING, DSBSTATUS_BUFFERLOST (the DirectSound object is
    // gone). Fault points "IDirectSoundBuffer::GetStatus" (the call fails) and
    // "IDirectSoundBuffer::BufferLost" (the buffer reports itself lost).
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // Gives the caller `bytes` bytes from `offset` (or from the write cursor, or the whole
    // buffer) as one or two regions: the second starts at offset 0 when the range wraps.
    // Secondary buffers only. Fault point "IDirectSoundBuffer::Lock".
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                         DWORD flags) = 0;
    // Hands the regions of a Lock back; the bytes written take effect here.
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
    // Byte offsets of the play and the write cursor (the write cursor is the play cursor: the
    // mixer reads the samples only when it mixes them).
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    // Moves the play cursor to a byte offset (rounded down to a whole sample frame).
    virtual HRESULT SetCurrentPosition(DWORD offset) = 0;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

class IDirectSound : public IUnknown {
public:
    // A primary buffer (DSBCAPS_PRIMARYBUFFER, size 0, no format; asking again gives the same
    // buffer) or a secondary buffer of dwBufferBytes bytes in its PCM format. Needs a
    // cooperative level. Fault point "IDirectSound::CreateSoundBuffer".
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                      IUnknown* outer) = 0;
    // A new buffer on the same samples, stopped at position 0, with the original's volume and
    // pan. Fault point "IDirectSound::DuplicateSoundBuffer".
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) = 0;
    // Fault point "IDirectSound::SetCooperativeLevel".
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD level) = 0;
    // Fault point "IDirectSound::Compact".
    virtual HRESULT Compact() = 0;
};
using LPDIRECTSOUND = IDirectSound*;

// Called once per sound driver: no GUID for the primary driver. Return TRUE to go on.
using LPDSENUMCALLBACKA = BOOL (*)(GUID* guid, const char* description, const char* module, void* context);

// The drivers of host::machine::Sound(), in order. Fault point "DirectSoundEnumerateA".
HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context);
// No GUID (or GUID_NULL) for the primary driver, else the GUID of one of the machine's drivers.
// One DirectSound object at a time owns the audio output. Fault point "DirectSoundCreate".
HRESULT DirectSoundCreate(const GUID* guid, IDirectSound** ds, IUnknown* outer);

namespace dsound {
// For the testkit: the write cursor (which is also the play cursor) of the next secondary buffer
// made starts at this byte offset, rounded down to a whole frame, instead of 0. It holds for that
// one buffer; an offset at or beyond the buffer's size leaves the cursor at 0.
void StartNextWriteCursorAt(DWORD offset);
}  // namespace dsound

}  // namespace host
