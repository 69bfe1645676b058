#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "objects/float_int.h"

// The two cuts agree on every value with an integer of its own and differ only beyond it: the
// machine's cut gives the integer indefinite, the grid's clamps to +-2^30.
TEST(FloatInt, TheTwoCutsTruncateAlikeAndDifferOnlyBeyondTheirRanges) {
    struct Case {
        float value;
        int32_t machine;
        int32_t clamped;
    } cases[] = {
        {0.0f, 0, 0},
        {1.99f, 1, 1},
        {-1.99f, -1, -1},
        {-0.5f, 0, 0},
        {1073741696.0f, 1073741696, 1073741696},    // the largest float below 2^30
        {1073741824.0f, 1073741824, 1 << 30},       // 2^30
        {-1073741824.0f, -1073741824, -(1 << 30)},  // -2^30
        {2147483520.0f, 2147483520, 1 << 30},       // the largest float below 2^31
        {2147483648.0f, INT32_MIN, 1 << 30},        // 2^31
        {-2147483648.0f, INT32_MIN, -(1 << 30)},    // -2^31 itself is an integer of the range
        {-2147483904.0f, INT32_MIN, -(1 << 30)},    // the next float below it is not
        {1e30f, INT32_MIN, 1 << 30},
        {-1e30f, INT32_MIN, -(1 << 30)},
        {INFINITY, INT32_MIN, 1 << 30},
        {-INFINITY, INT32_MIN, -(1 << 30)},
        {std::nanf(""), INT32_MIN, -(1 << 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncToInt(c.value), c.machine);
        EXPECT_EQ(TruncToIntClamped(c.value), c.clamped);
    }
}
