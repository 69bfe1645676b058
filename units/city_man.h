// QCityMan (the global cityMan): the cities of the computer players.
//
// This form keeps no cities yet; the list and its debug drawing join it later in these files.
#pragma once

#include "host/api.h"

class QCityMan {
public:
    // Empties the city list; 1.
    int Init();
    // Deletes every city.
    void Release();
    // Draws every city as a circle on the ground.
    void DrawDebug();
    // The cities of the level file: the u32 count, then the cities. The list is emptied first
    // (Release, Init); this form holds no cities, so a count above 0 gives 0. 1, or 0 at a
    // short read.
    int Load(host::FILE* f);

    int count = 0;
};

extern QCityMan cityMan;
