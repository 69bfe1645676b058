/*
 * Builds the spiral offset table at compile time, walking square rings outward and keeping only
 * the border cells of each, such as the 8 of ring 1.
 */
#include "units/spiral.h"

namespace {

constexpr std::array<SpiralOffset, kSpiralOffsets> MakeSpiral() {
    std::array<SpiralOffset, kSpiralOffsets> table{};
    int n = 0;
    for (LONG ring = 0; ring <= kSpiralRings; ++ring)
        for (LONG dx = -ring; dx <= ring; ++dx)
            for (LONG dz = -ring; dz <= ring; ++dz)
                if (dx == -ring || dx == ring || dz == -ring || dz == ring) table[n++] = {dx, dz};
    return table;
}

}  // namespace

constinit const std::array<SpiralOffset, kSpiralOffsets> g_spiralOffsets = MakeSpiral();
