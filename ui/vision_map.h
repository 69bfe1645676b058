// The vision maps of the local side: 512 x 512 bytes, one per world unit (index z x 512 + x),
// non-zero where the side sees.
//
// This form holds the frame's copy that the game objects read; game initialisation allocates
// it (null until then). The maps and their refresh join it later in this file.
#pragma once

#include "host/api.h"

constexpr int kVisionMapSize = 512;

extern BYTE* g_visionCopy;
