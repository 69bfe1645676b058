// The camera path of title mode: its playback, and the recording that the console's "REC"
// opens and writes out.
#include "objects/frame.h"
#include "shell/camera.h"
#include "shell/camera_internal.h"
#include "shell/frame.h"

float g_camPath[kCamPathRecords][kCamPathValues];
int g_nCamPath;
int g_camPathPos;
float g_camPathTimer;
float g_camPathRate[kCamPathValues];
host::FILE* g_camRecFile;
float g_camRecTimer;

namespace {

constexpr float kRecordSpacing = 0.5f;

// The twelve values of the camera in the path's order: T, F, U, R.
float* CameraValue(int i) {
    D3DVECTOR* v[4] = {&g_cam.vPosition, &g_cam.vDir, &g_cam.vUp, &g_cam.vRight};
    // The quotient picks the vector and the remainder its component: index 7 gives 2 and 1, the y
    // of vUp.
    D3DVECTOR* p = v[i / 3];
    return i % 3 == 0 ? &p->x : (i % 3 == 1 ? &p->y : &p->z);
}

void StepOntoNextRecord() {
    g_camPathPos += 1;
    if (g_camPathPos >= g_nCamPath) g_camPathPos = 0;
    g_camPathTimer = 0.0f;
    // The last record leads back to record 0, so the path loops; with a single record every rate
    // is 0.
    const int next = g_camPathPos + 1 < g_nCamPath ? g_camPathPos + 1 : 0;
    for (int i = 0; i < kCamPathValues; ++i) {
        *CameraValue(i) = g_camPath[g_camPathPos][i];
        // Half a second lies between records, so doubling the difference gives the change per
        // second: from 10 to 13 the rate is 6.
        g_camPathRate[i] = 2.0f * (g_camPath[next][i] - g_camPath[g_camPathPos][i]);
    }
}

}  // namespace

void PlayCameraPath() {
    if (g_nCamPath <= 0) return;
    g_camPathTimer += g_frameTime;
    if (g_camPathTimer <= kRecordSpacing) {
        for (int i = 0; i < kCamPathValues; ++i)
            *CameraValue(i) += g_frameTime * g_camPathRate[i];
    } else {
        // Copying the record exactly removes the error that the per-frame additions build up. The
        // timer restarts at 0, so time beyond the half second is dropped and a long frame advances
        // one record at most.
        StepOntoNextRecord();
    }
    g_bViewChanged = 1;
}

void RecordCameraStep() {
    if (!g_camRecFile || g_nCamPath >= kCamPathRecords) return;
    for (int i = 0; i < kCamPathValues; ++i)
        g_camPath[g_nCamPath][i] = *CameraValue(i);
    g_nCamPath += 1;
    if (g_nCamPath >= kCamPathRecords) EndCameraRecording();
}

void EndCameraRecording() {
    if (!g_camRecFile) return;
    for (int k = 0; k < g_nCamPath && k < kCamPathRecords; ++k) {
        const float* r = g_camPath[k];
        host::fprintf(g_camRecFile, "%f %f %f %f %f %f %f %f %f %f %f %f\n", r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                      r[7], r[8], r[9], r[10], r[11]);
    }
    host::fclose(g_camRecFile);
    // Null marks the recording as ended, so RecordCameraStep and a second call here return at
    // once.
    g_camRecFile = nullptr;
}
