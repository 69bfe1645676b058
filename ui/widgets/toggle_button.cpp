/*
 * Flips a check state on each accepted press and draws the box, icon and texts to match.
 * OnLButtonDown changes checked, which Draw uses to pick a bitmap; Tick refreshes the hover bit in
 * state, which DrawLabel uses to pick a colour. Bitmaps and texts are drawn in separate passes,
 * one on a surface and one on a device context.
 */
#include "ui/widgets/toggle_button.h"

#include <cstring>

#include "ui/widgets/bitmap.h"
#include "ui/widgets/text_label.h"

int QToggleButton::Create(const char* label, COLORREF c, POINT pos, RECT rect, QBitmap* unchecked,
                          QBitmap* checkedBmp, QBitmap* uncheckedDisabled, QBitmap* checkedDisabled) {
    SetText(label);
    colour = c;
    bmpUnchecked = unchecked;
    bmpChecked = checkedBmp;
    bmpUncheckedDisabled = uncheckedDisabled;
    bmpCheckedDisabled = checkedDisabled;
    secondText[0] = '\0';
    secondOffset = {0, 0};
    checked = 0;
    icon = nullptr;
    userData = nullptr;
    onCallback = offCallback = nullptr;
    secondColour = 0xFFFFFF;
    return QControl::Init(pos, rect);
}

void QToggleButton::SetText(const char* label) {
    CopyWidgetText(text, sizeof text, label);
}

void QToggleButton::SetSecondText(POINT offset, const char* line) {
    secondOffset = offset;
    CopyWidgetText(secondText, sizeof secondText, line);
}

int QToggleButton::OnLButtonDown(int x, int y) {
    // The base class refuses the press while disabled and offers it to the children first; a press
    // that a child takes also flips this button.
    if (!QWidget::OnLButtonDown(x, y)) return 0;
    if (checked) {
        // Changed before the callback runs, so the callback sees the new value.
        checked = 0;
        if (offCallback) offCallback(userData, this);
    } else {
        checked = 1;
        if (onCallback) onCallback(userData, this);
    }
    return 1;
}

void QToggleButton::Tick(float dt) {
    // Hover is rebuilt on each tick rather than on mouse moves, so under a parent the highlight
    // can trail the cursor by about 100 ms.
    state &= ~CONTROL_HOVER;
    if (CursorInside()) state |= CONTROL_HOVER;
    QWidget::Tick(dt);
}

void QToggleButton::Draw(IDirectDrawSurface4* surface) {
    QWidget::Draw(surface);
    QBitmap* box = Disabled() ? (checked ? bmpCheckedDisabled : bmpUncheckedDisabled)
                              : (checked ? bmpChecked : bmpUnchecked);
    if (box) box->BltFast(position.x, position.y, surface, 0);
    if (icon) {
        const LONG boxHeight = bmpUnchecked ? bmpUnchecked->height : 0;
        // Centred on the unchecked bitmap's height in every state, so the icon does not shift when
        // the box flips: at y 100, a box of 16 and an icon of 24 give 100 + 8 - 12 = 96.
        icon->BltFast(position.x - icon->width - 2, position.y + boxHeight / 2 - icon->height / 2, surface, 0);
    }
}

void QToggleButton::DrawLabel(HDC hdc, POINT at, const char* line, COLORREF own) const {
    const int n = static_cast<int>(std::strlen(line));
    ::SetTextColor(hdc, 0x202020);
    TextOutA(hdc, at.x + 18, at.y + 3, line, n);
    COLORREF c = own;
    // Disabled outranks hover, and both replace the text's own colour.
    if (Disabled())
        c = 0x404040;
    else if (state & CONTROL_HOVER)
        c = 0xFFFFFF;
    ::SetTextColor(hdc, c);
    TextOutA(hdc, at.x + 17, at.y + 2, line, n);
}

void QToggleButton::DrawText(HDC hdc) {
    CFont* f = GetFont();
    if (!f) return;
    SelectObject(hdc, *f);
    SetBkMode(hdc, TRANSPARENT);
    DrawLabel(hdc, position, text, colour);
    if (secondText[0])
        DrawLabel(hdc, {position.x + secondOffset.x, position.y + secondOffset.y}, secondText, secondColour);
    QWidget::DrawText(hdc);
}
