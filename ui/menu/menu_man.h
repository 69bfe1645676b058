// The in-game menu.
#pragma once

#include "host/api.h"

class QMenuMan {
public:
    // Shows a page of the menu (0 the main page).
    void SetPage(int page);

    DWORD open = 0;  // the menu is shown and takes keys
    int page = 0;
};

extern QMenuMan menuMan;
