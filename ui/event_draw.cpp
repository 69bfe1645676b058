// What the event strip draws: the two arrows in the blit pass and the shown event's text in the
// GDI pass.
#include <cstring>

#include "shell/frame.h"
#include "shell/startup.h"
#include "ui/button_def.h"
#include "ui/event_man.h"
#include "ui/widgets/bitmap.h"

namespace {

// Width of the right arrow in pixels, used to place it against the strip's right edge.
constexpr int kArrowSide = 16;
constexpr COLORREF kShadow = 0x000000;
// COLORREF is ordered blue, green, red from the high byte, so this is red 200, green 200, blue
// 100: a soft yellow.
constexpr COLORREF kText = 0x64C8C8;

}  // namespace

void QEventMan::Draw() {
    if (count == 0 || !enabled || g_bTitleMode || !g_pBackSurf) return;
    if (leftArrow && leftArrow->normal) leftArrow->normal->BltFast(stripLeft, stripTop, g_pBackSurf, 0);
    // With stripRight at 400 the arrow starts at x 384.
    if (rightArrow && rightArrow->normal)
        rightArrow->normal->BltFast(stripRight - kArrowSide, stripTop, g_pBackSurf, 0);
}

void QEventMan::DrawOverlay(HDC dc) {
    // Blinking hides only the text; the arrows ignore blinkOn.
    if (count == 0 || !enabled || g_bTitleMode || !blinkOn || !dc) return;
    const char* text = events[shown].text;
    const int length = static_cast<int>(std::strlen(text));
    HGDIOBJ oldFont = font ? SelectObject(dc, *font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    SetTextColor(dc, kShadow);
    // The shadow goes first, one pixel right and down, so the text covers it.
    TextOutA(dc, textX + 1, textY + 1, text, length);
    SetTextColor(dc, kText);
    TextOutA(dc, textX, textY, text, length);
    // The DC belongs to the caller, so alignment and font are put back.
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (oldFont) SelectObject(dc, oldFont);
}
