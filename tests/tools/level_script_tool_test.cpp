// The data builder refuses a level whose program script has faults, naming each with its line:
// "mrxdata level" on a level source, "mrxdata check" on the levels of an install.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/game_archive.h"
#include "tests/tools/run_tool.h"

using host::testkit::Harness;

namespace {

// The script of bad lines and the faults the game's parse finds in it.
const std::vector<std::string> kBadLines = {"PO CALLUNITS WIN 500",
                                            "PO KILLALL WIN 500",
                                            "PO CALLUNITS WIN",
                                            "PO HUCOUNT UnitTrooper >= many WIN 5",
                                            "PO CUCOUNT Grnt = 0 WIN 100",
                                            "PO CUCOUNT UnitGrunt => 0 WIN 100",
                                            "PO CAPTURE Depot WIN 200",
                                            "PO CALLBUILDINGS WIN lots",
                                            "RFORCE 10 40 0 40 1",
                                            "RFORCE_ONCE 5 40 0 40 7 1",
                                            "type=UnitGrunt cnt=3",
                                            "type=Grnt d1=No_Such_Round",
                                            "RFORCE_END",
                                            "RFORCE_END",
                                            "RFORCE_ONCE 5 40 0 40 1 1",
                                            "type=UnitGrunt"};
const std::vector<std::string> kBadFaults = {"script line 2: error: \"KILLALL\" is no objective keyword (skipped)",
                                             "script line 3: error: no objective line has 3 words (skipped)",
                                             "script line 4: warning: \"many\" is not a number (accepted with count 0)",
                                             "script line 5: warning: no unit type \"Grnt\" (accepted with id 0)",
                                             "script line 6: warning: \"=>\" is no comparison (accepted as \"=\")",
                                             "script line 7: error: no building named \"Depot\" (skipped)",
                                             "script line 8: warning: \"lots\" is not a number (accepted with bonus 0)",
                                             "script line 9: error: \"RFORCE\" takes 7 words (skipped)",
                                             "script line 10: error: no player 7 (the block spawns nothing)",
                                             "script line 11: warning: \"cnt=3\" sets nothing",
                                             "script line 12: error: no unit type \"Grnt\" (the entry spawns nothing)",
                                             "script line 12: warning: no projectile type \"No Such Round\"",
                                             "script line 14: error: \"RFORCE_END\" outside a block (skipped)",
                                             "script line 15: error: the block opened here is never closed (not counted)"};
// The won scene's script without its rescue, which needs a prisoner standing in the level.
const std::vector<std::string> kCleanLines = {"RFORCE_ONCE 2.5 40 0 40 0 0", "type=UnitTrooper count=3 name=Relief",
                                              "RFORCE_END", "PO CALLUNITS WIN 500", "PO HUCOUNTBYNAME Hero = 0 LOSE 0",
                                              "SO HUCOUNT UnitTrooper >= 3 WIN 100"};

constexpr int kScriptSourceLine = 4;  // the source's line of the script's first line

std::string Source(const std::vector<std::string>& script) {
    std::string s = "# a level of the fixture archive\r\nterrain TERRFlat\r\nscript\r\n";
    for (const std::string& l : script)
        s += l + "\r\n";
    return s + "end\r\ncamera 10 10 10 0 0 1 0 1 0 1 0 0\r\n";
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

}  // namespace

TEST(LevelScriptTool, TheLevelBuildRefusesAScriptWithFaultsNamingTheirSourceLines) {
    Harness h;
    ASSERT_TRUE(WriteFixtureArchive(h.Dir()));
    h.WriteFile("bad.level", Source(kBadLines));
    const ToolResult bad = RunTool({"level", h.Path("bad.level"), h.Path("BAD.QSV"), "--archive", h.Path("MRXDEMO")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(h.FileExists("BAD.QSV"));
    std::string want;
    for (const std::string& f : kBadFaults) {
        const int n = std::stoi(f.substr(12));
        want += "mrxdata level: " + h.Path("bad.level") + ": line " + std::to_string(kScriptSourceLine + n - 1) + ": " + f +
                "\n";
    }
    EXPECT_EQ(bad.err, want);

    h.WriteFile("good.level", Source(kCleanLines));
    const ToolResult good = RunTool({"level", h.Path("good.level"), h.Path("GOOD.QSV"), "--archive", h.Path("MRXDEMO")});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(h.FileExists("GOOD.QSV"));
}

TEST(LevelScriptTool, TheInstallCheckNamesTheFaultsOfEachLevelsScript) {
    Harness h;
    const std::string install = InstallFixture(h, {}, "KDF MRXDEMO\r\nINTRO MRXDEMO * BAD ~Intro\r\n");
    ASSERT_FALSE(install.empty());
    LevelSource bad = FixtureLevel();
    bad.script = JoinCrLf(kBadLines);
    ASSERT_TRUE(WriteLevel(install, "BAD", bad));
    LevelSource clean = FixtureLevel();
    clean.script = JoinCrLf(kCleanLines);
    ASSERT_TRUE(WriteLevel(install, "!base", clean));
    ASSERT_TRUE(WriteCamFile(install + "/wav", {CamLine({256, 20, 200, 0, -0.5f, 0.8660254f, 0, 0.8660254f, 0.5f, 1, 0, 0})}));
    const ToolResult r = RunTool({"check", install});
    EXPECT_EQ(r.status, 1);
    for (const std::string& f : kBadFaults)
        EXPECT_NE(r.err.find("level BAD: " + f + "\n"), std::string::npos) << f << "\n" << r.err;
    EXPECT_EQ(r.out.find("level BAD: loads"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level !base: loads, terrain \"TERRLevel\", 3 objectives, 1 reinforcement block\n"),
              std::string::npos)
        << r.out << r.err;
}
