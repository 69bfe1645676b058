/*
 * Builds sound records and the sine waves that can fill them.
 */
#include "tools/writers/sound_writer.h"

#include <cmath>
#include <numbers>

ByteWriter SoundRecord(const WavSound& sound, uint32_t value) {
    ByteWriter w;
    w.U32(value).Raw(WriteWav(sound));
    return w;
}

WavSound SineWav(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, double hz, double amplitude) {
    return MakeWav(channels, rate, bits, frames, [=](uint32_t k) {
        // k becomes a double first; integer division would hold the phase at 0 through the first
        // second.
        const double phase = hz * (static_cast<double>(k) / rate);  // in turns
        return static_cast<int>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * phase)));
    });
}
