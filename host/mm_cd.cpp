// The virtual CD drive behind mciSendCommandA: devices, the disc, the one play at a time with its
// notification, and the track's samples as the audio output's second source.
#include <algorithm>
#include <cstdlib>

#include "host/audio_output.h"
#include "host/crt.h"
#include "host/driver.h"
#include "host/mm_disc.h"
#include "host/pcm_player.h"
#include "host/window.h"

namespace host {

namespace cd {

namespace {

// The disc is fixed when the device is opened, so inserting or removing one later changes only
// what the next open sees.
struct Device {
    MCIDEVICEID id;
    DWORD timeFormat = MCI_FORMAT_MSF;
    std::shared_ptr<const Disc> disc;
};

// Device 0 means nothing plays, which works because ids start at 1. `endCount` is a host clock
// reading, and `callback` is null unless a notification was asked for.
struct Play {
    MCIDEVICEID device = 0;
    HWND callback = nullptr;
    bool notify = false;
    int track = 0;  // 1-based
    LONGLONG endCount = 0;
};

// Everything the drive remembers apart from the sample source; Reset replaces it whole. `removed`
// outranks `described`, which outranks MURROX_CD.
struct State {
    bool removed = false;
    bool described = false;
    std::vector<TrackSpec> describedTracks;
    MCIDEVICEID nextId = 1;
    std::vector<Device> devices;
    Play play;
    bool attached = false;  // the source is on the audio output
    std::vector<std::string> commands;
};

State& S() {
    static State& state = *new State;  // never destroyed
    return state;
}

audio::PcmPlayer& TheSource() {
    // Never destroyed: an audio thread may still pull while the program ends.
    static auto* source = new audio::PcmPlayer;
    return *source;
}

// The pointer goes into the device list and holds only until a device is added or erased.
Device* FindDevice(MCIDEVICEID id) {
    for (Device& d : S().devices)
        if (d.id == id) return &d;
    return nullptr;
}

// Unpadded minute, second and frame for the command record: 4510 frames are 60 whole seconds and
// 10 frames, so "1:0:10".
std::string Msf(DWORD frames) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u:%u:%u", frames / 75 / 60, frames / 75 % 60, frames % 75);
    return buf;
}

// Minutes are capped at 255, since a plain cast to a byte would wrap 256 minutes to 0.
DWORD PackMsf(DWORD frames) {
    return MCI_MAKE_MSF(static_cast<BYTE>(std::min<DWORD>(frames / 75 / 60, 255)),
                        static_cast<BYTE>(frames / 75 % 60), static_cast<BYTE>(frames % 75));
}

// Hands the result back so that a handler can record and return in one statement.
MCIERROR Record(MCIERROR result, const std::string& line) {
    S().commands.push_back(result ? line + " refused" : line);
    return result;
}

// The disc in the drive now; null when there is no drive.
std::shared_ptr<const Disc> CurrentDisc() {
    State& s = S();
    if (s.removed) return nullptr;
    if (s.described) return std::make_shared<Disc>(DiscOf(s.describedTracks));
    const char* folder = std::getenv("MURROX_CD");
    if (!folder || !*folder) return nullptr;
    // The folder is read again for each open. One that cannot be read still gives a disc, without
    // tracks, so the open succeeds and the track queries fail.
    return std::make_shared<Disc>(ReadDiscFolder(folder));
}

void Notify(const Play& p, WPARAM code) {
    if (p.notify && p.callback) PostMessageA(p.callback, MM_MCINOTIFY, code, static_cast<LPARAM>(p.device));
}

// Ends the play under way; `code` is the notification it gets (0: none).
void EndPlay(WPARAM code) {
    State& s = S();
    if (!s.play.device) return;
    CurrentDriver().UpdateAudio();
    TheSource().Halt();
    // Copied and cleared before the notification is posted, so the state already says that nothing
    // plays.
    Play ended = s.play;
    s.play = Play{};
    if (code) Notify(ended, code);
}

MCIERROR Open(uintptr_t flags, MCI_OPEN_PARMSA* p) {
    if (!p) return Record(MCIERR_MISSING_PARAMETER, "open");
    // With MCI_OPEN_TYPE_ID the pointer field carries a number and must not be read as a string,
    // so the two forms exclude each other.
    bool byId = (flags & MCI_OPEN_TYPE) && (flags & MCI_OPEN_TYPE_ID) &&
                reinterpret_cast<uintptr_t>(p->lpstrDeviceType) == MCI_DEVTYPE_CD_AUDIO;
    bool byName = (flags & MCI_OPEN_TYPE) && !(flags & MCI_OPEN_TYPE_ID) && p->lpstrDeviceType &&
                  stricmp(p->lpstrDeviceType, "cdaudio") == 0;
    if (!byId && !byName) return Record(MCIERR_INVALID_DEVICE_NAME, "open");
    if (Fault("mciSendCommandA:MCI_OPEN")) return Record(MCIERR_HARDWARE, "open cdaudio");
    auto disc = CurrentDisc();
    if (!disc) return Record(MCIERR_INVALID_DEVICE_NAME, "open cdaudio");
    // The id is taken only after the last check, so refused opens leave no gap in the numbering.
    Device d{S().nextId++, MCI_FORMAT_MSF, std::move(disc)};
    S().devices.push_back(d);
    p->wDeviceID = d.id;
    return Record(0, "open cdaudio = " + std::to_string(d.id));
}

// Writes `dwReturn` only on success. Lengths are packed as MSF whatever time format the device
// has.
MCIERROR Status(Device& d, uintptr_t flags, MCI_STATUS_PARMS* p) {
    const std::string who = "status " + std::to_string(d.id);
    if (!p || !(flags & MCI_STATUS_ITEM)) return Record(MCIERR_MISSING_PARAMETER, who);
    const auto& tracks = d.disc->tracks;
    if (p->dwItem == MCI_STATUS_NUMBER_OF_TRACKS) {
        if (Fault("mciSendCommandA:MCI_STATUS") || tracks.empty()) return Record(MCIERR_DEVICE_NOT_READY, who + " tracks");
        p->dwReturn = tracks.size();
        return Record(0, who + " tracks = " + std::to_string(tracks.size()));
    }
    if (p->dwItem == MCI_STATUS_LENGTH) {
        std::string what = who + " length";
        if (flags & MCI_TRACK) what.append(" ").append(std::to_string(p->dwTrack));
        if (Fault("mciSendCommandA:MCI_STATUS") || tracks.empty()) return Record(MCIERR_DEVICE_NOT_READY, what);
        DWORD frames = 0;
        if (flags & MCI_TRACK) {
            if (p->dwTrack < 1 || p->dwTrack > tracks.size()) return Record(MCIERR_OUTOFRANGE, what);
            frames = tracks[p->dwTrack - 1].frames;
        } else {
            for (const DiscTrack& t : tracks)
                frames += t.frames;
        }
        p->dwReturn = PackMsf(frames);
        return Record(0, what + " = " + Msf(frames));
    }
    return Record(MCIERR_UNSUPPORTED_FUNCTION, who);
}

MCIERROR Set(Device& d, uintptr_t flags, MCI_SET_PARMS* p) {
    const std::string who = "set " + std::to_string(d.id);
    if (!p || !(flags & MCI_SET_TIME_FORMAT)) return Record(MCIERR_MISSING_PARAMETER, who);
    // Only these two formats get a name; any other is refused and leaves the device's format as it
    // was.
    const char* name = p->dwTimeFormat == MCI_FORMAT_TMSF ? " tmsf" : p->dwTimeFormat == MCI_FORMAT_MSF ? " msf" : "";
    if (!*name) return Record(MCIERR_BAD_TIME_FORMAT, who);
    if (Fault("mciSendCommandA:MCI_SET")) return Record(MCIERR_HARDWARE, who + name);
    d.timeFormat = p->dwTimeFormat;
    return Record(0, who + name);
}

// A position of the device's time format as a track (1-based) and frames into it; false when it
// names no place on the disc.
bool Locate(const Device& d, DWORD pos, int& track, DWORD& frames) {
    const auto& tracks = d.disc->tracks;
    if (d.timeFormat == MCI_FORMAT_TMSF) {
        // Only the track number is checked here; PlayCommand refuses frames past the track's end.
        // 7:0:2:0 gives track 7, frame 150.
        track = MCI_TMSF_TRACK(pos);
        frames = (MCI_TMSF_MINUTE(pos) * 60u + MCI_TMSF_SECOND(pos)) * 75u + MCI_TMSF_FRAME(pos);
        return track >= 1 && static_cast<size_t>(track) <= tracks.size();
    }
    // MSF: a place on the disc, the tracks laid end to end from 0:0:0.
    DWORD at = (MCI_MSF_MINUTE(pos) * 60u + MCI_MSF_SECOND(pos)) * 75u + MCI_MSF_FRAME(pos);
    // Takes off the length of each track passed. With tracks of 100 and 150 frames, 0:2:0 is frame
    // 150 of the disc and lands in track 2 at frame 50. The last track takes any position beyond
    // the disc, which PlayCommand then refuses against its length.
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (at < tracks[t].frames || t + 1 == tracks.size()) {
            track = static_cast<int>(t + 1);
            frames = at;
            return true;
        }
        at -= tracks[t].frames;
    }
    return false;
}

std::string Tmsf(int track, DWORD frames) {
    return std::to_string(track) + ":" + Msf(frames);
}

// Every refusal comes before EndPlay, so a refused command leaves the running play alone. Without
// MCI_FROM the play starts at track 1; without MCI_TO it runs to the end of the starting track.
MCIERROR PlayCommand(Device& d, uintptr_t flags, MCI_PLAY_PARMS* p) {
    std::string line = "play " + std::to_string(d.id);
    const auto& tracks = d.disc->tracks;
    if (tracks.empty()) return Record(MCIERR_DEVICE_NOT_READY, line);
    int fromTrack = 1, toTrack = 0;
    DWORD from = 0, to = 0;
    if ((flags & MCI_FROM) && (!p || !Locate(d, p->dwFrom, fromTrack, from))) return Record(MCIERR_OUTOFRANGE, line);
    toTrack = fromTrack;
    to = tracks[static_cast<size_t>(fromTrack - 1)].frames;
    if ((flags & MCI_TO) && (!p || !Locate(d, p->dwTo, toTrack, to))) return Record(MCIERR_OUTOFRANGE, line);
    // Added before the range check, so a refused range is still recorded with its positions.
    line.append(" ").append(Tmsf(fromTrack, from)).append(" to ").append(Tmsf(toTrack, to));
    const bool notify = (flags & MCI_NOTIFY) && p;
    if (notify) line += " notify";
    const DiscTrack& t = tracks[static_cast<size_t>(fromTrack - 1)];
    // One track at a time, within the track, and ending after it starts.
    if (toTrack != fromTrack || to <= from || to > t.frames) return Record(MCIERR_OUTOFRANGE, line);
    if (Fault("mciSendCommandA:MCI_PLAY")) return Record(MCIERR_HARDWARE, line);
    EndPlay(MCI_NOTIFY_SUPERSEDED);
    State& s = S();
    // Once attached, the source stays on the output between plays. If attaching fails, the play is
    // still timed and notified, and the next one tries again.
    if (!s.attached) s.attached = audio::OpenBeside(&TheSource());
    CurrentDriver().UpdateAudio();
    // The clock, not the audio, decides the end: 150 frames add two seconds of ticks. Multiplying
    // before dividing avoids losing a fraction of a tick on every frame.
    s.play = Play{d.id, notify ? reinterpret_cast<HWND>(p->dwCallback) : nullptr, notify, fromTrack,
                  clock::Now() + static_cast<LONGLONG>(to - from) * clock::Frequency() / 75};
    // Turns CD frames into the file's sample frames: frame 150 at 22050 Hz is sample frame 44100.
    // A track without audio has rate 0 and gives an empty range, yet lasts its full time.
    const uint64_t rate = t.audio ? static_cast<uint64_t>(t.audio->rate) : 0;
    TheSource().Start(t.audio, from * rate / 75, to * rate / 75, audio::Format().rate);
    return Record(0, line);
}

}  // namespace

void InsertDisc(const std::vector<TrackSpec>& tracks) {
    S().removed = false;
    S().described = true;
    S().describedTracks = tracks;
}

void RemoveDrive() {
    S().removed = true;
}

void Reset() {
    TheSource().Halt();
    // Must come before the state is cleared, because `attached` is the only record that the source
    // is on the output.
    if (S().attached) audio::CloseBeside(&TheSource());
    S() = State{};
}

const std::vector<std::string>& Commands() {
    return S().commands;
}

void ClearCommands() {
    S().commands.clear();
}

MCIDEVICEID PlayingDevice() {
    return S().play.device;
}

int PlayingTrack() {
    return S().play.device ? S().play.track : 0;
}

void Poll() {
    State& s = S();
    // EndPlay clears the play, so later polls do not notify it again.
    if (s.play.device && clock::Now() >= s.play.endCount) EndPlay(MCI_NOTIFY_SUCCESSFUL);
}

}  // namespace cd

// MCI_OPEN is handled first because it has no device to look up. Other commands on an unknown id
// are refused but still recorded.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, uintptr_t flags, uintptr_t params) {
    using namespace cd;
    if (message == MCI_OPEN) return Open(flags, reinterpret_cast<MCI_OPEN_PARMSA*>(params));
    Device* d = FindDevice(device);
    const std::string id = std::to_string(device);
    switch (message) {
        case MCI_STATUS:
            return d ? Status(*d, flags, reinterpret_cast<MCI_STATUS_PARMS*>(params))
                     : Record(MCIERR_INVALID_DEVICE_ID, "status " + id);
        case MCI_SET:
            return d ? Set(*d, flags, reinterpret_cast<MCI_SET_PARMS*>(params))
                     : Record(MCIERR_INVALID_DEVICE_ID, "set " + id);
        case MCI_PLAY:
            return d ? PlayCommand(*d, flags, reinterpret_cast<MCI_PLAY_PARMS*>(params))
                     : Record(MCIERR_INVALID_DEVICE_ID, "play " + id);
        case MCI_STOP:
        case MCI_CLOSE: {
            const char* name = message == MCI_STOP ? "stop " : "close ";
            if (!d) return Record(MCIERR_INVALID_DEVICE_ID, name + id);
            // Stopping or closing an idle device succeeds without a notification and leaves
            // another device's play running.
            if (S().play.device == device) EndPlay(MCI_NOTIFY_ABORTED);
            // `d` points into this list, so nothing after the erase may use it; the record is
            // built from the id passed in.
            if (message == MCI_CLOSE)
                std::erase_if(S().devices, [device](const Device& x) { return x.id == device; });
            return Record(0, name + id);
        }
        default:
            return Record(d ? MCIERR_UNRECOGNIZED_COMMAND : MCIERR_INVALID_DEVICE_ID, "command " + id);
    }
}

}  // namespace host
