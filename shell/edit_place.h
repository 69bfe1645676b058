// Placing objects by hand in the level editor.
#pragma once

#include "host/api.h"

// The editor's placement mode: the start-up sets it for the built-in base scenario.
extern DWORD g_bEditPlace;
