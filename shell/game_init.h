// Game initialisation and shutdown.
#pragma once

#include "host/api.h"

class QDA;

// Initialises the game in its fixed order; 1 on success, 0 at the first failure.
int GameInit();
// Releases what GameInit made, in its fixed order; safe on what was never made.
void GameQuit();
// Sends ALPHABLENDENABLE, ALPHATESTENABLE, COLORKEYENABLE, ZBIAS, ZWRITEENABLE, ZENABLE,
// DITHERENABLE, SPECULARENABLE, FOGENABLE and TEXTUREPERSPECTIVE as 0 to the 3D device, in this
// order and whatever the render-state cache holds, and caches the 0s.
void ResetRenderStates();

// The identity matrix that the renderers copy from.
extern D3DMATRIX g_identityMatrix;
// The direction of the one light of the object lighting, (-0.5, 0.5, 0) normalised.
extern D3DVECTOR g_lightDir;
// The electricity effect of units, "DASysUnitElectricity", loaded by game initialisation.
extern QDA* g_daUnitElectricity;
