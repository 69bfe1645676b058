// The computer's view of the map: the cell arithmetic, the AI cell order (a comparison that is not
// transitive, sorted safely), the nearest-first order and the presence of the players.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "levels/ai_grid.h"
#include "levels/player_ai.h"
#include "tests/levels/grid_world.h"

namespace {

using W = GridWorld;

// Gives cell c the local units' power p and the local buildings' importance i.
void SetCell(int c, LONG p, LONG i) {
    gridMan.localUnits[c].values[GRID_POWER] = p;
    gridMan.localBuildings[c].values[GRID_IMPORTANCE] = i;
}

void ClearCells() {
    for (int c = 0; c < 256; ++c)
        SetCell(c, 0, 0);
}

}  // namespace

TEST(AIGrid, TheCellOfAPointAndTheCornerAndCentreOfACell) {
    struct Case {
        float pos[3];
        DWORD cell;
    } cases[] = {
        {{-5, 0, 600}, 240}, {{511.9f, 0, 0.5f}, 15}, {{32.0f, 0, 31.99f}, 1}, {{1e30f, 0, -1e30f}, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIGrid_CellOfPos(c.pos), c.cell) << c.pos[0] << " " << c.pos[2];
    float p[3];
    AIGrid_CellCorner(p, 17);
    EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{32, 0, 32}));
    AIGrid_CellCenter(p, 17);
    EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{48, 0, 48}));
}

TEST(AIGrid, TheCellOrderComparison) {
    W w;
    ASSERT_TRUE(w.ok);
    struct Case {
        LONG pa, ia, pb, ib;
        int sign;  // of the comparison: -1 a first
    } cases[] = {
        {0, 0, 7, 50, -1},   // cells without local units first, whatever the importances
        {7, 50, 0, 0, 1},
        {0, 3, 0, 8, 1},     // both without: the higher importance first
        {0, 8, 0, 3, -1},
        {10, 32, 10, 39, 0},  // ratios 3.2 and 3.9 compare equal
        {10, 32, 10, 43, 1},  // 3.2 and 4.3 do not: the higher ratio first
        {10, 43, 10, 32, -1},
    };
    for (const Case& c : cases) {
        ClearCells();
        SetCell(1, c.pa, c.ia);
        SetCell(2, c.pb, c.ib);
        const int r = AIGrid_CompareCells(1, 2);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.pa << " " << c.ia << " " << c.pb << " " << c.ib;
    }
    ClearCells();
}

TEST(AIGrid, TheSortEndsOnChainsOfNearlyEqualRatiosAndKeepsTheUndefendedCellsFirst) {
    W w;
    ASSERT_TRUE(w.ok);
    // Chains 3.2, 3.9, 4.5, ...: each ratio equals its neighbours but not the next but one.
    std::mt19937 rng(5);
    for (int c = 0; c < 256; ++c) {
        if (c % 3 == 0)
            SetCell(c, 0, static_cast<LONG>(rng() % 20));
        else
            SetCell(c, 10, 32 + 7 * static_cast<LONG>(rng() % 12) - static_cast<LONG>(c % 2));
    }
    std::iota(gridMan.aiOrder, gridMan.aiOrder + 256, 0u);
    std::shuffle(gridMan.aiOrder, gridMan.aiOrder + 256, rng);
    AIGrid_SortCells();
    std::vector<DWORD> sorted(gridMan.aiOrder, gridMan.aiOrder + 256);
    std::vector<DWORD> all = sorted;
    std::sort(all.begin(), all.end());
    for (DWORD c = 0; c < 256; ++c)
        ASSERT_EQ(all[c], c);
    const auto firstDefended = std::find_if(sorted.begin(), sorted.end(), [](DWORD c) { return c % 3 != 0; });
    EXPECT_EQ(firstDefended - sorted.begin(), 86);
    EXPECT_TRUE(std::all_of(firstDefended, sorted.end(), [](DWORD c) { return c % 3 != 0; }));
    for (auto it = sorted.begin(); it + 1 < firstDefended; ++it)
        EXPECT_GE(gridMan.localBuildings[*it].values[GRID_IMPORTANCE],
                  gridMan.localBuildings[*(it + 1)].values[GRID_IMPORTANCE]);

    // Consistent input (ratios equal or at least 1 apart) gives the order, ties as they stood.
    for (int c = 0; c < 256; ++c)
        SetCell(c, c % 4 == 0 ? 0 : 10, c % 4 == 0 ? c % 5 : 10 * (c % 3));
    std::iota(gridMan.aiOrder, gridMan.aiOrder + 256, 0u);
    std::reverse(gridMan.aiOrder, gridMan.aiOrder + 256);
    std::vector<DWORD> expected(gridMan.aiOrder, gridMan.aiOrder + 256);
    std::stable_sort(expected.begin(), expected.end(), [](DWORD a, DWORD b) { return AIGrid_CompareCells(a, b) < 0; });
    AIGrid_SortCells();
    EXPECT_EQ(std::vector<DWORD>(gridMan.aiOrder, gridMan.aiOrder + 256), expected);
    EXPECT_EQ(gridMan.aiOrder[0], 244u);  // importance 4 without units; its ties as they stood (descending)
    ClearCells();
}

TEST(AIGrid, NearerFirstComparesTheGroundDistanceToTheReferencePoint) {
    W w;
    ASSERT_TRUE(w.ok);
    QUnit* three = W::UnitAt(1, {13, 0, 10});
    QUnit* four = W::UnitAt(1, {10, 0, 14});
    QUnit* alsoFour = W::UnitAt(1, {6, 0, 10});
    ASSERT_TRUE(three && four && alsoFour);
    three->vPos.y = 90;  // heights do not count
    four->vPos.y = -3;
    g_aiSortPoint[0] = 10;
    g_aiSortPoint[1] = 5;
    g_aiSortPoint[2] = 10;
    EXPECT_EQ(AI_NearerFirst(three, four), -1);
    EXPECT_EQ(AI_NearerFirst(four, three), 1);
    EXPECT_EQ(AI_NearerFirst(four, alsoFour), 0);
    std::fill(g_aiSortPoint, g_aiSortPoint + 3, 0.0f);
}

TEST(Presence, BuildingsAloneMarkAPlayerAndPlayersThreeAndFourNeverAre) {
    W w;
    ASSERT_TRUE(w.ok);
    for (DWORD& f : g_aiPlayerActive) f = 1;
    AI_ScanPlayersPresent();
    for (DWORD f : g_aiPlayerActive)
        EXPECT_EQ(f, 0u);
    ASSERT_NE(W::BuildingAt(1, {100, 0, 100}), nullptr);
    ASSERT_NE(W::UnitAt(3, {200, 0, 100}), nullptr);
    ASSERT_NE(W::BuildingAt(4, {300, 0, 100}), nullptr);
    QUnit* dying = W::UnitAt(2, {200, 0, 200});
    ASSERT_NE(dying, nullptr);
    dying->hitpoints = -1;
    ASSERT_NE(W::UnitAt(0, {210, 0, 200}), nullptr);
    AI_ScanPlayersPresent();
    EXPECT_EQ(std::vector<DWORD>(g_aiPlayerActive, g_aiPlayerActive + 5), (std::vector<DWORD>{0, 1, 1, 0, 0}));
    // Another local player is left out in its turn.
    g_sysInfo.localPlayer = 1;
    AI_ScanPlayersPresent();
    EXPECT_EQ(std::vector<DWORD>(g_aiPlayerActive, g_aiPlayerActive + 5), (std::vector<DWORD>{1, 0, 1, 0, 0}));
    g_sysInfo.localPlayer = 0;
    for (DWORD& f : g_aiPlayerActive) f = 0;
}
