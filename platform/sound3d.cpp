#include "platform/sound3d.h"

QVoice g_voices[kVoiceCount];

int SOUND3D_Init() {
    Trace("SOUND3D_Init()");
    for (QVoice& v : g_voices)
        v = QVoice{};
    return 1;
}

void SOUND3D_Release() {
    Trace("SOUND3D_Release()");
    for (QVoice& v : g_voices) {
        if (v.duplicate) {
            v.duplicate->Stop();
            v.duplicate->Release();
        }
        v = QVoice{};
    }
}

void SOUND3D_Play(IDirectSoundBuffer* source, const D3DVECTOR* p) {
    Trace("SOUND3D_Play(%p, %g, %g, %g)", static_cast<void*>(source), p->x, p->y, p->z);
}

void SOUND3D_StartVoice(IDirectSoundBuffer* source, const D3DVECTOR* p) {
    Trace("SOUND3D_StartVoice(%p, %g, %g, %g)", static_cast<void*>(source), p->x, p->y, p->z);
}
