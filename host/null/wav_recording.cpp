/*
 * Writes mixed sound to a WAV file whose header is corrected after each piece. Open writes a
 * header for an empty recording; Append adds samples at the end, then goes back to update the two
 * sizes and flushes. A failure closes the file for good, and since Recording is then false, the
 * null driver goes back to mixing only what its capture keeps.
 */
#include "host/null/wav_recording.h"

#include <cstring>
#include <limits>

#include "host/files.h"

namespace host::null {

namespace {

// Offsets of the two size fields that change as the recording grows; the rest of the header stays
// as Open wrote it.
constexpr long kRiffSizeAt = 4;
constexpr long kDataSizeAt = 40;
constexpr uint32_t kHeaderBytes = 44;

// Writing byte by byte gives the little-endian order WAV needs on any machine: 0x1234 becomes 34,
// 12.
void PutU16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* at, uint32_t v) {
    PutU16(at, v & 0xFFFF);
    PutU16(at + 2, v >> 16);
}

bool WriteU32At(std::FILE* f, long offset, uint32_t v) {
    uint8_t b[4];
    PutU32(b, v);
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(b, 1, 4, f) == 4;
}

}  // namespace

WavRecording::~WavRecording() {
    if (file_) std::fclose(file_);
}

void WavRecording::Fail(const char* what) {
    // The flag is set after this test, so only the first failure prints a warning.
    if (!failed_) std::fprintf(stderr, "murrox: warning: the sound file \"%s\" %s\n", path_.c_str(), what);
    failed_ = true;
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool WavRecording::Open(const AudioFormat& format) {
    if (failed_) return false;
    if (file_) {
        if (format.rate == format_.rate && format.channels == format_.channels && format.bits == format_.bits)
            return true;
        // The frames so far are of a format the file cannot hold beside the new one (the
        // start-up sets the game's format once, right after the output first opens).
        std::fclose(file_);
        file_ = nullptr;
    }
    format_ = format;
    data_ = 0;
    file_ = std::fopen(ResolvePath(path_.c_str()).c_str(), "wb");
    if (!file_) {
        Fail("cannot be written");
        return false;
    }
    const uint32_t block = static_cast<uint32_t>(format.FrameBytes());
    uint8_t h[kHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so a file without samples says 36.
    PutU32(h + 4, kHeaderBytes - 8);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);  // PCM
    PutU16(h + 22, static_cast<uint32_t>(format.channels));
    PutU32(h + 24, static_cast<uint32_t>(format.rate));
    // Bytes per second: 22050 Hz in 16-bit stereo has 4-byte frames, which gives 88200.
    PutU32(h + 28, static_cast<uint32_t>(format.rate) * block);
    PutU16(h + 32, block);
    PutU16(h + 34, static_cast<uint32_t>(format.bits));
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, 0);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h || std::fflush(file_) != 0) {
        Fail("cannot be written");
        return false;
    }
    return true;
}

bool WavRecording::Append(const uint8_t* bytes, size_t size) {
    if (!file_) return false;
    // A RIFF file counts its bytes in 32 bits: the recording stops at its largest size.
    if (size > std::numeric_limits<uint32_t>::max() - kHeaderBytes - data_) {
        Fail("is full: a WAV file holds at most 4 GB");
        return false;
    }
    // The last header update left the position near the start of the file, so without this seek
    // the samples would overwrite the first ones.
    if (std::fseek(file_, 0, SEEK_END) != 0 || std::fwrite(bytes, 1, size, file_) != size) {
        Fail("cannot be written");
        return false;
    }
    // Counted only after the whole piece is written, as both header sizes come from it: 16384
    // bytes of samples give a RIFF size of 16420.
    data_ += static_cast<uint32_t>(size);
    if (!WriteU32At(file_, kRiffSizeAt, kHeaderBytes - 8 + data_) || !WriteU32At(file_, kDataSizeAt, data_) ||
        std::fflush(file_) != 0) {
        Fail("cannot be written");
        return false;
    }
    return true;
}

}  // namespace host::null
