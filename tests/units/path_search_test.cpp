// The path search: along the outline of a lake, the escape from a cell the unit may not stand on,
// the goal in the unit's own cell, an unreachable goal, a detour longer than the 32 points, the
// open list's tie rule, and searches that reach the grid's edge or a depth beyond 65,534.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/testkit/testkit.h"
#include "tests/units/unit_world.h"
#include "units/path_search.h"
#include "units/unit.h"

using host::testkit::Harness;
using namespace units;

namespace {

// The golden lake, its top row at z = 100 and its first column at x = 100.
const std::vector<std::string> kLake = {
    "......~~......",
    ".....~~~~.....",
    ".....~~~~.....",
    "......~~......",
};

struct PathSearch : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    QUnit* Walker(const D3DVECTOR& at) {
        QUnit* u = w.Unit(kWalker, at, 0);
        EXPECT_NE(u, nullptr);
        return u;
    }
    // No cell keeps the line mark.
    bool LineMarksGone() const {
        for (int i = 0; i < kTerrainCells * kTerrainCells; ++i)
            if (w.ground.terrain.cellFlags[i] & CELL_LINE) return false;
        return true;
    }
    std::vector<std::pair<float, float>> Points(const QUnit* u) const {
        std::vector<std::pair<float, float>> p;
        for (LONG i = 0; i < u->nPathPoints; ++i)
            p.emplace_back(u->vPathPoints[i].x, u->vPathPoints[i].z);
        return p;
    }
    Harness h;
    UnitWorld w;
};

}  // namespace

TEST_F(PathSearch, AWalkerOnTheShoreGoesRoundTheLakeAlongItsContour) {
    w.ground.Paint(100, 100, kLake);
    w.ground.Finish();
    QUnit* u = Walker({104.2f, 0, 101.8f});
    ASSERT_NE(w.ground.Cell(104, 101) & CELL_EDGE1, 0);
    ASSERT_EQ(u->FindPath({111.5f, 0, 101.5f}, 0), 1);
    const std::vector<std::pair<float, float>> expected = {
        {104.5f, 101.5f}, {105.5f, 100.5f}, {106.5f, 99.5f}, {107.5f, 99.5f},
        {108.5f, 99.5f},  {109.5f, 100.5f}, {110.5f, 101.5f}};
    EXPECT_EQ(Points(u), expected);
    EXPECT_EQ(g_pathSearchTaken, 9u);
    EXPECT_EQ(u->fstr & FSTR_PATH, FSTR_PATH);
    EXPECT_EQ(u->fstr & FSTR_ESCAPE, 0u);
    EXPECT_EQ(u->u2Flags & U2_FOLLOWED_PATH, U2_FOLLOWED_PATH);
    EXPECT_EQ(u->iPathPoint, 0);
    // The float start lies 0.3000031 off the cell's centre on each axis.
    EXPECT_NEAR(u->distToTravel, 0.42427f, 1e-5f);
    EXPECT_TRUE(LineMarksGone());
    for (LONG i = 0; i < u->nPathPoints; ++i)
        EXPECT_EQ(u->vPathPoints[i].y, 0.0f);  // the height cache's ground
}

TEST_F(PathSearch, MoreCases) {
    w.ground.Paint(100, 100, kLake);
    w.ground.Paint(200, 200, {"~~~~~", "~~.~~", "~~~~~"});  // an island at (202, 201)
    w.ground.Finish();
    {
        SCOPED_TRACE("escape from a water cell to the first contour cell of the spiral");
        QUnit* u = Walker({106.5f, 0, 101.5f});
        u->fstr = FSTR_WALK;
        ASSERT_EQ(u->FindPath({111.5f, 0, 101.5f}, 0), 1);
        EXPECT_EQ(u->nPathPoints, 1);
        EXPECT_EQ(u->vPathPoints[0].x, 105.5f);
        EXPECT_EQ(u->vPathPoints[0].y, 0.0f);  // the flat ground
        EXPECT_EQ(u->vPathPoints[0].z, 100.5f);
        EXPECT_EQ(u->fstr, FSTR_WALK | FSTR_ESCAPE);
        u->Release(0);
    }
    {
        SCOPED_TRACE("a goal in the unit's own cell: one point, the goal");
        QUnit* u = Walker({104.2f, 0, 101.8f});
        ASSERT_EQ(u->FindPath({104.9f, 0, 101.1f}, 0), 1);
        ASSERT_EQ(u->nPathPoints, 1);
        EXPECT_EQ(u->vPathPoints[0].x, 104.9f);
        EXPECT_EQ(u->vPathPoints[0].z, 101.1f);
        EXPECT_EQ(u->fstr & FSTR_PATH, FSTR_PATH);
        EXPECT_NEAR(u->distToTravel, std::sqrt(0.7f * 0.7f + 0.7f * 0.7f), 1e-5f);
        // Exactly on it: no point, and no path to follow (the straight walk arrives at once).
        ASSERT_EQ(u->FindPath(u->vPos, 0), 1);
        EXPECT_EQ(u->nPathPoints, 0);
        EXPECT_EQ(u->fstr & FSTR_PATH, 0u);
        u->Release(0);
    }
    {
        SCOPED_TRACE("a goal on an island");
        QUnit* u = Walker({199.5f, 0, 201.5f});  // on the shore west of the ring of water
        ASSERT_NE(w.ground.Cell(199, 201) & CELL_EDGE1, 0);
        EXPECT_EQ(u->FindPath({202.5f, 0, 201.5f}, 0), 0);
        EXPECT_EQ(u->nPathPoints, 0);
        EXPECT_TRUE(LineMarksGone());
        // Sent there, it stops with the movement given up.
        u->SetMoveDest({202.5f, 0, 201.5f});
        ASSERT_EQ(u->fstr, FSTR_WALK);
        u->Move();
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(u->instFlags & OBJ_MOVE_GIVEN_UP, OBJ_MOVE_GIVEN_UP);
        u->Release(0);
    }
}

TEST_F(PathSearch, ADetourLongerThanThirtyTwoCellsKeepsTheFirstThirtyTwoPoints) {
    // A wall of water 100 cells long across the line, 50 cells to either end.
    for (int z = 100; z < 201; ++z)
        w.ground.PaintCell(150, z, '~');
    w.ground.Finish();
    QUnit* u = Walker({149.5f, 0, 150.5f});
    ASSERT_EQ(u->FindPath({151.5f, 0, 150.5f}, 0), 1);
    ASSERT_EQ(u->nPathPoints, kMaxPathPoints);
    EXPECT_EQ(u->vPathPoints[0].x, 149.5f);
    EXPECT_EQ(u->vPathPoints[0].z, 150.5f);
    for (LONG i = 1; i < u->nPathPoints; ++i) {
        const float dx = std::fabs(u->vPathPoints[i].x - u->vPathPoints[i - 1].x);
        const float dz = std::fabs(u->vPathPoints[i].z - u->vPathPoints[i - 1].z);
        EXPECT_TRUE(dx <= 1.0f && dz <= 1.0f && dx + dz > 0.0f) << i;
    }
}

TEST_F(PathSearch, ASearchAfterAnotherUnitsSearchSeesAClearDistanceGrid) {
    w.ground.Paint(100, 100, kLake);
    w.ground.Finish();
    QUnit* a = Walker({104.2f, 0, 101.8f});
    QUnit* b = Walker({111.5f, 0, 101.5f});
    const std::vector<WORD> unset(kTerrainCells * kTerrainCells, 0xFFFF);
    const auto grid = [&] {
        return std::vector<WORD>(w.ground.terrain.triDist, w.ground.terrain.triDist + unset.size());
    };
    // The second walker's search on a grid cleared whole.
    w.ground.terrain.ResetTriDist();
    ASSERT_EQ(b->FindPath({104.5f, 0, 101.5f}, 0), 1);
    const std::vector<std::pair<float, float>> alone = Points(b);
    const std::vector<WORD> written = grid();
    // After the first walker's search the other way round, the same distances and points.
    ASSERT_EQ(a->FindPath({111.5f, 0, 101.5f}, 0), 1);
    ASSERT_NE(grid(), written);
    ASSERT_EQ(b->FindPath({104.5f, 0, 101.5f}, 0), 1);
    EXPECT_EQ(Points(b), alone);
    EXPECT_EQ(grid(), written);
    // The cells of a search that fails are put back as well.
    EXPECT_EQ(a->FindPath({106.5f, 0, 101.5f}, 0), 0);
    w.ground.terrain.ResetSearchedTriDist();
    EXPECT_EQ(grid(), unset);
}

TEST(PathOpenList, AmongEqualCostsTheEntryAtTheLowerPlaceWins) {
    PathOpenList open;
    open.Append(1, 0, 1);
    open.Append(2, 0, 3);
    open.Append(3, 0, 3);
    EXPECT_EQ(open.TakeCheapest().x, 1);
    // The last entry took the freed place: the 3 appended last is now first.
    EXPECT_EQ(open.TakeCheapest().x, 3);
    EXPECT_EQ(open.TakeCheapest().x, 2);
    EXPECT_EQ(open.count, 0);
}

TEST_F(PathSearch, NeighboursOffTheGridAreSkipped) {
    // Land up to the grid's edge along the bottom row, with the contour cells on the edge.
    for (int x = 0; x < kTerrainCells; ++x)
        for (int z = 0; z < 3; ++z)
            w.ground.PaintCell(x, z, '.');
    for (int x = 2; x < 10; ++x)
        w.ground.PaintCell(x, 1, '~');
    w.ground.Finish();
    QUnit* u = Walker({1.5f, 0, 1.5f});
    ASSERT_NE(w.ground.Cell(1, 1) & CELL_EDGE1, 0);
    ASSERT_EQ(u->FindPath({11.5f, 0, 1.5f}, 0), 1);
    for (LONG i = 0; i < u->nPathPoints; ++i) {
        EXPECT_GE(u->vPathPoints[i].z, 0.5f);
        EXPECT_LT(u->vPathPoints[i].z, 3.0f);
    }
    EXPECT_TRUE(LineMarksGone());
}

TEST_F(PathSearch, ARouteDeeperThan65534CellsFails) {
    // A corridor of contour cells, one cell wide and serpentine, from (17, 17) up and down the
    // columns of odd x: land between columns of water, so that every cell of it is a contour
    // cell. It is some 114,000 cells long; its turns cut a corner or two each.
    for (int z = 16; z < kTerrainCells - 16; ++z)
        for (int x = 16; x < kTerrainCells - 16; ++x)
            w.ground.PaintCell(x, z, '~');
    std::vector<std::pair<int, int>> corridor;
    for (int x = 17; x < kTerrainCells - 17; x += 2) {
        const bool up = ((x - 17) / 2) % 2 == 0;
        for (int i = 17; i < kTerrainCells - 17; ++i)
            corridor.emplace_back(x, up ? i : kTerrainCells - 1 - i);
        if (x + 2 < kTerrainCells - 17) corridor.emplace_back(x + 1, up ? kTerrainCells - 18 : 17);
    }
    ASSERT_GT(corridor.size(), 100000u);
    for (const auto& [x, z] : corridor)
        w.ground.PaintCell(x, z, '.');
    w.ground.Finish();
    const auto [sx, sz] = corridor.front();
    QUnit* u = Walker({sx + 0.5f, 0, sz + 0.5f});
    // The far end lies deeper than any depth the distance grid can hold: no path.
    const auto [fx, fz] = corridor.back();
    EXPECT_EQ(u->FindPath({fx + 0.5f, 0, fz + 0.5f}, 0), 0);
    EXPECT_TRUE(LineMarksGone());
    // 60,000 cells along is found, its path the corridor's first 32 cells.
    const auto [nx, nz] = corridor[60000];
    ASSERT_EQ(u->FindPath({nx + 0.5f, 0, nz + 0.5f}, 0), 1);
    ASSERT_EQ(u->nPathPoints, kMaxPathPoints);
    for (LONG i = 0; i < kMaxPathPoints; ++i) {
        EXPECT_EQ(u->vPathPoints[i].x, corridor[static_cast<size_t>(i)].first + 0.5f) << i;
        EXPECT_EQ(u->vPathPoints[i].z, corridor[static_cast<size_t>(i)].second + 0.5f) << i;
    }
}
