// Positional sound voices: world sounds heard from the camera, at most six at a time.
//
// This form records the calls; the voices join it later in this file.
#pragma once

#include "host/api.h"

// Starts a voice for the sound unless one already plays it.
void SOUND3D_Play(IDirectSoundBuffer* source, const D3DVECTOR* position);
// Starts a voice for the sound (the same sound may play in several voices).
void SOUND3D_StartVoice(IDirectSoundBuffer* source, const D3DVECTOR* position);
