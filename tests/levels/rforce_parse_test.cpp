// The program script's reinforcement blocks and their entry lines.
#include "tests/levels/objective_world.h"

namespace {

struct RForceParse : ObjectiveWorld {};

// The opener's seven words are the keyword, the interval 2.5, the position 40 0 40, the player 0
// and the colour 0. The entry sets each of its keys, and "arm=abc" is there to show what a value
// that is no number does.
const char* const kBlock[] = {"RFORCE_ONCE 2.5 40 0 40 0 0",
                              "type=UnitTrooper count=3 name=Relief d0=Small_Round hp=120 arm=abc vision=50.5 speed=150",
                              "RFORCE_END"};

}  // namespace

TEST_F(RForceParse, ABlockGivesItsFieldsAndItsEntries) {
    Parse({kBlock[0], kBlock[1], kBlock[2]});
    ASSERT_EQ(g_nRForce, 1u);
    EXPECT_EQ(g_nObjectives, 0u);
    const QRForceBlock& b = g_rforce[0];
    EXPECT_EQ(b.repeat, 0u);
    EXPECT_EQ(b.nEntries, 1u);
    EXPECT_EQ(b.interval, 2.5f);
    EXPECT_EQ(b.pos.x, 40.0f);
    EXPECT_EQ(b.pos.y, 0.0f);
    EXPECT_EQ(b.pos.z, 40.0f);
    EXPECT_EQ(b.player, 0);
    EXPECT_EQ(b.colour, 0);
    EXPECT_EQ(b.time, 0.0f);
    EXPECT_EQ(b.state, 0u);
    const QRForceEntry& e = b.entries[0];
    EXPECT_STREQ(e.typeName, "UnitTrooper");
    EXPECT_STREQ(e.unitName, "Relief");
    EXPECT_EQ(e.count, 3);
    // The script splits words at spaces, so a name of two words is written with an underscore:
    // "Small_Round" is stored as "Small Round".
    EXPECT_STREQ(e.projNames[0], "Small Round");
    for (int d = 1; d < 4; ++d)
        EXPECT_STREQ(e.projNames[d], "");
    EXPECT_EQ(e.hitPoints, 120);
    // A bad number is stored as 0 and not dropped. It therefore differs from armour that was never
    // given, which stays -1.
    EXPECT_EQ(e.armour, 0);
    EXPECT_EQ(e.vision, 50.5f);
    EXPECT_EQ(e.speed, 150.0f);
    EXPECT_EQ(Faults(), Lines{"2 warning: \"abc\" is not a number (accepted with armour 0)"});
    const traced::Lines log = traced::LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "RFORCE_END"), log.end());
}

TEST_F(RForceParse, AnEntryKeepsItsDefaultsAndFindsItsKeysInsideAWord) {
    // "count=" has no value and leaves the default of 1. "subtype=" holds "type=" inside the word,
    // which is enough to start a second entry.
    Parse({"RFORCE 10 40 0 40 1 1", "type=UnitGrunt count=", "subtype=UnitHero", "RFORCE_END"});
    ASSERT_EQ(g_nRForce, 1u);
    const QRForceBlock& b = g_rforce[0];
    EXPECT_EQ(b.repeat, 1u);
    ASSERT_EQ(b.nEntries, 2u);
    const QRForceEntry& e = b.entries[0];
    EXPECT_STREQ(e.typeName, "UnitGrunt");
    EXPECT_STREQ(e.unitName, "");
    EXPECT_EQ(e.count, 1);
    // The value -1 means that the entry gave no hit points or armour. Vision and speed are
    // percentages, so their default is 100.
    EXPECT_EQ(e.hitPoints, -1);
    EXPECT_EQ(e.armour, -1);
    EXPECT_EQ(e.vision, 100.0f);
    EXPECT_EQ(e.speed, 100.0f);
    EXPECT_STREQ(b.entries[1].typeName, "UnitHero");
    EXPECT_EQ(Faults(), Lines{"2 warning: \"count=\" sets nothing"});
}

TEST_F(RForceParse, OnlyASevenWordOpenerAndAClosedBlockCount) {
    // The colour is left out, which makes six words. The opener is refused and no block is opened.
    Parse({"RFORCE 10 40 0 40 1"});
    EXPECT_EQ(g_nRForce, 0u);
    EXPECT_EQ(g_nObjectives, 0u);
    EXPECT_EQ(Faults(), Lines{"1 error: \"RFORCE\" takes 7 words (skipped)"});

    // This block has a good opener and a good entry but no RFORCE_END, so it never reaches the
    // count. The fault names the opener's line, not the last one.
    Parse({"RFORCE_ONCE 1 40 0 40 0 0", "type=UnitGrunt"});
    EXPECT_EQ(g_nRForce, 0u);
    EXPECT_EQ(Faults(), Lines{"1 error: the block opened here is never closed (not counted)"});
}

TEST_F(RForceParse, AFullBlockReadsItsFurtherLinesAsObjectives) {
    Lines lines{"RFORCE_ONCE 1 40 0 40 0 0"};
    // Five entries fill the block. The objective line after them is taken as an objective, while
    // RFORCE_END still closes the block.
    for (int i = 0; i < kMaxRForceEntries; ++i)
        lines.push_back("type=UnitGrunt");
    lines.push_back("PO CALLUNITS WIN 5");
    lines.push_back("RFORCE_END");
    Parse(lines);
    EXPECT_EQ(g_nObjectives, 1u);
    EXPECT_EQ(g_objectives[0].kind, OBJ_CALLUNITS);
    ASSERT_EQ(g_nRForce, 1u);
    EXPECT_EQ(g_rforce[0].nEntries, 5u);
    EXPECT_EQ(Faults(), Lines{});

    // The sixteenth objective, read inside the full block, ends the parse: the block is lost.
    lines.pop_back();
    // Both the RFORCE_END and the objective line are taken off again, leaving the opener and its
    // five entries.
    lines.pop_back();
    for (int i = 0; i < kMaxObjectives; ++i)
        lines.push_back("SO CALLUNITS WIN 1");
    lines.push_back("");
    Parse(lines);
    EXPECT_EQ(g_nObjectives, 16u);
    EXPECT_EQ(g_nRForce, 0u);
    EXPECT_EQ(Faults(), Lines{"1 error: the block opened here is never closed (not counted)"});
}

TEST_F(RForceParse, ASixthBlockIsReadAsAnObjectiveLine) {
    Lines lines;
    for (int i = 0; i < kMaxRForceBlocks + 1; ++i)
        for (const char* l : {"RFORCE_ONCE 1 40 0 40 0 0", "type=UnitGrunt", "RFORCE_END"})
            lines.push_back(l);
    Parse(lines);
    EXPECT_EQ(g_nRForce, 5u);
    EXPECT_EQ(g_nObjectives, 0u);
    // The sixth block's entry and end are read outside a block as well.
    EXPECT_EQ(Faults(), (Lines{"16 error: more than 5 reinforcement blocks (skipped)",
                               "17 error: no objective line has 1 word (skipped)",
                               "18 error: \"RFORCE_END\" outside a block (skipped)"}));
}
