#include "ui/command_panel.h"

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

void QUIMan::Rebuild() {
    Trace("QUIMan::Rebuild()");
}
