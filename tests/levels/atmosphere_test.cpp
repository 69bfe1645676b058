// The atmosphere block: words read as floats.
#include <gtest/gtest.h>

#include <bit>

#include "levels/atmosphere.h"

// Stores float bit patterns in the global block and expects AtmosphereFloat to reinterpret them,
// not convert the integer.
TEST(Atmosphere, WordsReadAsFloats) {
    g_atmosphere[ATMOS_SKY_RED] = std::bit_cast<DWORD>(0.75f);
    g_atmosphere[ATMOS_SKY_BLUE] = std::bit_cast<DWORD>(-2.5f);
    g_atmosphere[ATMOS_SKY_GREEN] = 0;
    EXPECT_EQ(AtmosphereFloat(ATMOS_SKY_RED), 0.75f);
    EXPECT_EQ(AtmosphereFloat(ATMOS_SKY_BLUE), -2.5f);
    EXPECT_EQ(AtmosphereFloat(ATMOS_SKY_GREEN), 0.0f);
    // The block is global, so values left here would reach later tests.
    for (DWORD& w : g_atmosphere)
        w = 0;
}
