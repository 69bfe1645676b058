// Game initialisation and shutdown.
#pragma once

// Initialises the game in its fixed order; 1 on success, 0 at the first failure.
int GameInit();
// Releases what GameInit made, in its fixed order; safe on what was never made.
void GameQuit();
