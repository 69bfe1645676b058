// The demo campaign's screens as its script shoots them, read by colour classes and places: the
// same reading serves the run in one process and the game program's run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/fixtures/game_archive.h"
#include "tests/tools/colour_classes.h"

namespace campaign_pictures {

// The pictures the script of the demo campaign shoots, in the order it shoots them.
inline const std::vector<std::string> kDemoCampaignShots = {
    "campaign_objectives", "campaign_itembuy",     "campaign_itembuy_checked", "campaign_itembuy_bought",
    "campaign_stats_won",  "campaign2_objectives", "campaign2_itembuy",        "campaign_stats_quit"};

// A text colour of the screens (GDI 0x00BBGGRR) as the 5-6-5 surface shows it.
inline Rgb TextColour(uint32_t gdi) {
    return colours::Stored(
        {static_cast<uint8_t>(gdi), static_cast<uint8_t>(gdi >> 8), static_cast<uint8_t>(gdi >> 16)});
}

// Pixels of the colour (within the surface's steps) inside the rectangle.
inline long Pixels(const colours::Image& img, int x0, int y0, int x1, int y1, Rgb c) {
    return colours::Count(img, x0, y0, x1, y1, [c](Rgb p) { return colours::Near(p, c, 8); });
}

// A screen's picture covers the screen with many colours: not a flat fill.
inline void ExpectArt(const colours::Image& img, const std::string& name) {
    ASSERT_EQ(img.width, 640) << name;
    ASSERT_EQ(img.height, 480) << name;
    std::map<int, long> n;
    for (const Rgb& p : img.pixels)
        n[((p.r >> 3) << 11) | ((p.g >> 2) << 5) | (p.b >> 3)] += 1;
    EXPECT_GE(n.size(), 200u) << name;
    for (const auto& [c, count] : n)
        EXPECT_LE(count, 640L * 480 * 4 / 10) << name << " colour " << c;
    // None of the fixture archives' background markers: the shipped art is shown.
    for (const Rgb& marker : fixture::kScreenMarkers)
        EXPECT_EQ(colours::Count(img, 0, 0, img.width, img.height,
                                 [m = colours::Stored(marker)](Rgb p) { return p.r == m.r && p.g == m.g && p.b == m.b; }),
                  0)
            << name;
}

// The texts and items of each screen at their places, in their colours.
inline void ExpectDemoCampaignShots(std::map<std::string, colours::Image>& shots) {
    // The briefing: "Part One" in pale yellow at (20, 20), the story's lines in grey below it, the
    // objective headings in their blue-green.
    EXPECT_GT(Pixels(shots["campaign_objectives"], 20, 20, 200, 44, TextColour(0xC8FFFF)), 60);
    EXPECT_GT(Pixels(shots["campaign_objectives"], 20, 70, 400, 120, TextColour(0xC8C8C8)), 200);
    EXPECT_GT(Pixels(shots["campaign_objectives"], 20, 120, 300, 240, TextColour(0x64C8C8)), 60);
    // The requisition: both items in their colour at first; once "Red Fireball" (150 of 300) is
    // ticked "Protection" (200) is greyed; once bought, the projectile list is empty.
    const Rgb item = TextColour(0xF0730E), grey = TextColour(0x404040);
    // Both labels in the item colour, the prices in their brown.
    for (const int x : {60, 400}) EXPECT_GT(Pixels(shots["campaign_itembuy"], x, 150, x + 140, 168, item), 20) << x;
    for (const int x : {200, 500})
        EXPECT_GT(Pixels(shots["campaign_itembuy"], x, 150, x + 60, 168, TextColour(0x508DA4)), 10) << x;
    EXPECT_GT(Pixels(shots["campaign_itembuy_checked"], 400, 150, 520, 168, grey), 20);
    EXPECT_EQ(Pixels(shots["campaign_itembuy_checked"], 400, 150, 520, 168, item), 0);
    EXPECT_EQ(Pixels(shots["campaign_itembuy_bought"], 60, 150, 200, 168, TextColour(0xFFFFFF)), 0);
    EXPECT_EQ(Pixels(shots["campaign_itembuy_bought"], 200, 150, 260, 168, TextColour(0xFFFFFF)), 0);
    // The rescue's victory: "Level Complete" at (10, 6) and the bonuses' heading at (10, 220).
    EXPECT_GT(Pixels(shots["campaign_stats_won"], 10, 6, 260, 34, TextColour(0xB4FFFF)), 60);
    EXPECT_GT(Pixels(shots["campaign_stats_won"], 10, 220, 120, 240, TextColour(0xB4FFB4)), 40);
    // The second level: "Part Two" in pale yellow at (20, 20); its requisition offers "Cobra"
    // first among the projectiles and two spells, in the item colour.
    EXPECT_GT(Pixels(shots["campaign2_objectives"], 20, 20, 200, 44, TextColour(0xC8FFFF)), 60);
    EXPECT_GT(Pixels(shots["campaign2_itembuy"], 60, 150, 200, 168, item), 20);
    EXPECT_GT(Pixels(shots["campaign2_itembuy"], 400, 150, 520, 168, item), 20);
    EXPECT_GT(Pixels(shots["campaign2_itembuy"], 400, 176, 520, 194, item), 20);
    EXPECT_EQ(Pixels(shots["campaign2_itembuy"], 60, 176, 200, 194, item), 0);
    // The quit: "Admitted Defeat" with the large font at (10, 6), over the four bars' labels.
    EXPECT_GT(Pixels(shots["campaign_stats_quit"], 10, 6, 260, 34, TextColour(0xB4FFFF)), 60);
    EXPECT_GT(Pixels(shots["campaign_stats_quit"], 10, 40, 200, 54, TextColour(0xFFFFFF)), 40);
}

}  // namespace campaign_pictures
