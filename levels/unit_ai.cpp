#include "levels/unit_ai.h"

DWORD g_aiResourceAvailable[5];
float g_aiNewCityClock;
DWORD g_aiNewCityDue;
