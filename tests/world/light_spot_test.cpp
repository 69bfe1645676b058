// The light-spot queue: what a spot keeps, the order, the limit, and the emptying at start-up.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "world/light_spot.h"

using host::testkit::Harness;

TEST(LightSpot, TheQueueKeepsEverySpotInOrderUpToItsLimit) {
    Harness h;
    g_nLightSpots = 5;
    EXPECT_EQ(LightSpot_Init(), 1);
    EXPECT_EQ(g_nLightSpots, 0);

    const D3DVECTOR at = {10, 2, 30}, colour = {100, 32, 0};
    LightSpot_Add(&at, &colour, 3.5f, 0, 250, SPOT_NO_OBJECTS | SPOT_RING);
    ASSERT_EQ(g_nLightSpots, 1);
    const LightSpot& s = g_lightSpots[0];
    EXPECT_EQ(s.position.x, 10.0f);
    EXPECT_EQ(s.position.y, 2.0f);
    EXPECT_EQ(s.position.z, 30.0f);
    EXPECT_EQ(s.colour.x, 100.0f);
    EXPECT_EQ(s.colour.y, 32.0f);
    EXPECT_EQ(s.colour.z, 0.0f);
    EXPECT_EQ(s.radius, 3.5f);
    EXPECT_EQ(s.value1, 0u);
    EXPECT_EQ(s.value2, 250u);
    EXPECT_EQ(s.flags, 9u);

    // The queue fills in order; the 129th spot is dropped and the first 128 stay as they came.
    for (int i = 1; i < kMaxLightSpots + 1; ++i) {
        const D3DVECTOR p = {static_cast<float>(i), 0, 0};
        LightSpot_Add(&p, &colour, 1.0f, 1, 240, 0);
    }
    EXPECT_EQ(g_nLightSpots, kMaxLightSpots);
    EXPECT_EQ(g_lightSpots[0].radius, 3.5f);
    EXPECT_EQ(g_lightSpots[kMaxLightSpots - 1].position.x, static_cast<float>(kMaxLightSpots - 1));

    EXPECT_EQ(LightSpot_Init(), 1);
    EXPECT_EQ(g_nLightSpots, 0);
}
