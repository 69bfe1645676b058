// WavRecording: what the headless host's mixer plays, written to a WAV file as it is mixed
// (MURROX_AUDIO), so that a headless run can be listened to. The file is PCM in the output's
// format, the canonical 44-byte header first; the header's sizes are brought up to date after
// every piece, so the file is whole at any moment, even when the program ends abruptly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "host/driver.h"

namespace host::null {

class WavRecording {
public:
    explicit WavRecording(std::string path) : path_(std::move(path)) {}
    ~WavRecording();
    WavRecording(const WavRecording&) = delete;
    WavRecording& operator=(const WavRecording&) = delete;

    // Starts the file for the output's format (truncating what was there); a later output of
    // the same format goes on in the same file, one of another format starts it over. False,
    // with a warning on stderr once, when the file cannot be written.
    bool Open(const AudioFormat& format);
    // Appends the frames' bytes and updates the header; false once writing has failed.
    bool Append(const uint8_t* bytes, size_t size);
    bool Recording() const { return file_ != nullptr; }
    uint32_t DataBytes() const { return data_; }

private:
    void Fail(const char* what);

    std::string path_;
    std::FILE* file_ = nullptr;
    AudioFormat format_{0, 0, 0};
    uint32_t data_ = 0;
    bool failed_ = false;
};

}  // namespace host::null
