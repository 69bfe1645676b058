/*
 * Checks how colours are packed into and unpacked from several pixel formats, and how a view finds
 * a pixel in memory.
 */
#include <gtest/gtest.h>

#include "host/pixels.h"

using namespace host;

TEST(Pixels, ChannelsPackIntoTheirMasksAndUnpackToFullRange) {
    struct Row {
        PixelFormat format;
        BYTE r, g, b, a;
        DWORD packed;
    };
    const Row rows[] = {
        {kFormat565, 255, 255, 255, 255, 0xFFFF}, {kFormat565, 255, 0, 0, 255, 0xF800},
        {kFormat555, 0, 255, 0, 255, 0x03E0},     {kFormat1555, 0, 0, 255, 255, 0x801F},
        {kFormat4444, 255, 0, 0, 128, 0x8F00},    {kFormat332, 255, 255, 0, 255, 0xFC},
        {kFormat888, 1, 2, 3, 255, 0x010203},     {kFormat8888, 1, 2, 3, 4, 0x04010203},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PackPixel(row.format, row.r, row.g, row.b, row.a), row.packed);
        BYTE r, g, b, a;
        UnpackPixel(row.format, row.packed, r, g, b, a);
        // Only 0 and 255 surely survive a narrow channel, so other reds are not compared.
        if (row.r == 255 || row.r == 0) {
            EXPECT_EQ(r, row.r);
        }
        if (row.format.aMask == 0) {
            EXPECT_EQ(a, 255);
        }
    }
    BYTE r, g, b, a;
    UnpackPixel(kFormat565, 0x8000, r, g, b, a);
    // A bare shift would give 128 here, and 248 instead of 255 for a full channel.
    EXPECT_EQ(r, 132);  // 10000 repeated: 10000100
}

TEST(Pixels, ViewsHonourThePitch) {
    std::vector<BYTE> mem(3 * 10, 0xEE);
    PixelView v{mem.data(), 10, 4, 3, kFormat565};
    WritePixel(v, 3, 2, 0xABCD);
    EXPECT_EQ(ReadPixel(v, 3, 2), 0xABCDu);
    // Pixel (3, 2) is at 2 * 10 + 3 * 2 = 26, low byte first. A row's pixels take 8 of its 10
    // bytes, so byte 28 is padding and must stay 0xEE.
    EXPECT_EQ(mem[2 * 10 + 6], 0xCD);
    EXPECT_EQ(mem[2 * 10 + 7], 0xAB);
    EXPECT_EQ(mem[2 * 10 + 8], 0xEE);
}
