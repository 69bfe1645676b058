// QToggleButton: a check box with a text label (and an optional second text), four state
// bitmaps and an optional icon left of the box. Every accepted press flips it and runs its on or
// off callback with the caller's user data.
#pragma once

#include "ui/widgets/widget.h"

constexpr int kToggleTextSize = 128;  // at most 127 characters

class QToggleButton : public QControl {
public:
    using Callback = void (*)(void* userData, QToggleButton* button);

    // Copies the text, clears the second text, checked, icon, user data and callbacks, sets the
    // second colour to white and runs QControl::Init; 1.
    int Create(const char* text, COLORREF colour, POINT pos, RECT rect, QBitmap* unchecked, QBitmap* checked,
               QBitmap* uncheckedDisabled, QBitmap* checkedDisabled);
    void SetText(const char* text);
    void SetColour(COLORREF c) { colour = c; }
    void SetSecondText(POINT offset, const char* text);
    void SetSecondColour(COLORREF c) { secondColour = c; }
    void SetIcon(QBitmap* bitmap) { icon = bitmap; }
    void SetUserData(void* data) { userData = data; }
    void* GetUserData() const { return userData; }
    void SetOnCallback(Callback fn) { onCallback = fn; }
    void SetOffCallback(Callback fn) { offCallback = fn; }

    int OnLButtonDown(int x, int y) override;
    int OnLButtonUp(int, int) override { return 0; }
    // Marks the state with CONTROL_HOVER while the system cursor is inside, then the base tick.
    void Tick(float dt) override;
    void Draw(IDirectDrawSurface4* surface) override;
    void DrawText(HDC hdc) override;

    char text[kToggleTextSize] = {};
    char secondText[kToggleTextSize] = {};
    COLORREF colour = 0;
    COLORREF secondColour = 0xFFFFFF;
    POINT secondOffset{};
    QBitmap* bmpUnchecked = nullptr;
    QBitmap* bmpChecked = nullptr;
    QBitmap* bmpUncheckedDisabled = nullptr;
    QBitmap* bmpCheckedDisabled = nullptr;
    QBitmap* icon = nullptr;
    DWORD checked = 0;
    void* userData = nullptr;
    Callback onCallback = nullptr;
    Callback offCallback = nullptr;

private:
    // One text twice: its shadow, then the text in the colour the state gives.
    void DrawLabel(HDC hdc, POINT at, const char* line, COLORREF own) const;
};
