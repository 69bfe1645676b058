#include "shell/overlay.h"

#include <cstdio>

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
char g_msgMiddle[kStatusLineSize];

void ShowMessageMiddle(const char* text, float seconds) {
    g_msgMiddleTime = seconds;
    std::snprintf(g_msgMiddle, sizeof g_msgMiddle, "%s", text ? text : "");
}

void DrawInterfaceQuads() {}
void DrawResourceIcons() {}
void DrawTextOverlay(HDC) {}
void DrawSoftwareCursor(int, int) {}
void RefreshCursorOnFront() {}
