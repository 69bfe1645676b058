// The command panel played with the mouse in a real window: scripts/xvfb_panel.sh runs the built
// game's skirmish with the SDL host under Xvfb, boxes the Mutants at the start camera with
// xdotool, grabs the screen, clicks move and the ground and grabs it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "host/testkit/testkit.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/program_shots.h"

using host::testkit::Harness;

namespace {

constexpr int kIconsLeft = 1, kIconsTop = 406, kPitch = 26, kSide = 24;
constexpr int kGridLeft = 138, kGridTop = 422;

// The icon's 24 x 24 square is the first icon's, pixel for pixel.
bool SameIcon(const colours::Image& img, int icon) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (!colours::Near(img.At(kIconsLeft + x, kIconsTop + y), img.At(kIconsLeft + kPitch * icon + x, kIconsTop + y), 0))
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

void ExpectGroupPanel(const colours::Image& img, const std::string& name) {
    ASSERT_EQ(img.width, 640) << name;
    ASSERT_EQ(img.height, 480) << name;
    // At least three alike Mutant icons over their bars.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(SameIcon(img, k)) << name << ": icon " << k;
        EXPECT_GE(GreenUnder(img, k), 20) << name << ": icon " << k;
    }
    const char* const grid[] = {"btn_move.pic", "btn_attack.pic", "btn_hold.pic", "btn_defend.pic", "btn_stop.pic"};
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(shots::PictureShown(img, shots::ReadPicture(grid[i]), kGridLeft + kPitch * i, kGridTop), 0.9)
            << name << ": " << grid[i];
    EXPECT_GE(shots::PictureShown(img, shots::ReadPicture("btn_cancel.pic"), 296, 452), 0.9) << name;
}

}  // namespace

TEST(XvfbPanel, TheBoxedMutantsShowAGroupsPanelAndTheMoveButtonSendsThemOff) {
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
        // The start camera's box over the Mutants and a ground point ahead of them.
        ::execl("/bin/bash", "bash", MURROX_SCRIPTS "/xvfb_panel.sh", "shots", "4", "62", "514", "384", "320", "200",
                static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the script and the game end with status 0";
    const colours::Image group = colours::FromXwd(h.Path("shots/group.xwd"));
    const colours::Image moved = colours::FromXwd(h.Path("shots/moved.xwd"));
    shots::KeepPicture(group, "xvfb_panel_group.png");
    shots::KeepPicture(moved, "xvfb_panel_moved.png");
    ExpectGroupPanel(group, "the group's grab");
    ExpectGroupPanel(moved, "the grab after the move");
    // The group walked: the 3D view above the panel changed.
    EXPECT_GT(colours::LowerHalfDiffers(group, moved), 0.01);
}
