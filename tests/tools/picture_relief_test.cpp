// The picture description's relief map: a terrain's land tinted by height, lit from the
// north-west, its water blue, placed and clipped like the other statements, and the words and
// files it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/mrxdata/picture_desc.h"
#include "tools/writers/file_out.h"

namespace {

// Level ground at 6 with a round hill at the middle and a channel under the water at the south.
const char* kLand =
    "size 64 64\nheightmap step 2\nprocedural 33 33 7\nlevel 6\nplateau 32 32 8 14\n"
    "channel 0 56 64 56 8 6\nsurface WATER\nplane 3 0 0 64 64 4\nsurface GROUND\nfrom heightmap\n";

class PictureRelief : public testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder("relief");
        ASSERT_FALSE(folder_.empty());
        ASSERT_TRUE(WriteNewFile(folder_ + "/land.terrain", kLand));
        ASSERT_TRUE(WriteNewFile(folder_ + "/flat.terrain", "size 64 64\nsurface GROUND\nplane 0 0 0 64 64 8\n"));
        ASSERT_TRUE(WriteNewFile(folder_ + "/broken.terrain", "heightmap step 2\nplateau 1 1 1 1\n"));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    Picture Draw(const std::string& text) {
        Picture p;
        std::string error;
        EXPECT_TRUE(ParsePictureDescription(text, folder_, &p, &error)) << error;
        return p;
    }

    std::string folder_;
};

struct Colour {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

Colour At(const Picture& p, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
    return {static_cast<uint8_t>(p.bgr[i + 2]), static_cast<uint8_t>(p.bgr[i + 1]), static_cast<uint8_t>(p.bgr[i])};
}

TEST_F(PictureRelief, TheLandIsTintedByHeightLitFromTheNorthWestAndItsWaterIsBlue) {
    const Picture p = Draw("canvas 64 64 C8B088\nrelief land.terrain 0 0 64 64\n");
    const Colour water = At(p, 32, 56), plain = At(p, 8, 8), top = At(p, 32, 32);
    EXPECT_GT(water.b, water.r);
    EXPECT_GT(plain.r, plain.b);
    EXPECT_LT(top.Sum(), plain.Sum());  // the hill's top in a darker ink than the low ground
    EXPECT_GT(At(p, 25, 25).Sum(), At(p, 39, 39).Sum() + 40);  // its north-west side in the light
    // Ink over the parchment: another ground under it gives another picture.
    const Picture dark = Draw("canvas 64 64 403020\nrelief land.terrain 0 0 64 64\n");
    EXPECT_LT(At(dark, 8, 8).Sum(), plain.Sum());
}

TEST_F(PictureRelief, TheExtentIsStretchedOverTheRectangleAndClippedToTheCanvas) {
    const Picture whole = Draw("canvas 64 64 C8B088\nrelief land.terrain 0 0 64 64\n");
    const Picture quarter = Draw("canvas 32 32 C8B088\nrelief land.terrain -32 -32 64 64\n");
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 5) EXPECT_EQ(At(quarter, x, y).Sum(), At(whole, x + 32, y + 32).Sum()) << x << " " << y;
    // Half as wide: the hill's top moves to the middle of the narrow rectangle; beside it the
    // canvas is untouched.
    const Picture narrow = Draw("canvas 64 64 C8B088\nrelief land.terrain 0 0 32 64\n");
    EXPECT_LT(At(narrow, 16, 32).Sum(), At(narrow, 4, 8).Sum());  // the top's darker ink
    EXPECT_EQ(At(narrow, 40, 8).Sum(), 0xC8 + 0xB0 + 0x88);
}

TEST_F(PictureRelief, WrongWordsAndTerrainsWithoutLandAreRefusedWithTheirLineAndReason) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"relief land.terrain 0 0 4", "takes TERRAIN X Y W H"},
        {"relief land.terrain 0 0 4 4 more", "takes TERRAIN X Y W H"},
        {"relief land.terrain 0 0 0 4", "is not a size from 1 to 2048"},
        {"relief land.terrain 0 0 4 2049", "is not a size from 1 to 2048"},
        {"relief land.terrain x 0 4 4", "is not a coordinate"},
        {"relief missing.terrain 0 0 4 4", "missing.terrain"},
        {"relief flat.terrain 0 0 4 4", "the description gives no height map"},
        {"relief broken.terrain 0 0 4 4", "shapes a procedural height map"},
    };
    for (const Case& c : cases) {
        Picture p;
        std::string error;
        EXPECT_FALSE(ParsePictureDescription(std::string("canvas 4 4 000000\n") + c.line + "\n", folder_, &p, &error))
            << c.line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
    }
}

}  // namespace
