// WAV files: a RIFF "WAVE" file of a "fmt " chunk (16 bytes of PCM format) and a "data" chunk of
// the samples, 8-bit unsigned or 16-bit signed little-endian, channels interleaved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavSound {
    uint16_t channels = 1;  // 1 or 2
    uint32_t rate = 22050;  // frames per second
    uint16_t bits = 16;     // 8 or 16
    // The samples as they stand in the file: frames of `channels` samples of `bits` bits.
    std::string data;
};

std::string WriteWav(const WavSound& sound);

// A sound of `frames` frames whose sample k of every channel is `sample(k)`: 16-bit values,
// stored as 8-bit by their high byte (plus 128) when the sound has 8 bits.
template <typename F>
WavSound MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, F sample) {
    WavSound s{channels, rate, bits, {}};
    s.data.reserve(static_cast<size_t>(frames) * channels * (bits / 8));
    for (uint32_t k = 0; k < frames; ++k) {
        const int v = sample(k);
        for (uint16_t c = 0; c < channels; ++c) {
            if (bits == 8) {
                s.data.push_back(static_cast<char>((v >> 8) + 128));
            } else {
                s.data.push_back(static_cast<char>(v & 0xFF));
                s.data.push_back(static_cast<char>((v >> 8) & 0xFF));
            }
        }
    }
    return s;
}
