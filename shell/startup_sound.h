// The start-up's sound output: DirectSound with its primary buffer. No failure here stops the
// program; without DirectSound the game runs silent.
#pragma once

#include "host/api.h"

// Creates DirectSound for the current sound driver and its 22050 Hz 16-bit stereo primary
// buffer at the volume of the settings; leaves g_pDS null when sound cannot be had.
void CreateSound();
// Releases the primary buffer and DirectSound.
void ReleaseSound();
