// The test harness: one Harness per test puts the host into a known state (the null driver, the
// fake clock at 01/02/03 04:05:06, a fresh temporary working folder holding the profile, the
// call trace on, no armed faults, a seeded generator) and catches the program's end.
#pragma once

#include <string>
#include <vector>

#include "host/null/null_driver.h"

namespace host::testkit {

// Thrown by the exit hook: the program ended with this status.
struct ExitSignal {
    int status;
};

class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    null::NullDriver& Null();
    // The temporary folder, which is also the working folder.
    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }
    // Whole-file helpers on paths relative to the folder (bytes as they are on disk).
    std::string ReadFile(const std::string& relative) const;
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    bool FileExists(const std::string& relative) const;

    // Lays out an install folder "install" in the temporary folder: qlc/init.qlc holding
    // `catalogue`, kdf/, qsv/ with empty SCENARIO.LST and CAMPAIGN.LST, wav/; and writes its
    // path as "appPath" into the current profile. Returns the path.
    std::string Install(const std::string& catalogue = "KDF MRXDEMO\n");

    // The debug output since the harness began.
    std::vector<std::string> DebugOutput() const;

private:
    std::string dir_;
    std::string oldCwd_;
};

// Runs `body`; the status the program ended with, or -1 when the body returned.
template <typename F>
int ExitStatusOf(F&& body) {
    try {
        body();
    } catch (const ExitSignal& e) {
        return e.status;
    }
    return -1;
}

// The physical lines of a text (split at LF; a CR before the LF stays on the line).
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace host::testkit
