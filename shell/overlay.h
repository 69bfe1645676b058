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
// The 64 x 64 surface holding the screen under the cursor, the screen rectangle it was taken
// from, the cursor position at that time and whether the save is valid.
extern IDirectDrawSurface4* g_pCursorSave;
extern RECT g_cursorSaveRect;
extern POINT g_cursorPos;
extern DWORD g_bCursorSaved;
// The texture of the interface quads: its first frame's material, and the second's for the
// objectives' backdrop.
extern QDA* g_pHudDA;

// The status lines (a text of at most 255 characters each) and their display timers in seconds
// of frame time; a line shows while its timer is above 0.
constexpr int kStatusLineSize = 256;
extern char g_msgMiddle[kStatusLineSize];
extern char g_msgTop[kStatusLineSize];
extern char g_msgBottom[kStatusLineSize];
extern float g_msgMiddleTime;
extern float g_msgTopTime;
extern float g_msgBottomTime;
// The credits of title mode: four lines at the top, four at the bottom left, three at the bottom
// right.
constexpr int kCreditLineCount = 11;
extern const char* const kCreditLines[kCreditLineCount];

// The objectives overlay (F1) and the game clock (1 at program start).
extern DWORD g_bShowObjectives;
extern DWORD g_bShowClock;

// Shows the text on its line for that many seconds; a longer text keeps its first 255
// characters. A second call replaces the text and the time.
void ShowMessageMiddle(const char* text, float seconds);
void ShowMessageTop(const char* text, float seconds);
void ShowMessageBottom(const char* text, float seconds);
// Whole minutes (not wrapped into hours) and the seconds left, both truncated.
void SecondsToMinSec(float seconds, int* minutes, int* secs);
// The text in the colour at (x, y).
void DrawTextOut(HDC dc, int x, int y, const char* text, COLORREF colour);
// The text in the colour, centred on one line in the rectangle.
void DrawTextRect(HDC dc, RECT* rect, const char* text, COLORREF colour);
// One textured, pre-lit screen quad from (x0, y0) to (x1, y1) with the material of the DA's first
// (DrawScreenQuad2: second) frame; texture coordinates as given, corner colours top-left,
// top-right, bottom-right, bottom-left. Nothing when the DA lacks that frame.
void DrawScreenQuad(QDA* da, float x0, float y0, float x1, float y1, float vTop, float uLeft, float vBottom,
                    float uRight, D3DCOLOR tl, D3DCOLOR tr, D3DCOLOR br, D3DCOLOR bl);
void DrawScreenQuad2(QDA* da, float x0, float y0, float x1, float y1, float vTop, float uLeft, float vBottom,
                     float uRight, D3DCOLOR tl, D3DCOLOR tr, D3DCOLOR br, D3DCOLOR bl);
// Saves the 64 x 64 area at (x, y) of the surface, cut to the screen, into the save-under.
void SaveCursorBackground(int x, int y, IDirectDrawSurface4* surface);

// The interface quads inside the scene (the logos in title mode), between their render states
// and the states the rest of the frame expects.
void DrawInterfaceQuads();
// The five resource icons at the top of the screen (not in title mode).
void DrawResourceIcons();
// The text layer on the back buffer's device context.
void DrawTextOverlay(HDC dc);
// The software cursor of the current action at the cursor position, with its save-under.
void DrawSoftwareCursor();
// Keeps the cursor moving on the front buffer while the back buffer is being drawn.
void RefreshCursorOnFront();
