// The configuration dialog in the program itself, driven by input scripts written from the
// dialog view's layout, on a temporary install tree and a fresh profile.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/profile.h"
#include "host/testkit/testkit.h"
#include "platform/sysinfo.h"
#include "tests/fixtures/game_archive.h"
#include "tests/shell/program_run.h"

using host::testkit::Harness;

namespace {

// What one finished run leaves to be checked: its exit status, the whole text of the profile, and
// the log lines with their fixed-width front cut off.
struct ProgramRun {
    int status;
    std::string profile;
    std::vector<std::string> log;
};

// Runs "murrox /CONFIG" on the null host with an input script (none: null), a frame budget
// when given, and a screenshot file when named.
ProgramRun RunWithScript(Harness& h, const char* script, const char* frames = "20", const char* screenshot = nullptr) {
    // A test that installs the fixture itself, to read the profile before the run, keeps its tree:
    // the check finds init.qlc and installs nothing over it.
    if (!h.FileExists("install/qlc/init.qlc")) InstallFixture(h);
    const std::string input = script ? std::string(MURROX_TEST_SCRIPTS) + "/" + script : "";
    const std::string shot = screenshot ? h.Dir() + "/" + screenshot : "";
    // The profile and the log are read after WaitStatus returns, so they show the state the
    // program ended with.
    const int status = program::WaitStatus(program::Start(h, frames, screenshot ? shot.c_str() : nullptr,
                                                          script ? input.c_str() : nullptr, "/CONFIG"));
    ProgramRun r{status, h.ReadFile("profile.ini"), {}};
    // Drops the first 20 characters and the last one: a line of 30 characters keeps the 9 from
    // index 20 to 28. A line must have at least 20 characters, since substr throws when the start
    // lies past the end.
    for (auto& line : host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT")))
        r.log.push_back(line.substr(20, line.size() - 21));
    return r;
}

// The keys of a profile's lines, in order.
std::vector<std::string> KeysOf(const std::string& profile) {
    // A key is the text before the first '='. Lines without one, such as "[General]", are skipped.
    // Order and repeats are kept, so comparing two results also compares the order of writing.
    std::vector<std::string> keys;
    for (const std::string& line : host::testkit::SplitLines(profile))
        if (size_t eq = line.find('='); eq != std::string::npos) keys.push_back(line.substr(0, eq));
    return keys;
}

// The text must be followed at once by CR LF, so "VidMode=1" is not found in "VidMode=16".
bool Holds(const std::string& profile, const std::string& line) {
    return profile.find(line + "\r\n") != std::string::npos;
}

// Gives up to n lines that follow the first match, or none if the line is absent. With 10 lines, a
// match at index 8 and n = 2, the minimum of 2 and 10 - 8 - 1 gives one line.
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
    // Entries that end in '=' ask only that the key was written, whatever its value; the others
    // fix the value too.
    for (const char* key : {"2DDriver=", "3DDevice=", "TexFormat=", "DSDriver=", "ShadowsOn=0", "DitherOn=1",
                            "UnitLineOfSight=0", "MultiTex=1", "CDVol=", "SoundVol="})
        EXPECT_NE(r.profile.find(key), std::string::npos) << key;
    EXPECT_EQ(After(r.log, "parsing command line...OK", 2), (std::vector<std::string>{"hardware rendering", "create DD"}));
    // Every key that saving the settings writes, as the settings saved here write them.
    h.WriteFile("here.ini", "[General]\r\nappPath=" + h.Path("install") + "\r\n");
    // From here the settings code in the test's own process works on here.ini. The program's
    // profile was already read into r.profile, so saving here cannot change it.
    host::profile::SetPath(h.Path("here.ini"));
    g_sysInfo.Reset();
    ASSERT_EQ(g_sysInfo.Analyse(), 0);
    g_sysInfo.LoadSettings();
    g_sysInfo.SaveSettings();
    const std::vector<std::string> keys = KeysOf(h.ReadFile("here.ini"));
    // Guards the comparison below, which two empty lists would also pass.
    EXPECT_GT(keys.size(), 20u);
    EXPECT_EQ(KeysOf(r.profile), keys);
}

TEST(ConfigProgram, WithRunGameClearedOkSavesAndEnds) {
    Harness h;
    ProgramRun r = RunWithScript(h, "config_no_run.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Holds(r.profile, "VidMode=0"));
    // The absence of "create DD" tells this run from the one above, where that line follows the
    // command line's OK.
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "create DD"), 0);
}

TEST(ConfigProgram, EscapeIsCancelAndLeavesTheProfileAlone) {
    Harness h;
    InstallFixture(h);
    const std::string before = h.ReadFile("profile.ini");
    // No frame budget is passed, so the run has to end through the script's input.
    ProgramRun r = RunWithScript(h, "config_escape.txt", nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.profile, before);
    ASSERT_FALSE(r.log.empty());
    // The log stops at the line without "OK"; the run that starts the game logs the same text with
    // "OK" after it.
    EXPECT_EQ(r.log.back(), "parsing command line...");
}

TEST(ConfigProgram, WithoutAScriptTheDialogIsPicturedOnceAndEndsAsCancel) {
    Harness h;
    InstallFixture(h);
    const std::string before = h.ReadFile("profile.ini");
    ProgramRun r = RunWithScript(h, nullptr, nullptr, "config.png");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.profile, before);
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "parsing command line...");
    // The picture is the dialog's own: 423 x 469 (the IHDR chunk's big-endian width and height).
    const std::string png = h.ReadFile("config.png");
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Each byte goes through uint8_t first, as a signed char would spread its sign over the upper
    // bits. The width 423 is stored as 00 00 01 A7, that is 256 + 167; the byte A7 taken as
    // negative would spoil the sum.
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<uint8_t>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 423u);
    EXPECT_EQ(be32(20), 469u);
}
