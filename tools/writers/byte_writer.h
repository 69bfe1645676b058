// ByteWriter: builds the bytes of a file or record field by field, little-endian, the way the
// game's readers take them apart.
#pragma once

#include <cstdint>
#include <string>

class ByteWriter {
public:
    ByteWriter& U8(uint8_t v);
    ByteWriter& U16(uint16_t v);
    ByteWriter& U32(uint32_t v);
    ByteWriter& I32(int32_t v);
    ByteWriter& F32(float v);
    // The text and its terminator.
    ByteWriter& Str(const std::string& text);
    // Bytes as they are.
    ByteWriter& Raw(const std::string& bytes);
    ByteWriter& Raw(const ByteWriter& other) { return Raw(other.Bytes()); }
    // Overwrites four bytes at `offset` (which must already be written).
    void PatchU32(size_t offset, uint32_t v);

    size_t Size() const { return bytes_.size(); }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};
