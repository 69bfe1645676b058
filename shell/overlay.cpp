#include "shell/overlay.h"

RECT g_screenRect;
QCursor* g_cursors[kCursorCount];
IDirectDrawSurface4* g_pCursorSave;
POINT g_cursorPos;
DWORD g_bCursorSaved;
QDA* g_pHudDA;
float g_msgMiddleTime;
float g_msgTopTime;
float g_msgBottomTime;
DWORD g_bShowClock = 1;

void DrawInterfaceQuads() {}
void DrawResourceIcons() {}
void DrawTextOverlay(HDC) {}
void DrawSoftwareCursor(int, int) {}
void RefreshCursorOnFront() {}
