// The sound description: a text file that gives a short sound, one statement a line; # and ;
// begin comment lines.
//
//     wave KIND                sine, square, sawtooth, noise or silence (default sine)
//     frequency F [F2]         Hz; with F2 the pitch slides evenly from F to F2 over the
//                              duration (default 440)
//     amplitude A              the peak in 16-bit units, 0 to 32767 (default 16000)
//     duration SECONDS         more than 0, at most 60 (default 0.5)
//     attack SECONDS           the rise from silence at the start (default 0)
//     decay SECONDS            the fall to silence at the end (default 0)
//     rate HZ                  samples per second, 100 to 100000 (default 22050)
//     bits N                   8 or 16 (default 16)
//     channels N               1 or 2, both channels alike (default 1)
//     seed N                   the seed of the host's random generator for noise (default 1)
//
// The sound has trunc(duration x rate) frames. A description always gives the same bytes: noise
// comes from the host's 15-bit generator, seeded here. The manifest names a description (or a
// PCM WAV file) with "wav=PATH".
#pragma once

#include <string>

#include "tools/writers/wav_writer.h"

enum class Waveform { Sine, Square, Sawtooth, Noise, Silence };

struct SoundDescription {
    Waveform wave = Waveform::Sine;
    float frequency = 440.0f;
    float frequencyEnd = 440.0f;
    float amplitude = 16000.0f;
    float duration = 0.5f;
    float attack = 0.0f;
    float decay = 0.0f;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint16_t channels = 1;
    uint32_t seed = 1;
};

// Reads a description's text; false with the line and the reason.
bool ParseSoundDescription(const std::string& text, SoundDescription* out, std::string* error);
// The samples of a description.
WavSound MakeSound(const SoundDescription& d);
