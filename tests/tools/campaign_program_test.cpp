// The demo campaign played by the game program on the built tree, headless, with a script that
// shoots each screen: the briefing over the campaign map, the requisition as the player ticks and
// buys, the level as its start camera shows it, and the statistics of a quit. The pictures are
// read by colour and place and kept with the test pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "tests/shell/program_run.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/sample_tree.h"

namespace {

using host::testkit::Harness;

// A text colour of the screens (GDI 0x00BBGGRR) as the 5-6-5 surface shows it.
Rgb TextColour(uint32_t gdi) {
    return colours::Stored({static_cast<uint8_t>(gdi), static_cast<uint8_t>(gdi >> 8), static_cast<uint8_t>(gdi >> 16)});
}

// Pixels of the colour (within the surface's steps) inside the rectangle.
long Pixels(const colours::Image& img, int x0, int y0, int x1, int y1, Rgb c) {
    return colours::Count(img, x0, y0, x1, y1, [c](Rgb p) { return colours::Near(p, c, 8); });
}

// A screen's picture covers the screen with many colours: not a flat fill.
void ExpectArt(const colours::Image& img, const std::string& name) {
    ASSERT_EQ(img.width, 640) << name;
    ASSERT_EQ(img.height, 480) << name;
    std::map<int, long> n;
    for (const Rgb& p : img.pixels)
        n[((p.r >> 3) << 11) | ((p.g >> 2) << 5) | (p.b >> 3)] += 1;
    EXPECT_GE(n.size(), 200u) << name;
    for (const auto& [c, count] : n)
        EXPECT_LE(count, 640L * 480 * 4 / 10) << name << " colour " << c;
}

TEST(CampaignProgram, TheDemoCampaignOpensWithItsScreensAndAQuitEndsItAsAnAdmittedDefeat) {
    Harness h;
    const std::string tree = sample::InstallTree(h);
    std::filesystem::copy_file(std::string(MURROX_TOOL_SCRIPTS) + "/demo_campaign.txt", h.Path("campaign.txt"));
    EXPECT_EQ(program::WaitStatus(program::Start(h, "6000", nullptr, "campaign.txt", "/SDemo_Campaign",
                                                 (tree + "/cd").c_str())),
              0)
        << h.ReadFile("stderr.txt");
    // The log as it is: the level's script is logged whole, lines of its own without a stamp.
    const std::string log = h.ReadFile("MRXLOG.TXT");
    const auto count = [&log](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("> load level...OK\r\n"), 1u);
    EXPECT_GE(count("> QUIT GAME\r\n"), 1u);
    EXPECT_EQ(count("Error in objective screen."), 0u);
    EXPECT_EQ(count("Error in DoItemBuy()"), 0u);

    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    std::map<std::string, colours::Image> shots;
    for (const char* name : {"campaign_objectives", "campaign_itembuy", "campaign_itembuy_checked",
                             "campaign_itembuy_bought", "campaign_level", "campaign_stats_quit"}) {
        const std::string file = std::string(name) + ".png";
        ASSERT_TRUE(h.FileExists(file)) << file;
        std::filesystem::copy_file(h.Path(file), std::string(MURROX_TEST_PICTURES) + "/" + file,
                                   std::filesystem::copy_options::overwrite_existing);
        shots[name] = colours::FromPng(h.Path(file));
        ExpectArt(shots[name], name);
    }
    // The briefing: "Part One" in pale yellow at (20, 20), the story's lines in grey below it, the
    // objective headings in their blue-green.
    EXPECT_GT(Pixels(shots["campaign_objectives"], 20, 20, 200, 44, TextColour(0xC8FFFF)), 60);
    EXPECT_GT(Pixels(shots["campaign_objectives"], 20, 70, 400, 120, TextColour(0xC8C8C8)), 200);
    EXPECT_GT(Pixels(shots["campaign_objectives"], 20, 120, 300, 240, TextColour(0x64C8C8)), 60);
    // The requisition: both items in their colour at first; once "Red Fireball" (150 of 300) is
    // ticked "Protection" (200) is greyed; once bought, the projectile list is empty.
    const Rgb item = TextColour(0xF0730E), grey = TextColour(0x404040);
    // "Red Fireball" lies under the cursor, so its label is lit white; the prices in their brown.
    EXPECT_GT(Pixels(shots["campaign_itembuy"], 60, 150, 200, 168, TextColour(0xFFFFFF)), 20);
    EXPECT_GT(Pixels(shots["campaign_itembuy"], 400, 150, 520, 168, item), 20);
    EXPECT_GT(Pixels(shots["campaign_itembuy"], 200, 150, 260, 168, TextColour(0xFFFFFF)), 10);
    EXPECT_GT(Pixels(shots["campaign_itembuy"], 500, 150, 560, 168, TextColour(0x508DA4)), 10);
    EXPECT_GT(Pixels(shots["campaign_itembuy_checked"], 400, 150, 520, 168, grey), 20);
    EXPECT_EQ(Pixels(shots["campaign_itembuy_checked"], 400, 150, 520, 168, item), 0);
    EXPECT_EQ(Pixels(shots["campaign_itembuy_bought"], 60, 150, 200, 168, TextColour(0xFFFFFF)), 0);
    EXPECT_EQ(Pixels(shots["campaign_itembuy_bought"], 200, 150, 260, 168, TextColour(0xFFFFFF)), 0);
    // The quit: "Admitted Defeat" with the large font at (10, 6), over the four bars' labels.
    EXPECT_GT(Pixels(shots["campaign_stats_quit"], 10, 6, 260, 34, TextColour(0xB4FFFF)), 60);
    EXPECT_GT(Pixels(shots["campaign_stats_quit"], 10, 40, 200, 54, TextColour(0xFFFFFF)), 40);
}

}  // namespace
