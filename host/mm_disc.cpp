/*
 * Turns WAV files or sample lists into disc tracks, each with a length in 1/75 s and, where it has
 * audio, a pointer to PCM data that a shared owner keeps alive. ReadDiscFolder picks out track
 * files by name and passes each to MapWav, which maps the file and has ReadWave check the chunks
 * and point at the samples in place. DiscOf uses no files and packs samples given in code into a
 * buffer of its own.
 */
#include "host/mm_disc.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/crt.h"

namespace host::cd {

namespace {

// Built byte by byte, so it works at odd addresses and on a host of either byte order.
uint32_t U32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t U16At(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Reads the format and finds the samples of a RIFF WAVE image; every chunk is checked against
// the image's size.
bool ReadWave(const uint8_t* data, size_t size, TrackAudio& out, std::string* error) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");
    bool haveFormat = false, haveData = false;
    size_t at = 12;
    while (at + 8 <= size && !(haveFormat && haveData)) {
        const uint8_t* chunk = data + at;
        const size_t length = U32At(chunk + 4);
        // The loop condition guarantees `at + 8 <= size`, so the subtraction cannot wrap.
        if (length > size - at - 8) return Fail(error, "a chunk runs past the end of the file");
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return Fail(error, "the format chunk is too short");
            if (U16At(body) != 1) return Fail(error, "not PCM");
            out.channels = U16At(body + 2);
            out.rate = static_cast<int>(U32At(body + 4));
            out.bits = U16At(body + 14);
            const uint16_t block = U16At(body + 12);
            // A rate too large for an int turns negative in the cast and is caught by the lower
            // limit. The block size must agree with the other fields: 4 for 16-bit stereo.
            if ((out.channels != 1 && out.channels != 2) || (out.bits != 8 && out.bits != 16) || out.rate <= 0 ||
                out.rate > 1000000 || block != out.FrameBytes())
                return Fail(error, "a PCM format other than 8 or 16 bits, mono or stereo");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Counting the frames needs the frame size, so the format must be known by now.
            if (!haveFormat) return Fail(error, "the samples come before their format");
            out.bytes = body;
            // An incomplete last frame is dropped: 10 bytes of 16-bit stereo make 2 frames.
            out.frames = length / static_cast<size_t>(out.FrameBytes());
            haveData = true;
        }
        // Chunks are padded to an even length, so one with 5 bytes of data advances by 14.
        at += 8 + length + (length & 1);
    }
    if (!haveFormat || !haveData) return Fail(error, "no format or no samples");
    return true;
}

// "TRACKnn.WAV" in any letter case, nn 01..99; 0 for any other name.
int TrackNumberOf(const char* name) {
    if (std::strlen(name) != 11 || strnicmp(name, "TRACK", 5) != 0 || stricmp(name + 7, ".WAV") != 0) return 0;
    if (name[5] < '0' || name[5] > '9' || name[6] < '0' || name[6] > '9') return 0;
    // TRACK00 comes out as 0 too, and so counts as no track.
    return (name[5] - '0') * 10 + (name[6] - '0');
}

// Rounds down: 44100 sample frames at 22050 Hz are 150 frames. The division relies on ReadWave
// having refused a rate of 0.
DWORD LengthFrames(const TrackAudio& a) {
    const unsigned long long frames = static_cast<unsigned long long>(a.frames) * 75u / static_cast<unsigned>(a.rate);
    return static_cast<DWORD>(std::min<unsigned long long>(frames, 0xFFFFFFFFu));
}

}  // namespace

std::shared_ptr<const TrackAudio> MapWav(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "it cannot be opened";
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        if (error) *error = "it is empty";
        return nullptr;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) {
        if (error) *error = "it cannot be mapped";
        return nullptr;
    }
    // Owns the mapping from here on, so a file that ReadWave refuses is unmapped on return. On
    // success the track audio takes it over, and the samples stay valid as long as that is held.
    std::shared_ptr<const void> keep(view, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    auto audio = std::make_shared<TrackAudio>();
    if (!ReadWave(static_cast<const uint8_t*>(view), size, *audio, error)) return nullptr;
    audio->keep = std::move(keep);
    return audio;
}

Disc ReadDiscFolder(const std::string& folder) {
    Disc disc;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return disc;
    // Indexed by track number, with slot 0 unused. Of names that differ only in letter case, the
    // one listed last is used.
    std::vector<std::string> files(100);
    while (dirent* e = ::readdir(dir)) {
        const int n = TrackNumberOf(e->d_name);
        if (n > 0) files[static_cast<size_t>(n)] = folder + "/" + e->d_name;
    }
    ::closedir(dir);
    int count = 0;
    // The highest number sets the count and gaps stay as tracks of length 0: files 2 and 5 give
    // five tracks.
    for (int n = 1; n < 100; ++n)
        if (!files[static_cast<size_t>(n)].empty()) count = n;
    disc.tracks.resize(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
        const std::string& path = files[static_cast<size_t>(n)];
        if (path.empty()) continue;
        std::string why;
        auto audio = MapWav(path, &why);
        if (!audio) {
            std::fprintf(stderr, "murrox: CD track \"%s\" is no PCM WAV file (%s); it is a data track\n",
                         path.c_str(), why.c_str());
            continue;
        }
        disc.tracks[static_cast<size_t>(n - 1)] = {LengthFrames(*audio), audio};
    }
    return disc;
}

Disc DiscOf(const std::vector<TrackSpec>& tracks) {
    Disc disc;
    for (const TrackSpec& t : tracks) {
        // The length comes from the description and need not match the number of samples.
        DiscTrack d{t.frames, nullptr};
        if (!t.samples.empty()) {
            auto bytes = std::make_shared<std::string>(t.samples.size() * 2, '\0');
            for (size_t i = 0; i < t.samples.size(); ++i) {
                (*bytes)[2 * i] = static_cast<char>(t.samples[i] & 0xFF);
                (*bytes)[2 * i + 1] = static_cast<char>((t.samples[i] >> 8) & 0xFF);
            }
            auto audio = std::make_shared<TrackAudio>();
            audio->bytes = reinterpret_cast<const uint8_t*>(bytes->data());
            // Two samples make one frame, since rate, channels and bits keep TrackAudio's
            // defaults.
            audio->frames = t.samples.size() / 2;
            audio->keep = bytes;
            d.audio = audio;
        }
        disc.tracks.push_back(d);
    }
    return disc;
}

}  // namespace host::cd
