#include "levels/level_save.h"

DWORD g_bScenario = 1;
char g_nextLevel[64];

int SaveLevel(const char* name, DWORD flags1, DWORD flags2) {
    Trace("SaveLevel(%s, %u, %u)", name, flags1, flags2);
    return 0;
}
