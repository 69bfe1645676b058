#include "ui/stats.h"

#include "host/api.h"

int STATS_Init() {
    Trace("STATS_Init()");
    return 1;
}

void STATS_Release() {
    Trace("STATS_Release()");
}

void STATS_Sample() {}
