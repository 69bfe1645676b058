#include "units/projectile_draw.h"

#include "objects/archive.h"
#include "world/da.h"
#include "world/light_spot.h"

QDA* g_daElectricityTex;
QDA* g_daSpotLight;
QDA* g_daBloodPool;

int PROJ_Init() {
    Trace("PROJ_Init()");
    g_daElectricityTex = nullptr;
    QDA** const slots[] = {&g_daElectricityTex, &g_daSpotLight, &g_daBloodPool};
    const char* const names[] = {"DASysElectricityTex", "DASysSpotLight", "DASysBloodPool"};
    for (int i = 0; i < 3; ++i) {
        *slots[i] = LoadSystemResource<QDA>(names[i]);
        if (!*slots[i]) return 0;
    }
    return LightSpot_Init();
}
