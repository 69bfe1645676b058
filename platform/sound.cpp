#include "platform/sound.h"

#include "objects/archive.h"

QSound* g_evSounds[kEventSoundCount];

int QSound::Init() {
    if (QResource::Init() != 1) return 0;
    buffer = nullptr;
    return 1;
}

void QSound::Release() {
    if (buffer) buffer->Release();
    buffer = nullptr;
    QResource::Release();
}

QSound::~QSound() {
    if (buffer) buffer->Release();
}

int QSound::Load(KdfRecord& rec) {
    buffer = nullptr;
    if (QResource::Load(rec) != 1) return 0;
    return rec.file->ReadU32(&value) == 0 ? 1 : 0;
}

int EVSOUND_Init() {
    Trace("EVSOUND_Init()");
    return 1;
}

void EVSOUND_Release() {
    Trace("EVSOUND_Release()");
}

void EVSOUND_Play(QSound* sound) {
    Trace("EVSOUND_Play(%s)", sound && sound->name ? sound->name : "null");
}
