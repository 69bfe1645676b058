/*
 * Tracks a knob as a pixel offset in a box and draws it and its track. A press inside sets
 * dragging, OnMouseMove writes knobOffset while it is set, and DrawKnob reads that offset.
 */
#include "ui/widgets/panel_slider.h"

#include "shell/game_init.h"
#include "shell/startup.h"
#include "ui/command_panel.h"
#include "ui/widgets/bitmap.h"
#include "units/game_info.h"

namespace {

// The game information's slider knob: the third of the panel's resources.
constexpr int kKnobResource = 2;

}  // namespace

void QPanelSlider::Init(QUIMan* panel, RECT rect, LONG low, LONG high, LONG knob) {
    owner = panel;
    box = rect;
    minimum = low;
    maximum = high;
    knobOffset = knob;
    dragging = 0;
    // Needs right greater than left: a box from 10 to 110 gives 0.01.
    scale = 1.0f / static_cast<float>(rect.right - rect.left);
}

int QPanelSlider::OnLButtonDown(int x, int y) {
    dragging = Inside(x, y) ? 1 : 0;
    return static_cast<int>(dragging);
}

int QPanelSlider::OnMouseMove(int x, int y) {
    // Leaving the box freezes the knob but does not end the drag, so it follows again once the
    // cursor is back inside.
    if (!dragging || !Inside(x, y)) return 0;
    knobOffset = x - box.left;
    return 1;
}

int QPanelSlider::OnLButtonUp(int, int) {
    dragging = 0;
    return 0;
}

void QPanelSlider::DrawKnob() {
    if (!g_pGameInfo) return;
    auto* knob = dynamic_cast<QBitmap*>(g_pGameInfo->panelRes[kKnobResource]);
    // With box.left 100 and knobOffset 20 the picture's left edge lands at 117.
    if (knob) knob->BltFast(box.left + knobOffset - 3, (box.top + box.bottom) / 2 - 2, g_pBackSurf, 0);
}

void QPanelSlider::DrawTrack(HDC hdc) {
    if (!owner || !owner->penFrame) return;
    const int middle = (box.top + box.bottom) / 2;
    SelectObject(hdc, *owner->penFrame);
    MoveToEx(hdc, box.left, middle, nullptr);
    LineTo(hdc, box.right, middle);
}
