// The camera as one record of a camera path: T, F, U, R, twelve numbers.
#pragma once

#include <array>

#include "objects/frame.h"
#include "shell/camera.h"

using CamRecord = std::array<float, kCamPathValues>;

inline CamRecord CameraValues() {
    const D3DVECTOR* v[4] = {&g_cam.vPosition, &g_cam.vDir, &g_cam.vUp, &g_cam.vRight};
    CamRecord r;
    for (int i = 0; i < 4; ++i) {
        r[3 * i] = v[i]->x;
        r[3 * i + 1] = v[i]->y;
        r[3 * i + 2] = v[i]->z;
    }
    return r;
}
