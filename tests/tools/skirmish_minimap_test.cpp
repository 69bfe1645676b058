// The minimap and the event strip in the sample's skirmish, in the game program on the null host at
// 640 x 480: the army boxed at the start camera, sent across the near ford with a right click on
// the minimap, the camera taken elsewhere with a left click, and a burst of screenshots over the
// event strip's blinking. The screenshots (F12, MRXnn.TGA) are read back and compared with the
// terrain's own map picture where the fog lifted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/program_run.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/program_shots.h"
#include "tests/tools/sample_tree.h"
#include "ui/minimap.h"

using host::testkit::Harness;

namespace {

constexpr int kLeft = 520, kTop = 360;                 // the minimap's corner at 640 x 480
constexpr int kAreaX0 = 524, kAreaY0 = 364;            // the drawn map area, right and bottom
constexpr int kAreaX1 = 637, kAreaY1 = 477;            // exclusive
constexpr int kAreaPixels = 90;                        // the map area of the pictures
const Rgb kYellow = colours::Stored({0xC8, 0xC8, 0x00});  // the view cone's pen 0x00C8C8
const Rgb kPlayer0 = colours::Stored({0xB2, 0x99, 0x33}); // playerColour 0x003399B2
const Rgb kPlayer1 = colours::Stored({0xB2, 0x4C, 0x4C}); // playerColour 0x004C4CB2
const Rgb kStripText = colours::Stored({0xC8, 0xC8, 0x64}); // the strip's 0x64C8C8

struct Placed {
    std::string type;
    int player = 0;
    float x = 0, z = 0;
    std::string name;
    bool building = false;
};

// The objects the level file places ("unit TYPE player=P at X Y Z ... name=N").
std::vector<Placed> LevelObjects(const std::string& path) {
    std::ifstream in(path);
    std::vector<Placed> out;
    std::string line;
    static const std::regex kLine(R"(^(unit|building) (\S+) player=(\d) at (\S+) \S+ (\S+)(.*name=(\S+))?)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, kLine)) continue;
        out.push_back({m[2], std::stoi(m[3]), std::stof(m[4]), std::stof(m[5]), m[7], m[1] == "building"});
    }
    return out;
}

// A unit type's land speed from its model ("landSpeed=" of models/<type>.model), 0 when not found.
float LandSpeed(const std::string& type) {
    std::string file = type;
    std::transform(file.begin(), file.end(), file.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    std::ifstream in(std::string(MURROX_SAMPLE_DATA) + "/kdf/models/" + file + ".model");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string s = text.str();
    return std::regex_search(s, m, std::regex(R"(landSpeed=([0-9.]+))")) ? std::stof(m[1]) : 0.0f;
}

QMiniMapMan& Map() {
    static QMiniMapMan m;
    m.scale = 1.25f;
    return m;
}

// A world point's screen pixel on the minimap.
POINT ScreenPixel(float x, float z) {
    const POINT p = Map().WorldToMinimap({x, 0.0f, z});
    return {kLeft + p.x, kTop + p.y};
}

// The map area's picture pixel (0 to 89) that the minimap's stretch shows at a screen pixel.
int PictureCoord(int screen, int area0) {
    return (screen - area0) * kAreaPixels / (kAreaX1 - kAreaX0);
}
// The first screen pixel that shows a picture pixel of the map area.
int ScreenCoord(int picture, int area0) {
    return area0 + (picture * (kAreaX1 - kAreaX0) + kAreaPixels - 1) / kAreaPixels;
}

struct Lit {
    std::vector<POINT> pixels;
    double cx = 0, cy = 0;
    bool At(int x, int y) const {
        return std::any_of(pixels.begin(), pixels.end(), [&](const POINT& p) { return p.x == x && p.y == y; });
    }
    long Within(POINT c, int d) const {
        return std::count_if(pixels.begin(), pixels.end(), [&](const POINT& p) {
            return std::hypot(p.x - c.x, p.y - c.y) <= d;
        });
    }
};

// The map area's pixels that show the terrain's map picture (within 24 a channel of the pixel
// the stretch puts there, as the 16-bit surface stores it).
Lit LitPixels(const colours::Image& shot, const Picture& map) {
    Lit lit;
    for (int y = kAreaY0; y < kAreaY1; ++y)
        for (int x = kAreaX0; x < kAreaX1; ++x) {
            const int u = PictureCoord(x, kAreaX0), v = PictureCoord(y, kAreaY0);
            if (u >= map.width || v >= map.height) continue;
            const size_t at = 3 * (static_cast<size_t>(v) * map.width + u);
            const Rgb want = colours::Stored({static_cast<uint8_t>(map.bgr[at + 2]), static_cast<uint8_t>(map.bgr[at + 1]),
                                              static_cast<uint8_t>(map.bgr[at])});
            if (!colours::Near(shot.At(x, y), want, 24)) continue;
            lit.pixels.push_back({x, y});
            lit.cx += x;
            lit.cy += y;
        }
    if (!lit.pixels.empty()) {
        lit.cx /= static_cast<double>(lit.pixels.size());
        lit.cy /= static_cast<double>(lit.pixels.size());
    }
    return lit;
}

}  // namespace

TEST(SkirmishMinimap, TheFogLiftsWhereTheArmyWalksAndTheMapsClicksMoveTheArmyAndTheCamera) {
    Harness h;
    sample::InstallTree(h);
    const std::vector<Placed> placed = LevelObjects(std::string(MURROX_SAMPLE_DATA) + "/qsv/SKIRMISH.level");
    const auto outpost = std::find_if(placed.begin(), placed.end(), [](const Placed& p) { return p.name == "Enemy_Outpost"; });
    ASSERT_NE(outpost, placed.end());
    const POINT outpostPixel = ScreenPixel(outpost->x, outpost->z);
    // The walk of the boxed army to the outpost: the start camera shows player 0's Mutants (its
    // Murrox stand below the view's bottom edge).
    double walk = 0;
    for (const Placed& p : placed) {
        if (p.building || p.player != 0 || p.type != "Mutant") continue;
        const float speed = LandSpeed(p.type);
        ASSERT_GT(speed, 0.0f) << p.type;
        walk = std::max(walk, static_cast<double>(std::hypot(p.x - outpost->x, p.z - outpost->z) / speed));
    }

    // The level's first frame of play falls in the 8th second of the fake clock (the splash and
    // the loader come first); the times below are counted from the end of that second, B. The
    // units are drawn, and so can be boxed, once the first refresh 2 s into play has shown the
    // ground they stand on.
    constexpr double B = 8000;
    shots::Script s;
    s.At(B + 2300, "move 4 62");
    s.At(B + 2400, "down L");
    s.At(B + 2500, "move 14 72");
    s.At(B + 2700, "move 300 250");
    s.At(B + 2900, "move 514 384");
    s.At(B + 3000, "up L");
    const double shot0 = B + 4000;
    s.Shot(shot0);
    const double rightClick = B + 5000;
    s.At(rightClick - 100, "move " + std::to_string(outpostPixel.x) + " " + std::to_string(outpostPixel.y));
    s.At(rightClick, "down R");
    s.At(rightClick + 100, "up R");
    s.At(rightClick + 300, "move 320 240");  // the cursor off the map, which it would cover
    // The outpost's guards overcome the Mutants within a few seconds of their arrival, so the
    // picture is taken a second after the farthest one can have arrived.
    const double shot1 = rightClick + (walk + 1.0) * 1000.0;
    s.Shot(shot1);
    const double leftClick = shot1 + 1000;
    s.At(leftClick - 100, "move 600 380");
    s.At(leftClick, "down L");
    s.At(leftClick + 100, "up L");
    s.At(leftClick + 300, "move 320 240");
    const double shot2 = leftClick + 500;
    s.Shot(shot2);
    // The burst lies clear of the event's re-arrival 30 s into play: before 58 s when it fits
    // there, else after 62 s.
    double burst = std::max(shot2 + 1000, B + 32000);
    if (burst + 1800 + 100 > B - 1000 + 58000) burst = std::max(burst, B + 62000);
    for (int i = 0; i < 10; ++i) s.Shot(burst + 200 * i);
    const double quit = burst + 3000;
    s.Quit(quit);
    h.WriteFile("minimap.txt", s.text);
    // The script is kept beside the pictures, for a person to replay with MURROX_INPUT.
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    std::filesystem::copy_file(h.Path("minimap.txt"), std::string(MURROX_TEST_PICTURES) + "/skirmish_minimap.txt",
                               std::filesystem::copy_options::overwrite_existing);

    ASSERT_EQ(program::WaitStatus(program::Start(h, nullptr, nullptr, "minimap.txt", "/SSkirmish")), 0)
        << h.ReadFile("stderr.txt");
    const std::string log = h.ReadFile("MRXLOG.TXT");
    // t0 lies within the second the log names for the game loop's start.
    const int t0s = shots::LogSecond(log, "game loop\\.\\.\\.");
    ASSERT_GE(t0s, 0) << "no game loop in the log";
    const double t0Low = t0s * 1000.0, t0High = t0Low + 1000.0;
    const auto window = [&](const char* step, double at, double from, double to) {
        EXPECT_TRUE(at >= t0High + from && at <= t0Low + to)
            << step << " at " << at << " ms falls outside " << from << " to " << to << " ms after the first frame of play ("
            << t0Low << " to " << t0High << " ms): the start-up's length changed, move B";
    };
    window("the box", B + 2400, 2000, 4000);
    window("the box's end", B + 3000, 2000, 4000);
    window("MRX00", shot0, 3000, 5000);
    EXPECT_TRUE(shot1 - rightClick >= walk * 1000 + 500 && shot1 - rightClick <= walk * 1000 + 14000)
        << "MRX01 falls outside the army's walk of " << walk << " s plus 0.5 to 14 s";
    window("the burst's first", burst, 32000, 1e9);
    EXPECT_TRUE(burst + 1900 <= t0Low + 58000 || burst >= t0High + 62000) << "the burst meets the event's re-arrival";
    EXPECT_EQ(log.find("rror"), std::string::npos) << "the log has an error line";
    EXPECT_EQ(log.find("FAIL"), std::string::npos) << "the log has a failure line";

    std::vector<colours::Image> shots;
    for (int i = 0; i < 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "MRX%02d.TGA", i);
        ASSERT_TRUE(h.FileExists(name)) << name;
        shots.push_back(colours::FromPng(h.Path(name)));  // stb reads TGA as well
        ASSERT_EQ(shots.back().width, 640) << name;
        ASSERT_EQ(shots.back().height, 480) << name;
    }
    for (int i = 0; i < 3; ++i) shots::KeepPicture(shots[i], "skirmish_minimap_" + std::to_string(i) + ".png");

    const Picture map = shots::ReadPicture("map_red.pic");
    ASSERT_EQ(map.width, 91);
    const Lit lit0 = LitPixels(shots[0], map), lit1 = LitPixels(shots[1], map), lit2 = LitPixels(shots[2], map);
    constexpr long kArea = (kAreaX1 - kAreaX0) * (kAreaY1 - kAreaY0);

    // MRX00: the ground about player 0's start, and little else.
    std::vector<POINT> own;
    for (const Placed& p : placed)
        if (p.player == 0) own.push_back(ScreenPixel(p.x, p.z));
    EXPECT_GE(lit0.pixels.size(), 50u);
    EXPECT_LT(static_cast<long>(lit0.pixels.size()), kArea / 4);
    const long nearOwn = std::count_if(lit0.pixels.begin(), lit0.pixels.end(), [&](const POINT& q) {
        return std::any_of(own.begin(), own.end(), [&](const POINT& o) { return std::hypot(q.x - o.x, q.y - o.y) <= 25; });
    });
    EXPECT_GE(nearOwn * 10, static_cast<long>(lit0.pixels.size()) * 9);
    const int midX = (kAreaX0 + kAreaX1) / 2, midY = (kAreaY0 + kAreaY1) / 2;
    const long northEast = std::count_if(lit0.pixels.begin(), lit0.pixels.end(),
                                         [&](const POINT& q) { return q.x >= midX && q.y < midY; });
    EXPECT_LT(northEast * 100, 2L * (kAreaX1 - midX) * (midY - kAreaY0));
    // Player 0's dots and squares stand on lit ground.
    const std::vector<POINT> dots0 = shots::PixelsOf(shots[0], kPlayer0, kAreaX0, kAreaY0, kAreaX1, kAreaY1);
    EXPECT_GE(dots0.size(), 4u);
    for (const POINT& d : dots0) EXPECT_GT(lit0.Within(d, 3), 0) << d.x << ", " << d.y;
    for (const Placed& p : placed) {
        if (!p.building || p.player != 0) continue;
        const POINT px = {3 + static_cast<int>(p.x * 0.17578125f), 93 - static_cast<int>(p.z * 0.17578125f)};
        const POINT at = {ScreenCoord(px.x - 3, kAreaX0), ScreenCoord(px.y - 3, kAreaY0)};
        EXPECT_TRUE(shots::AnyWithin(dots0, at, 2)) << p.type << " at " << at.x << ", " << at.y;
    }
    // The view cone's lines meet over the start camera.
    const std::vector<POINT> cone0 = shots::PixelsOf(shots[0], kYellow, kLeft, kTop, 640, 480);
    EXPECT_GE(cone0.size(), 20u);
    EXPECT_TRUE(shots::AnyWithin(cone0, ScreenPixel(155, 318), 2));

    // MRX01: the army at the outpost has lifted the fog there, and the base is still seen.
    EXPECT_GT(lit1.Within(outpostPixel, 3), 0);
    const double d0 = std::hypot(lit0.cx - outpostPixel.x, lit0.cy - outpostPixel.y);
    const double d1 = std::hypot(lit1.cx - outpostPixel.x, lit1.cy - outpostPixel.y);
    // The base's buildings keep their ground lit, so the centre moves by less than the army.
    EXPECT_LE(d1, d0 * 0.9) << "MRX00 " << d0 << ", MRX01 " << d1;
    EXPECT_GT(lit1.Within(ScreenPixel(120, 400), 6), 0) << "the base";
    const std::vector<POINT> enemy1 = shots::PixelsOf(shots[1], kPlayer1, kAreaX0, kAreaY0, kAreaX1, kAreaY1);
    const POINT outpostSquare = {ScreenCoord(static_cast<int>(outpost->x * 0.17578125f), kAreaX0),
                                 ScreenCoord(90 - static_cast<int>(outpost->z * 0.17578125f), kAreaY0)};
    EXPECT_TRUE(shots::AnyWithin(enemy1, outpostSquare, 2)) << outpostSquare.x << ", " << outpostSquare.y;

    // MRX02: the camera stands at the clicked pixel and the view shows another place.
    const std::vector<POINT> cone2 = shots::PixelsOf(shots[2], kYellow, kLeft, kTop, 640, 480);
    EXPECT_TRUE(shots::AnyWithin(cone2, {600, 380}, 2));
    long differs = 0, counted = 0;
    for (int y = 70; y < 380; ++y)
        for (int x = 0; x < 640; ++x) {
            ++counted;
            differs += !colours::Near(shots[1].At(x, y), shots[2].At(x, y), 8);
        }
    EXPECT_GT(differs * 2, counted);
    EXPECT_FALSE(lit2.pixels.empty());

    // The event strip: "Majik Low" is listed throughout, its arrows drawn, its text blinking.
    const Picture arrowLeft = shots::ReadPicture("arrow_left.pic"), arrowRight = shots::ReadPicture("arrow_right.pic");
    int withText = 0, withoutText = 0;
    for (int i = 0; i < 13; ++i) {
        EXPECT_GE(shots::PictureShown(shots[i], arrowLeft, 240, 40), 0.9) << "MRX" << i;
        EXPECT_GE(shots::PictureShown(shots[i], arrowRight, 384, 40), 0.9) << "MRX" << i;
        if (i < 3) continue;
        const size_t text = shots::PixelsOf(shots[i], kStripText, 256, 40, 384, 56).size();
        withText += text >= 10;
        withoutText += text == 0;
    }
    EXPECT_GE(withText, 1);
    EXPECT_GE(withoutText, 1);
}
