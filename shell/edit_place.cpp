#include "shell/edit_place.h"

DWORD g_bEditPlace;
QEditBrush g_editBrush;

int SpawnAtCursor(int x, int y, DWORD kind) {
    Trace("SpawnAtCursor(%d, %d, %u)", x, y, kind);
    return 1;
}

void EditTurnSelection() {
    Trace("EditTurnSelection()");
}
