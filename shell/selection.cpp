#include "shell/selection.h"

QGameObj* g_prevSelection[10];
int g_nPrevSelected;

QGameObj** g_selection;
int g_nSelected;
RECT g_dragRect;
int g_dragState;
QGameObj* g_pHover;
QGameObj* g_pPlacing;
int g_cursorAction;
int g_overPanel;

void OnMouseMove(int x, int y, UINT flags) {
    Trace("OnMouseMove(%d, %d, 0x%X)", x, y, flags);
}
void OnLButtonDown(int x, int y, UINT flags) {
    Trace("OnLButtonDown(%d, %d, 0x%X)", x, y, flags);
}
void OnLButtonUp(int x, int y, UINT flags) {
    Trace("OnLButtonUp(%d, %d, 0x%X)", x, y, flags);
}
void OnRButtonDown(int x, int y, UINT flags) {
    Trace("OnRButtonDown(%d, %d, 0x%X)", x, y, flags);
}
void OnRButtonUp(int x, int y, UINT flags) {
    Trace("OnRButtonUp(%d, %d, 0x%X)", x, y, flags);
}

void UpdateCursorAction(int, int) {}
void RebuildSelectionAndHover(int, int) {}
void PruneSelection() {}
