#include "levels/level_load.h"

#include "host/api.h"

int LoadLevel(const char* name) {
    Trace("LoadLevel(%s)", name);
    if (Fault("LoadLevel")) return 8;
    return 0;
}
