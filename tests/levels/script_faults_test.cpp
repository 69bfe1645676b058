// The faults that the program script's parse finds, with their script lines.
#include "tests/levels/objective_world.h"

#include "host/testkit/testkit.h"

namespace {

struct ScriptFaults : ObjectiveWorld {};

// The bad lines; the last one ends at the terminator.
const char* const kBadLines[] = {"PO CALLUNITS WIN 500",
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

const char* const kBadLineFaults[] = {
    "2 error: \"KILLALL\" is no objective keyword (skipped)",
    "3 error: no objective line has 3 words (skipped)",
    "4 warning: \"many\" is not a number (accepted with count 0)",
    "5 warning: no unit type \"Grnt\" (accepted with id 0)",
    "6 warning: \"=>\" is no comparison (accepted as \"=\")",
    "7 error: no building named \"Depot\" (skipped)",
    "8 warning: \"lots\" is not a number (accepted with bonus 0)",
    "9 error: \"RFORCE\" takes 7 words (skipped)",
    "10 error: no player 7 (the block spawns nothing)",
    "11 warning: \"cnt=3\" sets nothing",
    "12 error: no unit type \"Grnt\" (the entry spawns nothing)",
    "12 warning: no projectile type \"No Such Round\"",
    "14 error: \"RFORCE_END\" outside a block (skipped)",
    "15 error: the block opened here is never closed (not counted)"};

std::string BadScript() {
    std::string s;
    for (const char* l : kBadLines)
        s += std::string(l) + (l == kBadLines[std::size(kBadLines) - 1] ? "" : "\r\n");
    return s;
}

}  // namespace

TEST_F(ScriptFaults, EachBadLineIsNamedWithItsLineAndWhetherItWasSkipped) {
    ParseText(BadScript());
    EXPECT_EQ(Faults(), Lines(std::begin(kBadLineFaults), std::end(kBadLineFaults)));
    ASSERT_EQ(g_nObjectives, 5u);
    const DWORD kinds[] = {OBJ_CALLUNITS, OBJ_HUCOUNT, OBJ_CUCOUNT, OBJ_CUCOUNT, OBJ_CALLBUILDINGS};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g_objectives[i].kind, kinds[i]) << i;
    EXPECT_EQ(g_objectives[1].count, 0);
    EXPECT_EQ(g_objectives[2].defId, 0u);
    EXPECT_EQ(g_objectives[3].op, 0u);
    EXPECT_EQ(g_objectives[4].bonus, 0);
    ASSERT_EQ(g_nRForce, 1u);
    EXPECT_EQ(g_rforce[0].player, 7);
    EXPECT_EQ(g_rforce[0].nEntries, 2u);
    // The last line, ended by the terminator, is the entry of the block that stays open.
    EXPECT_EQ(g_rforce[1].nEntries, 1u);
    EXPECT_STREQ(g_rforce[1].entries[0].typeName, "UnitGrunt");
    const std::string log = w.h.ReadFile("MRXLOG.TXT");
    for (const QScriptFault& f : OBJECTIVES_Faults()) {
        const std::string line = "OBJECTIVES_Init: line " + std::to_string(f.line) + ": " +
                                 ScriptFaultSeverity(f.severity) + ": " + f.reason + "\r\n";
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST_F(ScriptFaults, LinesWordsNamesAndValuesThatDoNotFit) {
    struct Case {
        Lines lines;
        Lines faults;
        DWORD objectives;
    };
    const std::string longName(32, 'N');
    const Case cases[] = {
        {{"PO CALLUNITS WIN 1" + std::string(238, ' ')}, {"1 error: the line has 256 characters; at most 255 (skipped)"}, 0},
        {{"PO CALLUNITS WIN 1" + std::string(237, ' ')}, {}, 1},
        {{"PO CALLUNITS WIN " + std::string(128, '1')}, {"1 error: word 4 has 128 characters; at most 127 (skipped)"}, 0},
        {{"PO CUCOUNTBYNAME " + longName + " = 0 WIN 1"},
         {"1 error: the name \"" + longName + "\" has 32 characters; at most 31 (skipped)"}, 0},
        {{"PO CUCOUNTBYNAME " + longName.substr(1) + " = 0 WIN 1"}, {}, 1},
        {{"RFORCE_ONCE 1 40 0 40 0 0", "type=UnitGrunt name=" + longName, "RFORCE_END"},
         {"2 warning: the value of \"name=" + longName + "\" has 32 characters; at most 31 (ignored)"}, 0},
        {{"PO HUCOUNT UnitTrooper >= 3 WIN 100 a b c d"},
         {"1 warning: the line has 11 words; those past the tenth are dropped",
          "1 error: no objective line has 10 words (skipped)"}, 0},
        {{"RFORCE 0 40 0 40 0 0", "type=UnitGrunt", "RFORCE_END"},
         {"1 warning: a repeating block of interval 0 fires in every frame"}, 0},
        {{"RFORCE_ONCE 1 40 0 40 0 9", "type=UnitGrunt", "RFORCE_END"},
         {"1 warning: colour 9 lies outside 0 to 5 (the drawing clamps it)"}, 0},
        {{"RFORCE_ONCE 1 40 0 40 0 0", "RFORCE_END"}, {}, 0},
    };
    for (const Case& c : cases) {
        Parse(c.lines);
        EXPECT_EQ(Faults(), c.faults) << c.lines[0];
        EXPECT_EQ(g_nObjectives, c.objectives) << c.lines[0];
    }
}

TEST_F(ScriptFaults, CleanScriptsHaveNone) {
    QUnit* prisoner = Placed(fixture::kUnitHero, 3, {40, 0, 40}, "Prisoner");
    ASSERT_NE(prisoner, nullptr);
    const Lines scripts[] = {
        {"RFORCE_ONCE 2.5 40 0 40 0 0", "type=UnitTrooper count=3 name=Relief", "RFORCE_END",
         "PO CALLUNITS WIN 500", "PO RESCUE Prisoner WIN 300", "PO HUCOUNTBYNAME Hero = 0 LOSE 0",
         "SO HUCOUNT UnitTrooper >= 3 WIN 100"},
        {"", "   ", "XO CALLUNITS NOWIN 5", "po callbuildings win 1"},
    };
    for (const Lines& s : scripts) {
        Parse(s);
        EXPECT_EQ(Faults(), Lines{}) << s[0];
    }
    ParseText("PO CALLUNITS WIN 1\nPO CALLUNITS WIN 2\rPO CALLUNITS WIN 3");
    EXPECT_EQ(Faults(), Lines{});
    EXPECT_EQ(g_nObjectives, 3u);
}
