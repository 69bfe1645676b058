// QBatchMapMan (the global batchMapMan): the command-centre screen that replaces the 3D view.
//
// This form keeps the open flag and records the calls; its key, character and mouse hooks answer
// 0 while the screen is closed (OnKeyDown also for Space and F10) and what tests set while it is
// open. The screen joins it later in these files.
#pragma once

#include "host/api.h"

class QBatchMapMan {
public:
    // Loads the screen's resources; `initResult` (1).
    int Init();
    void Release();
    // The open flag; changes nothing.
    int IsOpen() const;
    // Prepares the screen (its caller sets the open flag).
    void Open();
    int OnKeyDown(DWORD scan, DWORD flags);
    int OnChar(DWORD ch, DWORD flags);
    int OnLButtonDown(int x, int y);
    int OnLButtonUp(int x, int y);
    int OnRButtonDown(int x, int y);
    int OnMouseMove(int x, int y);
    void DrawUnitList();
    void Draw();
    void DrawOverlay(HDC dc);

    DWORD open = 0;      // 1 while the screen is shown
    int initResult = 1;  // what Init answers (tests set it)
    int hookResult = 0;  // what the key, character and mouse hooks answer while the screen is open
};

extern QBatchMapMan batchMapMan;
