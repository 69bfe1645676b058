// The 2D overlay: the interface quads inside the scene, the resource icons, the text layer, the
// three timed status lines and the software cursor with its save-under.
#pragma once

#include "host/api.h"

class QCursor;
class QDA;

constexpr int kCursorCount = 10;

// The screen rectangle of the display mode (set by game initialisation).
extern RECT g_screenRect;
// The ten cursors, indexed by the cursor action.
extern QCursor* g_cursors[kCursorCount];
// The 64 x 64 surface holding the screen under the cursor, where it was taken, and whether the
// save is valid.
extern IDirectDrawSurface4* g_pCursorSave;
extern POINT g_cursorPos;
extern DWORD g_bCursorSaved;
// The texture of the interface quads.
extern QDA* g_pHudDA;
// The display timers of the middle, top and bottom status lines (seconds; shown while above 0).
extern float g_msgMiddleTime;
extern float g_msgTopTime;
extern float g_msgBottomTime;
// The game clock is shown while set (a timed objective sets it).
extern DWORD g_bShowClock;
// The middle status line's text.
constexpr int kStatusLineSize = 256;
extern char g_msgMiddle[kStatusLineSize];

// Shows the text (at most 255 characters) in the middle status line for the seconds of frame
// time; a later call replaces text and time.
void ShowMessageMiddle(const char* text, float seconds);

// The interface quads inside the scene, then the render states the rest of the frame expects.
void DrawInterfaceQuads();
// The five resource icons at the top of the screen.
void DrawResourceIcons();
// The text layer on the back buffer's device context.
void DrawTextOverlay(HDC dc);
// The software cursor of the current action at the cursor position, with its save-under.
void DrawSoftwareCursor(int x, int y);
// Keeps the cursor moving on the front buffer while the back buffer is being drawn.
void RefreshCursorOnFront();
