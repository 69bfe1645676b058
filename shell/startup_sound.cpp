/*
 * Sets up DirectSound with a looping primary buffer and releases both again. CreateSound stops at
 * the first step that fails, leaving the pointers it could not fill null; it needs g_hWnd to be
 * set before.
 */
#include "shell/startup_sound.h"

#include <cstring>

#include "platform/sysinfo.h"
#include "shell/log.h"
#include "shell/startup.h"

LPDIRECTSOUND g_pDS;
LPDIRECTSOUNDBUFFER g_pDSPrimary;

void CreateSound() {
    QSoundDriverInfo* driver = g_sysInfo.pCurSoundDriver;
    if (!driver) return;
    if (FAILED(DirectSoundCreate(driver->primary ? nullptr : &driver->guid, &g_pDS, nullptr))) {
        g_pDS = nullptr;
        return;
    }
    // The exclusive level is needed for SetFormat below, which the normal level does not allow.
    if (FAILED(g_pDS->SetCooperativeLevel(g_hWnd, DSSCL_EXCLUSIVE))) {
        SafeRelease(g_pDS);
        return;
    }
    g_pDS->Compact();

    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = kDsBufferDescSize;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    if (FAILED(g_pDS->CreateSoundBuffer(&desc, &g_pDSPrimary, nullptr))) {
        // The sounds still play, in the mixer's own format.
        g_pDSPrimary = nullptr;
        return;
    }
    WAVEFORMATEX wf;
    std::memset(&wf, 0, sizeof wf);
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = 2;
    wf.nSamplesPerSec = 22050;
    wf.nAvgBytesPerSec = 88200;
    // A frame is 2 channels of 2 bytes, so 4 bytes, and 22050 frames a second give 88200 bytes.
    wf.nBlockAlign = 4;
    wf.wBitsPerSample = 16;
    if (SUCCEEDED(g_pDSPrimary->SetFormat(&wf)))
        Log("Set DS prim buff to stereo, 16bit, 22050Hz...OK");
    else
        Log("Set DS prim buff to stereo, 16bit, 22050Hz...FAILED");
    g_pDSPrimary->Play(0, 0, DSBPLAY_LOOPING);
    g_pDSPrimary->SetVolume(g_sysInfo.settings.SoundVol);
}

void ReleaseSound() {
    SafeRelease(g_pDSPrimary);
    SafeRelease(g_pDS);
}
