#include "editor/console.h"

DWORD g_bEditorSheetOpen;

void SetGamma(WORD percent) {
    Trace("SetGamma(%u)", static_cast<unsigned>(percent));
}
