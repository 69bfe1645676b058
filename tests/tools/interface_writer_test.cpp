// The records of bitmaps, cursors, image buttons and the game information, byte by byte at the
// places their readers take them from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tools/writers/interface_writer.h"

namespace {

uint32_t U32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
    return v;
}

}  // namespace

TEST(InterfaceWriters, ABitmapRecordIsFlagsHotSpotAndA24BitFileWithItsColourEntries) {
    BitmapSource b;
    b.flags = 3;
    b.hotX = 5;
    b.hotY = -2;
    b.picture = CheckerPicture(3, 2, {255, 0, 0}, {0, 0, 255}, 1);
    b.colorsUsed = 2;
    const std::string r = BitmapRecord(b).Bytes();
    EXPECT_EQ(r.substr(0, 12), std::string("\x03\0\0\0\x05\0\0\0\xFE\xFF\xFF\xFF", 12));
    EXPECT_EQ(r.substr(12, 2), "BM");
    // The file: 14 + 40 header bytes, two colour entries, two rows of 9 bytes padded to 12.
    EXPECT_EQ(U32At(r, 14), 14u + 40 + 8 + 24);  // file size
    EXPECT_EQ(U32At(r, 22), 14u + 40 + 8);       // pixel offset
    EXPECT_EQ(U32At(r, 26), 40u);                // information header size
    EXPECT_EQ(U32At(r, 30), 3u);                 // width
    EXPECT_EQ(U32At(r, 34), 2u);                 // height: bottom-up
    EXPECT_EQ(r.substr(38, 4), std::string("\x01\0\x18\0", 4));  // one plane, 24 bits
    EXPECT_EQ(U32At(r, 58), 2u);                 // colours used
    EXPECT_EQ(r.substr(66, 8), std::string(8, '\0'));
    ASSERT_EQ(r.size(), 12u + 86);
    // The bottom row first: blue, red, blue (as blue, green, red bytes), then padding.
    EXPECT_EQ(r.substr(74, 12), std::string("\xFF\0\0\0\0\xFF\xFF\0\0\0\0\0", 12));
}

TEST(InterfaceWriters, ACursorRecordIsTheWordThePeriodTheCountAndTheFrameIds) {
    CursorSource c;
    c.word = 9;
    c.period = 0.5f;
    c.frames = {7, 300};
    EXPECT_EQ(CursorRecord(c).Bytes(), std::string("\x09\0\0\0\0\0\0\x3F\x02\0\0\0\x07\0\0\0\x2C\x01\0\0", 20));
}

TEST(InterfaceWriters, AButtonRecordIsItsSixWordsInOrder) {
    EXPECT_EQ(ButtonRecord({1, 1041, 3, 4, 5, 6}).Bytes(),
              std::string("\x01\0\0\0\x11\x04\0\0\x03\0\0\0\x04\0\0\0\x05\0\0\0\x06\0\0\0", 24));
}

TEST(InterfaceWriters, AGameInformationRecordPutsEveryIdAtItsPlace) {
    GameInfoSource g;
    g.flags = 0x11;
    g.ids = {21, 22};
    g.text = "ab";
    g.loadingBmp = 101;
    g.requiredRes = 102;
    for (uint32_t i = 0; i < 4; ++i)
        g.sounds[i] = 110 + i;
    g.panelBmp = 103;
    for (uint32_t i = 0; i < 5; ++i)
        g.resBarBmp[i] = 120 + i;
    g.extraBmp = 104;
    g.cursorRes = 105;
    for (uint32_t i = 0; i < 18; ++i)
        g.buttonImages[i] = 200 + i;
    for (uint32_t i = 0; i < 10; ++i)
        g.panelRes[i] = 300 + i;
    const std::string r = GameInfoRecord(g).Bytes();
    EXPECT_EQ(U32At(r, 0), 0x11u);
    EXPECT_EQ(U32At(r, 4), 2u);
    EXPECT_EQ(U32At(r, 12), 22u);
    EXPECT_EQ(r.substr(16, 3), std::string("ab\0", 3));
    EXPECT_EQ(U32At(r, 19), 101u);  // loadingBmp
    EXPECT_EQ(U32At(r, 23), 102u);  // requiredRes
    EXPECT_EQ(U32At(r, 27), 110u);  // the first sound
    EXPECT_EQ(U32At(r, 43), 103u);  // panelBmp
    EXPECT_EQ(U32At(r, 47), 120u);  // the first bar
    EXPECT_EQ(U32At(r, 67), 104u);  // extraBmp
    EXPECT_EQ(U32At(r, 71), 105u);  // cursorRes
    EXPECT_EQ(U32At(r, 75), 200u);  // the first button
    EXPECT_EQ(U32At(r, 143), 217u);
    EXPECT_EQ(U32At(r, 147), 300u);  // the first panel resource
    EXPECT_EQ(U32At(r, 183), 309u);
    EXPECT_EQ(r.substr(187), std::string("Food\0Bio\0Metal\0Majik\0Lumber\0", 28));
}
