// The strength grid's block of the level file, its dump "GMAN.TXT" and its life cycle: the
// block's field offsets, cut and out-of-range blocks refused (also through the level loader),
// the text of a dump, and every operation safe without grids.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "levels/level_save.h"
#include "objects/le_fields.h"
#include "tests/fixtures/record_io.h"
#include "tests/levels/grid_world.h"
#include "tests/levels/level_world.h"
#include "tools/mrxdata/level_compare.h"
#include "tools/writers/level_writer.h"

namespace {

using W = GridWorld;

// The bytes come from the global gridMan, so a test has to set its fields, or load a block, before
// calling this.
std::string SaveBlock() {
    return RecordBytes([](host::FILE* f) { return gridMan.Save(f); });
}

// Goes through a real file because Load reads from a host::FILE. The result is 1 for a block that
// was taken and 0 for one that was refused. The target is the global gridMan, so what one call
// loads is still there for later checks in the same test.
int LoadBlock(const host::testkit::Harness& h, const std::string& bytes) {
    h.WriteFile("grids.bin", bytes);
    host::FILE* f = host::fopen("grids.bin", "rb");
    const int r = gridMan.Load(f);
    host::fclose(f);
    return r;
}

// The offset counts bytes, not DWORDs, and is not checked against the string's length. Callers
// must know the size first, which is why the save test asserts it before the first read.
DWORD At(const std::string& b, size_t at) {
    return GetU32(reinterpret_cast<const BYTE*>(b.data() + at));
}

// An order line of the dump: the cells first, then every other cell in ascending order.
std::string OrderLine(std::vector<int> first) {
    std::string s;
    for (int c : first)
        s += std::to_string(c) + " ";
    // Leaving out the cells already written keeps the line at 256 entries. OrderLine({147}) gives
    // 147, then 0 to 146, then 148 to 255. The last number is also followed by a space before the
    // line end.
    for (int c = 0; c < 256; ++c)
        if (std::find(first.begin(), first.end(), c) == first.end()) s += std::to_string(c) + " ";
    return s + "\r\n";
}

}  // namespace

TEST(GridBlock, SaveWritesEachFieldAtItsOffsetAndAFailedWriteFails) {
    W w;
    ASSERT_TRUE(w.ok);
    // Each field gets a value of its own, so two fields written in swapped order would show up at
    // the wrong offsets.
    gridMan.localUnits[0].values[0] = 0x01010101;
    // The last value of the last cell in the fourth grid. Four grids of 256 cells with ten 4-byte
    // values take 40960 bytes, so this one must fill the 4 bytes just before that offset.
    gridMan.otherBuildings[255].values[9] = 0x02020202;
    gridMan.statics[0].amounts[0] = 0x03030303;
    gridMan.localOrder[0] = 11;
    gridMan.otherOrder[0] = 22;
    gridMan.cursor = 33;
    gridMan.timer = 0.5f;
    gridMan.localUnitPower = 44;
    gridMan.otherUnitPower = 55;
    gridMan.localImportance = 66;
    gridMan.otherImportance = 77;
    gridMan.aiOrder[0] = 88;
    const std::string b = SaveBlock();
    // An assertion that ends the test, because the reads below index into the string by offset.
    // The size adds up as 40960 for the cell grids, 5120 for the statics, 2 * 1024 for two orders,
    // 24 for cursor, timer and four totals, and 1024 for the AI order.
    ASSERT_EQ(b.size(), 49176u);
    EXPECT_EQ(At(b, 0), 0x01010101u);
    EXPECT_EQ(At(b, 40960 - 4), 0x02020202u);
    EXPECT_EQ(At(b, 40960), 0x03030303u);
    EXPECT_EQ(At(b, 46080), 11u);
    EXPECT_EQ(At(b, 47104), 22u);
    EXPECT_EQ(At(b, 48128), 33u);
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(b.data() + 48132)), 0.5f);
    EXPECT_EQ(std::vector<DWORD>({At(b, 48136), At(b, 48140), At(b, 48144), At(b, 48148)}),
              (std::vector<DWORD>{44, 55, 66, 77}));
    EXPECT_EQ(At(b, 48152), 88u);
    // The writer's block of the same fields is the same bytes.
    LevelGrids g;
    const std::string empty = LevelGridsBlock(g).Bytes();
    EXPECT_EQ(empty, std::string(49176, '\0'));
    // Each of the block's writes can fail.
    for (int skip = 0; skip <= 11; ++skip) {
        // The skip count lets that many fwrite calls through before one fails. Counts 0 to 10 each
        // break a different write of Save, and with 11 the fault is never reached, so Save returns
        // 1. That pins the number of writes at eleven. Disarming inside the loop keeps the unused
        // fault of the last round away from later writes.
        host::FILE* f = host::fopen("failing.bin", "wb");
        host::ArmFault("fwrite", skip);
        EXPECT_EQ(gridMan.Save(f), skip == 11 ? 1 : 0) << skip;
        host::DisarmFaults();
        host::fclose(f);
    }
}

TEST(GridBlock, LoadTakesTheBlockBackAndRefusesCutsAndCellsBeyondTheGrid) {
    W w;
    ASSERT_TRUE(w.ok);
    LevelGrids g;
    // The first index picks the grid in file order, so 0 lands in localUnits and 3 in
    // otherBuildings.
    g.Cell(0, 17, GRID_POWER) = 150;
    g.Cell(3, 200, GRID_IMPORTANCE) = 9;
    // The writer's statics are one flat array with five amounts per cell, so index 5 is the first
    // amount of cell 1.
    g.statics[5] = 40;
    std::iota(g.localOrder.begin(), g.localOrder.end(), 0u);
    // Filling from the back gives a descending order, 255 in entry 0. It differs from the
    // ascending local order, so mixing up the two would be noticed.
    std::iota(g.otherOrder.rbegin(), g.otherOrder.rend(), 0u);
    std::iota(g.aiOrder.begin(), g.aiOrder.end(), 0u);
    g.cursor = 255;
    g.timer = 0.01f;
    g.totals = {150, 0, 0, 9};
    const std::string block = LevelGridsBlock(g).Bytes();
    ASSERT_EQ(LoadBlock(w.h, block), 1);
    EXPECT_EQ(gridMan.localUnits[17].values[GRID_POWER], 150);
    EXPECT_EQ(gridMan.otherBuildings[200].values[GRID_IMPORTANCE], 9);
    EXPECT_EQ(gridMan.statics[1].amounts[0], 40);
    EXPECT_EQ(gridMan.otherOrder[0], 255u);
    EXPECT_EQ(gridMan.cursor, 255u);
    EXPECT_EQ(gridMan.timer, 0.01f);
    EXPECT_EQ(W::Totals(), (std::array<LONG, 4>{150, 0, 0, 9}));
    EXPECT_TRUE(SaveBlock() == block);

    // The cuts fall at an empty file, inside the first value, right after the cell grids, inside
    // the cursor (48128 to 48131, one byte short), just before the AI order, and one byte before
    // the end.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{40960}, size_t{48131}, size_t{48152}, size_t{49175}})
        EXPECT_EQ(LoadBlock(w.h, block.substr(0, cut)), 0) << cut;
    struct Bad {
        const char* what;
        void (*damage)(LevelGrids&);
    } bads[] = {
        {"cursor 256", [](LevelGrids& b) { b.cursor = 256; }},
        {"AI order entry 300", [](LevelGrids& b) { b.aiOrder[9] = 300; }},
        {"local order entry 4294967295", [](LevelGrids& b) { b.localOrder[0] = 4294967295u; }},
        {"other order entry 256", [](LevelGrids& b) { b.otherOrder[255] = 256; }},
    };
    // The damage is done to a fresh copy of the valid block, so a refusal can only come from that
    // one entry. Cells run from 0 to 255, which makes 256 the smallest bad value. 4294967295 would
    // pass as -1 if only an upper limit were checked on a signed number.
    for (const Bad& bad : bads) {
        LevelGrids d = g;
        bad.damage(d);
        EXPECT_EQ(LoadBlock(w.h, LevelGridsBlock(d).Bytes()), 0) << bad.what;
    }
}

// Adds nothing to LevelWorld and only gives the tests below a suite name of their own.
struct GridLevel : LevelWorld {};

TEST_F(GridLevel, ALevelWhoseGridsNameACellBeyondTheGridFailsWithThreeHundred) {
    LevelSource l = FixtureLevel();
    l.grids.cursor = 256;
    EXPECT_EQ(Load(l), 300);
    // The same level is loaded again with only the grids changed, which shows that the cursor
    // alone caused the 300. Cell 17 is in range, and the timer is a value that a reset to zero
    // would lose.
    l.grids.cursor = 17;
    l.grids.timer = 0.0125f;
    EXPECT_EQ(Load(l), 0);
    // The loader's rebuild keeps the loaded cursor and timer.
    EXPECT_EQ(gridMan.cursor, 17u);
    EXPECT_EQ(gridMan.timer, 0.0125f);
}

TEST(GridBlock, TheComparisonCallsARebuiltBlockResetAndAMovedCursorADifference) {
    LevelGrids g;
    LevelGrids rebuilt = g;
    // Cell contents and the AI order are what this variant changes, while cursor and timer stay
    // equal. The comparison reports that as a reset, not as a difference.
    rebuilt.Cell(2, 40, GRID_OBJECTS) = 3;
    std::iota(rebuilt.aiOrder.begin(), rebuilt.aiOrder.end(), 0u);
    LevelGrids moved = rebuilt;
    moved.cursor = 4;
    QLevelBlocks blocks;
    // One block starting at offset 0 describes both sides, so result 0 is the verdict on the whole
    // grid block.
    blocks.Note("grids", 0);
    const std::string a = LevelGridsBlock(g).Bytes();
    const auto verdict = [&](const LevelGrids& b) {
        return CompareLevelFiles(a, blocks, LevelGridsBlock(b).Bytes(), blocks).at(0).result;
    };
    EXPECT_EQ(verdict(g), BlockResult::kSame);
    EXPECT_EQ(verdict(rebuilt), BlockResult::kReset);
    EXPECT_EQ(verdict(moved), BlockResult::kDiffers);
}

TEST(GridDump, TheDumpListsTheCellsTheOrdersTheTotalsAndTheResources) {
    W w;
    ASSERT_TRUE(w.ok);
    // Player 0 is the human side of the dump and the other players are the computer. Units a and b
    // have different owners but share a cell, so they appear as one entry with 300 hit points.
    QUnit* a = W::UnitAt(1, {40, 0, 40});   // (1, 1)
    QUnit* b = W::UnitAt(2, {50, 0, 45});   // (1, 1)
    QUnit* c = W::UnitAt(0, {300, 0, 40});  // (9, 1)
    ASSERT_TRUE(a && b && c);
    a->airAttack = 2;
    b->grndAttack = 4;
    c->airDefend = 1;
    W::BuildingAt(1, {100, 0, 300}, 6);  // (3, 9)
    W::BuildingAt(0, {400, 0, 100}, 0);  // (12, 3): importance 0 is left out
    W::StaticAt({480, 0, 480}, {0, 0, 500, 0, 7});  // (15, 15)
    // The dump prints what the grids hold, so they must be rebuilt from the placed objects first.
    gridMan.InitialUpdate();
    gridMan.Dump();
    // Computer power is (2 * 2 + 4) * 5 + 300 = 340 and human power is 1 * 5 + 150 = 155, shown as
    // 0.456 because 155 / 340 = 0.456. Cells are numbered row * 16 + column, so the building at
    // (3, 9) is cell 147 and leads the computer order. The human order has only zero importances
    // and stays ascending.
    const std::string expected =
        "COMPUTER UNITS\r\n"
        "(1, 1)\r\n----------------\r\n"
        "objCount      2\r\nairAttack     2\r\nairDefend     0\r\ngrndAttack    4\r\n"
        "importance    0     0.000\r\nhitpnts-armor 300\r\nspeed         0\r\ndps           0\r\n"
        "total Power   340     1.000\r\n\r\n"
        "COMPUTER BUILDINGS\r\n"
        "(3, 9)\r\n----------------\r\n"
        "objCount      1\r\nairAttack     0\r\nairDefend     0\r\ngrndAttack    0\r\n"
        "importance    6     1.000\r\nhitpnts-armor 500\r\nspeed         0\r\ndps           0\r\n"
        "total Power   0     0.000\r\n\r\n"
        "HUMAN UNITS\r\n"
        "(9, 1)\r\n----------------\r\n"
        "objCount      1\r\nairAttack     0\r\nairDefend     1\r\ngrndAttack    0\r\n"
        "importance    0     0.000\r\nhitpnts-armor 150\r\nspeed         0\r\ndps           0\r\n"
        "total Power   155     0.456\r\n\r\n"
        "HUMAN BUILDINGS\r\n"
        "IMPORTANCE ORDER\r\n----------------\r\n"
        "HUMAN\r\n" + OrderLine({}) +
        "COMPUTER\r\n" + OrderLine({9 * 16 + 3}) +
        "Computer Importance Total: 6\r\nHuman Importance Total: 0\r\n"
        "Computer Power Total: 340\r\nHuman Power Total: 155\r\n"
        "\r\nRESOURCES\r\n"
        "(15, 15)\r\n----------------\r\n"
        "food     0\r\nbio      0\r\nmetal    500\r\nmajik    0\r\nlumber   7\r\n";
    EXPECT_EQ(w.h.ReadFile("GMAN.TXT"), expected);
    // A dump that cannot create its file writes nothing.
    w.h.WriteFile("GMAN.TXT", "old");
    // The fault strikes the open for writing, so the old text surviving shows that the file was
    // not emptied either.
    host::ArmFault("fopen:write");
    gridMan.Dump();
    EXPECT_EQ(w.h.ReadFile("GMAN.TXT"), "old");
}

TEST(GridLife, InitZeroesReleaseFreesAndWithoutGridsNothingIsTouched) {
    host::testkit::Harness h;
    QGridMan gm;
    // Before Init: nothing to refresh, rebuild or dump; the block saves as zeros and loads checked.
    g_frameTime = 1.0f;
    gm.Update();
    gm.InitialUpdate();
    gm.Dump();
    EXPECT_FALSE(h.FileExists("GMAN.TXT"));
    EXPECT_EQ(gm.cursor, 0u);
    host::FILE* f = host::fopen("zero.bin", "wb");
    ASSERT_EQ(gm.Save(f), 1);
    host::fclose(f);
    EXPECT_EQ(h.ReadFile("zero.bin"), std::string(49176, '\0'));
    LevelGrids g;
    g.cursor = 5;
    h.WriteFile("g.bin", LevelGridsBlock(g).Bytes());
    f = host::fopen("g.bin", "rb");
    // Without grids the block is still read and checked, and Load reports success, but nothing is
    // kept: the cursor stays 0 instead of 5. The block with cursor 256 below is refused all the
    // same.
    EXPECT_EQ(gm.Load(f), 1);
    host::fclose(f);
    EXPECT_EQ(gm.cursor, 0u);
    g.cursor = 256;
    h.WriteFile("g.bin", LevelGridsBlock(g).Bytes());
    f = host::fopen("g.bin", "rb");
    EXPECT_EQ(gm.Load(f), 0);
    host::fclose(f);

    // A failed Init returns 0 and leaves the grid pointer null. The fields dirtied next are plain
    // members that can be written without grids, and the following Init has to zero them.
    host::ArmFault("QGridMan::Init:grids");
    EXPECT_EQ(gm.Init(), 0);
    EXPECT_EQ(gm.localUnits, nullptr);
    gm.cursor = 9;
    gm.localOrder[3] = 7;
    gm.localUnitPower = 4;
    ASSERT_EQ(gm.Init(), 1);
    EXPECT_EQ(gm.cursor, 0u);
    EXPECT_EQ(gm.localOrder[3], 0u);
    EXPECT_EQ(gm.localUnitPower, 0);
    for (const GridCellRecord* grid : {gm.localUnits, gm.localBuildings, gm.otherUnits, gm.otherBuildings})
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(grid[c].values[GRID_OBJECTS], 0);
    gm.Release();
    EXPECT_EQ(gm.localUnits, nullptr);
    EXPECT_EQ(gm.statics, nullptr);
    // The frame time is still 1.0, so this call would refresh a cell if Release had left the
    // object looking alive. The frame time is global and is set back to 0 for the tests that
    // follow.
    gm.Update();
    g_frameTime = 0;
}
