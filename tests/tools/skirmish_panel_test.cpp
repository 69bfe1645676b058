// The command panel in the sample's skirmish, in the game program on the null host at 640 x 480:
// the army boxed at the start camera fills the icon rows with its hit-point bars, the panel
// offers a group's commands in the sample's own button art, and the move button with a click on
// the ground sends the group off, as the minimap shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/shell/program_run.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/program_shots.h"
#include "tests/tools/sample_tree.h"

using host::testkit::Harness;

namespace {

constexpr int kIconsLeft = 1, kIconsTop = 406, kPitch = 26, kSide = 24;
constexpr int kGridLeft = 138, kGridTop = 422;
const Rgb kPlayer0 = colours::Stored({0xB2, 0x99, 0x33});  // the minimap's colour of player 0

// The share of the pixels of two 24 x 24 squares that differ by more than 8 in a channel.
double Differs(const colours::Image& a, POINT pa, const colours::Image& b, POINT pb) {
    int n = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) n += !colours::Near(a.At(pa.x + x, pa.y + y), b.At(pb.x + x, pb.y + y), 8);
    return n / static_cast<double>(kSide * kSide);
}

// The icon's hit-point bar under it: its row's pixels that are plainly green.
int GreenUnder(const colours::Image& shot, int icon) {
    int n = 0;
    const int x0 = kIconsLeft + kPitch * icon, y = kIconsTop + kSide;
    for (int x = x0; x < x0 + kSide; ++x) {
        const Rgb c = shot.At(x, y);
        n += c.g > c.r + 40 && c.g > c.b + 40;
    }
    return n;
}

}  // namespace

TEST(SkirmishPanel, TheBoxedArmyShowsItsIconsAndAGroupsCommandsAndTheMoveButtonSendsIt) {
    Harness h;
    sample::InstallTree(h);
    // As in the minimap's run: the units are drawn, and so boxed, from the first refresh on.
    constexpr double B = 8000;
    shots::Script s;
    s.At(B + 2300, "move 4 62");
    s.At(B + 2400, "down L");
    s.At(B + 2500, "move 14 72");
    s.At(B + 2700, "move 300 250");
    s.At(B + 2900, "move 514 384");
    s.At(B + 3000, "up L");
    s.At(B + 3200, "move 320 240");
    s.Shot(B + 4000);
    // Move: pressed and released on its button, then a click on the ground ahead.
    s.At(B + 4400, "move " + std::to_string(kGridLeft + 12) + " " + std::to_string(kGridTop + 12));
    s.At(B + 4500, "down L");
    s.At(B + 4600, "up L");
    s.At(B + 4900, "move 320 100");
    s.At(B + 5000, "down L");
    s.At(B + 5100, "up L");
    s.At(B + 5300, "move 320 240");
    s.Shot(B + 13000);
    s.Quit(B + 14000);
    h.WriteFile("panel.txt", s.text);
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    std::filesystem::copy_file(h.Path("panel.txt"), std::string(MURROX_TEST_PICTURES) + "/skirmish_panel.txt",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(program::WaitStatus(program::Start(h, nullptr, nullptr, "panel.txt", "/SSkirmish")), 0)
        << h.ReadFile("stderr.txt");
    const std::vector<colours::Image> shot = shots::ReadShots(h.Dir(), 2);
    ASSERT_EQ(shot[1].width, 640);
    shots::KeepPicture(shot[0], "skirmish_panel_group.png");
    shots::KeepPicture(shot[1], "skirmish_panel_moved.png");

    // The army: two Murrox, then six Mutants, five icons a row. The Murrox alike, the Mutants
    // alike, the two kinds apart, each icon of the first row over a full green bar, and the
    // second row's well empty after the eighth.
    const auto icon = [](int k) { return POINT{kIconsLeft + kPitch * (k % 5), kIconsTop + 34 * (k / 5)}; };
    const POINT murrox = icon(0), mutant = icon(2), empty = icon(8);
    EXPECT_GT(Differs(shot[0], murrox, shot[0], mutant), 0.2);
    EXPECT_GT(Differs(shot[0], mutant, shot[0], empty), 0.5);
    EXPECT_EQ(Differs(shot[0], murrox, shot[0], icon(1)), 0.0) << "icon 1";
    for (int k = 3; k < 8; ++k) EXPECT_EQ(Differs(shot[0], mutant, shot[0], icon(k)), 0.0) << "icon " << k;
    for (int k = 0; k < 5; ++k) EXPECT_GE(GreenUnder(shot[0], k), 20) << "icon " << k;
    const POINT first = murrox;
    // A group's commands in the grid, and cancel beside it, in their normal pictures.
    const char* const grid[] = {"btn_move.pic", "btn_attack.pic", "btn_hold.pic", "btn_defend.pic", "btn_stop.pic"};
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(shots::PictureShown(shot[0], shots::ReadPicture(grid[i]), kGridLeft + kPitch * i, kGridTop), 0.9)
            << grid[i];
    EXPECT_GE(shots::PictureShown(shot[0], shots::ReadPicture("btn_cancel.pic"), 296, 452), 0.9);
    EXPECT_LT(shots::PictureShown(shot[0], shots::ReadPicture("btn_cast.pic"), kGridLeft + kPitch * 5, kGridTop), 0.5);

    // The group still selected, its move button back to normal, and its dots on the minimap
    // moved to pixels of their own.
    EXPECT_EQ(Differs(shot[0], first, shot[1], first), 0.0);
    EXPECT_GE(shots::PictureShown(shot[1], shots::ReadPicture("btn_move.pic"), kGridLeft, kGridTop), 0.9);
    const std::vector<POINT> before = shots::PixelsOf(shot[0], kPlayer0, 524, 364, 637, 477);
    const std::vector<POINT> after = shots::PixelsOf(shot[1], kPlayer0, 524, 364, 637, 477);
    const long moved = std::count_if(after.begin(), after.end(), [&before](const POINT& p) {
        return !shots::AnyWithin(before, p, 0);
    });
    EXPECT_GE(moved, 3);
}
