// The drawing of projectiles: the shared effect definitions loaded at game start.
#pragma once

class QDA;

extern QDA* g_daElectricityTex;
extern QDA* g_daSpotLight;
extern QDA* g_daBloodPool;

// Loads "DASysElectricityTex", "DASysSpotLight" and "DASysBloodPool"; 0 at the first one
// missing, else the answer of LightSpot_Init.
int PROJ_Init();
