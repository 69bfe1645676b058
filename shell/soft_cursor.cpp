// The software mouse cursor: the cursor of the current action drawn over the finished frame with
// the screen under it saved, and kept moving on the front buffer while a slow frame is drawn.
#include <algorithm>

#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/widgets/cursor.h"

namespace {

constexpr int kSaveSize = 64;
constexpr int kHalf = kSaveSize / 2;

QCursor* CurrentCursor() {
    const int a = g_cursorAction;
    return a >= 0 && a < kCursorCount ? g_cursors[a] : nullptr;
}

// Actions that keep their own cursor over a panel; the others show the plain cursor there.
bool KeepsCursorOverPanel(int action) {
    return action == 1 || (action >= 3 && action <= 9);
}

POINT CursorNow() {
    POINT p = {0, 0};
    GetCursorPos(&p);
    return p;
}

}  // namespace

void SaveCursorBackground(int x, int y, IDirectDrawSurface4* surface) {
    RECT r = {std::max(x, 0), std::max(y, 0), std::min(x + kSaveSize, static_cast<int>(g_screenW)),
              std::min(y + kSaveSize, static_cast<int>(g_screenH))};
    g_cursorSaveRect = r;
    g_bCursorSaved = 0;
    if (!g_pCursorSave || !surface || r.right <= r.left || r.bottom <= r.top) return;
    g_pCursorSave->BltFast(0, 0, surface, &r, DDBLTFAST_WAIT);
    g_bCursorSaved = 1;
}

void DrawSoftwareCursor() {
    if (g_overPanel != 0 && !KeepsCursorOverPanel(g_cursorAction)) g_cursorAction = 0;
    QCursor* cursor = CurrentCursor();
    if (cursor) cursor->Advance();
    const POINT p = CursorNow();
    SaveCursorBackground(p.x - kHalf, p.y - kHalf, g_pBackSurf);
    g_cursorPos = p;
    if (cursor && g_pBackSurf) cursor->Draw(p.x, p.y, g_pBackSurf, g_screenRect);
}

void RefreshCursorOnFront() {
    if (!g_pFrontSurf) return;
    const POINT p = CursorNow();
    if (p.x != g_cursorPos.x || p.y != g_cursorPos.y) {
        if (g_bCursorSaved && g_pCursorSave) {
            RECT src = {0, 0, g_cursorSaveRect.right - g_cursorSaveRect.left,
                        g_cursorSaveRect.bottom - g_cursorSaveRect.top};
            g_pFrontSurf->BltFast(static_cast<DWORD>(g_cursorSaveRect.left), static_cast<DWORD>(g_cursorSaveRect.top),
                                  g_pCursorSave, &src, DDBLTFAST_WAIT);
        }
        SaveCursorBackground(p.x - kHalf, p.y - kHalf, g_pFrontSurf);
        g_cursorPos = p;
    }
    if (QCursor* cursor = CurrentCursor()) cursor->Draw(p.x, p.y, g_pFrontSurf, g_screenRect);
}
