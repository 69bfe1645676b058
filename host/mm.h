// The multimedia functions: the MIDI output devices of the machine, PlaySound and the media
// control interface's CD-audio device, a virtual drive. The multimedia clock (timeGetTime) is the
// clock module's.
//
// PlaySound plays a PCM WAV file (8 or 16 bits, mono or stereo, at any rate; read with the CD
// tracks' checks) once through the audio output, beside DirectSound and at full volume like the
// CD. A new sound replaces the one playing; PlaySound of no sound stops it.
//
// The drive's disc is the folder named by MURROX_CD: TRACKnn.WAV (nn 01..99, any letter case) is
// audio track nn, a PCM WAV file of 8 or 16 bits, mono or stereo, at any rate; the track count is
// the highest nn present, and a lower number without a readable file is a data track of length
// 0. Without MURROX_CD there is no drive (the open fails); a folder without track files holds no
// disc (the track count query fails). Tests describe discs in code instead (host::cd below).
//
// One track plays at a time, from its mapped file into the audio output at full volume, beside
// and independent of DirectSound (host/audio_output.h). A play ends when the host clock has
// advanced by its length; its MM_MCINOTIFY (MCI_NOTIFY_SUCCESSFUL, the device id) is posted to
// the callback window at the next message retrieval. A new play supersedes the one before;
// MCI_STOP and MCI_CLOSE abort it. Device ids start at 1 and are never used again; a closed id
// refuses every command.
//
// Fault points "mciSendCommandA:MCI_OPEN", "mciSendCommandA:MCI_STATUS", "mciSendCommandA:MCI_SET"
// and "mciSendCommandA:MCI_PLAY".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/core.h"

namespace host {

using MMRESULT = UINT;
using MMVERSION = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

constexpr WORD MOD_MIDIPORT = 1;
constexpr WORD MOD_SYNTH = 2;
constexpr WORD MOD_SQSYNTH = 3;
constexpr WORD MOD_FMSYNTH = 4;
constexpr WORD MOD_MAPPER = 5;
constexpr WORD MOD_WAVETABLE = 6;
constexpr WORD MOD_SWSYNTH = 7;

constexpr DWORD MIDICAPS_VOLUME = 0x0001;
constexpr DWORD MIDICAPS_LRVOLUME = 0x0002;
constexpr DWORD MIDICAPS_CACHE = 0x0004;
constexpr DWORD MIDICAPS_STREAM = 0x0008;

constexpr int MAXPNAMELEN = 32;

struct MIDIOUTCAPSA {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    char szPname[MAXPNAMELEN];
    WORD wTechnology;
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};
using LPMIDIOUTCAPSA = MIDIOUTCAPSA*;

// The number of MIDI output devices of host::machine::Sound().
UINT midiOutGetNumDevs();
// The capabilities of device `id` (0 .. count - 1); the name is cut to 31 characters. Fills at
// most `size` bytes of `caps`. Fault point "midiOutGetDevCapsA" (MMSYSERR_NODRIVER).
MMRESULT midiOutGetDevCapsA(uintptr_t id, MIDIOUTCAPSA* caps, UINT size);

// ---------------------------------------------------------------------------------------------
// PlaySound

using HMODULE = HINSTANCE;

constexpr DWORD SND_SYNC = 0x00000000;       // returns when the sound has played
constexpr DWORD SND_ASYNC = 0x00000001;      // returns at once, the sound plays on
constexpr DWORD SND_NODEFAULT = 0x00000002;  // no default sound in place of one that cannot play
constexpr DWORD SND_NOWAIT = 0x00002000;     // does not wait for a busy output
constexpr DWORD SND_FILENAME = 0x00020000;   // the sound is a file's path

// Plays the WAV file `sound` (with SND_FILENAME; no other kind of sound is offered) and answers
// TRUE; FALSE, playing nothing, for a file that cannot be read or is no such WAV, or when the
// audio output cannot be opened. A null sound stops the sound playing and answers TRUE. Without
// SND_ASYNC the call returns after the sound's length (the host clock, fake or real). No default
// sound ever plays in place of a failed one.
BOOL PlaySoundA(const char* sound, HMODULE module, DWORD flags);
inline BOOL PlaySound(const char* sound, HMODULE module, DWORD flags) {
    return PlaySoundA(sound, module, flags);
}

namespace wav {
// Whether a sound of PlaySound is playing (tests).
bool Playing();
// Nothing plays and the output is let go (tests).
void Reset();
}  // namespace wav

// ---------------------------------------------------------------------------------------------
// The media control interface

using MCIERROR = DWORD;
using MCIDEVICEID = UINT;

constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_SET = 0x080D;
constexpr UINT MCI_STATUS = 0x0814;

constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
constexpr DWORD MCI_TRACK = 0x00000010;
constexpr DWORD MCI_OPEN_TYPE_ID = 0x00001000;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400;

constexpr DWORD MCI_STATUS_LENGTH = 0x00000001;
constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 0x00000003;

constexpr DWORD MCI_FORMAT_MSF = 2;
constexpr DWORD MCI_FORMAT_TMSF = 10;
constexpr DWORD MCI_DEVTYPE_CD_AUDIO = 516;

constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
constexpr MCIERROR MCIERR_HARDWARE = MCIERR_BASE + 6;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
constexpr MCIERROR MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 37;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;

// Positions: minute, second and frame (75 a second) in the low three bytes; in TMSF the track
// comes first.
constexpr DWORD MCI_MAKE_MSF(BYTE m, BYTE s, BYTE f) {
    return static_cast<DWORD>(m) | (static_cast<DWORD>(s) << 8) | (static_cast<DWORD>(f) << 16);
}
constexpr DWORD MCI_MAKE_TMSF(BYTE t, BYTE m, BYTE s, BYTE f) {
    return static_cast<DWORD>(t) | (static_cast<DWORD>(m) << 8) | (static_cast<DWORD>(s) << 16) |
           (static_cast<DWORD>(f) << 24);
}
constexpr BYTE MCI_MSF_MINUTE(DWORD msf) { return static_cast<BYTE>(msf); }
constexpr BYTE MCI_MSF_SECOND(DWORD msf) { return static_cast<BYTE>(msf >> 8); }
constexpr BYTE MCI_MSF_FRAME(DWORD msf) { return static_cast<BYTE>(msf >> 16); }
constexpr BYTE MCI_TMSF_TRACK(DWORD tmsf) { return static_cast<BYTE>(tmsf); }
constexpr BYTE MCI_TMSF_MINUTE(DWORD tmsf) { return static_cast<BYTE>(tmsf >> 8); }
constexpr BYTE MCI_TMSF_SECOND(DWORD tmsf) { return static_cast<BYTE>(tmsf >> 16); }
constexpr BYTE MCI_TMSF_FRAME(DWORD tmsf) { return static_cast<BYTE>(tmsf >> 24); }

struct MCI_GENERIC_PARMS {
    uintptr_t dwCallback;
};

struct MCI_OPEN_PARMSA {
    uintptr_t dwCallback;
    MCIDEVICEID wDeviceID;
    const char* lpstrDeviceType;  // with MCI_OPEN_TYPE_ID: the device type as a number
    const char* lpstrElementName;
    const char* lpstrAlias;
};

struct MCI_STATUS_PARMS {
    uintptr_t dwCallback;
    uintptr_t dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};

struct MCI_SET_PARMS {
    uintptr_t dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};

struct MCI_PLAY_PARMS {
    uintptr_t dwCallback;  // the window that gets MM_MCINOTIFY
    DWORD dwFrom;
    DWORD dwTo;
};

// Sends a command to a device (0 for MCI_OPEN); 0 when it was carried out.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, uintptr_t flags, uintptr_t params);

// ---------------------------------------------------------------------------------------------
// The virtual drive's controls (tests and the host itself).

namespace cd {

// One track of a disc described in code: its length in frames of 1/75 s, and its samples or none
// (a data track, or an audio track that plays silence).
struct TrackSpec {
    DWORD frames;
    std::vector<int16_t> samples;  // stereo 22050 Hz frames, may be empty
};

// Replaces the drive's disc by one described in code (MURROX_CD is then not looked at).
void InsertDisc(const std::vector<TrackSpec>& tracks);
// No drive at all, whatever MURROX_CD says.
void RemoveDrive();
// Back to the drive of MURROX_CD, with nothing open, no play, ids from 1, no record.
void Reset();
// The commands the drive received, one line each ("open cdaudio = 1", "status 1 tracks = 3",
// "status 1 length 2 = 0:2:0", "set 1 tmsf", "play 1 7:0:0:0 to 7:0:2:0 notify", "stop 1",
// "close 1"; a refused command ends with " refused").
const std::vector<std::string>& Commands();
void ClearCommands();
// The play under way: its device (0: none) and its CD track (1..99).
MCIDEVICEID PlayingDevice();
int PlayingTrack();
// Posts the notification of a play that has reached its end. The message retrieval calls it.
void Poll();

}  // namespace cd

}  // namespace host
