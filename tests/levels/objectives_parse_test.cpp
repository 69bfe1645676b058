// The program script's objective lines and its line ends.
#include "tests/levels/objective_world.h"

#include <cstring>
#include <memory>

namespace {

// Adds nothing to its base; it gives these tests a suite name of their own.
struct ObjectiveParse : ObjectiveWorld {};

// The record's fields that a line gives, as one comparable text.
std::string Describe(const QObjective& o) {
    // Comparing text makes a failed check print both records field by field, and it leaves padding
    // and unlisted fields out of the comparison. The name is cut at 32 characters, so the output
    // fits the buffer and an unterminated name is not read further.
    char text[256];
    std::snprintf(text, sizeof text,
                  "kind %u primary %u win %u bonus %d name \"%.32s\" def %u index %u objKind %u met %u op %u count %d "
                  "time %g",
                  o.kind, o.primary, o.win, o.bonus, o.name, o.defId, o.objIndex, o.objKind, o.met, o.op, o.count,
                  static_cast<double>(o.timeLimit));
    return text;
}

// Starts from an all-zero record, so a field that a line doesn't give is expected to be zero in
// the parsed record too.
QObjective Record(DWORD kind, DWORD primary, DWORD win, LONG bonus) {
    QObjective o = {};
    o.kind = kind;
    o.primary = primary;
    o.win = win;
    o.bonus = bonus;
    return o;
}

// For count lines, which here are all primary and WIN. `op` is the number of the comparison as the
// cases below pair them: 0 for =, 1 for <, 2 for >, 3 for <=, 4 for >= and 5 for <>.
QObjective Counted(DWORD kind, DWORD def, DWORD op, LONG count, WORD objKind, LONG bonus) {
    QObjective o = Record(kind, 1, 1, bonus);
    o.defId = def;
    o.op = op;
    o.count = count;
    o.objKind = objKind;
    return o;
}

// Leaves `op` and `count` at zero. That also fits the count-by-name cases below, because they all
// read "= 0", which is operator 0 with count 0.
QObjective Named(DWORD kind, const char* name, WORD index, WORD objKind, DWORD win, LONG bonus) {
    QObjective o = Record(kind, 1, win, bonus);
    std::snprintf(o.name, sizeof o.name, "%s", name);
    o.objIndex = index;
    o.objKind = objKind;
    return o;
}

struct LineCase {
    std::string line;
    bool accepted;
    QObjective want;  // when accepted
    // Kept apart from `accepted`, because a line can be taken and still be reported: "=>" is read
    // as operator 0 and adds one fault.
    size_t faults;
};

}  // namespace

TEST_F(ObjectiveParse, EachLineGivesItsRecordOrIsSkipped) {
    // The objects have to stand before the parse, which looks names up and stores pool indices in
    // the records.
    QBuilding* enemyDepot = PlacedBuilding(fixture::kBuildingDepot, 1, {30, 0, 30}, "enemy depot");
    QBuilding* depot = PlacedBuilding(fixture::kBuildingDepot, 1, {50, 0, 30}, "Depot");
    QUnit* prisoner = Placed(fixture::kUnitHero, 3, {40, 0, 40}, "Prisoner");
    ASSERT_TRUE(enemyDepot && depot && prisoner);
    const WORD e = enemyDepot->poolIndex, d = depot->poolIndex, p = prisoner->poolIndex;
    constexpr DWORD kTrooper = fixture::kUnitTrooper, kDepot = fixture::kBuildingDepot;
    QObjective timed = Named(OBJ_RESCUETIMED, "Prisoner", p, 12, 1, 50);
    // 90.5 has an exact float value, so the printed times can't differ by rounding.
    timed.timeLimit = 90.5f;
    // Key words match in either case, PO and SO set `primary` to 1 and 0, and an underscore in a
    // name stands for a space. "Boss" names nobody, yet its line is accepted with index 0xFFFF.
    // The last four lines have a word too many or too few and are skipped with one fault each.
    const LineCase cases[] = {
        {"PO CALLUNITS WIN 500", true, Record(OBJ_CALLUNITS, 1, 1, 500), 0},
        {"po callunits win 500", true, Record(OBJ_CALLUNITS, 1, 1, 500), 0},
        {"SO CALLUNITS LOSE 10", true, Record(OBJ_CALLUNITS, 0, 0, 10), 0},
        {"PO HALLBUILDINGS LOSE 0", true, Record(OBJ_HALLBUILDINGS, 1, 0, 0), 0},
        {"PO HUCOUNT UnitTrooper >= 3 WIN 100", true, Counted(OBJ_HUCOUNT, kTrooper, 4, 3, 12, 100), 0},
        {"PO CBCOUNT BuildingDepot < 2 WIN 0", true, Counted(OBJ_CBCOUNT, kDepot, 1, 2, 13, 0), 0},
        {"PO HUCOUNT UnitTrooper = 3 WIN 1", true, Counted(OBJ_HUCOUNT, kTrooper, 0, 3, 12, 1), 0},
        {"PO HUCOUNT UnitTrooper < 3 WIN 1", true, Counted(OBJ_HUCOUNT, kTrooper, 1, 3, 12, 1), 0},
        {"PO HUCOUNT UnitTrooper > 3 WIN 1", true, Counted(OBJ_HUCOUNT, kTrooper, 2, 3, 12, 1), 0},
        {"PO HUCOUNT UnitTrooper <= 3 WIN 1", true, Counted(OBJ_HUCOUNT, kTrooper, 3, 3, 12, 1), 0},
        {"PO HUCOUNT UnitTrooper <> 3 WIN 1", true, Counted(OBJ_HUCOUNT, kTrooper, 5, 3, 12, 1), 0},
        {"PO HUCOUNT UnitTrooper => 3 WIN 1", true, Counted(OBJ_HUCOUNT, kTrooper, 0, 3, 12, 1), 1},
        {"PO CBCOUNTBYNAME Enemy_Depot = 0 WIN 200", true, Named(OBJ_CBCOUNTBYNAME, "Enemy Depot", e, 13, 1, 200), 0},
        {"PO CUCOUNTBYNAME Boss = 0 WIN 0", true, Named(OBJ_CUCOUNTBYNAME, "Boss", 0xFFFF, 12, 1, 0), 0},
        {"PO RESCUE Prisoner WIN 300", true, Named(OBJ_RESCUE, "Prisoner", p, 12, 1, 300), 0},
        {"PO CAPTURE Depot WIN 200", true, Named(OBJ_CAPTURE, "Depot", d, 13, 1, 200), 0},
        {"PO RESCUETIMED Prisoner 90.5 WIN 50", true, timed, 0},
        {"PO CALLUNITS WIN 500 9", false, {}, 1},
        {"PO RESCUE Prisoner 9 WIN 300", false, {}, 1},
        {"PO CALLUNITS WIN", false, {}, 1},
        {"PO HUCOUNT UnitTrooper >= 3 WIN 100 1", false, {}, 1},
    };
    for (const LineCase& c : cases) {
        // Cleared for each line, so that the value checked below comes from this line and not from
        // an earlier one.
        g_bShowClock = 0;
        Parse({c.line});
        // Fatal, since the record read next means nothing when the count is wrong.
        ASSERT_EQ(g_nObjectives, c.accepted ? 1u : 0u) << c.line;
        if (c.accepted) {
            EXPECT_EQ(Describe(g_objectives[0]), Describe(c.want)) << c.line;
        }
        EXPECT_EQ(g_bShowClock, c.line.find("TIMED") != std::string::npos ? 1u : 0u) << c.line;
        EXPECT_EQ(Faults().size(), c.faults) << c.line;
    }
}

TEST_F(ObjectiveParse, LinesThatNameAMissingObjectAreSkipped) {
    // Runs with the clock flag off and on, to show that a skipped line neither sets nor clears it.
    // This matters for RESCUETIMED, which turns the clock on when it is accepted.
    for (DWORD clock : {0u, 1u}) {
        for (const char* line : {"PO CBCOUNTBYNAME Enemy_Depot = 0 WIN 200", "PO RESCUE Prisoner WIN 300",
                                 "PO CAPTURE Depot WIN 200", "PO RESCUETIMED Prisoner 90.5 WIN 50",
                                 "PO HBCOUNTBYNAME Home = 1 WIN 1"}) {
            g_bShowClock = clock;
            Parse({line});
            EXPECT_EQ(g_nObjectives, 0u) << line;
            EXPECT_EQ(g_bShowClock, clock) << line;
            ASSERT_EQ(Faults().size(), 1u) << line;
            EXPECT_NE(Faults()[0].find("error: no "), std::string::npos) << Faults()[0];
        }
    }
}

TEST_F(ObjectiveParse, LineEndsAreCrLfLfOrCrAndALastLineAtTheTerminatorCounts) {
    // All five texts hold the same two objectives. The fourth leaves its last line without an end,
    // and the fifth mixes LF with CR LF and adds empty lines, which give neither a record nor a
    // fault. The bonuses 1 and 2 show that the order is kept.
    const std::string lines[] = {"PO CALLUNITS WIN 1\r\nPO CALLBUILDINGS WIN 2\r\n",
                                 "PO CALLUNITS WIN 1\nPO CALLBUILDINGS WIN 2\n",
                                 "PO CALLUNITS WIN 1\rPO CALLBUILDINGS WIN 2\r",
                                 "PO CALLUNITS WIN 1\r\nPO CALLBUILDINGS WIN 2",
                                 "PO CALLUNITS WIN 1\n\r\nPO CALLBUILDINGS WIN 2\r\n\r\n"};
    for (const std::string& text : lines) {
        ParseText(text);
        ASSERT_EQ(g_nObjectives, 2u) << text;
        EXPECT_EQ(Describe(g_objectives[0]), Describe(Record(OBJ_CALLUNITS, 1, 1, 1)));
        EXPECT_EQ(Describe(g_objectives[1]), Describe(Record(OBJ_CALLBUILDINGS, 1, 1, 2)));
        EXPECT_EQ(Faults(), Lines{}) << text;
    }
}

TEST_F(ObjectiveParse, NothingIsReadPastTheLengthOrTheTerminator) {
    // Exactly the script's bytes, so that a read past them is the sanitizer's fault.
    const auto exact = [](const std::string& bytes) {
        auto buf = std::make_unique<char[]>(bytes.size());
        std::memcpy(buf.get(), bytes.data(), bytes.size());
        return buf;
    };
    // Each line is 18 + 200 + 2 = 220 bytes, so nine take 1980. The script size has to be at least
    // 2020 for the texts below: otherwise the 'x' placed 40 bytes before the end would land in the
    // ninth line.
    const std::string line = "PO CALLUNITS WIN 1" + std::string(200, ' ') + "\r\n";
    std::string full;
    for (int i = 0; i < 9; ++i)
        full += line;
    std::string cut = full + "PO CALLBUILDINGS WIN 2";
    // Spaces fill the script to its full size with neither a line end nor a terminator. The tenth
    // line would be valid as it stands, but it may have been cut, so it is reported and not read.
    cut += std::string(kScriptSize - cut.size(), ' ');
    auto cutBytes = exact(cut);
    OBJECTIVES_Init(cutBytes.get(), kScriptSize);
    EXPECT_EQ(g_nObjectives, 9u);
    EXPECT_EQ(Faults(), Lines{"10 error: the line is cut by the script's length (not read)"});

    // One byte is left free for the CR that closes the script.
    std::string crLast = full + std::string(kScriptSize - full.size() - 1, ' ');
    crLast[kScriptSize - 40] = 'x';  // a tenth line of one word, ended by the last CR
    crLast += '\r';
    // The CR is the last byte of the block, so looking for an LF behind it would read out of
    // bounds. The fault about the word count shows that the line was taken as complete, not as
    // cut.
    auto crBytes = exact(crLast);
    OBJECTIVES_Init(crBytes.get(), kScriptSize);
    EXPECT_EQ(g_nObjectives, 9u);
    EXPECT_EQ(Faults(), Lines{"10 error: no objective line has 1 word (skipped)"});

    // The zero byte is added as a character of its own, because a literal would end there. It
    // separates the CR from the LF: the script stops at the zero, and the valid line behind it
    // must stay unread although the length covers it.
    const std::string stale = std::string("PO CALLUNITS WIN 1\r") + '\0' + "\nPO CALLBUILDINGS WIN 2\r\n";
    auto staleBytes = exact(stale);
    OBJECTIVES_Init(staleBytes.get(), static_cast<int>(stale.size()));
    EXPECT_EQ(g_nObjectives, 1u);
    EXPECT_EQ(Faults(), Lines{});
}

TEST_F(ObjectiveParse, SixtyLinesAndSixteenObjectivesAreRead) {
    Lines lines(59, "");
    lines.push_back("PO CALLUNITS WIN 1");
    lines.push_back("PO CALLBUILDINGS WIN 2");
    lines.push_back("PO CALLBUILDINGS WIN 3");
    Parse(lines);
    EXPECT_EQ(g_nObjectives, 1u);
    EXPECT_EQ(Faults(), Lines{"61 error: more than 60 lines (the rest is not read)"});

    // Reading stops at the seventeenth objective, so the reinforcement block behind it isn't read
    // either and its count stays zero.
    Lines seventeen(17, "SO CALLUNITS WIN 1");
    for (const char* l : {"RFORCE_ONCE 1 40 0 40 0 0", "type=UnitTrooper", "RFORCE_END", "PO CALLBUILDINGS WIN 2"})
        seventeen.push_back(l);
    Parse(seventeen);
    EXPECT_EQ(g_nObjectives, 16u);
    EXPECT_EQ(g_nRForce, 0u);
    EXPECT_EQ(Faults(), Lines{"17 error: more than 16 objectives (the rest is not read)"});
}

TEST_F(ObjectiveParse, TheParseStartsFromNothing) {
    // Leftovers of an earlier level; even an empty script has to clear them.
    g_nObjectives = 7;
    g_objectiveTimer = 0.5f;
    g_objectiveNext = 3;
    g_nRForce = 2;
    ParseText("");
    EXPECT_EQ(g_nObjectives, 0u);
    EXPECT_EQ(g_objectiveTimer, 0.0f);
    EXPECT_EQ(g_objectiveNext, 0u);
    EXPECT_EQ(g_nRForce, 0u);
    EXPECT_EQ(g_objectives[0].kind, 0u);
}
