// The faults that the program script's parse finds, with their script lines.
#include "tests/levels/objective_world.h"

#include "host/testkit/testkit.h"
#include "tests/fixtures/level_scripts.h"

namespace {

// Runs program scripts through the parser and compares what it leaves behind: the fault list, the
// objectives, the reinforcement blocks and the log. An expected fault is one string, the script
// line's number and then its text, so a whole list is compared at once and in order. Bad lines,
// values on either side of a size limit and faultless scripts each have a test.
struct ScriptFaults : ObjectiveWorld {};

// The bad lines; the last one ends at the terminator.
std::string BadScript() {
    std::string s = fixture::ScriptText(fixture::kBadScriptLines);
    // Without its last two characters, the line break, the script's final line has only the
    // terminator to end it.
    return s.substr(0, s.size() - 2);
}

}  // namespace

TEST_F(ScriptFaults, EachBadLineIsNamedWithItsLineAndWhetherItWasSkipped) {
    ParseText(BadScript());
    Lines want;
    for (const fixture::ExpectedFault& f : fixture::kBadScriptFaults)
        want.push_back(std::to_string(f.line) + " " + f.text);
    EXPECT_EQ(Faults(), want);
    ASSERT_EQ(g_nObjectives, 5u);
    const DWORD kinds[] = {OBJ_CALLUNITS, OBJ_HUCOUNT, OBJ_CUCOUNT, OBJ_CUCOUNT, OBJ_CALLBUILDINGS};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g_objectives[i].kind, kinds[i]) << i;
    EXPECT_EQ(g_objectives[1].count, 0);
    EXPECT_EQ(g_objectives[2].defId, 0u);
    EXPECT_EQ(g_objectives[3].op, 0u);
    EXPECT_EQ(g_objectives[4].bonus, 0);
    // The count takes in one block, yet g_rforce[1] below holds an entry: a block still open fills
    // the slot just past the count.
    ASSERT_EQ(g_nRForce, 1u);
    EXPECT_EQ(g_rforce[0].player, 7);
    EXPECT_EQ(g_rforce[0].nEntries, 2u);
    // The last line, ended by the terminator, is the entry of the block that stays open.
    EXPECT_EQ(g_rforce[1].nEntries, 1u);
    EXPECT_STREQ(g_rforce[1].entries[0].typeName, "UnitGrunt");
    const std::string log = w.h.ReadFile("MRXLOG.TXT");
    // Each fault must also stand in the log; find checks presence only, not order or repeats.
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
    // The limits are tried from both sides: "PO CALLUNITS WIN 1" has 18 characters, so 238 blanks
    // make 256, one too many, and 237 make 255, which passes.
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
        // The expected counts run 0, 1, 0, so a parse must drop the objectives of the case before
        // it.
        Parse(c.lines);
        EXPECT_EQ(Faults(), c.faults) << c.lines[0];
        EXPECT_EQ(g_nObjectives, c.objectives) << c.lines[0];
    }
}

TEST_F(ScriptFaults, CleanScriptsHaveNone) {
    // The RESCUE line below names this unit, so it is placed before the scripts are parsed.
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
    // A lone \n and a lone \r each end a line; if either did not, fewer than three objectives
    // would come out.
    ParseText("PO CALLUNITS WIN 1\nPO CALLUNITS WIN 2\rPO CALLUNITS WIN 3");
    EXPECT_EQ(Faults(), Lines{});
    EXPECT_EQ(g_nObjectives, 3u);
}
