// The audio output and its sources: the DirectSound mixer, and beside it the CD drive and the
// sound of PlaySound. The samples of the sources beside the mixer are added after the mix (a CD
// drive has its own output, never scaled by the game's volumes) and the sum is clipped to 16
// bits.
//
// The output is open while any source needs it. While the mixer holds it the format is the
// mixer's (DirectSound's default, then what the primary buffer asks for); the sources beside it
// alone play at 22050 Hz, 16-bit stereo. Every source renders into whatever format the output
// has.
#pragma once

#include <cstdint>

#include "host/driver.h"

namespace host::audio {

class MixSource {
public:
    virtual ~MixSource() = default;
    // Adds `frames` frames into `acc` (channels interleaved, 16-bit scale) for the format. Called on
    // the driver's audio thread under the SDL host.
    virtual void MixInto(int32_t* acc, int frames, const AudioFormat& format) = 0;
    // Whether it plays anything: while it does not, it adds only silence.
    virtual bool Playing() = 0;
    // Moves what plays on by `frames` frames of the output, as MixInto would, without mixing.
    virtual void Skip(int64_t frames) = 0;
};

// The format of the sources beside the mixer alone.
constexpr AudioFormat kBesideOutput{22050, 2, 16};

// The mixer takes the output in `format` (opening it, or opening it again in the new format);
// false when the driver cannot play that format, and the mixer then holds nothing.
bool OpenForSound(MixSource* mixer, const AudioFormat& format);
// The mixer lets the output go: it closes, or goes on in kBesideOutput while a source beside it
// needs it.
void CloseForSound();
// A source beside the mixer takes the output in the format it has, or opens it in
// kBesideOutput; false when it cannot.
bool OpenBeside(MixSource* source);
void CloseBeside(MixSource* source);
bool IsOpen();
AudioFormat Format();
// A new driver has nothing open: every source and the open output are forgotten.
void ResetOutput();

}  // namespace host::audio
