// Windows bitmap files: a 14-byte file header ("BM", file size, two zero words, pixel offset), a
// 40-byte info header and the rows, each padded to 4 bytes, bottom-up for a positive height.
#pragma once

#include <cstdint>
#include <string>

struct BmpImage {
    int32_t width = 0;
    int32_t height = 0;       // written as given: negative for rows from the top down
    uint16_t bitCount = 24;   // 24 or 32
    uint32_t colorsUsed = 0;  // colour-table entries written (zeroed) after the info header
    // The pixels as blue, green, red (and a fourth byte at 32 bits), rows from the top, no padding.
    std::string pixels;
};

std::string WriteBmp(const BmpImage& image);
