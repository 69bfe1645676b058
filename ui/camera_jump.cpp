/*
 * Moves the global camera over a point, asking the terrain for the height first so that a failed
 * query changes nothing.
 */
#include "ui/camera_jump.h"

#include "objects/frame.h"
#include "shell/frame.h"
#include "world/terrain.h"

namespace {

constexpr float kCameraOverGround = 5.0f;

}  // namespace

int JumpCameraTo(const D3DVECTOR& point) {
    float height = 0.0f;
    if (!g_pTerrain || g_pTerrain->GetHeight(point, &height, nullptr, 0, nullptr) != 1) return 0;
    g_cam.vPosition = {point.x, height + kCameraOverGround, point.z};
    g_bViewChanged = 1;
    return 1;
}
