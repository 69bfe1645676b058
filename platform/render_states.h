// The render-state cache: the value last sent to the 3D device for each of ten render states,
// so that the renderers, which switch these states many times a frame, only talk to the device
// when a value changes. Every cached value is 1 at program start; ResetRenderStates (game
// initialisation) sends all ten as 0.
//
// The ten states: ALPHABLENDENABLE, COLORKEYENABLE, ZENABLE, ZWRITEENABLE, ZBIAS, DITHERENABLE,
// SPECULARENABLE, FOGENABLE, TEXTUREPERSPECTIVE, ALPHATESTENABLE. For ZBIAS the cache holds the
// switch (0 or 1), while the device gets the bias 15 or 0.
#pragma once

#include "host/api.h"

// The cached setters: SetRenderState of their state with `on` unless the cache holds it already.
void RS_SetAlphaBlend(DWORD on);
void RS_SetColorKey(DWORD on);
void RS_SetFog(DWORD on);
void RS_SetZWrite(DWORD on);
void RS_SetDither(DWORD on);
void RS_SetSpecular(DWORD on);
void RS_SetAlphaTest(DWORD on);
// Sends ZBIAS 15 when `on` is 1, else 0; caches `on`.
void RS_SetZBias(DWORD on);

// Any of the ten states through the cache, for the states without a setter of their own (ZENABLE,
// TEXTUREPERSPECTIVE) and for renderers that set one directly. Other states go to the device
// every time.
void RS_Set(D3DRENDERSTATETYPE state, DWORD value);
// Sends one of the ten states whatever the cache holds, and caches the value.
void RS_Send(D3DRENDERSTATETYPE state, DWORD value);
// The cached value of one of the ten states (0 for another state).
DWORD RS_Cached(D3DRENDERSTATETYPE state);
