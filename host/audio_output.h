// The audio output and its two sources: the DirectSound mixer and the CD drive. The CD's samples
// are added after the mix (a CD drive has its own output, never scaled by the game's volumes)
// and the sum is clipped to 16 bits.
//
// The output is open while either source needs it. While the mixer holds it the format is the
// mixer's (DirectSound's default, then what the primary buffer asks for); the CD alone plays at
// 22050 Hz, 16-bit stereo. Every source renders into whatever format the output has.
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

// The format of the CD alone.
constexpr AudioFormat kCdOutput{22050, 2, 16};

// The mixer takes the output in `format` (opening it, or opening it again in the new format);
// false when the driver cannot play that format, and the mixer then holds nothing.
bool OpenForSound(MixSource* mixer, const AudioFormat& format);
// The mixer lets the output go: it closes, or goes on in the CD's format while the CD needs it.
void CloseForSound();
// The CD takes the output in the format it has, or opens it in kCdOutput; false when it cannot.
bool OpenForCd(MixSource* cd);
void CloseForCd();
bool IsOpen();
AudioFormat Format();
// A new driver has nothing open: both sources and the open output are forgotten.
void ResetOutput();

}  // namespace host::audio
