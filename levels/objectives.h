// The level's objectives and the reinforcement countdown.
#pragma once

#include "host/api.h"

// The level's objective texts, shown by the objectives overlay when not empty.
constexpr int kObjectiveTextSize = 1024;
extern char g_primObjectives[kObjectiveTextSize];
extern char g_secObjectives[kObjectiveTextSize];

// While set the objectives are not checked (the base scenario in the editor, the console).
extern DWORD g_bObjectivesOff;

// Checks the lose conditions and the objectives (once per second of frame time) and posts the
// game messages.
void OBJECTIVES_Update();
// The per-frame countdown of the reinforcement blocks.
void RFORCE_Update();
