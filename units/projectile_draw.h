// The drawing of projectiles: the shared effect definitions loaded at game start, and the
// geometry of one segment of a beam's bolt.
#pragma once

#include "host/api.h"

class QDA;

extern QDA* g_daElectricityTex;
extern QDA* g_daSpotLight;
extern QDA* g_daBloodPool;

// Loads "DASysElectricityTex", "DASysSpotLight" and "DASysBloodPool"; 0 at the first one
// missing, else the answer of LightSpot_Init.
int PROJ_Init();
// The eight pre-lit vertices of one bolt segment from `from` to `to`: the two crossed unit quads
// stretched to the segment's length and turned onto it, diffuse `colour`, specular 0, u across
// each quad and v along it (the texture repeats once per unit). 1, or 0 for a vertical segment.
int BuildBoltGeometry(const D3DVECTOR& from, const D3DVECTOR& to, D3DLVERTEX* vertices, D3DCOLOR colour);
