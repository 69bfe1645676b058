// The unit controllers' shared state.
#pragma once

#include "host/api.h"

// One flag per resource (food, bio, metal, majik, lumber): 1 while a search for it may still
// find some; the level loader sets all five.
extern DWORD g_aiResourceAvailable[5];
// Seconds toward the next city plan, and the flag raised when it is due.
extern float g_aiNewCityClock;
extern DWORD g_aiNewCityDue;
