// The data builder refuses a level whose program script has faults, naming each with its line:
// "mrxdata level" on a level source, "mrxdata check" on the levels of an install.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/level_scripts.h"
#include "tests/tools/run_tool.h"

using host::testkit::Harness;

namespace {

// The won scene's script without its rescue, which needs a prisoner standing in the level.
const std::vector<std::string> kCleanLines = [] {
    // The fixture's lines are copied, so other users of them still see the rescue. The line must
    // be in the list word for word, as erasing at the end iterator is undefined.
    std::vector<std::string> lines = fixture::kSceneWScript;
    lines.erase(std::find(lines.begin(), lines.end(), "PO RESCUE Prisoner WIN 300"));
    return lines;
}();

// The faults as the builders name them.
std::vector<std::string> BadFaults() {
    // Both tests share this text; each puts its own tool's opening before it.
    std::vector<std::string> out;
    for (const fixture::ExpectedFault& f : fixture::kBadScriptFaults)
        out.push_back("script line " + std::to_string(f.line) + ": " + f.text);
    return out;
}

// Three lines stand before the script in Source(): the remark, the terrain and "script". A line
// added there must raise this number too.
constexpr int kScriptSourceLine = 4;  // the source's line of the script's first line

// The camera follows "end" on purpose: the good build shows that statements after the script are
// still read.
std::string Source(const std::vector<std::string>& script) {
    std::string s = "# a level of the fixture archive\r\nterrain TERRFlat\r\nscript\r\n";
    for (const std::string& l : script)
        s += l + "\r\n";
    return s + "end\r\ncamera 10 10 10 0 0 1 0 1 0 1 0 0\r\n";
}

}  // namespace

TEST(LevelScriptTool, TheLevelBuildRefusesAScriptWithFaultsNamingTheirSourceLines) {
    Harness h;
    ASSERT_TRUE(WriteFixtureArchive(h.Dir()));
    h.WriteFile("bad.level", Source(fixture::kBadScriptLines));
    const ToolResult bad = RunTool({"level", h.Path("bad.level"), h.Path("BAD.QSV"), "--archive", h.Path("MRXDEMO")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(h.FileExists("BAD.QSV"));
    std::string want;
    for (const std::string& f : BadFaults()) {
        const int n = std::stoi(f.substr(12));
        want += "mrxdata level: " + h.Path("bad.level") + ": line " + std::to_string(kScriptSourceLine + n - 1) + ": " + f +
                "\n";
    }
    // The whole error output is compared, so a missing fault, an extra one or another order fails.
    EXPECT_EQ(bad.err, want);

    // The same frame around a clean script must build, which ties the refusal above to the script
    // alone.
    h.WriteFile("good.level", Source(kCleanLines));
    const ToolResult good = RunTool({"level", h.Path("good.level"), h.Path("GOOD.QSV"), "--archive", h.Path("MRXDEMO")});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(h.FileExists("GOOD.QSV"));
}

TEST(LevelScriptTool, TheInstallCheckNamesTheFaultsOfEachLevelsScript) {
    Harness h;
    const std::string install = InstallFixture(h, {}, "KDF MRXDEMO\r\nINTRO MRXDEMO * BAD ~Intro\r\n");
    ASSERT_FALSE(install.empty());
    // Both levels start from the same fixture and differ in their script, so no other part of BAD
    // can explain its failure.
    LevelSource bad = FixtureLevel();
    bad.script = fixture::ScriptText(fixture::kBadScriptLines);
    ASSERT_TRUE(WriteLevel(install, "BAD", bad));
    LevelSource clean = FixtureLevel();
    clean.script = fixture::ScriptText(kCleanLines);
    ASSERT_TRUE(WriteLevel(install, "!base", clean));
    // The last nine numbers are three unit vectors at right angles: -0.5 * 0.8660254 + 0.8660254 *
    // 0.5 = 0.
    ASSERT_TRUE(WriteCamFile(install + "/wav", {CamLine({256, 20, 200, 0, -0.5f, 0.8660254f, 0, 0.8660254f, 0.5f, 1, 0, 0})}));
    const ToolResult r = RunTool({"check", install});
    EXPECT_EQ(r.status, 1);
    for (const std::string& f : BadFaults())
        EXPECT_NE(r.err.find("level BAD: " + f + "\n"), std::string::npos) << f << "\n" << r.err;
    // BAD must not be reported as loaded, while !base still gets its full line: one bad level does
    // not end the check.
    EXPECT_EQ(r.out.find("level BAD: loads"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level !base: loads, terrain \"TERRLevel\", 3 objectives, 1 reinforcement block, 0 units, 0 buildings, "
                         "0 statics\n"),
              std::string::npos)
        << r.out << r.err;
}
