// The game started as a program on the null host, in a harness's folder: its exit status and its
// log as texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/testkit/testkit.h"

namespace program {

// Starts the game headless in the harness's folder with its profile there; `frames` (when given)
// goes to MURROX_FRAMES, `screenshot` to MURROX_SCREENSHOT, `input` to MURROX_INPUT, `argument`
// to its command line, `cd` to MURROX_CD (no drive when null), and stderr to the file "stderr.txt".
inline pid_t Start(host::testkit::Harness& h, const char* frames, const char* screenshot = nullptr,
                   const char* input = nullptr, const char* argument = nullptr, const char* cd = nullptr) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(h.Dir().c_str()) != 0) ::_exit(99);
        ::setenv("MURROX_HOST", "null", 1);
        ::setenv("MURROX_PROFILE", (h.Dir() + "/profile.ini").c_str(), 1);
        if (frames)
            ::setenv("MURROX_FRAMES", frames, 1);
        else
            ::unsetenv("MURROX_FRAMES");
        if (screenshot)
            ::setenv("MURROX_SCREENSHOT", screenshot, 1);
        else
            ::unsetenv("MURROX_SCREENSHOT");
        if (input)
            ::setenv("MURROX_INPUT", input, 1);
        else
            ::unsetenv("MURROX_INPUT");
        if (cd)
            ::setenv("MURROX_CD", cd, 1);
        else
            ::unsetenv("MURROX_CD");
        if (!std::freopen("stderr.txt", "w", stderr)) ::_exit(97);
        ::execl(MURROX_PROGRAM, MURROX_PROGRAM, argument, static_cast<char*>(nullptr));
        ::_exit(98);
    }
    return pid;
}

inline int WaitStatus(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The texts of MRXLOG.TXT, each line checked for its date, time and " > " and its CR LF.
inline std::vector<std::string> LogTexts(const host::testkit::Harness& h) {
    std::vector<std::string> texts;
    for (auto& line : host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT"))) {
        EXPECT_EQ(line.size() >= 21 && line[2] == '/' && line[5] == '/' && line[11] == ':' &&
                      line.substr(17, 3) == " > ",
                  true)
            << line;
        EXPECT_EQ(line.back(), '\r') << line;
        texts.push_back(line.substr(20, line.size() - 21));
    }
    return texts;
}

}  // namespace program
