#include "ui/event_man.h"

#include "shell/frame.h"

QEventMan eventMan;

int QEventMan::Init() {
    Trace("QEventMan::Init()");
    count = 0;
    shown = 1;
    return initResult;
}

void QEventMan::Release() {
    Trace("QEventMan::Release()");
}

void QEventMan::Add(const QEvent& event) {
    if (count >= kMaxEvents || g_bTitleMode) return;
    for (int i = 0; i < count; ++i)
        if (events[i].kind == event.kind) return;
    for (int i = count; i > 0; --i)
        events[i] = events[i - 1];
    events[0] = event;
    count += 1;
}

void QEventMan::Update() {
    Trace("QEventMan::Update()");
}

void QEventMan::Draw() {
    Trace("QEventMan::Draw()");
}

void QEventMan::DrawOverlay(HDC) {
    Trace("QEventMan::DrawOverlay()");
}

int QEventMan::OnLButtonDown(int x, int y) {
    Trace("QEventMan::OnLButtonDown(%d, %d)", x, y);
    return lButtonDownResult;
}

int QEventMan::OnRButtonDown(int x, int y) {
    Trace("QEventMan::OnRButtonDown(%d, %d)", x, y);
    return 0;
}
