// Placing objects by hand in the level editor.
//
// This form places nothing yet and turns nothing; the placement joins it later in these files.
#pragma once

#include "host/api.h"

// The editor's placement mode: the start-up sets it for the built-in base scenario.
extern DWORD g_bEditPlace;

// The brush of the editor: the kind of object the object commands place (0 none).
struct QEditBrush {
    DWORD kind = 0;
};
extern QEditBrush g_editBrush;

// Places one object of the brush's kind (12, 13 or 14) on the ground under the screen point: 0
// when the pool refused it, 1 otherwise (also when nothing could be placed).
int SpawnAtCursor(int x, int y, DWORD kind);
// The arrow keys turn the selected objects (the camera keys' step in placement mode).
void EditTurnSelection();
