// The level's objectives.
#pragma once

#include "host/api.h"

// While set the objectives are not checked (the base scenario in the editor, the console).
extern DWORD g_bObjectivesOff;
