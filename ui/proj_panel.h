// QProjMan (the global projMan): the bought-projectile panel.
//
// This form keeps the shown flag, the position and the arrow state and answers what tests set;
// the panel joins it later in these files.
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
    // 1 when a page arrow was hit (`lButtonDownResult`, which tests set).
    int OnLButtonDown(int x, int y);
    // The panel takes no release and no key: always 0.
    int OnLButtonUp(int x, int y);
    int OnKeyDown(DWORD scan, DWORD flags);
    void Draw();
    // Writes the panel's texts; this form writes none.
    void DrawOverlay(HDC dc);

    DWORD shown = 0;  // the panel is drawn and hit-tested while 1
    int left = 0;     // the list picture's top-left corner on the screen
    int top = 0;
    int arrowState = 0;  // 0, or the page arrow lit: 1 previous, 2 next
    int initResult = 1;
    int hitResult = 0;
    int lButtonDownResult = 0;
};

extern QProjMan projMan;
