// The start-up's sound output: DirectSound with its primary buffer. No failure here stops the
// program; without DirectSound the game runs silent.
#pragma once

#include "host/api.h"

// DirectSound; null when sound cannot be set up.
extern LPDIRECTSOUND g_pDS;
extern LPDIRECTSOUNDBUFFER g_pDSPrimary;

// Creates DirectSound for the current sound driver and its 22050 Hz 16-bit stereo primary
// buffer at the volume of the settings. Without a sound driver (no sound card) nothing is made.
void CreateSound();
// Releases the primary buffer and DirectSound.
void ReleaseSound();
