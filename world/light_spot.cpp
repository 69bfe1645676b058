#include "world/light_spot.h"

LightSpot g_lightSpots[kMaxLightSpots];
int g_nLightSpots;

int LightSpot_Init() {
    Trace("LightSpot_Init()");
    g_nLightSpots = 0;
    return 1;
}

void LightSpot_Add(const D3DVECTOR* position, const D3DVECTOR* colour, float radius, DWORD value1,
                   DWORD value2, DWORD flags) {
    if (g_nLightSpots >= kMaxLightSpots) return;
    g_lightSpots[g_nLightSpots++] = {*position, *colour, radius, value1, value2, flags};
}
