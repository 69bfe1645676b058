// The two float-to-integer cuts of the game. Both truncate toward zero; they differ in what a
// value without an integer of its own (NaN, or beyond the range) becomes, where a plain C++ cast
// would be undefined.
#pragma once

#include <cmath>
#include <cstdint>

// The cut of the machine the game was made for: the "integer indefinite" 0x80000000 for NaN and
// for values outside the 32-bit range. Readers of outside input cut file floats with it.
inline int32_t TruncToInt(float f) {
    if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// The cut of the cell grid and the game objects' world arithmetic: kept within +-2^30 (NaN gives
// -2^30), so that no value from a damaged record (huge or not a number) overflows the shifts,
// sums and products that follow.
inline int32_t TruncToIntClamped(float f) {
    constexpr float kLimit = 1073741824.0f;  // 2^30
    if (!(f > -kLimit)) return -(1 << 30);   // also not a number
    if (!(f < kLimit)) return 1 << 30;
    return static_cast<int32_t>(f);
}
