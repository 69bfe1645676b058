// QBatchMapMan (the global batchMapMan): the command-centre screen that replaces the 3D view.
//
// This form keeps the open flag and the calls; the screen joins it later in these files.
#pragma once

#include "host/api.h"

class QBatchMapMan {
public:
    // Loads the screen's resources; `initResult` (1).
    int Init();
    void Release();
    int IsOpen() const { return open ? 1 : 0; }
    void DrawUnitList();
    void Draw();
    void DrawOverlay(HDC dc);

    DWORD open = 0;      // 1 while the screen is shown
    int initResult = 1;  // what Init answers (tests set it)
};

extern QBatchMapMan batchMapMan;
