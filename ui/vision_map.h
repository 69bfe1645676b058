// The vision maps: 512 x 512 bytes, one per world unit (index z x 512 + x), each holding one bit
// per player (bit p for player p) where that player sees.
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
