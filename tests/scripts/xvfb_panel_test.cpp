// The command panel played with the mouse in a real window: scripts/xvfb_panel.sh runs the built
// game's skirmish with the SDL host under Xvfb, boxes the army at the start camera with
// xdotool, grabs the screen, clicks move and the ground and grabs it again; then it drives the
// camera to the Cloning Plant, clones a Wizard there and grabs the panel twice while it clones.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "host/testkit/testkit.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/program_shots.h"

using host::testkit::Harness;

namespace {

constexpr int kIconsLeft = 1, kIconsTop = 406, kPitch = 26, kSide = 24;
constexpr int kGridLeft = 138, kGridTop = 422;
constexpr int kH = 480;
// The clone's progress bar: 25 x 3 from (147, H - 27), its lit part a gradient from 0xFFD070.
constexpr int kBarLeft = 147, kBarWidth = 25, kBarRow = kH - 26;
// The minimap's point that takes the camera behind the plant along the start camera's bearing;
// once the up key has been held for a second there, a point on the plant's roof. Then the middles
// of the clone button (the grid's first), of the Wizard's icon in the clone list and of create,
// as the skirmish session's in-process run found them among the game's own buttons.
constexpr int kMinimap[2] = {545, 379}, kPlant[2] = {310, 180};
constexpr int kClone[2] = {149, 433}, kWizard[2] = {149, 459}, kCreate[2] = {214, 400};
const char* const kHolds[] = {"w:1000"};

// The icon's 24 x 24 square is the other's, pixel for pixel.
bool SameIcon(const colours::Image& img, int other, int icon) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (!colours::Near(img.At(kIconsLeft + kPitch * other + x, kIconsTop + y), img.At(kIconsLeft + kPitch * icon + x, kIconsTop + y), 0))
                return false;
    return true;
}

// The plainly green pixels of the hit-point bar under the icon.
int GreenUnder(const colours::Image& img, int icon) {
    int n = 0;
    for (int x = kIconsLeft + kPitch * icon; x < kIconsLeft + kPitch * icon + kSide; ++x) {
        const Rgb c = img.At(x, kIconsTop + kSide);
        n += c.g > c.r + 40 && c.g > c.b + 40;
    }
    return n;
}

// The lit pixels of the clone's bar, which must run from its left end; -1 where the row is not
// the bar's (lit and back pixels alone).
int BarLit(const colours::Image& img) {
    int lit = 0;
    bool back = false;
    for (int x = kBarLeft; x < kBarLeft + kBarWidth; ++x) {
        const Rgb c = img.At(x, kBarRow);
        if (c.r >= 0xB0 && c.g >= 0x80 && c.b <= 0x70 && !back)
            ++lit;
        else if (c.r <= 0x40 && c.g <= 0x30 && c.b <= 0x20)
            back = true;
        else
            return -1;
    }
    return lit;
}

// The pixels of the panel's information colour, 0xFF8080 (blue 0xFF), in the rectangle.
int InfoColoured(const colours::Image& img, int x0, int y0, int x1, int y1) {
    return static_cast<int>(shots::PixelsOf(img, colours::Stored({0x80, 0x80, 0xFF}), x0, y0, x1, y1).size());
}
// The product line's text ("<caption> Wizard ...") over the bar.
int ProductLinePixels(const colours::Image& img) {
    return InfoColoured(img, 146, kH - 42, 330, kH - 28);
}
// The information lines (hit points, armor, vision, speed) beside the icon's column.
int InformationPixels(const colours::Image& img) {
    return InfoColoured(img, 31, kH - 52, 135, kH - 8);
}

// The building's panel while it clones: cancel, its icon over a full bar, no clone button, the
// product line and the progress bar.
void ExpectCloningPanel(const colours::Image& img, const colours::Image& group, const std::string& name) {
    ASSERT_EQ(img.width, 640) << name;
    ASSERT_EQ(img.height, 480) << name;
    EXPECT_GE(shots::PictureShown(img, shots::ReadPicture("btn_cancel.pic"), 296, 452), 0.9) << name;
    EXPECT_LT(shots::PictureShown(img, shots::ReadPicture("btn_clone.pic"), kGridLeft, kGridTop), 0.5) << name;
    EXPECT_GE(GreenUnder(img, 0), 20) << name << ": the plant's bar";
    int differ = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            differ += !colours::Near(img.At(kIconsLeft + x, kIconsTop + y), group.At(kIconsLeft + x, kIconsTop + y), 24);
    EXPECT_GE(differ, kSide * kSide / 4) << name << ": the plant's icon is not the Murrox's";
    EXPECT_GE(ProductLinePixels(img), 60) << name << ": the product line";
    EXPECT_GE(InformationPixels(img), 400) << name << ": the information lines";
    const int lit = BarLit(img);
    EXPECT_GE(lit, 1) << name << ": the progress bar";
    EXPECT_LT(lit, kBarWidth) << name << ": the progress bar";
}

void ExpectGroupPanel(const colours::Image& img, const std::string& name) {
    ASSERT_EQ(img.width, 640) << name;
    ASSERT_EQ(img.height, 480) << name;
    // The army's first row: two alike Murrox icons, then three alike Mutant icons, over their bars.
    EXPECT_TRUE(SameIcon(img, 0, 1)) << name << ": icon 1";
    EXPECT_FALSE(SameIcon(img, 0, 2)) << name << ": icon 2";
    for (int k = 3; k < 5; ++k) EXPECT_TRUE(SameIcon(img, 2, k)) << name << ": icon " << k;
    for (int k = 0; k < 5; ++k) EXPECT_GE(GreenUnder(img, k), 20) << name << ": icon " << k;
    const char* const grid[] = {"btn_move.pic", "btn_attack.pic", "btn_hold.pic", "btn_defend.pic", "btn_stop.pic"};
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(shots::PictureShown(img, shots::ReadPicture(grid[i]), kGridLeft + kPitch * i, kGridTop), 0.9)
            << name << ": " << grid[i];
    EXPECT_GE(shots::PictureShown(img, shots::ReadPicture("btn_cancel.pic"), 296, 452), 0.9) << name;
}

}  // namespace

TEST(XvfbPanel, TheBoxedArmyShowsAGroupsPanelTheMoveButtonSendsItOffAndThePlantClonesUnderAGrowingBar) {
    Harness h;
    h.Install();
    std::filesystem::copy(MURROX_INSTALL_TREE, h.Path("install"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(h.Dir().c_str()) != 0) ::_exit(99);
        ::setenv("MURROX_GAME", MURROX_PROGRAM, 1);
        ::setenv("MURROX_PROFILE", (h.Dir() + "/profile.ini").c_str(), 1);
        ::unsetenv("MURROX_CD");
        // The start camera's box over the army and a ground point well ahead of it; the plant
        // and the buttons, and the camera's holds.
        std::vector<std::string> args = {"bash", MURROX_SCRIPTS "/xvfb_panel.sh", "shots", "4", "62", "514", "384", "320", "100"};
        for (const int* p : {kMinimap, kPlant, kClone, kWizard, kCreate})
            for (int i = 0; i < 2; ++i) args.push_back(std::to_string(p[i]));
        args.insert(args.end(), std::begin(kHolds), std::end(kHolds));
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv("/bin/bash", argv.data());
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the script and the game end with status 0";
    const colours::Image group = colours::FromXwd(h.Path("shots/group.xwd"));
    const colours::Image moved = colours::FromXwd(h.Path("shots/moved.xwd"));
    shots::KeepPicture(group, "xvfb_panel_group.png");
    shots::KeepPicture(moved, "xvfb_panel_moved.png");
    const colours::Image cloning1 = colours::FromXwd(h.Path("shots/cloning1.xwd"));
    const colours::Image cloning2 = colours::FromXwd(h.Path("shots/cloning2.xwd"));
    shots::KeepPicture(cloning1, "xvfb_panel_cloning1.png");
    shots::KeepPicture(cloning2, "xvfb_panel_cloning2.png");
    ExpectGroupPanel(group, "the group's grab");
    ExpectGroupPanel(moved, "the grab after the move");
    // The group walked: the 3D view above the panel changed.
    EXPECT_GT(colours::LowerHalfDiffers(group, moved), 0.01);

    // The plant, clicked and cloning: its panel in both grabs, its icon the same in each, and
    // the bar grown between the two, 2 s apart.
    for (const colours::Image* before : {&group, &moved}) {
        EXPECT_EQ(ProductLinePixels(*before), 0) << "no product line before the clone";
        EXPECT_EQ(InformationPixels(*before), 0) << "no information lines for a group";
    }
    ExpectCloningPanel(cloning1, group, "the first grab of the clone");
    ExpectCloningPanel(cloning2, group, "the second grab of the clone");
    int iconDiffers = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            iconDiffers += !colours::Near(cloning1.At(kIconsLeft + x, kIconsTop + y), cloning2.At(kIconsLeft + x, kIconsTop + y), 0);
    EXPECT_EQ(iconDiffers, 0) << "the plant's icon";
    EXPECT_GT(BarLit(cloning2), BarLit(cloning1)) << "the progress bar did not grow";
}
