/*
 * Lays a sound out as one RIFF byte string, with the sizes worked out before anything is written.
 */
#include "tools/writers/wav_writer.h"

#include "tools/writers/byte_writer.h"

std::string WriteWav(const WavSound& sound) {
    const uint16_t block = static_cast<uint16_t>(sound.channels * sound.bits / 8);
    const uint32_t dataBytes = static_cast<uint32_t>(sound.data.size());
    ByteWriter w;
    // Three data bytes give 4 + 8 + 16 + 8 + 3 + 1 = 40; the pad counts here, not in the data
    // chunk's size.
    w.Raw("RIFF").U32(4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1)).Raw("WAVE");
    w.Raw("fmt ").U32(16).U16(1).U16(sound.channels).U32(sound.rate).U32(sound.rate * block).U16(block);
    w.U16(sound.bits);
    w.Raw("data").U32(dataBytes).Raw(sound.data);
    // Chunks keep an even length.
    if (dataBytes & 1) w.U8(0);
    return w.Bytes();
}
