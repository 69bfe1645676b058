#include "levels/objectives.h"

DWORD g_bObjectivesOff;

void OBJECTIVES_Update() {
    Trace("OBJECTIVES_Update()");
}

void RFORCE_Update() {
    Trace("RFORCE_Update()");
}
