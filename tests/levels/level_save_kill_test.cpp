// A save killed in its middle: the child program (tests/levels/save_kill_child.cpp) saves over an
// existing file and is stopped with SIGKILL at about the middle of the save; the old file stands
// whole, loads, and takes the next save.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/levels/save_scene.h"

namespace {

// The lines the child writes, one at a time.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

}  // namespace

TEST(SaveKill, AKilledSaveLeavesTheOldFileWholeAndLoadable) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        char* argv[] = {const_cast<char*>(MURROX_SAVE_KILL_CHILD), const_cast<char*>(fd.c_str()), nullptr};
        ::execv(MURROX_SAVE_KILL_CHILD, argv);
        ::_exit(99);
    }
    ::close(fds[1]);
    const std::string installLine = ReadLine(fds[0]);
    ASSERT_EQ(installLine.rfind("INSTALL ", 0), 0u) << installLine;
    const std::string qsv = installLine.substr(8) + "/qsv/";
    SaveWorld w;
    ASSERT_TRUE(w.loaded);
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string old = bytesOf(qsv + "SLOT.QSV");
    ASSERT_GT(old.size(), kLevelHeadSize);
    EXPECT_EQ(ReadLine(fds[0]), "MID");
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
    const std::string after = bytesOf(qsv + "SLOT.QSV");
    EXPECT_TRUE(after == old);
    std::error_code ec;
    // The child's temporary folder, which its harness had no chance to remove.
    std::filesystem::remove_all(std::filesystem::path(installLine.substr(8)).parent_path(), ec);
    // The file the kill left loads, and the next save to its name succeeds.
    ASSERT_TRUE(w.Write("SLOT", after));
    EXPECT_EQ(SaveWorld::LoadEdit("SLOT"), 0);
    EXPECT_EQ(g_procMan.units.count, 1);
    EXPECT_EQ(SaveLevel("SLOT", 1, 0), 0);
}
