// QPanelSlider: the command panel's horizontal slider, a box with a knob that a press inside
// starts dragging. Not a widget: the panel holds four and routes to them itself.
#pragma once

#include "host/api.h"

class QUIMan;

class QPanelSlider {
public:
    virtual ~QPanelSlider() = default;

    // Sets the fields, dragging 0 and scale 1 / (right - left).
    void Init(QUIMan* panel, RECT rect, LONG low, LONG high, LONG knob);
    // A press inside the box, edges included, starts a drag (1); elsewhere it ends one (0).
    int OnLButtonDown(int x, int y);
    // While dragging inside the box (edges included) the knob follows x (1); else 0.
    int OnMouseMove(int x, int y);
    // Ends the drag; 0.
    int OnLButtonUp(int x, int y);
    // The game information's slider knob picture onto the back buffer at the knob.
    void DrawKnob();
    // A line through the middle of the box with the owner's frame pen; nothing without one.
    void DrawTrack(HDC hdc);

    RECT box{};
    LONG minimum = 0;
    LONG maximum = 0;
    LONG knobOffset = 0;  // pixels from the left edge
    QUIMan* owner = nullptr;
    DWORD dragging = 0;
    float scale = 0.0f;

private:
    bool Inside(int x, int y) const { return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom; }
};
