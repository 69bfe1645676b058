// Sound records (archive kind 2): after the name and the second string, a u32 value and the
// sound's WAV image in the canonical 44-byte layout (tools/writers/wav_writer.h).
#pragma once

#include <cstdint>

#include "tools/writers/byte_writer.h"
#include "tools/writers/wav_writer.h"

ByteWriter SoundRecord(const WavSound& sound, uint32_t value = 0);
// A sine of `hz` and the peak `amplitude` (16-bit units), `frames` frames long.
WavSound SineWav(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, double hz, double amplitude);
