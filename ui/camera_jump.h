// The camera's jump to a place that the minimap or the event strip names.
#pragma once

#include "host/api.h"

// Puts the camera 5 units over the ground under the point (its x and z, the ground's height
// + 5) and marks the view changed; 0, the camera untouched, where there is no ground.
int JumpCameraTo(const D3DVECTOR& point);
