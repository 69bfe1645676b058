// The shared gore and wreckage definitions that buildings and projectiles use, looked up once
// per game.
#pragma once

#include "host/api.h"

class QSound;

extern LONG g_idGuts;
extern LONG g_idIceGuts;
extern LONG g_idHotMetal;
extern QSound* g_sndBuildingExp;  // may be null
extern QSound* g_sndProjDeflect;  // may be null

// Finds the ids of "PRJSysGuts", "PRJSysIceGuts" and "PRJSysHotMetal" and loads the two optional
// sounds; 1, or 0 at the first projectile type that is missing.
int GUTS_Init();
