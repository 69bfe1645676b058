// Game initialisation and shutdown.
#pragma once

// Initialises the game in its fixed order; 1 on success, 0 at the first failure.
int GameInit();
// Releases what GameInit made, in its fixed order; safe on what was never made.
void GameQuit();
// Sends ALPHABLENDENABLE, ALPHATESTENABLE, COLORKEYENABLE, ZBIAS, ZWRITEENABLE, ZENABLE,
// DITHERENABLE, SPECULARENABLE, FOGENABLE and TEXTUREPERSPECTIVE as 0 to the 3D device, in this
// order and whatever the render-state cache holds, and caches the 0s.
void ResetRenderStates();
