// What the camera's files share: the heights the camera keeps above the ground, the ground
// height query and the path playback of title mode.
#pragma once

#include "host/api.h"

constexpr float kCamFloor = 1.5f;     // the least height above the ground
constexpr float kCamCeiling = 30.0f;  // the greatest height above the ground

// The terrain's height under the point; false without a terrain or without ground there.
bool CamGroundHeight(const D3DVECTOR& point, float* height);
// One frame of the camera path: the camera moves toward the next record, and steps onto it once
// half a second has passed. Nothing for an empty path.
void PlayCameraPath();
