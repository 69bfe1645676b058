// The groups' block of the level file: SaveRaw's bytes, LoadRaw reading them and the level
// writer's blocks back, its refusals of cut and out-of-range blocks, and the level loader's step.
#include <gtest/gtest.h>

#include <string>

#include "objects/proc_man.h"
#include "tests/fixtures/record_io.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/levels/level_world.h"
#include "tests/levels/order_world.h"
#include "tools/writers/level_writer.h"

namespace {

// Takes the state of the fifty groups through its level file form and back, and checks that cut or
// out-of-range blocks are turned away. A test fills batchMan by hand or describes the groups in a
// LevelGroups, gets the bytes of either, and hands them to LoadRaw through Load. The outcome is
// read from batchMan's fields or by saving again and comparing bytes. Since batchMan is one
// global, the round trip calls Init between saving and loading, or leftovers would pass for loaded
// data. The last test sends whole level files through the level loader, where success is 0
// although LoadRaw's is 1.
constexpr size_t kGroupAt = 12 + 12 * 456;  // player 1's group 2

struct GroupBlock : ::testing::Test {
    OrderWorld w;
    QUnit* u[3] = {};

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        for (int k = 0; k < 3; ++k) {
            u[k] = OrderWorld::Place(fixture::kUnitBox, 1, {100.0f + 3 * k, 0, 100});
            ASSERT_NE(u[k], nullptr);
        }
    }
    // Player 1's group 2 with two commands, flags and three units, held as the game holds it.
    void HoldGroup() {
        QBatchGroup& g = batchMan.groups[1][2];
        g.cmds[0] = OrderWorld::Command(BCMD_MOVE, {10.5f, 2, -3});
        g.cmds[1] = OrderWorld::Command(BCMD_WAIT_GROUP, {}, 4, 2);
        g.cmds[1].flags = BCMD_DONE;
        g.cmds[1].unused3[2] = 0x5A;  // held and written back as it is
        g.nCmds = 2;
        g.current = 1;
        g.flags = BGRP_ACTIVE | BGRP_LOOP;
        for (int k = 0; k < 3; ++k) g.units[k] = u[k];
        g.nUnits = 3;
        batchMan.timer = 0.0125f;
        batchMan.nextGroup = 7;
        batchMan.nextPlayer = 3;
    }
    // Runs LoadRaw on the global batchMan with the bytes as its file. The result is 1 for a block
    // taken and 0 for one refused.
    static int Load(const std::string& bytes) {
        return ReadRecord(bytes, [](host::FILE* f) { return batchMan.LoadRaw(f); });
    }
};

}  // namespace

TEST_F(GroupBlock, SaveRawWritesTheHeadAndEachGroupsRecordAtItsPlace) {
    HoldGroup();
    const std::string b = OrderWorld::Block();
    ASSERT_EQ(b.size(), static_cast<size_t>(kBatchBlockSize));
    // A head of 12 bytes (timer, nextGroup, nextPlayer) and 5 * 10 records of 456 bytes: 12 +
    // 22800 = 22812.
    ASSERT_EQ(b.size(), 22812u);
    EXPECT_EQ(F32At(b, 0), 0.0125f);
    EXPECT_EQ(U32At(b, 4), 7u);
    EXPECT_EQ(U32At(b, 8), 3u);
    // Records lie player by player, ten to each, so player 1's group 2 is record 1 * 10 + 2 = 12
    // and starts at 12 + 12 * 456 = 5484.
    ASSERT_EQ(kGroupAt, 5484u);
    EXPECT_EQ(b[kGroupAt + 0], BCMD_MOVE);
    EXPECT_EQ(F32At(b, kGroupAt + 8), 10.5f);
    EXPECT_EQ(F32At(b, kGroupAt + 12), 2.0f);
    EXPECT_EQ(F32At(b, kGroupAt + 16), -3.0f);
    const size_t wait = kGroupAt + 24;
    EXPECT_EQ(b[wait + 0], BCMD_WAIT_GROUP);
    EXPECT_EQ(b[wait + 1], 4);
    EXPECT_EQ(b[wait + 2], 2);
    EXPECT_EQ(b[wait + 4], BCMD_DONE);
    EXPECT_EQ(b[wait + 22], 0x5A);
    // Fifteen command slots of 24 bytes come first in the record whether used or not, so the
    // counts start at 5484 + 15 * 24 = 5844.
    EXPECT_EQ(U32At(b, 5844), 2u);
    EXPECT_EQ(U32At(b, 5848), 1u);
    EXPECT_EQ(U32At(b, 5852), BGRP_ACTIVE | BGRP_LOOP);
    EXPECT_EQ(U32At(b, 5856), 3u);
    for (int k = 0; k < 10; ++k) {
        // The ten handles fill the record's last 80 bytes, from 5860 up to 5940. A slot without a
        // unit is told by kNoPoolIndex together with kind 0.
        const ObjHandle h = HandleAt(b, 5860 + 8 * static_cast<size_t>(k));
        EXPECT_EQ(h.index, k < 3 ? u[k]->poolIndex : kNoPoolIndex) << k;
        EXPECT_EQ(h.pad, 0) << k;
        EXPECT_EQ(h.kind, k < 3 ? KIND_UNIT : 0u) << k;
    }
    // Every other group is zeros with empty handles.
    const std::string empty = LevelGroupsBlock(LevelGroups{}).Bytes();
    // The two comparisons leave out the head and this group's 456 bytes, the only parts HoldGroup
    // made differ from the default block.
    EXPECT_EQ(b.substr(kGroupAt + 456), empty.substr(kGroupAt + 456));
    EXPECT_EQ(b.substr(12, kGroupAt - 12), empty.substr(12, kGroupAt - 12));
}

TEST_F(GroupBlock, LoadRawGivesBackTheSavedState) {
    HoldGroup();
    const std::string b = OrderWorld::Block();
    batchMan.Init();
    ASSERT_EQ(Load(b), 1);
    EXPECT_EQ(OrderWorld::Block(), b);
    const QBatchGroup& g = batchMan.groups[1][2];
    // Units are stored as pool indices, so the same pointers return only while the units keep
    // their places in the pool.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g.units[k], u[k]) << k;
    EXPECT_EQ(g.units[3], nullptr);
    EXPECT_EQ(g.cmds[1].unused3[2], 0x5A);
    EXPECT_EQ(batchMan.nextGroup, 7);
}

TEST_F(GroupBlock, ABlockOfTheLevelWriterLoadsAsItsFieldsSay) {
    LevelGroups l;
    l.timer = 0.01f;
    l.nextGroup = 9;
    l.nextPlayer = 4;
    LevelGroup& g = l.At(0, 3);
    g.cmds[0] = GroupCommand(BCMD_ATTACK, 0, 0, 0, 40, 1, 60);
    g.cmds[1] = GroupCommand(BCMD_WAIT_GROUP, 5, 1, BCMD_DONE, 0, 0, 0);
    g.nCmds = 2;
    g.current = 1;
    g.flags = BGRP_ACTIVE;
    g.nUnits = 3;
    g.units[0] = {u[1]->poolIndex, KIND_UNIT};
    g.units[1] = {7, KIND_BUILDING};             // not a unit: the slot stays empty
    g.units[2] = {kUnitPool, KIND_UNIT};         // past the pool: empty too
    ASSERT_EQ(Load(LevelGroupsBlock(l).Bytes()), 1);
    EXPECT_EQ(batchMan.timer, 0.01f);
    EXPECT_EQ(batchMan.nextGroup, 9);
    EXPECT_EQ(batchMan.nextPlayer, 4);
    const QBatchGroup& x = batchMan.groups[0][3];
    EXPECT_EQ(x.cmds[0].kind, BCMD_ATTACK);
    EXPECT_EQ(x.cmds[0].pos.x, 40.0f);
    EXPECT_EQ(x.cmds[0].pos.z, 60.0f);
    EXPECT_EQ(x.cmds[1].group, 5);
    EXPECT_EQ(x.cmds[1].waypoint, 1);
    EXPECT_EQ(x.cmds[1].flags, BCMD_DONE);
    EXPECT_EQ(x.nCmds, 2);
    EXPECT_EQ(x.current, 1);
    EXPECT_EQ(x.flags, BGRP_ACTIVE);
    // The count stays 3 although two slots came out empty: code walking the units must expect null
    // below nUnits.
    EXPECT_EQ(x.nUnits, 3);
    EXPECT_EQ(x.units[0], u[1]);
    EXPECT_EQ(x.units[1], nullptr);
    EXPECT_EQ(x.units[2], nullptr);
    // The writer's default is the block Init leaves.
    batchMan.Init();
    EXPECT_EQ(OrderWorld::Block(), LevelGroupsBlock(LevelGroups{}).Bytes());
}

TEST_F(GroupBlock, ACutBlockAndAShortWriteFail) {
    HoldGroup();
    const std::string b = OrderWorld::Block();
    // The cuts fall inside fields as well as between them: 2 is within the timer, 12 is a whole
    // head without groups, 5850 splits the current index, and 5860 + 78 is inside the tenth
    // handle. The last one lacks a single byte.
    const size_t cuts[] = {0, 2, 4, 9, 12, kGroupAt + 30, 5844, 5850, 5856, 5860 + 3, 5860 + 8 * 9 + 6,
                           b.size() - 1};
    for (size_t cut : cuts) EXPECT_EQ(Load(b.substr(0, cut)), 0) << cut;
    // Creating the file and reopening it for reading gives SaveRaw a valid file whose writes fail.
    host::FILE* f = host::fopen("record.raw", "wb");
    host::fclose(f);
    f = host::fopen("record.raw", "rb");
    EXPECT_EQ(batchMan.SaveRaw(f), 0);
    host::fclose(f);
}

TEST_F(GroupBlock, CountsAndCursorsOutsideTheirTablesAreRefused) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture. Each spoils one
        // field of an otherwise default block, which ties a refusal to that field.
        void (*damage)(LevelGroups&);
    };
    const Case cases[] = {
        {"nextGroup -1", [](LevelGroups& l) { l.nextGroup = -1; }},
        {"nextGroup 10", [](LevelGroups& l) { l.nextGroup = 10; }},
        {"nextPlayer -1", [](LevelGroups& l) { l.nextPlayer = -1; }},
        {"nextPlayer 5", [](LevelGroups& l) { l.nextPlayer = 5; }},
        {"nCmds -1", [](LevelGroups& l) { l.At(2, 4).nCmds = -1; }},
        {"nCmds 16", [](LevelGroups& l) { l.At(2, 4).nCmds = 16; }},
        {"current -1", [](LevelGroups& l) { l.At(4, 9).current = -1; }},
        {"current 15", [](LevelGroups& l) { l.At(4, 9).current = 15; }},
        {"nUnits -1", [](LevelGroups& l) { l.At(0, 0).nUnits = -1; }},
        {"nUnits 11", [](LevelGroups& l) { l.At(0, 0).nUnits = 11; }},
    };
    HoldGroup();
    const std::string held = OrderWorld::Block();
    for (const Case& c : cases) {
        LevelGroups l;
        c.damage(l);
        // A loader that stored groups as it read them would fail here. With the bad count in
        // record 2 * 10 + 4 = 24, the held group, record 12, would already be overwritten by a
        // valid empty one.
        EXPECT_EQ(Load(LevelGroupsBlock(l).Bytes()), 0) << c.what;
        // The state the game had stays.
        EXPECT_EQ(OrderWorld::Block(), held) << c.what;
    }
    // The bounds themselves load.
    LevelGroups l;
    l.nextGroup = 9;
    l.nextPlayer = 4;
    l.At(2, 4).nCmds = 15;
    // A count may equal its table's size but an index may not, hence 15 commands and 10 units
    // beside a current of 14. The index is held against the table, not nCmds, which is 0 in this
    // group.
    l.At(4, 9).current = 14;
    l.At(0, 0).nUnits = 10;
    EXPECT_EQ(Load(LevelGroupsBlock(l).Bytes()), 1);
}

namespace {

// Gives the level loader's test its own suite, on LevelWorld rather than on the OrderWorld that
// GroupBlock holds.
struct GroupLevel : LevelWorld {};

}  // namespace

TEST_F(GroupLevel, TheLoaderReadsTheGroupsAndStopsWithThreeHundredAndOneOnABadBlock) {
    LevelSource l = FixtureLevel();
    LevelGroup& g = l.groups.At(0, 1);
    g.cmds[0] = GroupCommand(BCMD_MOVE, 0, 0, 0, 20, 0, 30);
    g.nCmds = 1;
    g.flags = BGRP_ACTIVE;
    g.nUnits = 1;
    g.units[0] = {5, KIND_UNIT};
    ASSERT_EQ(Load(l), 0);
    const QBatchGroup& x = batchMan.groups[0][1];
    EXPECT_EQ(x.nCmds, 1);
    EXPECT_EQ(x.cmds[0].pos.z, 30.0f);
    EXPECT_EQ(x.units[0], &g_procMan.units.objects[5]);

    for (int bad = 0; bad < 2; ++bad) {
        LevelSource b = FixtureLevel();
        LevelLayout layout;
        std::string bytes;
        if (bad == 0) {
            b.groups.At(3, 3).nUnits = 12;
            bytes = LevelFile(b).Bytes();
        } else {
            // 5000 bytes into the block is 428 bytes into record 10 (12 + 10 * 456 = 4572), in the
            // middle of its seventh handle.
            bytes = LevelFile(b, &layout).Bytes().substr(0, layout.At("groups") + 5000);
        }
        host::ClearTrace();
        EXPECT_EQ(LoadBytes(bytes), 301) << bad;
        const traced::Lines log = LogFrom("load batch man...");
        // Without this check an empty log would satisfy the search for a missing OK line below.
        ASSERT_FALSE(log.empty()) << bad;
        EXPECT_EQ(std::find(log.begin(), log.end(), "load batch man...OK"), log.end()) << bad;
        EXPECT_NE(std::find(log.begin(), log.end(), "load level...FAILED(301)"), log.end()) << bad;
    }
}
