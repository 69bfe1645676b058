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
    return hitResult;
}

int QProjMan::OnMouseMove(int x, int y) {
    Trace("QProjMan::OnMouseMove(%d, %d)", x, y);
    return 0;
}

void QProjMan::Draw() {
    Trace("QProjMan::Draw()");
}
