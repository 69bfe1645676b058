// The sample's pictures of the screens around a campaign level, drawn from their descriptions:
// their sizes, that each background is art rather than a flat fill, and that the places where
// the screens draw light text stay dark. Each is written to the test pictures for people to judge.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/mrxdata/picture_desc.h"

namespace {

struct Box {
    int left, top, right, bottom;
};

struct Background {
    const char* file;
    Box dark;  // where the screen draws light text
};

// The mean brightness (0 to 255) of the rectangle.
double Brightness(const Picture& p, const Box& r) {
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
            sum += (static_cast<uint8_t>(p.bgr[i]) + static_cast<uint8_t>(p.bgr[i + 1]) +
                    static_cast<uint8_t>(p.bgr[i + 2])) / 3.0;
        }
    return sum / ((r.right - r.left) * (r.bottom - r.top));
}

// The picture's colours as a 5-6-5 surface stores them, with the number of pixels of each.
std::map<int, long> StoredColours(const Picture& p) {
    std::map<int, long> n;
    for (size_t i = 0; i + 2 < p.bgr.size(); i += 3) {
        const int b = static_cast<uint8_t>(p.bgr[i]) >> 3, g = static_cast<uint8_t>(p.bgr[i + 1]) >> 2;
        const int r = static_cast<uint8_t>(p.bgr[i + 2]) >> 3;
        n[(r << 11) | (g << 5) | b] += 1;
    }
    return n;
}

void Keep(const Picture& p, const std::string& name) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i + 2 < p.bgr.size(); i += 3)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(p.bgr[i + 2]), static_cast<uint8_t>(p.bgr[i + 1]),
                               static_cast<uint8_t>(p.bgr[i])});
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    stbi_write_png((std::string(MURROX_TEST_PICTURES) + "/" + name + ".png").c_str(), p.width, p.height, 3,
                   rgb.data(), p.width * 3);
}

Picture Read(const std::string& file) {
    Picture p;
    std::string error;
    EXPECT_TRUE(ReadPictureDescription(std::string(MURROX_SAMPLE_DATA) + "/kdf/" + file, &p, &error)) << error;
    return p;
}

TEST(ScreenBackgrounds, EachIsArtOfTheWholeScreenAndDarkWhereTheTextsGo) {
    const Background backgrounds[] = {
        {"camp_map.pic", {20, 20, 400, 300}},      {"item_buy_back.pic", {24, 146, 340, 466}},
        {"stats_back.pic", {10, 40, 460, 290}},    {"stats_lose_back.pic", {10, 40, 460, 200}},
        {"defeat_back.pic", {10, 40, 460, 290}},   {"win_back.pic", {4, 4, 400, 80}},
    };
    for (const Background& b : backgrounds) {
        const Picture p = Read(b.file);
        ASSERT_EQ(p.width, 640) << b.file;
        ASSERT_EQ(p.height, 480) << b.file;
        const std::map<int, long> colours = StoredColours(p);
        EXPECT_GE(colours.size(), 200u) << b.file;
        for (const auto& [c, n] : colours)
            EXPECT_LE(n, 640 * 480 * 4 / 10) << b.file << " colour " << c;
        EXPECT_LT(Brightness(p, b.dark), 60.0) << b.file;
        Keep(p, std::filesystem::path(b.file).stem().string());
    }
}

TEST(ScreenBackgrounds, TheBuyPlateIsKeyedLikeTheExitPlate) {
    const Picture buy = Read("sys_buy.pic"), exit = Read("sys_exit.pic");
    EXPECT_EQ(buy.width, 32);
    EXPECT_EQ(buy.height, 16);
    EXPECT_EQ(buy.bgr.substr(0, 3), std::string(3, '\0'));  // the key at the corner
    EXPECT_EQ(exit.bgr.substr(0, 3), std::string(3, '\0'));
    EXPECT_GT(Brightness(buy, {2, 2, 30, 14}), 40.0);
    Keep(buy, "sys_buy");
}

}  // namespace
