#include "shell/selection.h"

QGameObj* g_prevSelection[10];
int g_nPrevSelected;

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
