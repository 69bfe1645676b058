// An end of the program outside its quit path: a library that calls exit() while the game runs
// (libX11 does when the window's connection is lost) leaves the destructors of the globals to
// run in whatever order the run-time picks. The program must end with the status it was given,
// without a crash and without a sanitizer report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "levels/level_load.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/shell/game_world.h"

namespace {

constexpr const char* kChildVariable = "MURROX_TEST_EXIT_CHILD";
constexpr int kStatus = 3;

}  // namespace

// Runs only as the child of the test below: a game with a level and its effects, then exit().
TEST(ExitFromAGame, Child) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "the child of ExitFromAGame.EndsCleanlyWithItsStatus";
    GameWorld w;
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(WriteLevelBytes(w.display.Install(), "LEVEL", LevelFile(FixtureLevel()).Bytes()));
    ASSERT_EQ(LoadLevel("LEVEL"), 0);
    for (int i = 0; i < 4; ++i)
        GameWorld::Frame(1.0 / 64);
    std::fflush(nullptr);
    std::exit(kStatus);
}

TEST(ExitFromAGame, EndsCleanlyWithItsStatus) {
    const std::string err = ::testing::TempDir() + "exit_child_stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(kChildVariable, "1", 1);
        ::setenv("MURROX_HOST", "null", 1);
        if (!std::freopen(err.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout)) ::_exit(97);
        ::execl("/proc/self/exe", "exit-child", "--gtest_filter=ExitFromAGame.Child", static_cast<char*>(nullptr));
        ::_exit(98);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::string report;
    if (std::FILE* f = std::fopen(err.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            report.append(buf, n);
        std::fclose(f);
    }
    std::remove(err.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << report;
    EXPECT_EQ(WEXITSTATUS(status), kStatus) << report;
    EXPECT_EQ(report.find("Sanitizer"), std::string::npos) << report;
    EXPECT_EQ(report.find("runtime error"), std::string::npos) << report;
}
