// The skirmish runner started as a program for the tests, each run in a folder of its own under
// the harness (its log, its stdout and stderr there) on the harness's copy of the built tree.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "tests/tools/sample_tree.h"

namespace skirmish {

struct RunResult {
    int status = -1;
    std::string out, err, dump;
};

class Runs {
public:
    explicit Runs(host::testkit::Harness& h) : h_(h), install_(sample::InstallTree(h)) {}

    const std::string& Install() const { return install_; }
    // The level the armies' tests play: the skirmish where the tree has it.
    bool HasLevel(const std::string& file) const {
        std::error_code ec;
        return std::filesystem::exists(install_ + "/qsv/" + file + ".QSV", ec);
    }

    // Starts a run in the folder `name` (made under the harness) with the runner's options after
    // the install's; its dump goes to dump.txt there.
    pid_t Start(const std::string& name, std::vector<std::string> options) {
        const std::string dir = h_.Path(name);
        std::filesystem::create_directories(dir);
        options.insert(options.begin(), {"--install", install_, "--dump", dir + "/dump.txt"});
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(99);
            if (!std::freopen("stdout.txt", "w", stdout) || !std::freopen("stderr.txt", "w", stderr)) ::_exit(97);
            std::vector<char*> argv = {const_cast<char*>(MURROX_SKIRMISH_RUN)};
            for (std::string& o : options) argv.push_back(o.data());
            argv.push_back(nullptr);
            ::execv(MURROX_SKIRMISH_RUN, argv.data());
            ::_exit(98);
        }
        return pid;
    }
    RunResult Wait(pid_t pid, const std::string& name) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        RunResult r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = h_.ReadFile(name + "/stdout.txt");
        r.err = h_.ReadFile(name + "/stderr.txt");
        r.dump = h_.ReadFile(name + "/dump.txt");
        return r;
    }
    RunResult Run(const std::string& name, const std::vector<std::string>& options) {
        return Wait(Start(name, options), name);
    }
    // Two runs of the same options at once, in two processes.
    std::pair<RunResult, RunResult> Twice(const std::string& name, const std::vector<std::string>& options) {
        const pid_t a = Start(name + "-a", options);
        const pid_t b = Start(name + "-b", options);
        RunResult ra = Wait(a, name + "-a");
        return {ra, Wait(b, name + "-b")};
    }

private:
    host::testkit::Harness& h_;
    std::string install_;
};

// The number that stands just before `label` in the text ("12 assault units"), or -1.
inline long NumberBefore(const std::string& text, const std::string& label) {
    const size_t at = text.find(" " + label);
    if (at == std::string::npos) return -1;
    size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    return start == at ? -1 : std::strtol(text.c_str() + start, nullptr, 10);
}

// The report's line of a player ("player P: ...").
inline std::string PlayerLine(const std::string& out, int player) {
    const std::string head = "player " + std::to_string(player) + ": ";
    const size_t at = out.find(head);
    if (at == std::string::npos) return "";
    return out.substr(at, out.find('\n', at) - at);
}

}  // namespace skirmish
