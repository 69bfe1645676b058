// The sample's intro level as the literal bytes of the built INTRO.QSV, so that a mistake made
// the same way in the writer and the reader cannot pass; and its camera, the first record of the
// built camera path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/fixtures/record_io.h"
#include "tests/tools/sample_tree.h"

namespace {

std::string Intro() {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(std::string(MURROX_INSTALL_TREE) + "/qsv/INTRO.QSV", &bytes));
    return bytes;
}

// Record 0 of the built camera path.
std::vector<float> FirstCamRecord() {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(std::string(MURROX_INSTALL_TREE) + "/wav/CAM.TXT", &text));
    std::vector<float> v(12);
    EXPECT_EQ(std::sscanf(text.c_str(), "%f %f %f %f %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4],
                          &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]),
              12);
    return v;
}

}  // namespace

TEST(SampleLevel, TheIntroHoldsItsFieldsAtTheirOffsets) {
    const std::string b = Intro();
    ASSERT_GT(b.size(), 885612u) << "the armies and the side rules' lists follow the empty level's fields";
    EXPECT_EQ(b.substr(0, 11), "QSV.001.010");
    EXPECT_EQ(U32At(b, 11), 1u);
    EXPECT_EQ(U32At(b, 15), 1u);
    EXPECT_EQ(b[19], '\0') << "no texts";
    EXPECT_EQ(b[4691], '\0') << "no script";
    EXPECT_EQ(U32At(b, 6811), 1u) << "CD track 1, the title theme";
    EXPECT_EQ(b.substr(6815, 11), "BOUGHTITEMS");
    EXPECT_EQ(b.substr(8882, 19), "COMPUTERBOUGHTITEMS");
    EXPECT_EQ(b.substr(10961, 12), "RFORCEHEADER");
    EXPECT_EQ(b.substr(16477, 15), "OBJECTIVEHEADER");
    // The counter table at 17648 counts the armies; the maps at 252848 and 514992 are empty; the
    // atmosphere follows at 777136: calm, neutral sky percentages in the order red, blue, green.
    EXPECT_NE(b.substr(17648, 235200), std::string(235200, '\0'));
    EXPECT_EQ(b.substr(252848, 2 * 262144), std::string(2 * 262144, '\0'));
    EXPECT_EQ(U32At(b, 777136), 0u);
    EXPECT_EQ(F32At(b, 777140), 0.5f);
    EXPECT_EQ(F32At(b, 777144), 0.5f);
    EXPECT_EQ(F32At(b, 777148), 0.5f);
    // "Green Valley" and its fog: density, start, end, start2, end2, colour, colour2.
    EXPECT_EQ(U32At(b, 777280), 62u);
    EXPECT_EQ(F32At(b, 777284), 1.0f);
    EXPECT_EQ(F32At(b, 777288), 55.0f);
    EXPECT_EQ(F32At(b, 777292), 99.0f);
    EXPECT_EQ(F32At(b, 777296), 39000.0f);
    EXPECT_EQ(F32At(b, 777300), 40000.0f);
    EXPECT_EQ(U32At(b, 777304), 0x7898D8u);
    EXPECT_EQ(U32At(b, 777308), 0x7898D8u);
    // Player 0's record at 777312: a human, its camT at 777476 the camera path's first position.
    EXPECT_EQ(U32At(b, 777312), 1u);
    const std::vector<float> cam = FirstCamRecord();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(F32At(b, 777476 + 4 * i), cam[i], 1e-5f) << i;
    // Players 1 to 3 computers and 4 neither, 196 bytes each without bought projectiles.
    for (uint32_t p = 1; p < 5; ++p) {
        EXPECT_EQ(U32At(b, 777312 + 196 * p), p < 4 ? 2u : 3u) << p;
        EXPECT_EQ(U32At(b, 777312 + 196 * p + 188), p) << "index " << p;
    }
    EXPECT_EQ(F32At(b, 778292), 4.0f) << "the camera height";
    // The statics list first: the trees and rocks around the ford.
    EXPECT_EQ(U32At(b, 778296), 12u) << "statics";
}

TEST(SampleLevel, TheBaseLevelIsOnTheSameTerrainWithItsOwnCamera) {
    std::string b;
    ASSERT_TRUE(ReadWholeFile(std::string(MURROX_INSTALL_TREE) + "/qsv/!base.QSV", &b));
    ASSERT_GT(b.size(), 885612u) << "both sides' lists of every shipped type";
    EXPECT_EQ(U32At(b, 777280), 62u);
    EXPECT_EQ(F32At(b, 777476), 236.0f);
    EXPECT_EQ(F32At(b, 778292), 12.0f);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(U32At(b, 778296 + 4 * i), 0u) << "object list " << i;
}
