// The mirror images of the effects on water: the particle systems and the DA effects draw their
// squares a second time below a water surface.
#pragma once

#include "host/api.h"

// When the terrain under the point is water (the hit mesh has the water flag), the height of the
// point mirrored about the water surface h: h - |y - h|; 1. Else 0 (also without a terrain).
int WaterMirrorHeight(const D3DVECTOR& point, float* mirrored);
