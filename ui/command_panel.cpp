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
    return hitResult;
}

int QUIMan::OnMouseMove(int x, int y) {
    Trace("QUIMan::OnMouseMove(%d, %d)", x, y);
    return 0;
}

void QUIMan::Draw(int layer) {
    Trace("QUIMan::Draw(%d)", layer);
}

void QUIMan::Update() {
    Trace("QUIMan::Update()");
}

void QUIMan::SetMode(int newMode) {
    Trace("QUIMan::SetMode(%d)", newMode);
}

void QUIMan::Rebuild() {
    Trace("QUIMan::Rebuild()");
}

void QUIMan::Refresh(QGameObj* obj, int code) {
    Trace("QUIMan::Refresh(%d, %d)", obj ? static_cast<int>(obj->poolIndex) : -1, code);
}
