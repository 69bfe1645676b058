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

// The three vertex batches the spots are laid into, one per decal texture: the light (frame 0
// of "DASysSpotLight"), the blood pool (frame 0 of "DASysBloodPool") and the ring (frame 1 of
// "DASysSpotLight"). Each holds 1024 pre-lit vertices, drawn as a triangle list.
constexpr int kSpotBatchVertices = 1024;
enum SpotBatchKind { SPOTBATCH_LIGHT = 0, SPOTBATCH_BLOOD = 1, SPOTBATCH_RING = 2, kSpotBatches = 3 };
struct SpotBatch {
    D3DLVERTEX* vertices;  // kSpotBatchVertices, allocated by LightSpot_Init
    int count;
};
extern SpotBatch g_spotBatches[kSpotBatches];

class QMesh;

// Empties the queue and allocates the three batches zero-filled (freeing those of an earlier
// call); 1, or 0 when a batch cannot be allocated. Called at the end of PROJ_Init.
int LightSpot_Init();
// Queues a spot; when the queue already holds kMaxLightSpots the spot is dropped.
void LightSpot_Add(const D3DVECTOR* position, const D3DVECTOR* colour, float radius, DWORD value1,
                   DWORD value2, DWORD flags);
// Lays every queued spot on the kept triangles of one visible batch of the terrain view: the
// triangles near the spot, textured so that the spot's texture covers q = radius - (height
// above the ground)^2 units around it. A batch that fills is flushed on the way.
void LightSpot_Render(const QMesh* mesh, const WORD* indices, const WORD* triIds, int count);
// Draws every non-empty batch with its texture in stage 0; the batches keep their vertices (the
// callers empty them). A batch whose DA or frame is missing is not drawn.
void LightSpot_Flush();
// Sets the three batch counts to 0.
void LightSpot_EmptyBatches();
