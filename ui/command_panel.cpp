#include "ui/command_panel.h"

#include "objects/game_obj.h"

QUIMan uiMan;

int QUIMan::Init() {
    Trace("QUIMan::Init()");
    return initResult;
}

void QUIMan::Release() {
    Trace("QUIMan::Release()");
}

int QUIMan::HitTest(int, int) {
    return pressed ? 1 : hitResult;
}

int QUIMan::OnMouseMove(int x, int y) {
    Trace("QUIMan::OnMouseMove(%d, %d)", x, y);
    return 0;
}

int QUIMan::OnLButtonDown(int x, int y) {
    Trace("QUIMan::OnLButtonDown(%d, %d)", x, y);
    return lButtonDownResult;
}

int QUIMan::OnLButtonUp(int x, int y) {
    Trace("QUIMan::OnLButtonUp(%d, %d)", x, y);
    return lButtonUpResult;
}

int QUIMan::OnKeyDown(DWORD scan, DWORD flags) {
    Trace("QUIMan::OnKeyDown(0x%X, %u)", scan, flags);
    return keyDownResult;
}

void QUIMan::SetMode(int newMode) {
    Trace("QUIMan::SetMode(%d)", newMode);
    mode = newMode;
    pressed = nullptr;
    Rebuild();
}

void QUIMan::Draw(int layer) {
    Trace("QUIMan::Draw(%d)", layer);
}

void QUIMan::DrawOverlay(HDC) {
    Trace("QUIMan::DrawOverlay()");
}

void QUIMan::Update() {
    Trace("QUIMan::Update()");
}

void QUIMan::Rebuild() {
    Trace("QUIMan::Rebuild()");
}

void QUIMan::Refresh(QGameObj* obj, int code) {
    Trace("QUIMan::Refresh(%d, %d)", obj ? static_cast<int>(obj->poolIndex) : -1, code);
}
