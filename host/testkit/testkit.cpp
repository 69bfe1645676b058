#include "host/testkit/testkit.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "host/clock.h"
#include "host/crt.h"
#include "host/ddraw.h"
#include "host/dialogs.h"
#include "host/machine.h"
#include "host/machine_display.h"
#include "host/mm.h"
#include "host/profile.h"
#include "host/window.h"

namespace host::testkit {

namespace {

std::vector<std::string>& DebugLines() {
    static std::vector<std::string> lines;
    return lines;
}

void CaptureDebug(const char* text) {
    DebugLines().emplace_back(text);
}

[[noreturn]] void ThrowExit(int status) {
    throw ExitSignal{status};
}

}  // namespace

Harness::Harness() {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) oldCwd_ = cwd;
    std::string tmpl = (std::filesystem::temp_directory_path() / "murrox-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) std::abort();
    dir_ = buf.data();
    if (::chdir(dir_.c_str()) != 0) std::abort();

    ResetWindowing();
    machine::ResetSound();
    machine::ResetDisplay();
    ddraw::ResetDisplay();
    dialogs::ResetAnswers();
    ::unsetenv("MURROX_SCREENSHOT");
    ::unsetenv("MURROX_CD");
    cd::Reset();
    DisarmFaults();
    ClearTrace();
    SetTracing(true);
    DebugLines().clear();
    SetDebugSink(CaptureDebug);
    SetExitHook(ThrowExit);
    SetDriver(null::CreateDriver());
    Null().SetQuietBoxes(true);
    clock::UseFake(true);
    clock::ResetFake();
    clock::SetFakeLocalTime(2003, 1, 2, 4, 5, 6);
    // The profile lies in the folder: where the application names it, or at this explicit path
    // until the application sets its registry key.
    ::unsetenv("MURROX_PROFILE");
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    profile::SetPath(dir_ + "/profile.ini");
    host::srand(1);
}

Harness::~Harness() {
    SetExitHook(nullptr);
    SetDebugSink(nullptr);
    SetTracing(false);
    ClearTrace();
    DisarmFaults();
    if (!oldCwd_.empty() && ::chdir(oldCwd_.c_str()) != 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

null::NullDriver& Harness::Null() {
    return *null::Current();
}

std::string Harness::ReadFile(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Harness::WriteFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p(Path(relative));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

bool Harness::FileExists(const std::string& relative) const {
    struct stat st;
    return ::stat(Path(relative).c_str(), &st) == 0;
}

std::string Harness::Install(const std::string& catalogue) {
    WriteFile("install/qlc/init.qlc", catalogue);
    WriteFile("install/qsv/SCENARIO.LST", "");
    WriteFile("install/qsv/CAMPAIGN.LST", "");
    std::filesystem::create_directories(Path("install/kdf"));
    std::filesystem::create_directories(Path("install/wav"));
    profile::WriteString("General", "appPath", Path("install").c_str());
    return Path("install");
}

std::vector<std::string> Harness::DebugOutput() const {
    return DebugLines();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

}  // namespace host::testkit
