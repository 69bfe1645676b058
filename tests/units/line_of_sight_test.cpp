// Line of sight over the height cache, and the building site's least forms.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "tests/world/flat_ground.h"
#include "units/building_site.h"
#include "units/player_game_obj.h"
#include "world/terrain.h"

namespace {

struct SightTest : ::testing::Test {
    host::testkit::Harness h;
    std::vector<float> heights = std::vector<float>(kHeightCacheSize * kHeightCacheSize, 0.0f);
    void SetUp() override { g_heightCache = heights.data(); }
    void TearDown() override { g_heightCache = nullptr; }
    void Wall(int z, float height) {
        for (int x = 0; x < kHeightCacheSize; ++x) heights[z * kHeightCacheSize + x] = height;
    }
};

}  // namespace

TEST_F(SightTest, LineOfSightIsBlockedByGroundAboveTheLine) {
    struct Case {
        const char* what;
        D3DVECTOR from, to;
        int wallZ;
        float wallHeight;
        int expect;
    };
    const Case cases[] = {
        {"clear", {100, 5, 100}, {100, 5, 150}, -1, 0, 1},
        {"wall", {100, 5, 100}, {100, 5, 150}, 120, 6.0f, 0},
        {"wall at the line's height", {100, 5, 100}, {100, 5, 150}, 120, 5.0f, 1},
        {"closer than a step", {100, 5, 100}, {100, 5, 101.5f}, 101, 50.0f, 1},
        {"from outside the map", {512, 5, 100}, {100, 5, 100}, -1, 0, 0},
        {"from below zero", {-0.5f, 5, 100}, {100, 5, 100}, -1, 0, 0},
        // The walk leaves the table: the steps outside read no cell and count as clear.
        {"toward a point far outside", {10, 5, 10}, {5000, 5, -3000}, -1, 0, 1},
        {"toward a point that is not a number", {10, 5, 10}, {NAN, 5, 10}, -1, 0, 1},
    };
    for (const Case& c : cases) {
        std::fill(heights.begin(), heights.end(), 0.0f);
        if (c.wallZ >= 0) Wall(c.wallZ, c.wallHeight);
        EXPECT_EQ(LineOfSight(c.from, c.to), c.expect) << c.what;
    }
}

TEST_F(SightTest, CanSeeWalksFromCentreToCentreWithinTheVision) {
    QPlayerGameObj a, b;
    a.vCentre = {100, 5, 100};
    b.vCentre = {100, 5, 140};
    a.vision = 50;
    EXPECT_EQ(a.CanSee(&b, 1), 1);
    EXPECT_EQ(a.CanSee(nullptr, 1), 0);
    a.vision = 39;
    EXPECT_EQ(a.CanSee(&b, 1), 0);
    EXPECT_EQ(a.CanSee(&b, 0), 1);
    Wall(120, 5.0f);  // at least the height blocks
    EXPECT_EQ(a.CanSee(&b, 0), 0);
    // Toward a centre far outside the map nothing is read out of the table.
    std::fill(heights.begin(), heights.end(), 0.0f);
    b.vCentre = {-4000, 5, 9000};
    EXPECT_EQ(a.CanSee(&b, 0), 1);
}

TEST(BuildingSite, TheLeastFreeSpotNeedsGroundUnderThePoint) {
    host::testkit::Harness h;
    D3DVECTOR spot = {1, 2, 3};
    g_pTerrain = nullptr;
    EXPECT_EQ(FindFreeSpotAt(&spot, 100, 0, 100, 10, nullptr), 0);
    auto t = std::make_unique<QTerrain>();
    ASSERT_GE(AddFlatSquare(*t, 0, 50, 50, 150, 150, 2.0f), 0);
    g_pTerrain = t.get();
    EXPECT_EQ(FindFreeSpotAt(&spot, 100, 0, 100, 10, nullptr), 1);
    EXPECT_EQ(spot.x, 100.0f);
    EXPECT_EQ(FindFreeSpotAt(&spot, 300, 0, 300, 10, nullptr), 0);
    g_pTerrain = nullptr;
}
