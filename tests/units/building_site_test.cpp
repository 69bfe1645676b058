// Whether the ground under a point may carry a building, read from the terrain's cell flags, the
// cell of a point, and the free spots next to an object and around a point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "objects/game_obj_node.h"
#include "objects/vec_math.h"
#include "tests/units/building_world.h"
#include "units/building_site.h"
#include "units/static_obj.h"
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

// ---------------------------------------------------------------------------------------------
// Free spots next to an object and around a point

namespace {

struct Spots : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    // The building that is looked next to, and the object to set down.
    QBuilding* Mine(const D3DVECTOR& at = {100, 0, 100}) { return w.Building(buildings::kMine, at, 0); }
    static float PlanarDistance(const D3DVECTOR& a, const D3DVECTOR& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
    host::testkit::Harness h;
    BuildingWorld w;
};

}  // namespace

TEST_F(Spots, TheCandidateTestKeepsTheBoundsAndNeedsGroundAndAFreeSquare) {
    QBuilding* placed = Mine({300, 0, 300});
    ASSERT_NE(placed, nullptr);
    struct Row {
        D3DVECTOR at;
        int free;
    };
    const Row rows[] = {
        {{490.0f, 7, 100}, 1}, {{490.5f, 7, 100}, 0}, {{20.0f, 7, 100}, 1}, {{19.5f, 7, 100}, 0},
        {{100, 7, 490.0f}, 1}, {{100, 7, 490.5f}, 0}, {{100, 7, 20.0f}, 1}, {{100, 7, 19.9f}, 0},
    };
    for (const Row& r : rows) {
        D3DVECTOR spot = r.at;
        EXPECT_EQ(IsFreeSpot(&spot, placed), r.free) << r.at.x << " " << r.at.z;
        if (r.free) {
            EXPECT_EQ(spot.y, 0.0f);  // on the ground
        }
    }
    // Another object in the square blocks; the object itself does not.
    QStatic* ore = w.Ore({200, 0, 200});
    ASSERT_NE(ore, nullptr);
    D3DVECTOR spot = {201.5f, 0, 200};
    EXPECT_EQ(IsFreeSpot(&spot, placed), 0);
    spot = {301.5f, 0, 300};
    EXPECT_EQ(IsFreeSpot(&spot, placed), 1);
    // Without ground there is no spot.
    QTerrain* ground = g_pTerrain;
    g_pTerrain = nullptr;
    spot = {150, 0, 150};
    EXPECT_EQ(IsFreeSpot(&spot, placed), 0);
    g_pTerrain = ground;
}

TEST_F(Spots, AUnitsSpotIsACellItMayStandOnAndAFlyersIsRaisedByItsTravelHeight) {
    w.ground.PaintCell(150, 150, ' ');
    QUnit* walker = w.Unit(units::kWalker, {300, 0, 300}, 0);
    QUnit* flyer = w.Unit(units::kFlyer, {310, 0, 300}, 0);
    ASSERT_TRUE(walker && flyer);
    D3DVECTOR spot = {150.5f, 0, 150.5f};
    EXPECT_EQ(IsFreeSpot(&spot, walker), 0);
    spot = {151.5f, 0, 150.5f};
    EXPECT_EQ(IsFreeSpot(&spot, walker), 1);
    EXPECT_EQ(spot.y, 0.0f);
    spot = {151.5f, 0, 150.5f};
    EXPECT_EQ(IsFreeSpot(&spot, flyer), 1);
    EXPECT_EQ(spot.y, 10.0f);
}

TEST_F(Spots, NextToAnObjectTheFirstRingLiesTwoBeyondItsOccupancyAndEndsAtFifty) {
    QBuilding* near = Mine();
    QUnit* walker = w.Unit(units::kWalker, {300, 0, 300}, 0);
    ASSERT_TRUE(near && walker);
    Q3DObject* type = near->def;
    const LONG occupancy = type->occupancyRadius;
    ASSERT_EQ(occupancy, 2);
    // Free ground all round: on the ring of 4.0, the first of its angles, from the drawn one on
    // in steps of 10 degrees, that the candidate test finds free (the near building's own square
    // blocks some).
    host::srand(9);
    const float a0 = static_cast<float>(host::rand()) / 32767.0f * 360.0f;
    const int next = host::rand();
    D3DVECTOR expected = {};
    for (int k = 0; k < 36; ++k) {
        D3DVECTOR offset = {4.0f, 0, 0};
        const D3DVECTOR up = {0, 1, 0};
        VecRotateAxis(&offset, &up, (a0 + 10.0f * static_cast<float>(k)) * kDegToRad);
        expected = {near->vPos.x + offset.x, near->vPos.y, near->vPos.z + offset.z};
        if (IsFreeSpot(&expected, walker)) break;
    }
    host::srand(9);
    D3DVECTOR spot;
    ASSERT_EQ(FindFreeSpotNear(&spot, near, walker), 1);
    EXPECT_EQ(host::rand(), next);  // one draw
    EXPECT_EQ(spot.x, expected.x);
    EXPECT_EQ(spot.z, expected.z);
    EXPECT_NEAR(PlanarDistance(spot, near->vPos), 4.0f, 1e-4f);
    EXPECT_EQ(spot.y, 0.0f);
    // An occupancy of 48 leaves the one ring of 50.0; one of 49 none, and nothing is drawn.
    type->occupancyRadius = 48;
    ASSERT_EQ(FindFreeSpotNear(&spot, near, walker), 1);
    EXPECT_NEAR(PlanarDistance(spot, near->vPos), 50.0f, 1e-3f);
    type->occupancyRadius = 49;
    host::srand(9);
    const int first = host::rand();
    host::srand(9);
    EXPECT_EQ(FindFreeSpotNear(&spot, near, walker), 0);
    EXPECT_EQ(host::rand(), first);
    type->occupancyRadius = occupancy;
    // Where no candidate is free there is no spot: the walker may stand nowhere.
    for (int z = 40; z < 160; ++z)
        for (int x = 40; x < 160; ++x) w.ground.PaintCell(x, z, ' ');
    EXPECT_EQ(FindFreeSpotNear(&spot, near, walker), 0);
}

TEST_F(Spots, AroundAPointTheRingsRunFromOneInStepsOfTwoUpToTheMaximum) {
    QBuilding* placed = Mine({300, 0, 300});
    ASSERT_NE(placed, nullptr);
    D3DVECTOR spot;
    // Below 1.0 there is no ring, and nothing is drawn.
    host::srand(4);
    const int first = host::rand();
    host::srand(4);
    EXPECT_EQ(FindFreeSpotAt(&spot, 100, 0, 100, 0.5f, placed), 0);
    EXPECT_EQ(host::rand(), first);
    // Left of x = 20 no candidate counts: about x = 16 the rings 1.0 and 3.0 lie wholly there,
    // and ring 5.0 reaches over it.
    ASSERT_EQ(FindFreeSpotAt(&spot, 16, 0, 100, 5.0f, placed), 1);
    EXPECT_NEAR(PlanarDistance(spot, {16, 0, 100}), 5.0f, 1e-3f);
    EXPECT_GE(spot.x, 20.0f);
    // About x = 14 ring 5.0 does not reach over it, and ring 7.0 is beyond the maximum.
    EXPECT_EQ(FindFreeSpotAt(&spot, 14, 0, 100, 5.0f, placed), 0);
    ASSERT_EQ(FindFreeSpotAt(&spot, 14, 0, 100, 7.0f, placed), 1);
    EXPECT_NEAR(PlanarDistance(spot, {14, 0, 100}), 7.0f, 1e-3f);
}
