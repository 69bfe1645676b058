// Whether the ground under a point may carry a building, read from the terrain's cell flags, and
// the cell of a point.
#include <gtest/gtest.h>

#include <memory>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "units/building_site.h"
#include "units/unit_movement.h"
#include "world/terrain.h"

namespace {

struct SiteTest : ::testing::Test {
    host::testkit::Harness h;
    std::unique_ptr<QTerrain> terrain = std::make_unique<QTerrain>();

    void SetUp() override {
        ASSERT_EQ(terrain->Init(), 1);
        g_pTerrain = terrain.get();
    }
    void TearDown() override { g_pTerrain = nullptr; }
    WORD& Cell(int x, int z) { return terrain->cellFlags[z * 512 + x]; }
};

}  // namespace

TEST_F(SiteTest, ABuildingNeedsBuildableGroundThatNothingClaims) {
    struct Row {
        WORD flags;
        int expect;
    };
    const Row rows[] = {
        {0x0000, 0}, {0x0800, 1}, {0x0B00, 1}, {0x1800, 1}, {0x0100, 0}, {0x0300, 0},
        // Each of the bits 0xF8 refuses the cell; a cell of exactly 0x808 too.
        {0x0808, 0}, {0x0810, 0}, {0x0820, 0}, {0x0840, 0}, {0x0880, 0}, {0x08F8, 0},
        // Bits below 0x8 do not.
        {0x0807, 1},
    };
    for (const Row& r : rows) {
        Cell(10, 20) = r.flags;
        EXPECT_EQ(CanBuildAt({10.9f, 5, 20.99f}), r.expect) << std::hex << r.flags;
    }
}

TEST_F(SiteTest, ThePointsCellIsTruncatedAndHeldOnTheGrid) {
    struct Row {
        D3DVECTOR point;
        POINT cell;
    };
    const Row rows[] = {
        {{10.9f, 0, 20.2f}, {10, 20}}, {{-0.5f, 0, -3.2f}, {0, 0}},     {{511.99f, 0, 600}, {511, 511}},
        {{1e30f, 0, -1e30f}, {511, 0}}, {{0, 0, 511}, {0, 511}},
    };
    for (const Row& r : rows) {
        const POINT c = WorldToCell(r.point);
        EXPECT_EQ(c.x, r.cell.x);
        EXPECT_EQ(c.y, r.cell.y);
    }
    // The building test reads the held cell: the corner cells answer for points beyond.
    Cell(511, 0) = 0x800;
    EXPECT_EQ(CanBuildAt({700, 0, -40}), 1);
    Cell(0, 0) = 0x800;
    EXPECT_EQ(CanBuildAt({-10, 0, -10}), 1);
}

TEST_F(SiteTest, WithoutATerrainOrItsCellFlagsNothingMayBeBuilt) {
    Cell(5, 5) = 0x800;
    EXPECT_EQ(CanBuildAt({5, 0, 5}), 1);
    g_pTerrain = nullptr;
    EXPECT_EQ(CanBuildAt({5, 0, 5}), 0);
    QTerrain bare;  // never initialised: no grids
    g_pTerrain = &bare;
    EXPECT_EQ(CanBuildAt({5, 0, 5}), 0);
}
