// QProjMan (the global projMan): the bought-projectile panel.
//
// This form answers what tests set; the panel joins it later in these files.
#pragma once

#include "host/api.h"

class QProjMan {
public:
    // Loads the panel's resources; `initResult` (1).
    int Init();
    void Release();
    // `hitResult` (tests set it).
    int HitTest(int x, int y);
    int OnMouseMove(int x, int y);
    void Draw();

    int initResult = 1;
    int hitResult = 0;
};

extern QProjMan projMan;
