#include "levels/level.h"

QLevel g_level;
QLevel* g_pLevel;
DWORD g_rulesReleasePlayer;
