// Placing objects by hand in the level editor.
#pragma once

#include "host/api.h"

// The editor's placement mode: the start-up sets it for the built-in base scenario.
extern DWORD g_bEditPlace;

// The brush of the editor: the kind of object the object commands place (0 none).
struct QEditBrush {
    DWORD kind = 0;
};
extern QEditBrush g_editBrush;
