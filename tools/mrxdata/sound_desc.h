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
// The sound has trunc(duration x rate) frames.
//
// A description with notes is a sequence, a tune up to 180 s long, its notes played one after
// the other:
//
//     note LENGTH F [F ...]    LENGTH seconds (or beats after "tempo") of the frequencies sounding
//                              together, each a tone of the amplitude; "note LENGTH 0" is a rest
//     tempo BPM                beats a minute, 1 to 1000: later lengths count beats (0: seconds)
//     repeat N ... end         the passage between them played N times (1 to 1000), nestable
//
// wave, amplitude, attack and decay apply to the notes after them, each note rising over its
// own attack and falling over its own decay; rate, bits, channels and seed hold for the whole
// sound, rate before the first note. "frequency" and "duration" belong to a single sound and are
// refused in a sequence. A note runs from round(start x rate) to round(end x rate), so a tune
// of whole seconds has whole seconds of frames.
//
// A description always gives the same bytes: noise comes from the host's 15-bit generator,
// seeded here. The manifest names a description (or a PCM WAV file) with "wav=PATH".
#pragma once

#include <string>
#include <vector>

#include "tools/writers/wav_writer.h"

enum class Waveform { Sine, Square, Sawtooth, Noise, Silence };

// One note of a sequence: its times in seconds and the settings it was written under.
struct SoundNote {
    double start = 0;
    double length = 0;
    std::vector<float> frequencies;  // empty for a rest
    Waveform wave = Waveform::Sine;
    float amplitude = 16000.0f;
    float attack = 0.0f;
    float decay = 0.0f;
};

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
    bool sequence = false;     // notes rather than one tone
    float tempo = 0.0f;        // beats a minute, 0: lengths in seconds
    double length = 0;         // a sequence's seconds
    std::vector<SoundNote> notes;
};

// Reads a description's text; false with the line and the reason.
bool ParseSoundDescription(const std::string& text, SoundDescription* out, std::string* error);
// The samples of a description.
WavSound MakeSound(const SoundDescription& d);
