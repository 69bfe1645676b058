// QUIMan (the global uiMan): the command panel.
//
// This form keeps the mode and the held button and answers what tests set; the panel joins it
// later in these files.
#pragma once

#include "host/api.h"

class QGameObj;
struct QUIButton;

class QUIMan {
public:
    // Loads the panel's resources; `initResult` (1).
    int Init();
    void Release();
    // 1 over the panel (`hitResult`, which tests set) or while a button is held.
    int HitTest(int x, int y);
    int OnMouseMove(int x, int y);
    // 1 when the panel took the event (`lButtonDownResult` and so on; tests set them).
    int OnLButtonDown(int x, int y);
    int OnLButtonUp(int x, int y);
    int OnKeyDown(DWORD scan, DWORD flags);
    // Switches the panel mode (0 none), clears the held button and rebuilds the buttons.
    void SetMode(int newMode);
    // Blits the panel (layer 1 does nothing).
    void Draw(int layer);
    // Writes the panel's texts; this form writes none.
    void DrawOverlay(HDC dc);
    // Repeats held buttons.
    void Update();
    // Rebuilds the buttons for the current selection and mode.
    void Rebuild();
    // Brings the panel up to date after the object changed (the code says what changed: 16 a
    // spell can be cast again).
    void Refresh(QGameObj* obj, int code);

    int mode = 0;                  // 0 none, 4 to 8 the object menus, 11, 13 and 14 the lists
    CPen* penGreen = nullptr;      // the panel's two pens, owned (none in this form)
    CPen* penFrame = nullptr;      // the selection frame's; the sliders' track
    QUIButton* pressed = nullptr;  // the button held down or armed
    int initResult = 1;
    int hitResult = 0;
    int lButtonDownResult = 0;
    int lButtonUpResult = 0;
    int keyDownResult = 0;
};

extern QUIMan uiMan;
