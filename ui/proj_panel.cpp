/*
 * Answers the panel's calls from stored results or with 0, and otherwise only traces them;
 * releasing and drawing change nothing.
 */
#include "ui/proj_panel.h"

QProjMan projMan;

int QProjMan::Init() {
    Trace("QProjMan::Init()");
    return initResult;
}

void QProjMan::Release() {
    Trace("QProjMan::Release()");
}

int QProjMan::HitTest(int, int) {
    // Neither the coordinates nor shown is consulted, and unlike the other methods this one writes
    // no trace.
    return hitResult;
}

int QProjMan::OnMouseMove(int x, int y) {
    Trace("QProjMan::OnMouseMove(%d, %d)", x, y);
    return 0;
}

int QProjMan::OnLButtonDown(int x, int y) {
    Trace("QProjMan::OnLButtonDown(%d, %d)", x, y);
    return lButtonDownResult;
}

int QProjMan::OnLButtonUp(int x, int y) {
    Trace("QProjMan::OnLButtonUp(%d, %d)", x, y);
    return 0;
}

int QProjMan::OnKeyDown(DWORD scan, DWORD flags) {
    Trace("QProjMan::OnKeyDown(0x%X, %u)", scan, flags);
    return 0;
}

void QProjMan::Draw() {
    Trace("QProjMan::Draw()");
}

void QProjMan::DrawOverlay(HDC) {
    Trace("QProjMan::DrawOverlay()");
}
