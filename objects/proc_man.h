// The object pools of the world.
#pragma once

#include "host/api.h"

class QProcMan {
public:
    // Stores the world pause flag and returns it.
    DWORD SetPaused(DWORD flag);

    DWORD bPaused = 0;  // while set, no object updates
};

extern QProcMan g_procMan;
