// The level's atmosphere block: 36 32-bit words, saved with the level (144 bytes). Word 0
// switches the weather emitters; words 1, 2 and 3 hold floats, the sky's red, blue and green
// percentages, which colour the sky and the terrain and give the object lighting its factors.
// Game initialisation clears it.
#pragma once

#include "host/api.h"

constexpr int kAtmosphereWords = 36;
constexpr int ATMOS_STORM = 0;  // weather emitters on when not 0
constexpr int ATMOS_SKY_RED = 1;
constexpr int ATMOS_SKY_BLUE = 2;
constexpr int ATMOS_SKY_GREEN = 3;

extern DWORD g_atmosphere[kAtmosphereWords];

// The word at `index` (0 to 35) read as a float.
float AtmosphereFloat(int index);
