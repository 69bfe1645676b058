// Light spots: coloured circular decals queued for the ground during a frame (pools of light
// under units and buildings, shadows, selection rings, blood pools, light of projectiles,
// explosions and emitters). The terrain view's first pass lays every queued spot on the ground
// and then empties the queue; the object renderer reads the same queue to light the objects
// that stand in a spot.
#pragma once

#include "host/api.h"

// Flags of a spot.
constexpr DWORD SPOT_NO_OBJECTS = 0x1;  // lights the ground only, never an object
constexpr DWORD SPOT_BLOOD = 0x4;       // drawn with the blood-pool texture (tested first)
constexpr DWORD SPOT_RING = 0x8;        // drawn with the ring texture

constexpr int kMaxLightSpots = 128;

struct LightSpot {
    D3DVECTOR position;
    D3DVECTOR colour;  // red, green and blue, 0 to 255 each
    float radius;      // world units
    DWORD value1;      // kept with the spot; nothing reads them
    DWORD value2;
    DWORD flags;
};

// The spots queued since the last terrain pass, in the order they came; the terrain view's first
// pass sets the count back to 0 after laying them.
extern LightSpot g_lightSpots[kMaxLightSpots];
extern int g_nLightSpots;

// Empties the queue; 1. (Game initialisation calls it once, at the end of PROJ_Init.)
int LightSpot_Init();
// Queues a spot; when the queue already holds kMaxLightSpots the spot is dropped.
void LightSpot_Add(const D3DVECTOR* position, const D3DVECTOR* colour, float radius, DWORD value1,
                   DWORD value2, DWORD flags);
