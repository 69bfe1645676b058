#include "editor/console.h"

DWORD g_bEditorSheetOpen;
QConsole g_console;

void SetGamma(WORD percent) {
    Trace("SetGamma(%u)", static_cast<unsigned>(percent));
}

int QConsole::Init() {
    Trace("QConsole::Init()");
    return initResult;
}

void QConsole::Release() {
    Trace("QConsole::Release()");
}
