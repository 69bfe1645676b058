// QButton: a bitmap button that sends its command number to its parent and calls its callback,
// on the press with a repeat on every 100 ms tick while held inside (mode 1), or on a release
// inside after a press inside (mode 0). A press holds it until the next release inside it or
// the next change of the focus.
#pragma once

#include "ui/widgets/widget.h"

class QButton : public QControl {
public:
    using Callback = void (*)(QButton* button);

    // Clears pressed and the callback and runs QControl::Init; 1.
    int Create(POINT pos, RECT rect, DWORD command, QBitmap* bitmap, DWORD mode);
    void SetCallback(Callback fn) { callback = fn; }

    int OnLButtonDown(int x, int y) override;
    int OnLButtonUp(int x, int y) override;
    void Tick(float dt) override;
    // Nothing while disabled, not even the children; else the bitmap at the position (one pixel
    // right and down while pressed), then the children.
    void Draw(IDirectDrawSurface4* surface) override;
    void OnLoseFocus() override { pressed = 0; }

    QBitmap* bitmap = nullptr;
    DWORD command = 0;  // 0: none
    DWORD pressed = 0;
    DWORD mode = 0;  // 1: act on the press and repeat while held; 0: act on the release
    Callback callback = nullptr;

private:
    void Send() {
        if (parent) parent->Notify(command);
    }
};
