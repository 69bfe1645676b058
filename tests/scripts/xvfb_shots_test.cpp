// The game in a real window: scripts/xvfb_shots.sh runs the built game with the SDL host under
// Xvfb on the sample's tree, grabs the splash twice and the flight twice and ends the game with
// Ctrl+C.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "host/profile.h"
#include "host/testkit/testkit.h"
#include "tests/tools/colour_classes.h"

using host::testkit::Harness;

TEST(XvfbShots, TheSplashSinksIntoBlackTheFlightMovesAndTheGameEndsWithStatusZero) {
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
        ::execl("/bin/bash", "bash", MURROX_SCRIPTS "/xvfb_shots.sh", "shots", static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the script and the game end with status 0";
    // About 1 s into the splash its picture; about 4 s in black or nearly so (the fade runs on
    // the wall clock, so a loaded machine may grab it a few steps short of black).
    const colours::Image splash1 = colours::FromXwd(h.Path("shots/splash1.xwd"));
    const colours::Image splash4 = colours::FromXwd(h.Path("shots/splash4.xwd"));
    EXPECT_GE(colours::ShareLikePicture(splash1, MURROX_SAMPLE_DATA "/kdf/keldo_back.pic", {0, 0, 0, 0}), 0.90);
    ASSERT_EQ(splash4.pixels.size(), 640u * 480u);
    double sum = 0;
    for (const Rgb c : splash4.pixels) sum += c.r + c.g + c.b;
    EXPECT_LT(sum / (3.0 * 640 * 480), 8.0) << "the mean channel after 4 s";
    const colours::Image first = colours::FromXwd(h.Path("shots/grab10.xwd"));
    const colours::Image second = colours::FromXwd(h.Path("shots/grab20.xwd"));
    colours::ExpectAttract(first, "the grab after 10 s");
    colours::ExpectAttract(second, "the grab after 20 s");
    EXPECT_GT(colours::LowerHalfDiffers(first, second), 0.20);
}
