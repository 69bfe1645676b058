#include "levels/objectives.h"

DWORD g_bObjectivesOff;
char g_primObjectives[kObjectiveTextSize];
char g_secObjectives[kObjectiveTextSize];

void OBJECTIVES_Update() {
    Trace("OBJECTIVES_Update()");
}

void RFORCE_Update() {
    Trace("RFORCE_Update()");
}
