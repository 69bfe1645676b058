// The float-to-integer cut of the machine the game was made for: truncation toward zero, and
// the "integer indefinite" 0x80000000 for NaN and for values outside the 32-bit range, where a
// plain C++ cast would be undefined. Readers of outside input cut file floats with it.
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t TruncToInt(float f) {
    if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(f);
}
