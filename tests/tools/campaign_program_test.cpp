// The campaign levels played by the game program on a copy of the built tree, headless, with
// scripts that shoot each screen. The demo campaign, by the script the in-process run plays: the
// briefing over the campaign map, the requisition as the player ticks and buys, the prisoner's
// rescue and its victory's statistics, the second level's briefing and requisition, and the
// statistics of a quit there. Then, on the same tree, a last level won at once: "Level Complete", the
// win screen, and the start-up's next pass, which loads the level again until a quit in its
// briefing ends the program. The pictures are read by colour and place and kept with the test
// pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "objects/archive.h"
#include "objects/resource.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/raster_skip.h"
#include "tests/shell/program_run.h"
#include "tests/tools/campaign_pictures.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/sample_tree.h"
#include "tools/writers/byte_writer.h"

namespace {

using host::testkit::Harness;
using namespace campaign_pictures;

// The mean of the channels over the rectangle.
double Brightness(const colours::Image& img, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb p = img.At(x, y);
            sum += (p.r + p.g + p.b) / 3.0;
        }
    return sum / ((x1 - x0) * (y1 - y0));
}

// How often the text stands in the log as a whole line.
size_t LogCount(const std::string& log, const std::string& text) {
    const std::string line = "> " + text + "\r\n";
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

// The lines stand in the log in this order (others may come between them); the first one that
// does not is named.
void ExpectLogInOrder(const std::string& log, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
        at = log.find("> " + text + "\r\n", at);
        ASSERT_NE(at, std::string::npos) << "\"" << text << "\" is missing, or comes too early";
        ++at;
    }
}

// The run's pictures of those names, each screen-sized art, kept with the test pictures.
std::map<std::string, colours::Image> KeepShots(const Harness& h, const std::vector<std::string>& names) {
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    std::map<std::string, colours::Image> shots;
    for (const std::string& name : names) {
        const std::string file = name + ".png";
        EXPECT_TRUE(h.FileExists(file)) << file;
        if (!h.FileExists(file)) continue;
        std::filesystem::copy_file(h.Path(file), std::string(MURROX_TEST_PICTURES) + "/" + file,
                                   std::filesystem::copy_options::overwrite_existing);
        shots[name] = colours::FromPng(h.Path(file));
        ExpectArt(shots[name], name);
    }
    return shots;
}

// A side record whose only entries are the researchable projectiles and spells of those names.
std::string ResearchLists(QKdfArchive& kdf, const std::vector<const char*>& projs,
                          const std::vector<const char*>& spells) {
    ByteWriter w;
    for (int i = 0; i < 8; ++i)
        w.U32(0);  // the allowed and the given lists
    for (const auto& [names, kind] : {std::pair{&projs, KIND_PROJECTILE}, std::pair{&spells, KIND_SPELL}}) {
        w.U32(static_cast<uint32_t>(names->size()));
        for (const char* name : *names) {
            const LONG id = kdf.FindId(name, kind);
            EXPECT_NE(id, 0) << name;
            w.U32(static_cast<uint32_t>(id));
        }
    }
    return w.Bytes();
}

// The campaign level "Win Test" in the tree: a last level (next "<End>") with no objects and no
// script, so it is won at its first check; both sides may research, and its briefing speaks.
void AddWinTest(const std::string& tree) {
    QKdfArchive kdf;
    ASSERT_TRUE(kdf.Open((tree + "/kdf/MRXDEMO").c_str()));
    LevelSource l = FixtureLevel();
    l.flags1 = 0;
    l.flags2 = 1;
    l.partTitle = "Part Three";
    l.levelTitle = "Win Test";
    l.story = "The last level of a campaign, won as it starts.\r\n";
    l.primObjectives = "Nothing to do.\r\n";
    l.voiceFile = "OBJ1.WAV";
    l.nextLevel = "<End>";
    l.cdTrack = 3;
    l.terrainId = static_cast<uint32_t>(kdf.FindId("Green Valley", KIND_TERRAIN));
    ASSERT_NE(l.terrainId, 0u);
    l.humanSide.lists = ResearchLists(kdf, {"Red Fireball"}, {"Protection"});
    l.humanSide.researchMoney = 300;
    l.computerSide.lists = ResearchLists(kdf, {"Cobra"}, {"Freeze"});
    l.computerSide.researchMoney = 400;
    ASSERT_TRUE(WriteLevel(tree, "WINTEST", l));
    ASSERT_TRUE(sample::Edit(tree + "/qlc/init.qlc", "* DCAMP100 ~Demo Campaign\r\n",
                             "* DCAMP100 ~Demo Campaign\r\n* WINTEST ~Win Test\r\n"));
}

void PlayDemoCampaign(Harness& h, const std::string& tree) {
    // The pictures are all of 2D screens: the level's frames need not be rasterised.
    RasterSkip skip;
    std::filesystem::copy_file(std::string(MURROX_TOOL_SCRIPTS) + "/campaign_played.txt",
                               h.Path("campaign.txt"));
    ASSERT_EQ(program::WaitStatus(program::Start(h, "20000", nullptr, "campaign.txt", "/SDemo_Campaign",
                                                 (tree + "/cd").c_str())),
              0)
        << h.ReadFile("stderr.txt");
    // The log as it is: the level's script is logged whole, lines of its own without a stamp.
    const std::string log = h.ReadFile("MRXLOG.TXT");
    EXPECT_EQ(LogCount(log, "load level...OK"), 2u);
    EXPECT_GE(LogCount(log, "QUIT GAME"), 1u);
    EXPECT_EQ(LogCount(log, "Error in objective screen."), 0u);
    EXPECT_EQ(LogCount(log, "Error in DoItemBuy()"), 0u);

    auto shots = KeepShots(h, kDemoCampaignShots);
    ASSERT_EQ(shots.size(), kDemoCampaignShots.size());
    ExpectDemoCampaignShots(shots);
}

void PlayWinTest(Harness& h, const std::string& tree) {
    AddWinTest(tree);
    std::filesystem::copy_file(std::string(MURROX_TOOL_SCRIPTS) + "/win_test.txt", h.Path("win.txt"));
    ASSERT_EQ(program::WaitStatus(
                  program::Start(h, "6000", nullptr, "win.txt", "/SWin_Test", (tree + "/cd").c_str())),
              0)
        << h.ReadFile("stderr.txt");
    const std::string err = h.ReadFile("stderr.txt");
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    // Each pass of the start-up reads "/S" anew: the level loads twice, each time through its
    // briefing and requisition. The first is won at once and ends with the win screen; the quit in
    // the second briefing reaches the level as an admitted defeat, and the program ends.
    const std::string log = h.ReadFile("MRXLOG.TXT");
    EXPECT_EQ(LogCount(log, "load level...OK"), 2u);
    EXPECT_EQ(LogCount(log, "Error in objective screen."), 0u);
    EXPECT_EQ(LogCount(log, "Error in DoItemBuy()"), 0u);
    const std::vector<std::string> pass = {"Win Test", "attempt open level WINTEST...OK",
                                           "Release BITMAP : BMPSysCampMap",
                                           "Release BITMAP : BMPSysItemBuyBack", "load level...OK"};
    std::vector<std::string> order = pass;
    order.insert(order.end(), {"Release BITMAP : BMPSysStatsBack", "Release BITMAP : BMPWinBack", "QUIT GAME",
                               "parsing command line..."});
    order.insert(order.end(), pass.begin(), pass.end());
    order.insert(order.end(), {"Release BITMAP : BMPSysLoseBack", "QUIT GAME"});
    ExpectLogInOrder(log, order);
    EXPECT_EQ(log.find("load level...", log.rfind("> QUIT GAME\r\n")), std::string::npos);

    auto shots = KeepShots(h, {"wintest_objectives", "wintest_itembuy", "wintest_stats_won", "win_screen",
                               "wintest_objectives_again", "wintest_stats_quit"});
    ASSERT_EQ(shots.size(), 6u);
    // Both briefings: "Part Three" in pale yellow at (20, 20).
    for (const char* name : {"wintest_objectives", "wintest_objectives_again"})
        EXPECT_GT(Pixels(shots[name], 20, 20, 200, 44, TextColour(0xC8FFFF)), 60) << name;
    // The requisition offers the level's research: "Red Fireball" and "Protection" in the item colour.
    EXPECT_GT(Pixels(shots["wintest_itembuy"], 60, 150, 200, 168, TextColour(0xF0730E)), 20);
    EXPECT_GT(Pixels(shots["wintest_itembuy"], 400, 150, 520, 168, TextColour(0xF0730E)), 20);
    // The projectile list's down button at (300, 450) lies inside its dark panel, below the rows.
    EXPECT_LT(Brightness(shots["wintest_itembuy"], 24, 430, 296, 466), 20.0);
    // The win's statistics: the reason at (10, 6) and the bonuses' heading at (10, 220); the quit's
    // statistics have the reason but no bonuses.
    EXPECT_GT(Pixels(shots["wintest_stats_won"], 10, 6, 260, 34, TextColour(0xB4FFFF)), 60);
    EXPECT_GT(Pixels(shots["wintest_stats_won"], 10, 220, 120, 240, TextColour(0xB4FFB4)), 40);
    EXPECT_GT(Pixels(shots["wintest_stats_quit"], 10, 6, 260, 34, TextColour(0xB4FFFF)), 60);
    EXPECT_EQ(Pixels(shots["wintest_stats_quit"], 10, 220, 120, 240, TextColour(0xB4FFB4)), 0);
    // The win screen: five lines 14 pixels apart from (4, 4), the fourth a blank, the fifth
    // "--Thanks!", a short one.
    const colours::Image& win = shots["win_screen"];
    const Rgb closing = TextColour(0xF0FFFF);
    // The rows are read without their tops and bottoms, where ascenders and descenders reach over.
    for (int i = 0; i < 5; ++i) {
        const int y = 4 + 14 * i;
        if (i == 3)
            EXPECT_EQ(Pixels(win, 4, y + 4, 400, y + 10, closing), 0) << "line " << i;
        else
            EXPECT_GT(Pixels(win, 4, y + 4, 400, y + 10, closing), 20) << "line " << i;
    }
    EXPECT_GT(Pixels(win, 4, 60, 60, 74, closing), 20);
    EXPECT_EQ(Pixels(win, 70, 60, 400, 74, closing), 0);
    EXPECT_EQ(Pixels(win, 4, 78, 400, 100, closing), 0);
}

TEST(CampaignProgram, TheCampaignsLevelsRunThroughTheirScreensFromTheCommandLine) {
    Harness h;
    const std::string tree = sample::InstallTree(h);
    PlayDemoCampaign(h, tree);
    PlayWinTest(h, tree);
}

}  // namespace
