#include "platform/sound3d.h"

void SOUND3D_Play(IDirectSoundBuffer* source, const D3DVECTOR* p) {
    Trace("SOUND3D_Play(%p, %g, %g, %g)", static_cast<void*>(source), p->x, p->y, p->z);
}

void SOUND3D_StartVoice(IDirectSoundBuffer* source, const D3DVECTOR* p) {
    Trace("SOUND3D_StartVoice(%p, %g, %g, %g)", static_cast<void*>(source), p->x, p->y, p->z);
}
