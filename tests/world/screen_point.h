// Where world points land in the pictures of the scene tests (640 x 480 through the game's own
// view, projection and viewport), and the brightness of their pixels.
#pragma once

#include <cstdint>

#include "objects/frame.h"
#include "shell/camera.h"
#include "shell/game_init.h"

namespace scene {

constexpr int kW = 640, kH = 480;

struct ScreenPoint {
    float x, y, w;
};

inline ScreenPoint Project(const D3DVECTOR& p) {
    const float in[4] = {p.x, p.y, p.z, 1};
    float v[4], c[4];
    const float* m = &g_viewMatrix._11;
    for (int j = 0; j < 4; ++j)
        v[j] = in[0] * m[j] + in[1] * m[4 + j] + in[2] * m[8 + j] + in[3] * m[12 + j];
    const float* q = &g_projMatrix._11;
    for (int j = 0; j < 4; ++j)
        c[j] = v[0] * q[j] + v[1] * q[4 + j] + v[2] * q[8 + j] + v[3] * q[12 + j];
    const float a = static_cast<float>(kH) / kW;
    return {(c[0] / c[3] + 1.0f) * 0.5f * kW, (a - c[1] / c[3]) / (2.0f * a) * kH, c[3]};
}

inline int Brightness(uint32_t argb) {
    return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
}

}  // namespace scene
