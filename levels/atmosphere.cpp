/*
 * Copies the stored bits into a float without conversion; the index is unchecked.
 */
#include "levels/atmosphere.h"

#include <bit>

DWORD g_atmosphere[kAtmosphereWords];

float AtmosphereFloat(int index) {
    return std::bit_cast<float>(g_atmosphere[index]);
}
