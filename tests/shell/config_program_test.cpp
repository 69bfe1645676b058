// The configuration dialog in the program itself, driven by input scripts written from the
// dialog view's layout, on a temporary install tree and a fresh profile.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/testkit/testkit.h"
#include "tests/fixtures/game_archive.h"
#include "tests/shell/program_run.h"

using host::testkit::Harness;

namespace {

struct ProgramRun {
    int status;
    std::string profile;
    std::vector<std::string> log;
};

// Runs "murrox /CONFIG" on the null host with an input script (and a frame budget when given).
ProgramRun RunWithScript(Harness& h, const char* script, const char* frames = "20") {
    if (!h.FileExists("install/qlc/init.qlc")) InstallFixture(h);
    const std::string input = std::string(MURROX_TEST_SCRIPTS) + "/" + script;
    const int status = program::WaitStatus(program::Start(h, frames, nullptr, input.c_str(), "/CONFIG"));
    ProgramRun r{status, h.ReadFile("profile.ini"), {}};
    for (auto& line : host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT")))
        r.log.push_back(line.substr(20, line.size() - 21));
    return r;
}

bool Holds(const std::string& profile, const std::string& line) {
    return profile.find(line + "\r\n") != std::string::npos;
}

std::vector<std::string> After(const std::vector<std::string>& log, const std::string& line, size_t n) {
    auto it = std::find(log.begin(), log.end(), line);
    if (it == log.end()) return {};
    return std::vector<std::string>(it + 1, it + 1 + std::min<ptrdiff_t>(static_cast<ptrdiff_t>(n), log.end() - it - 1));
}

}  // namespace

TEST(ConfigProgram, ChoicesMadeWithTheMouseAreSavedAndTheGameRunsWithThem) {
    Harness h;
    ProgramRun r = RunWithScript(h, "config_choose.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.profile.find("VidMode"), std::string::npos);
    EXPECT_TRUE(Holds(r.profile, "VidMode=1"));
    EXPECT_TRUE(Holds(r.profile, "FogOn=0"));
    EXPECT_TRUE(Holds(r.profile, "TextureDetail=100"));
    for (const char* key : {"2DDriver=", "3DDevice=", "TexFormat=", "DSDriver=", "ShadowsOn=0", "DitherOn=1",
                            "UnitLineOfSight=0", "MultiTex=1", "CDVol=", "SoundVol="})
        EXPECT_NE(r.profile.find(key), std::string::npos) << key;
    EXPECT_EQ(After(r.log, "parsing command line...OK", 2), (std::vector<std::string>{"hardware rendering", "create DD"}));
}

TEST(ConfigProgram, WithRunGameClearedOkSavesAndEnds) {
    Harness h;
    ProgramRun r = RunWithScript(h, "config_no_run.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Holds(r.profile, "VidMode=0"));
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "create DD"), 0);
}

TEST(ConfigProgram, EscapeIsCancelAndLeavesTheProfileAlone) {
    Harness h;
    InstallFixture(h);
    const std::string before = h.ReadFile("profile.ini");
    ProgramRun r = RunWithScript(h, "config_escape.txt", nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.profile, before);
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "parsing command line...");
}
