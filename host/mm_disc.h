// The virtual CD drive's disc: the tracks of the MURROX_CD folder (their WAV files mapped, only
// their headers read) or of a disc described in code.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/mm.h"

namespace host::cd {

// The samples of an audio track: PCM frames of `bits` bits and `channels` channels at `rate`.
struct TrackAudio {
    int rate = 22050;
    int channels = 2;
    int bits = 16;
    const uint8_t* bytes = nullptr;
    size_t frames = 0;
    std::shared_ptr<const void> keep;  // the mapping or the buffer behind `bytes`
    int FrameBytes() const { return channels * bits / 8; }
};

struct DiscTrack {
    DWORD frames = 0;  // the length in frames of 1/75 s
    std::shared_ptr<const TrackAudio> audio;  // null: a data track, or silence
};

struct Disc {
    std::vector<DiscTrack> tracks;  // track 1 first; empty: no disc
};

// The disc of a folder. Files that are not PCM WAV become data tracks, each reported on standard
// error.
Disc ReadDiscFolder(const std::string& folder);
// A PCM WAV file's samples, or null (with the reason in `error`).
std::shared_ptr<const TrackAudio> MapWav(const std::string& path, std::string* error);
// A described disc.
Disc DiscOf(const std::vector<TrackSpec>& tracks);

}  // namespace host::cd
