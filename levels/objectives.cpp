#include "levels/objectives.h"

DWORD g_bObjectivesOff;
