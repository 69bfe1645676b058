// Screenshots of the game program read back for the tests: a script of timed input for the null
// host with F12 presses, the pictures the game writes, the sample's picture descriptions they
// are compared with, and the log's second of a line.
#pragma once

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/tools/colour_classes.h"
#include "tools/mrxdata/picture_desc.h"

namespace shots {

using host::POINT;

// The pixels of that colour inside the rectangle (the screenshot's channels may differ from the
// stored ones in their lowest bits).
inline std::vector<POINT> PixelsOf(const colours::Image& shot, Rgb c, int x0, int y0, int x1, int y1) {
    std::vector<POINT> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (colours::Near(shot.At(x, y), c, 8)) out.push_back({x, y});
    return out;
}

inline bool AnyWithin(const std::vector<POINT>& pixels, POINT c, int d) {
    return std::any_of(pixels.begin(), pixels.end(),
                       [&](const POINT& p) { return std::abs(p.x - c.x) <= d && std::abs(p.y - c.y) <= d; });
}

// The share of a picture's drawn (unkeyed, not black) pixels that the screenshot shows at (x, y).
inline double PictureShown(const colours::Image& shot, const Picture& pic, int x0, int y0) {
    long drawn = 0, same = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const size_t at = 3 * (static_cast<size_t>(y) * pic.width + x);
            const Rgb c = {static_cast<uint8_t>(pic.bgr[at + 2]), static_cast<uint8_t>(pic.bgr[at + 1]),
                           static_cast<uint8_t>(pic.bgr[at])};
            if (c.r == 0 && c.g == 0 && c.b == 0) continue;  // the key
            ++drawn;
            same += colours::Near(shot.At(x0 + x, y0 + y), colours::Stored(c), 8);
        }
    return drawn ? static_cast<double>(same) / static_cast<double>(drawn) : 0.0;
}

inline Picture ReadPicture(const std::string& name) {
    Picture pic;
    std::string error;
    EXPECT_TRUE(ReadPictureDescription(std::string(MURROX_SAMPLE_DATA) + "/kdf/" + name, &pic, &error)) << error;
    return pic;
}

// The second of the fake clock at which the log's line was written ("12:00:07" is 7).
inline int LogSecond(const std::string& log, const std::string& text) {
    std::smatch m;
    const std::regex line("\\d\\d/\\d\\d/\\d\\d 12:(\\d\\d):(\\d\\d) > " + text + "\r");
    if (!std::regex_search(log, m, line)) return -1;
    return std::stoi(m[1]) * 60 + std::stoi(m[2]);
}

// The script: each step at its time in milliseconds from the program's start.
struct Script {
    std::string text;
    void At(double ms, const std::string& event) { text += std::to_string(std::lround(ms)) + " " + event + "\n"; }
    // F12 held 100 ms, as a person presses it.
    void Shot(double ms) {
        At(ms, "keydown 0x58");
        At(ms + 100, "keyup 0x58");
    }
    // The quit during a level, then Escape every 250 ms for 15 s: the quit shows the statistics
    // of an admitted defeat, which only a key ends once its count-up is done.
    void Quit(double ms) {
        At(ms, "quit");
        for (int i = 1; i <= 60; ++i)
            At(ms + 250 * i, "key 0x01");
    }
};

inline void KeepPicture(const colours::Image& img, const std::string& name) {
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    std::vector<unsigned char> rgb;
    for (const Rgb& c : img.pixels) rgb.insert(rgb.end(), {c.r, c.g, c.b});
    EXPECT_TRUE(stbi_write_png((std::string(MURROX_TEST_PICTURES) + "/" + name).c_str(), img.width, img.height, 3,
                               rgb.data(), img.width * 3));
}

// The numbered screenshots MRX00.TGA ... of the run in the folder, as many as asked.
inline std::vector<colours::Image> ReadShots(const std::string& folder, int count) {
    std::vector<colours::Image> out;
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(i < 10 ? "MRX0" : "MRX") + std::to_string(i) + ".TGA";
        out.push_back(colours::FromPng(folder + "/" + name));  // stb reads TGA as well
        EXPECT_EQ(out.back().width, 640) << name;
        EXPECT_EQ(out.back().height, 480) << name;
    }
    return out;
}

}  // namespace shots
