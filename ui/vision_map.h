// The vision maps of the local side: 512 x 512 bytes, one per world unit (index z x 512 + x),
// non-zero where the side sees.
//
// Game initialisation allocates and clears them (null until then): the vision map that the
// minimap and the units fill, the frame's copy of it that the game objects read, and the map of
// every cell ever seen.
#pragma once

#include "host/api.h"

constexpr int kVisionMapSize = 512;

extern BYTE* g_visionMap;
extern BYTE* g_visionCopy;
extern BYTE* g_exploredMap;
