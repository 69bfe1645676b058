// QTerrainView (the global g_terrainView): the drawing of the current terrain in two passes
// around the objects, and the ground point under a screen point.
//
// This form draws nothing; its first pass empties the light-spot queue, as the real one does
// after laying the spots on the ground, so that old spots never light the objects of a later
// frame. The answer of PickGround is what a test sets.
#pragma once

#include "host/api.h"

struct MapDefEntry;

class QTerrainView {
public:
    // Once per frame, after the object updates.
    void Update();
    // Pass 0 before the objects are drawn, pass 1 after them.
    void Render(int pass);
    // The ground point under the screen point: 1 with the point, or 0 with (0, 0, 0).
    int PickGround(int x, int y, D3DVECTOR* out, int mode, MapDefEntry* entry);

    // The point PickGround answers while `hasPick` is set (tests set them).
    DWORD hasPick = 0;
    D3DVECTOR pick = {};
};

extern QTerrainView g_terrainView;

// A circle on the ground; this form draws nothing.
void DrawTerrainCircle(BYTE red, BYTE green, BYTE blue, const D3DVECTOR* centre, float radius, float stepDegrees,
                       const D3DMATRIX* world);
