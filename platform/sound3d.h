// Positional sound voices: world sounds heard from the camera, at most six at a time.
//
// This form keeps the voices and records the starts; the volume, pan and replacement rules join
// it later in this file.
#pragma once

#include "host/api.h"

// One voice: the duplicate it plays (owned; null when the voice is free), the sound's position
// when it started, and the buffer the duplicate was made from.
struct QVoice {
    IDirectSoundBuffer* duplicate = nullptr;
    D3DVECTOR position = {};
    IDirectSoundBuffer* source = nullptr;
};

constexpr int kVoiceCount = 6;
extern QVoice g_voices[kVoiceCount];

// Empties every voice; 1.
int SOUND3D_Init();
// Stops and releases every voice's duplicate, then empties every voice.
void SOUND3D_Release();
// Starts a voice for the sound unless one already plays it.
void SOUND3D_Play(IDirectSoundBuffer* source, const D3DVECTOR* position);
// Starts a voice for the sound (the same sound may play in several voices).
void SOUND3D_StartVoice(IDirectSoundBuffer* source, const D3DVECTOR* position);
