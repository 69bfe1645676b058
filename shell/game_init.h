// Game initialisation and shutdown.
#pragma once

#include "host/api.h"

// Initialises the game in its fixed order; 1 on success, 0 at the first failure.
int GameInit();
// Releases what GameInit made, in its fixed order; safe on what was never made.
void GameQuit();

// The identity matrix that the renderers copy from.
extern D3DMATRIX g_identityMatrix;
