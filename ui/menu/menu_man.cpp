/*
 * Answers the menu's calls from its public fields: SetPage stores the page, Init returns a stored
 * result, and releasing and drawing only trace.
 */
#include "ui/menu/menu_man.h"

QMenuMan menuMan;

int QMenuMan::Init() {
    Trace("QMenuMan::Init()");
    return initResult;
}

void QMenuMan::Release() {
    Trace("QMenuMan::Release()");
}

void QMenuMan::SetPage(int newPage) {
    Trace("SetPage(%d)", newPage);
    page = newPage;
}

void QMenuMan::Draw() {
    Trace("QMenuMan::Draw()");
}

void QMenuMan::DrawOverlay(HDC dc) {
    Trace("QMenuMan::DrawOverlay(%p)", static_cast<void*>(dc));
}

int QMenuMan::OnKeyDown(DWORD scan, DWORD flags) {
    Trace("QMenuMan::OnKeyDown(0x%X, %u)", scan, flags);
    // While open is 0, keyDownResult is ignored.
    return open ? keyDownResult : 0;
}

int QMenuMan::OnChar(DWORD ch, DWORD flags) {
    Trace("QMenuMan::OnChar(%u, %u)", ch, flags);
    return 0;
}
