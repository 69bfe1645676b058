/*
 * Defines the one global map object, whose methods only trace their calls; Init answers
 * initResult, OnMouseMove 0 for any position.
 */
#include "ui/tactical_map.h"

QMapMan mapMan;

int QMapMan::Init() {
    Trace("QMapMan::Init()");
    return initResult;
}

void QMapMan::Release() {
    Trace("QMapMan::Release()");
}

int QMapMan::OnMouseMove(int x, int y) {
    Trace("QMapMan::OnMouseMove(%d, %d)", x, y);
    return 0;
}

void QMapMan::Draw() {
    Trace("QMapMan::Draw()");
}

void QMapMan::DrawOverlay(HDC) {
    Trace("QMapMan::DrawOverlay()");
}
