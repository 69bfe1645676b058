// The picture description's translucent rectangle: what it blends over, where, and the words it
// refuses.
#include <gtest/gtest.h>

#include <string>

#include "tools/mrxdata/picture_desc.h"

namespace {

// The red, green and blue of the pixel.
std::string Pixel(const Picture& p, int x, int y) {
    const std::string bgr = p.bgr.substr((static_cast<size_t>(y) * p.width + x) * 3, 3);
    return std::string{bgr[2], bgr[1], bgr[0]};
}

TEST(PictureShade, TheColourIsBlendedOverWhatTheRectangleHolds) {
    Picture p;
    std::string error;
    ASSERT_TRUE(ParsePictureDescription("canvas 4 2 C86420\nfill 2 0 4 2 FFFFFF\nshade 1 0 3 1 000000 128\n", ".",
                                        &p, &error))
        << error;
    EXPECT_EQ(Pixel(p, 0, 0), std::string("\xC8\x64\x20"));  // left of the band
    EXPECT_EQ(Pixel(p, 1, 0), std::string("\x64\x32\x10"));  // about half as bright
    EXPECT_EQ(Pixel(p, 2, 0), std::string("\x7F\x7F\x7F"));
    EXPECT_EQ(Pixel(p, 3, 0), std::string("\xFF\xFF\xFF"));  // X1 not included
    EXPECT_EQ(Pixel(p, 1, 1), std::string("\xC8\x64\x20"));  // Y1 not included
    ASSERT_TRUE(ParsePictureDescription("canvas 2 1 102030\nshade -5 -5 9 9 FFFFFF 255\n", ".", &p, &error));
    EXPECT_EQ(Pixel(p, 1, 0), std::string("\xFF\xFF\xFF"));  // clipped to the canvas
}

TEST(PictureShade, WrongWordsAreRefusedWithTheirLineAndReason) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"shade 0 0 2 2 000000", "needs 6 words"},
        {"shade 0 0 2 2 000000 256", "is not an alpha from 0 to 255"},
        {"shade 0 0 2 2 000000 -1", "is not an alpha from 0 to 255"},
        {"shade 0 0 2 2 00000G 10", "00000G"},
        {"shade 0 0 x 2 000000 10", "is not a coordinate"},
        {"shade 0 0 2 2 000000 10 more", "is one word too many"},
    };
    for (const Case& c : cases) {
        Picture p;
        std::string error;
        EXPECT_FALSE(ParsePictureDescription(std::string("canvas 4 4 000000\n") + c.line + "\n", ".", &p, &error))
            << c.line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
