/*
 * Turns presses into a command for the parent and a call to the callback. OnLButtonDown takes the
 * focus and sets pressed, which OnLButtonUp, Tick and Draw then read.
 */
#include "ui/widgets/button.h"

#include "ui/widgets/bitmap.h"

int QButton::Create(POINT pos, RECT rect, DWORD cmd, QBitmap* bmp, DWORD how) {
    bitmap = bmp;
    command = cmd;
    mode = how;
    pressed = 0;
    callback = nullptr;
    return QControl::Init(pos, rect);
}

int QButton::OnLButtonDown(int x, int y) {
    if (HitTest(x, y)) {
        SetFocus();
        pressed = 1;
        if (command && mode == 1) {
            Send();
            if (callback) callback(this);
            return 1;
        }
    }
    return QWidget::OnLButtonDown(x, y);
}

int QButton::OnLButtonUp(int x, int y) {
    // A release outside leaves pressed set, so the button still counts as held.
    if (pressed != 1 || !HitTest(x, y)) return 0;
    pressed = 0;
    if (!command || mode == 1) return 0;
    Send();
    if (callback) callback(this);
    return 1;
}

void QButton::Tick(float dt) {
    if (pressed == 1 && mode == 1 && command && CursorInside()) {
        // A repeat sends the command without running the callback, and returns before the base
        // tick reaches the children.
        Send();
        return;
    }
    QWidget::Tick(dt);
}

void QButton::Draw(IDirectDrawSurface4* surface) {
    if (Disabled()) return;
    if (bitmap) bitmap->BltFast(position.x + static_cast<LONG>(pressed), position.y + static_cast<LONG>(pressed), surface, 0);
    QWidget::Draw(surface);
}
