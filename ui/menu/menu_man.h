// The in-game menu.
//
// This form keeps the open flag and the page and answers what tests set; the pages join it later
// in these files.
#pragma once

#include "host/api.h"

class QMenuMan {
public:
    // Loads the menu's resources; `initResult` (1).
    int Init();
    void Release();
    // Shows a page of the menu (0 the main page).
    void SetPage(int page);
    // 0 at once while the menu is closed; while it is open `keyDownResult` (tests set it).
    int OnKeyDown(DWORD scan, DWORD flags);
    // Always 0.
    int OnChar(DWORD ch, DWORD flags);
    void Draw();
    void DrawOverlay(HDC dc);

    DWORD open = 0;  // the menu is shown and takes keys
    int page = 0;
    int initResult = 1;  // what Init answers (tests set it)
    int keyDownResult = 0;
};

extern QMenuMan menuMan;
