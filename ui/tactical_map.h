// QMapMan (the global mapMan): the tactical map.
//
// This form answers what tests set; the panel joins it later in these files.
#pragma once

#include "host/api.h"

class QMapMan {
public:
    // Loads the panel's resources; `initResult` (1).
    int Init();
    void Release();
    int OnMouseMove(int x, int y);
    void Draw();
    // Writes the map's texts; this form writes none.
    void DrawOverlay(HDC dc);

    int initResult = 1;
};

extern QMapMan mapMan;
