// The level's atmosphere block: 36 32-bit words as the level file stores them. Word 0 switches
// the weather; words 1, 2 and 3 hold the sky red, blue and green percentages as floats.
#pragma once

#include "host/api.h"

constexpr int kAtmosphereWords = 36;

extern DWORD g_atmosphere[kAtmosphereWords];

// Word i of the block read as a float.
float AtmosphereFloat(int word);
