// The overlay's globals, the status lines and the drawing helpers of its texts and quads.
#include "shell/overlay.h"

#include <cstring>

#include "platform/material.h"
#include "shell/startup.h"
#include "world/da.h"

RECT g_screenRect;
QCursor* g_cursors[kCursorCount];
IDirectDrawSurface4* g_pCursorSave;
RECT g_cursorSaveRect;
POINT g_cursorPos;
DWORD g_bCursorSaved;
QDA* g_pHudDA;
char g_msgMiddle[kStatusLineSize];
char g_msgTop[kStatusLineSize];
char g_msgBottom[kStatusLineSize];
float g_msgMiddleTime;
float g_msgTopTime;
float g_msgBottomTime;
DWORD g_bShowObjectives;
DWORD g_bShowClock = 1;

namespace {

// The vertices carry final screen positions and colours, so lighting is skipped. Clipping is
// skipped as well, which leaves it to the callers to keep their corners on the screen.
constexpr DWORD kQuadFlags = D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;

// A null text gives an empty line, but its timer is still set.
void SetLine(char* line, float& timer, const char* text, float seconds) {
    timer = seconds;
    std::strncpy(line, text ? text : "", kStatusLineSize - 1);
    // strncpy writes no terminator when the text fills all 255 characters, so the last byte is set
    // by hand.
    line[kStatusLineSize - 1] = '\0';
}

// Note the order of the texture arguments: v comes before u, top left first and then bottom right.
void QuadWithFrame(QDA* da, DWORD frame, float x0, float y0, float x1, float y1, float vTop, float uLeft,
                   float vBottom, float uRight, D3DCOLOR tl, D3DCOLOR tr, D3DCOLOR br, D3DCOLOR bl) {
    if (!da || !g_pD3DDevice || frame >= da->frameCount || !da->frames[frame].material) return;
    // The corners go clockwise from the top left, as the triangle fan needs. A reciprocal w of 1
    // at each corner keeps the texture mapping free of perspective.
    D3DTLVERTEX v[4] = {{x0, y0, 0, 1, tl, 0, uLeft, vTop},
                        {x1, y0, 0, 1, tr, 0, uRight, vTop},
                        {x1, y1, 0, 1, br, 0, uRight, vBottom},
                        {x0, y1, 0, 1, bl, 0, uLeft, vBottom}};
    da->frames[frame].material->Apply(g_pD3DDevice);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 4, kQuadFlags);
}

}  // namespace

void ShowMessageMiddle(const char* text, float seconds) {
    SetLine(g_msgMiddle, g_msgMiddleTime, text, seconds);
}

void ShowMessageTop(const char* text, float seconds) {
    SetLine(g_msgTop, g_msgTopTime, text, seconds);
}

void ShowMessageBottom(const char* text, float seconds) {
    SetLine(g_msgBottom, g_msgBottomTime, text, seconds);
}

// 125.7 seconds give 2 minutes and 5 seconds. The factor lies just above 1/60, so 60 seconds come
// out as 1:00 and not as 0:60.
void SecondsToMinSec(float seconds, int* minutes, int* secs) {
    *minutes = static_cast<int>(seconds * 0.016666668f);
    *secs = static_cast<int>(seconds - static_cast<float>(*minutes) * 60.0f);
}

// Font and background mode are whatever the caller has set on the device context; only the text
// colour is changed, and it stays changed.
void DrawTextOut(HDC dc, int x, int y, const char* text, COLORREF colour) {
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

void DrawTextRect(HDC dc, RECT* rect, const char* text, COLORREF colour) {
    SetTextColor(dc, colour);
    // There is no vertical centring flag, so the text sits at the top edge of the rectangle.
    DrawTextA(dc, text, -1, rect, DT_CENTER | DT_SINGLELINE);
}

void DrawScreenQuad(QDA* da, float x0, float y0, float x1, float y1, float vTop, float uLeft, float vBottom,
                    float uRight, D3DCOLOR tl, D3DCOLOR tr, D3DCOLOR br, D3DCOLOR bl) {
    QuadWithFrame(da, 0, x0, y0, x1, y1, vTop, uLeft, vBottom, uRight, tl, tr, br, bl);
}

void DrawScreenQuad2(QDA* da, float x0, float y0, float x1, float y1, float vTop, float uLeft, float vBottom,
                     float uRight, D3DCOLOR tl, D3DCOLOR tr, D3DCOLOR br, D3DCOLOR bl) {
    QuadWithFrame(da, 1, x0, y0, x1, y1, vTop, uLeft, vBottom, uRight, tl, tr, br, bl);
}
