// Positional sound voices: world sounds heard from the camera, at most six at a time. Each voice
// plays a duplicate of the sound's buffer with a volume and a pan worked out once, when it
// starts, from the sound's position relative to g_cam. Sounds beyond 80 units are not played;
// with every voice busy a new sound takes the voice of the farthest one, if it is nearer. The
// frame frees the voices whose duplicate stopped.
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

// The farthest a sound is heard from the camera.
constexpr float kAudibleDistance = 80.0f;

// Empties every voice; 1.
int SOUND3D_Init();
// Stops and releases every voice's duplicate, then empties every voice.
void SOUND3D_Release();
// Starts a voice for the sound unless a voice already holds this source.
void SOUND3D_Play(IDirectSoundBuffer* source, const D3DVECTOR* position);
// Starts a voice for the sound (the same sound may play in several voices), or drops it.
void SOUND3D_StartVoice(IDirectSoundBuffer* source, const D3DVECTOR* position);
