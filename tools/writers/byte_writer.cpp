/*
 * Breaks each number into single bytes, lowest first whatever the host's own order, and appends
 * them to one string; the appending calls return the writer so that they chain.
 */
#include "tools/writers/byte_writer.h"

#include <cstring>
#include <stdexcept>

ByteWriter& ByteWriter::U8(uint8_t v) {
    bytes_.push_back(static_cast<char>(v));
    return *this;
}

ByteWriter& ByteWriter::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    return U8(static_cast<uint8_t>(v >> 8));
}

ByteWriter& ByteWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        U8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::I32(int32_t v) {
    return U32(static_cast<uint32_t>(v));
}

ByteWriter& ByteWriter::F32(float v) {
    uint32_t u;
    // Copies the bit pattern without converting the value: 1.0f is 0x3F800000 and is stored as 00
    // 00 80 3F.
    std::memcpy(&u, &v, sizeof u);
    return U32(u);
}

ByteWriter& ByteWriter::Str(const std::string& text) {
    bytes_.append(text);
    return U8(0);
}

ByteWriter& ByteWriter::Raw(const std::string& bytes) {
    bytes_.append(bytes);
    return *this;
}

void ByteWriter::PatchU32(size_t offset, uint32_t v) {
    if (offset + 4 > bytes_.size()) throw std::out_of_range("ByteWriter::PatchU32");
    for (int i = 0; i < 4; ++i)
        bytes_[offset + i] = static_cast<char>(v >> (8 * i));
}
