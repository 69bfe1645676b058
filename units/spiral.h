// The spiral of cell offsets that every search for the nearest suitable cell walks: the 65 x 65
// offsets from -32 to 32 in rings of growing distance (the larger of |dx| and |dz|) 0 to 32, each
// ring sorted by dx, then dz. Ring k begins at entry (2k - 1)^2 and holds 8k entries.
#pragma once

#include <array>

#include "host/api.h"

struct SpiralOffset {
    LONG dx, dz;
};

constexpr int kSpiralRings = 32;
constexpr int kSpiralOffsets = (2 * kSpiralRings + 1) * (2 * kSpiralRings + 1);
extern const std::array<SpiralOffset, kSpiralOffsets> g_spiralOffsets;
