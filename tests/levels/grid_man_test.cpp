// The strength grid: the rebuild's cells, grids, powers and orders; the refresh of one cell per
// 0.02 s that keeps the totals and agrees with the rebuild; the sorts by importance.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "tests/fixtures/trace_lines.h"
#include "tests/levels/grid_world.h"

namespace {

using W = GridWorld;

// The order is a permutation of the 256 cells.
bool IsPermutation(const DWORD* order) {
    // Works on a sorted copy, leaving the order itself untouched. Comparing entry c with c catches
    // a duplicate, a missing cell and a value beyond 255 in one pass.
    std::vector<DWORD> v(order, order + 256);
    std::sort(v.begin(), v.end());
    for (DWORD c = 0; c < 256; ++c)
        if (v[c] != c) return false;
    return true;
}

}  // namespace

TEST(GridRebuild, AUnitsCellIsItsWholePartOverThirtyTwoAndOutsideUnitsAreLeftOut) {
    W w;
    ASSERT_TRUE(w.ok);
    // The division by 32 cuts toward zero: 511.9 gives 15, 512 gives 16 and is out, and -40 gives
    // -1 and is out. But -20 / 32 = -0.625 becomes 0, so a unit slightly outside the low edge
    // still counts in column 0.
    struct Case {
        D3DVECTOR at;
        int col, row;  // -1: left out
    } cases[] = {
        {{511.9f, 0, 10}, 15, 0}, {{512.0f, 0, 10}, -1, -1}, {{-40.0f, 0, 10}, -1, -1},
        {{-20.0f, 0, 10}, 0, 0},  {{40.0f, 0, 100}, 1, 3},
    };
    for (const Case& c : cases) {
        host::ClearTrace();
        QUnit* u = W::UnitAt(0, {100, 0, 100});
        ASSERT_NE(u, nullptr);
        // The unit is created at an ordinary place and only then moved by writing the field, so no
        // placement code runs for the outside positions.
        u->vPos = c.at;  // the rebuild reads the position alone
        gridMan.InitialUpdate();
        LONG counted = 0;
        // Summing over the whole grid proves that a left-out unit was not counted in some other
        // cell.
        for (int cell = 0; cell < 256; ++cell)
            counted += gridMan.localUnits[cell].values[GRID_OBJECTS];
        if (c.col < 0) {
            EXPECT_EQ(counted, 0) << c.at.x;
        } else {
            EXPECT_EQ(counted, 1) << c.at.x;
            EXPECT_EQ(W::Cell(gridMan.localUnits, c.col, c.row).values[GRID_OBJECTS], 1) << c.at.x;
        }
        // The position goes back to where the unit was created before it is freed. Freeing it
        // matters because the next case expects a count of exactly 0 or 1.
        u->vPos = {100, 0, 100};
        g_procMan.FreeUnit(u->poolIndex);
    }
}

TEST(GridRebuild, OwnersChooseTheGridsCellsSumStrengthAndPowerAndTheTotalsAndOrdersFollow) {
    W w;
    ASSERT_TRUE(w.ok);
    // Three owners share cell (1, 1), so only the owner can decide which grid a unit goes to.
    QUnit* local = W::UnitAt(0, {40, 0, 40});
    QUnit* other = W::UnitAt(3, {40, 0, 40});
    QUnit* other4 = W::UnitAt(4, {40, 0, 40});
    QUnit* inactive = W::UnitAt(1, {200, 0, 200});
    ASSERT_TRUE(local && other && other4 && inactive);
    local->airAttack = 2;
    local->grndAttack = 3;
    inactive->oFlags |= OF_INACTIVE;
    W::BuildingAt(0, {100, 0, 300}, 7);
    W::BuildingAt(2, {300, 0, 100}, 9);
    W::BuildingAt(1, {300, 0, 100}, 0);
    W::StaticAt({450, 0, 450}, {1, 2, 3, 4, 5});
    // 450 / 32 and 455 / 32 both give 14, so the two statics share a cell and their first amounts
    // add up to 11.
    W::StaticAt({455, 0, 455}, {10, 0, 0, 0, 0});
    // Drops what the setup logged, since the log check at the end expects the four lines of the
    // rebuild and nothing else.
    host::ClearTrace();
    gridMan.InitialUpdate();

    const GridCellRecord& l = W::Cell(gridMan.localUnits, 1, 1);
    EXPECT_EQ(l.values[GRID_OBJECTS], 1);
    EXPECT_EQ(l.values[GRID_HITPOINTS_ARMOR], 150);
    EXPECT_EQ(l.values[GRID_POWER], QGridMan::UnitPower(l));
    // Air attack counts double: (2 * 2 + 3) * 5 + 150 = 185. The check against UnitPower alone
    // would pass even if that formula changed.
    EXPECT_EQ(l.values[GRID_POWER], (2 * 2 + 3) * 5 + 150);
    const GridCellRecord& o = W::Cell(gridMan.otherUnits, 1, 1);
    EXPECT_EQ(o.values[GRID_OBJECTS], 2);  // players 3 and 4 are other players too
    EXPECT_EQ(o.values[GRID_POWER], 300);
    // The inactive unit counts but adds no strength.
    const GridCellRecord& i = W::Cell(gridMan.otherUnits, 6, 6);
    EXPECT_EQ(i.values[GRID_OBJECTS], 1);
    EXPECT_EQ(i.values[GRID_HITPOINTS_ARMOR], 0);
    EXPECT_EQ(i.values[GRID_POWER], 0);
    // Buildings: counted with their importance and strength, no power.
    const GridCellRecord& lb = W::Cell(gridMan.localBuildings, 3, 9);
    EXPECT_EQ(lb.values[GRID_OBJECTS], 1);
    EXPECT_EQ(lb.values[GRID_IMPORTANCE], 7);
    EXPECT_EQ(lb.values[GRID_HITPOINTS_ARMOR], 500);
    EXPECT_EQ(lb.values[GRID_POWER], 0);
    // Buildings of players 2 and 1 fall into the same cell. The one with importance 0 raises the
    // count but not the sum.
    const GridCellRecord& ob = W::Cell(gridMan.otherBuildings, 9, 3);
    EXPECT_EQ(ob.values[GRID_OBJECTS], 2);
    EXPECT_EQ(ob.values[GRID_IMPORTANCE], 9);
    EXPECT_EQ(W::Cell(gridMan.localUnits, 9, 3).values[GRID_OBJECTS], 0);
    // The statics' amounts add into their cell.
    const GridStaticsRecord& s = gridMan.statics[14 * 16 + 14];
    EXPECT_EQ(std::vector<LONG>(s.amounts, s.amounts + 5), (std::vector<LONG>{11, 2, 3, 4, 5}));
    // Totals, orders and the log.
    EXPECT_EQ(W::Totals(), W::CellSums());
    EXPECT_EQ(W::Totals(), (std::array<LONG, 4>{185, 300, 7, 9}));
    // Entries are row * 16 + column, so the local building at (3, 9) is cell 147 and the other
    // side's at (9, 3) is cell 57.
    EXPECT_EQ(gridMan.localOrder[0], 9u * 16 + 3);
    EXPECT_EQ(gridMan.otherOrder[0], 3u * 16 + 9);
    EXPECT_EQ(gridMan.localOrder[1], 0u);  // the ties keep their cell order
    for (const DWORD* order : {gridMan.localOrder, gridMan.otherOrder, gridMan.aiOrder})
        EXPECT_TRUE(IsPermutation(order));
    EXPECT_EQ(traced::LogLines(),
              (traced::Lines{"in gm iu...", "calc units...OK", "calc buildings...OK", "calc statics...OK"}));
}

TEST(GridRebuild, ThePowerOfACellRecord) {
    GridCellRecord r = {};
    r.values[GRID_AIR_ATTACK] = 1;
    r.values[GRID_SPEED] = 2;
    r.values[GRID_DPS] = 3;
    r.values[GRID_GRND_ATTACK] = 4;
    r.values[GRID_AIR_DEFEND] = 5;
    r.values[GRID_HITPOINTS_ARMOR] = 100;
    // Worked out, ((1 + 20) * 2 + 12) * 5 + 100 = 370.
    EXPECT_EQ(QGridMan::UnitPower(r), 370);
    // Huge ratings wrap in 32 bits instead of overflowing.
    r.values[GRID_AIR_ATTACK] = 0x7FFFFFFF;
    // The expectation is computed in unsigned numbers, where wrapping is well defined. 0x7FFFFFFF
    // + 20 doubled wraps to 38, plus 12 is 50, times 5 is 250, plus 100 gives 350.
    EXPECT_EQ(QGridMan::UnitPower(r), static_cast<LONG>(((0x7FFFFFFFu + 20u) * 2u + 12u) * 5u + 100u));
}

TEST(GridRefresh, OneCellPerTwoHundredthsAndTheCursorWraps) {
    W w;
    ASSERT_TRUE(w.ok);
    gridMan.InitialUpdate();
    const DWORD start = gridMan.cursor;
    // The first update brings the timer to 0.015, below 0.02, and nothing moves. The second
    // reaches 0.03, advances the cursor by one and sets the timer to 0, so the extra 0.01 is
    // dropped.
    g_frameTime = 0.015f;
    gridMan.Update();
    EXPECT_EQ(gridMan.cursor, start);
    gridMan.Update();
    EXPECT_EQ(gridMan.cursor, start + 1);
    EXPECT_EQ(gridMan.timer, 0.0f);
    // A long frame refreshes one cell, not the fifty that would fit into a second. A sweep
    // therefore takes at least 256 updates, however slow the frames are.
    g_frameTime = 1.0f;
    gridMan.Update();
    EXPECT_EQ(gridMan.cursor, start + 2);

    // The wrap sorts the three orders again, by the refreshed grids.
    W::BuildingAt(0, {100, 0, 300}, 7);
    W::BuildingAt(1, {300, 0, 100}, 9);
    W::UnitAt(0, {40, 0, 40});
    // The orders start out ascending, so a 0 in front just before the wrap proves that no sort ran
    // during the sweep.
    std::iota(gridMan.localOrder, gridMan.localOrder + 256, 0u);
    std::iota(gridMan.otherOrder, gridMan.otherOrder + 256, 0u);
    std::iota(gridMan.aiOrder, gridMan.aiOrder + 256, 0u);
    while (gridMan.cursor != 255)
        W::Refresh();
    EXPECT_EQ(gridMan.localOrder[0], 0u);  // not sorted before the sweep ends
    // This refresh takes the cursor from 255 back to 0, and that wrap is what triggers the sorts.
    W::Refresh();
    EXPECT_EQ(gridMan.cursor, 0u);
    EXPECT_EQ(gridMan.localOrder[0], 9u * 16 + 3);
    EXPECT_EQ(gridMan.otherOrder[0], 3u * 16 + 9);
    // The local building's cell has no local units: it leads the AI order; the defended cell is last.
    EXPECT_EQ(gridMan.aiOrder[0], 9u * 16 + 3);
    EXPECT_EQ(gridMan.aiOrder[255], 1u * 16 + 1);
}

TEST(GridRefresh, TheTotalsStayTheCellsSumsWhateverMovesBetweenRefreshes) {
    W w;
    ASSERT_TRUE(w.ok);
    // The fixed seed makes each run place and move the units the same way, so a failing step
    // number can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0, 511.9f);
    std::vector<QUnit*> units;
    for (int i = 0; i < 40; ++i)
        units.push_back(W::UnitAt(static_cast<BYTE>(i % 5), {pos(rng), 0, pos(rng)}));
    for (int i = 0; i < 10; ++i)
        W::BuildingAt(static_cast<BYTE>(i % 5), {pos(rng), 0, pos(rng)}, i * 3);
    gridMan.InitialUpdate();
    for (int step = 0; step < 300; ++step) {
        // A reference to the slot, so that freeing can clear it and a later step can fill it
        // again. Without the null a freed unit would be moved or freed a second time.
        QUnit*& u = units[static_cast<size_t>(step) % units.size()];
        if (step % 7 == 0 && u) {
            g_procMan.FreeUnit(u->poolIndex);
            u = nullptr;
        } else if (step % 5 == 0) {
            if (!u) u = W::UnitAt(static_cast<BYTE>(step % 5), {pos(rng), 0, pos(rng)});
        } else if (u) {
            u->SetPosition({pos(rng), 0, pos(rng)}, 1);
        }
        W::Refresh();
        // Cells not yet refreshed may be out of date with the world, yet the totals must match
        // what the cells hold after each single refresh. A refresh that changes a cell without
        // adjusting the totals by the same amount fails at that step. With 300 steps the cursor
        // also passes its wrap.
        ASSERT_EQ(W::Totals(), W::CellSums()) << step;
    }
}

TEST(GridRefresh, ASweepOverAStillWorldGivesWhatTheRebuildGave) {
    W w;
    ASSERT_TRUE(w.ok);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(4, 508);
    for (int i = 0; i < 60; ++i)
        W::UnitAt(static_cast<BYTE>(i % 5), {pos(rng), 0, pos(rng)})->airDefend = i;
    for (int i = 0; i < 12; ++i)
        W::BuildingAt(static_cast<BYTE>(i % 5), {pos(rng), 0, pos(rng)}, i + 1);
    for (int i = 0; i < 20; ++i)
        W::StaticAt({pos(rng), 0, pos(rng)}, {i, 0, 2 * i, 0, 1});
    // Footprints that reach over a column or row boundary into the cell before.
    QUnit* overColumn = W::UnitAt(1, {33.0f, 0, 200});
    W::UnitAt(0, {200, 0, 33.0f});
    // 63 / 32 cuts to column 1, and 63 + 3 = 66 lies beyond the boundary at 64.
    W::BuildingAt(2, {63.0f, 0, 300}, 4);  // radius 3: reaches into column 2
    ASSERT_NE(overColumn, nullptr);
    gridMan.InitialUpdate();
    // Taken before the building powers are filled in below, to be compared with the adjusted grids
    // at the end.
    const std::string rebuilt = W::Grids();
    const std::array<LONG, 4> totals = W::Totals();
    // The refresh sets the building cells' power, which the rebuild leaves 0.
    for (GridCellRecord* g : {gridMan.localBuildings, gridMan.otherBuildings})
        for (int c = 0; c < 256; ++c)
            if (g[c].values[GRID_OBJECTS]) g[c].values[GRID_POWER] = QGridMan::UnitPower(g[c]);
    const std::string expected = W::Grids();
    W::Sweep();
    EXPECT_TRUE(W::Grids() == expected);
    // The power totals count units only, so the building power set by the refresh must not change
    // them.
    EXPECT_EQ(W::Totals(), totals);
    // Guards the test itself: if the adjustment had changed nothing, the comparison above would
    // not show that the refresh sets building power.
    EXPECT_NE(rebuilt, expected);
    // A unit moved into another cell counts there after the next sweep.
    overColumn->SetPosition({300, 0, 480}, 1);
    // Read after the move but before the sweep, when the grid still counts the unit in its old
    // cell. That is why the next check expects one less.
    const LONG before = W::Cell(gridMan.otherUnits, 1, 6).values[GRID_OBJECTS];
    W::Sweep();
    EXPECT_EQ(W::Cell(gridMan.otherUnits, 1, 6).values[GRID_OBJECTS], before - 1);
    EXPECT_EQ(W::Cell(gridMan.otherUnits, 9, 15).values[GRID_OBJECTS],
              [] {
                  LONG n = 0;
                  auto& pool = g_procMan.units;
                  // Random units may also stand in the target cell, so the expected count is taken
                  // from the pool. Active holds indexes into objects, which is why the loop goes
                  // through it. CellColumn serves for z as well, since cells are 32 long both
                  // ways.
                  for (LONG i = 0; i < pool.count; ++i) {
                      const QUnit& u = pool.objects[pool.active[i]];
                      if (u.iPlayer != 0 && QGridMan::CellColumn(u.vPos.x) == 9 && QGridMan::CellColumn(u.vPos.z) == 15) ++n;
                  }
                  return n;
              }());
    // Rules out that the grid and the recount agree only because both are 0.
    EXPECT_GE(W::Cell(gridMan.otherUnits, 9, 15).values[GRID_OBJECTS], 1);
}

TEST(GridSort, ImportanceOrdersAreDescendingAndStableEachByItsOwnGrid) {
    W w;
    ASSERT_TRUE(w.ok);
    const LONG importances[] = {5, 9, 0, 9};
    // The other grid gets the same values reversed, 9, 0, 9, 5, so sorting both orders by one grid
    // would give a wrong result for one of them.
    for (int c = 0; c < 4; ++c) {
        gridMan.localBuildings[c].values[GRID_IMPORTANCE] = importances[c];
        gridMan.otherBuildings[c].values[GRID_IMPORTANCE] = importances[3 - c];
    }
    // A stable sort keeps ties in the order they already had, so the expected results hold only
    // from an ascending start.
    std::iota(gridMan.localOrder, gridMan.localOrder + 256, 0u);
    std::iota(gridMan.otherOrder, gridMan.otherOrder + 256, 0u);
    gridMan.SortByImportance();
    // Cells 1 and 3 tie at 9 and stay in that order, then comes cell 0 with 5. Cell 2 has 0 like
    // the untouched cells and so stays ahead of cell 4.
    EXPECT_EQ(std::vector<DWORD>(gridMan.localOrder, gridMan.localOrder + 5), (std::vector<DWORD>{1, 3, 0, 2, 4}));
    EXPECT_EQ(std::vector<DWORD>(gridMan.otherOrder, gridMan.otherOrder + 5), (std::vector<DWORD>{0, 2, 3, 1, 4}));
    EXPECT_EQ(gridMan.localOrder[255], 255u);
}
