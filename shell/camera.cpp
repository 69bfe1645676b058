#include "shell/camera.h"

#include "objects/frame.h"
#include "objects/vec_math.h"
#include "shell/game_loop.h"
#include "units/player.h"

POINT g_mouseLookPos;
D3DMATRIX g_billboardMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
D3DMATRIX g_viewMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float g_camPath[kCamPathRecords][kCamPathValues];
int g_nCamPath;
int g_camPathPos;
float g_camPathTimer;
float g_camPathRate[kCamPathValues];
host::FILE* g_camRecFile;
float g_camRecTimer;

float g_camHeight = 4.0f;
DWORD g_bMouseLook;
DWORD g_bOrbit;
DWORD g_bKeysRebuiltView;
DWORD g_bViewLock;

void OnMouseWheel(WPARAM msgWord, int delta, LPARAM msgPoint) {
    Trace("OnMouseWheel(0x%lX, %d, 0x%lX)", static_cast<unsigned long>(msgWord), delta,
          static_cast<unsigned long>(msgPoint));
}

void CameraKeys() {}

void CameraMouseLookSwitch() {}

void RecordCameraStep() {}

void UpdateCameraView() {
    // The local player's record keeps the camera (the level file stores it from there).
    if (g_pCurPlayer) {
        g_pCurPlayer->camT = g_cam.vPosition;
        g_pCurPlayer->camF = g_cam.vDir;
        g_pCurPlayer->camR = g_cam.vRight;
        g_pCurPlayer->camU = g_cam.vUp;
    }
    MatLookAt(&g_viewMatrix, &g_cam.vPosition, &g_cam.vDir, &g_cam.vUp);
    const D3DVECTOR& r = g_cam.vRight;
    const D3DVECTOR& u = g_cam.vUp;
    const D3DVECTOR& f = g_cam.vDir;
    g_billboardMatrix = {r.x, r.y, r.z, 0, u.x, u.y, u.z, 0, f.x, f.y, f.z, 0, 0, 0, 0, 1};
}

void BuildCameraViewMatrix() {
    MatLookAt(&g_viewMatrix, &g_cam.vPosition, &g_cam.vDir, &g_cam.vUp);
}
