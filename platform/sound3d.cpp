#include "platform/sound3d.h"

#include "objects/frame.h"
#include "objects/vec_math.h"
#include "shell/overlay.h"
#include "shell/startup_sound.h"

QVoice g_voices[kVoiceCount];

namespace {

constexpr float kFreeVolumeFactor = -10000.0f;
// A voice taken from another sound starts at a quarter of the attenuation of a free one.
constexpr float kReplacedVolumeFactor = -2500.0f;
constexpr float kPanFactor = -1000.0f;
constexpr float kMessageSeconds = 0.2f;

// How a voice is started: its volume factor and the texts of its two failures.
struct VoiceStart {
    float volumeFactor;
    const char* dupFailed;
    const char* playFailed;
};
constexpr VoiceStart kFreeVoice{kFreeVolumeFactor, "No SND Dup!", "No SND Play!"};
constexpr VoiceStart kReplacedVoice{kReplacedVolumeFactor, "No SND Dup2!", "No SND Play2!"};

void Empty(QVoice& v) {
    if (v.duplicate) {
        v.duplicate->Stop();
        v.duplicate->Release();
    }
    v = QVoice{};
}

// Plays the sound in the voice: d is the offset from the sound to the camera, r its length.
void StartIn(QVoice& v, const VoiceStart& how, IDirectSoundBuffer* source, const D3DVECTOR& at, D3DVECTOR d,
             float r) {
    IDirectSoundBuffer* dup = nullptr;
    if (FAILED(g_pDS->DuplicateSoundBuffer(source, &dup)) || !dup) {
        ShowMessageMiddle(how.dupFailed, kMessageSeconds);
        return;
    }
    v.duplicate = dup;
    v.position = at;
    v.source = source;
    if (r != 0.0f) VecDivScalar(&d, &d, r);
    const float q = r / kAudibleDistance;
    dup->SetVolume(static_cast<LONG>(q * q * how.volumeFactor));
    dup->SetPan(static_cast<LONG>(VecDot(&d, &g_cam.vRight) * kPanFactor));
    if (FAILED(dup->Play(0, 0, 0))) {
        ShowMessageMiddle(how.playFailed, kMessageSeconds);
        dup->Release();
        v = QVoice{};
    }
}

// The voice a new sound may take when all are busy: the first one beyond hearing (then `beyond`
// is set), else the farthest from the camera, ties keeping the earlier voice. Voice 0 stands
// when every voice is at the camera.
int ChooseVictim(bool* beyond, float* farthest) {
    int candidate = 0;
    float best = 0.0f;
    *beyond = false;
    for (int i = 0; i < kVoiceCount; ++i) {
        const float dist = VecDistance(&g_cam.vPosition, &g_voices[i].position);
        if (dist > kAudibleDistance) {
            *beyond = true;
            *farthest = dist;
            return i;
        }
        if (dist > best) {
            best = dist;
            candidate = i;
        }
    }
    *farthest = best;
    return candidate;
}

void StartVoice(IDirectSoundBuffer* source, const D3DVECTOR* p) {
    if (!g_pDS || !source) return;
    DWORD status = 0;
    if (FAILED(source->GetStatus(&status)) || (status & DSBSTATUS_BUFFERLOST)) return;
    D3DVECTOR d;
    VecSub(&d, &g_cam.vPosition, p);
    const float r = VecDistance(&g_cam.vPosition, p);
    if (r > kAudibleDistance) return;
    for (QVoice& v : g_voices)
        if (!v.duplicate) {
            StartIn(v, kFreeVoice, source, *p, d, r);
            return;
        }
    bool beyond;
    float farthest;
    QVoice& victim = g_voices[ChooseVictim(&beyond, &farthest)];
    if (!beyond && r > farthest) return;
    Empty(victim);
    StartIn(victim, kReplacedVoice, source, *p, d, r);
}

}  // namespace

int SOUND3D_Init() {
    Trace("SOUND3D_Init()");
    for (QVoice& v : g_voices)
        v = QVoice{};
    return 1;
}

void SOUND3D_Release() {
    Trace("SOUND3D_Release()");
    for (QVoice& v : g_voices)
        Empty(v);
}

void SOUND3D_Play(IDirectSoundBuffer* source, const D3DVECTOR* p) {
    Trace("SOUND3D_Play(%p, %g, %g, %g)", static_cast<void*>(source), p->x, p->y, p->z);
    if (!g_pDS) return;
    for (const QVoice& v : g_voices)
        if (v.duplicate && v.source == source) return;
    StartVoice(source, p);
}

void SOUND3D_StartVoice(IDirectSoundBuffer* source, const D3DVECTOR* p) {
    Trace("SOUND3D_StartVoice(%p, %g, %g, %g)", static_cast<void*>(source), p->x, p->y, p->z);
    StartVoice(source, p);
}
