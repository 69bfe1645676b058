// Line of sight over the height cache and over the terrain's surfaces: where the ground blocks,
// the vision check, the map's edge and walks that would never end; and the building site's least
// forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "tests/units/owned_world.h"
#include "tests/world/flat_ground.h"
#include "units/player_game_obj.h"
#include "world/terrain.h"

using namespace owned;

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
        {"toward a point outside", {10, 5, 10}, {700, 5, -300}, -1, 0, 1},
        // A walk that would not end within its 1,024 steps sees nothing.
        {"toward a point far outside", {10, 5, 10}, {5000, 5, -3000}, -1, 0, 0},
        {"toward a point that is not a number", {10, 5, 10}, {NAN, 5, 10}, -1, 0, 0},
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
    // Toward a centre outside the map nothing is read out of the table.
    std::fill(heights.begin(), heights.end(), 0.0f);
    b.vCentre = {-200, 5, 700};
    EXPECT_EQ(a.CanSee(&b, 0), 1);
}

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Sight : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        seer = w.Unit(kDemonDog, {10, 0, 10}, 0);   // radius 1, centre (10, 1, 10)
        other = w.Unit(kDemonDog, {30, 0, 10}, 1);  // centre (30, 1, 10)
        ASSERT_TRUE(seer && other);
    }
    // A ridge of that height along column x = 20.
    void Ridge(float height) {
        for (int z = 0; z < kHeightCacheSize; ++z)
            heights[static_cast<size_t>(z) * kHeightCacheSize + 20] = height;
    }
    host::testkit::Harness h;
    OwnedWorld w;
    std::vector<float>& heights = w.heights;
    QUnit* seer = nullptr;
    QUnit* other = nullptr;
};

}  // namespace

TEST_F(Sight, TheWalksBlockAtAndAboveTheirHeight) {
    struct Case {
        float ridge;
        int canSee, lineOfSight;
    } cases[] = {{0.5f, 1, 1}, {1.0f, 0, 1}, {1.5f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ridge);
        Ridge(c.ridge);
        EXPECT_EQ(seer->CanSee(other, 0), c.canSee);
        EXPECT_EQ(LineOfSight(seer->vCentre, other->vCentre), c.lineOfSight);
    }
}

TEST_F(Sight, TheVisionCheckTakesTheDistanceBeyondTheRadius) {
    seer->vision = 19;  // the distance less the radius: 19
    EXPECT_EQ(seer->CanSee(other, 1), 1);
    seer->vision = 18;
    EXPECT_EQ(seer->CanSee(other, 1), 0);
    EXPECT_EQ(seer->CanSee(other, 0), 1);
    EXPECT_EQ(seer->CanSee(nullptr, 0), 0);
    // Within the radius it sees at once, through anything.
    std::fill(heights.begin(), heights.end(), 100.0f);
    other->SetPosition({10.5f, 0, 10}, 1);
    EXPECT_EQ(seer->CanSee(other, 1), 1);
}

TEST_F(Sight, TheMapsEdgeAndShortLines) {
    EXPECT_EQ(LineOfSight({512, 1, 10}, {500, 1, 10}), 0);
    EXPECT_EQ(LineOfSight({10, 1, 512}, {10, 1, 500}), 0);
    EXPECT_EQ(LineOfSight({-0.5f, 1, 10}, {5, 1, 10}), 0);
    std::fill(heights.begin(), heights.end(), 100.0f);
    EXPECT_EQ(LineOfSight({10, 1, 10}, {12, 1, 10}), 1);  // at most 2.0 apart
    EXPECT_EQ(LineOfSight({10, 1, 10}, {10, 2, 10}), 1);
    std::fill(heights.begin(), heights.end(), 0.0f);
    // Toward a point beyond the map: the steps outside read no cell and count as clear.
    EXPECT_EQ(LineOfSight({500, 1, 10}, {700, 1, 10}), 1);
    EXPECT_EQ(LineOfSight({10, 1, 10}, {10, 1, -300}), 1);
    seer->SetPosition({500, 0, 500}, 0);
    other->SetPosition({700, 0, 650}, 0);
    EXPECT_EQ(seer->CanSee(other, 0), 1);
}

TEST_F(Sight, WalksThatWouldNeverEndSeeNothing) {
    const D3DVECTOR from = {10, 1, 10};
    for (const D3DVECTOR& to : {D3DVECTOR{kNaN, 1, 10}, D3DVECTOR{10, kNaN, 10}, D3DVECTOR{1e9f, 1, 10},
                                D3DVECTOR{10, 1, -1e9f}}) {
        SCOPED_TRACE(to.x);
        EXPECT_EQ(LineOfSight(from, to), 0);
        other->SetPosition(to, 0);
        other->vCentre = to;
        EXPECT_EQ(seer->CanSee(other, 0), 0);
        EXPECT_EQ(seer->CanSeePoint(to), 0);
    }
}

TEST_F(Sight, APointIsSeenUnlessATerrainSurfaceReachesTheWalk) {
    // The walk runs from (30, 2, 10) to the seer's centre raised by its radius, (10, 2, 10).
    const D3DVECTOR point = {30, 2, 10};
    EXPECT_EQ(seer->CanSeePoint(point), 1);  // no terrain: nothing blocks
    struct Case {
        const char* what;
        float height;
        int seen;
    } cases[] = {{"a square reaching the walk", 2.0f, 0}, {"one below it", 1.9f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTerrain terrain;
        ASSERT_GE(AddFlatSquare(terrain, 0, 18, 0, 22, 20, c.height), 0);
        g_pTerrain = &terrain;
        EXPECT_EQ(seer->CanSeePoint(point), c.seen);
        g_pTerrain = nullptr;
    }
    // Steps over no surface do not block: a high square elsewhere changes nothing.
    QTerrain terrain;
    ASSERT_GE(AddFlatSquare(terrain, 0, 40, 0, 60, 20, 50.0f), 0);
    g_pTerrain = &terrain;
    EXPECT_EQ(seer->CanSeePoint(point), 1);
    g_pTerrain = nullptr;
}
