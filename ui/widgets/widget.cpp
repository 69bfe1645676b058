/*
 * Routes input, ticks, drawing and notifications through a tree of widgets. Events and drawing go
 * down along firstChild and nextSibling, while Notify, GetFont and the focus lookup climb through
 * parent. Hidden children are skipped by the draw walks but still get events and ticks.
 */
#include "ui/widgets/widget.h"

#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"

QWidget::~QWidget() {
    delete font;
}

int QWidget::Init(POINT pos, RECT rect) {
    position = pos;
    box = rect;
    // Children added before Init drop out of the list here, so they have to be added after it.
    firstChild = nullptr;
    lastTick = timeGetTime();
    tickAccum = 0;
    return 1;
}

int QWidget::OnMouseMove(int x, int y) {
    // Calling through a pointer to a virtual member still dispatches on the child, so a derived
    // class's override runs.
    if (AskChildren(&QWidget::OnMouseMove, x, y)) return 1;
    return HitTest(x, y);
}

int QWidget::OnLButtonDown(int x, int y) {
    if (Disabled()) return 0;
    if (AskChildren(&QWidget::OnLButtonDown, x, y)) return 1;
    return HitTest(x, y);
}

int QWidget::OnAuxButtonDown(int x, int y) {
    if (Disabled()) return 0;
    if (AskChildren(&QWidget::OnAuxButtonDown, x, y)) return 1;
    return HitTest(x, y);
}

int QWidget::OnLButtonUp(int x, int y) {
    if (Disabled()) return 0;
    if (AskChildren(&QWidget::OnLButtonUp, x, y)) return 1;
    if (!HitTest(x, y)) return 0;
    // Reached only when no child took the release, so a child that accepts it keeps the focus from
    // its ancestors.
    SetFocus();
    return 1;
}

int QWidget::OnAuxButtonUp(int x, int y) {
    if (Disabled()) return 0;
    if (AskChildren(&QWidget::OnAuxButtonUp, x, y)) return 1;
    return HitTest(x, y);
}

int QWidget::OnKeyDown(WPARAM key, LPARAM keyData) {
    return AskChildren(&QWidget::OnKeyDown, key, keyData);
}

int QWidget::OnAuxKey(WPARAM key, LPARAM keyData) {
    return AskChildren(&QWidget::OnAuxKey, key, keyData);
}

int QWidget::OnMouseWheel(int x, int y, int direction) {
    return AskChildren(&QWidget::OnMouseWheel, x, y, direction);
}

void QWidget::Tick(float dt) {
    // 1.0 marks a tick handed down by a parent and is not a duration. It is exact in a float, so
    // the comparison holds.
    if (dt == 1.0f) {
        for (QWidget* c = firstChild; c; c = c->nextSibling)
            c->Tick(1.0f);
        return;
    }
    if (parent) return;
    const DWORD now = timeGetTime();
    // Unsigned subtraction stays right when the clock wraps: now 5 and lastTick 0xFFFFFFFB give
    // 10.
    tickAccum += now - lastTick;
    lastTick = now;
    if (tickAccum < 100) return;
    // The excess is dropped: 130 ms gives one tick, and counting restarts from 0.
    tickAccum = 0;
    for (QWidget* c = firstChild; c; c = c->nextSibling)
        c->Tick(1.0f);
}

void QWidget::Draw(IDirectDrawSurface4* surface) {
    if (background && background->surface && surface) {
        RECT r = ScreenBox();
        surface->Blt(&r, background->surface, nullptr, DDBLT_WAIT, nullptr);
    }
    for (QWidget* c = firstChild; c; c = c->nextSibling)
        if (!(c->flags & WIDGET_HIDDEN)) c->Draw(surface);
}

void QWidget::DrawText(HDC hdc) {
    for (QWidget* c = firstChild; c; c = c->nextSibling)
        if (!(c->flags & WIDGET_HIDDEN)) c->DrawText(hdc);
}

int QWidget::Notify(DWORD code) {
    return parent && parent->Notify(code) == 1 ? 1 : 0;
}

// The child must not be in a list yet: adding the current head again would link it to itself, and
// walks of the list would not end.
void QWidget::AddChild(QWidget* child) {
    if (!child) return;
    child->parent = this;
    child->nextSibling = firstChild;
    firstChild = child;
}

void QWidget::RemoveChild(QWidget* child) {
    // link addresses the pointer that leads to the current child, so unlinking the head needs no
    // special case. The removed child's parent stays set.
    for (QWidget** link = &firstChild; *link; link = &(*link)->nextSibling)
        if (*link == child) {
            *link = child->nextSibling;
            child->nextSibling = nullptr;
            return;
        }
}

int QWidget::SetBackground(QBitmap* bitmap) {
    background = bitmap;
    return 1;
}

int QWidget::SetFont(int tenths, const char* face) {
    delete font;
    font = new CFont;
    if (font->CreatePointFont(tenths, face)) return 1;
    delete font;
    font = nullptr;
    return 0;
}

CFont* QWidget::GetFont() {
    for (QWidget* w = this; w; w = w->parent)
        if (w->font) return w->font;
    return nullptr;
}

void QWidget::SetCursor(QCursor* c) {
    cursor = c;
}

int QWidget::HitTest(int x, int y) const {
    // The right and bottom edges are outside, so adjoining boxes share no pixel: position.x 100
    // with a box from 0 to 20 covers 100 to 119.
    const RECT r = ScreenBox();
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? 1 : 0;
}

QWidget* QWidget::GetRoot() {
    QWidget* root = parent;
    while (root && root->parent)
        root = root->parent;
    return root;
}

void QWidget::SetFocus() {
    // GetRoot answers null for a root, hence the choice of this.
    QWidget* root = parent ? GetRoot() : this;
    if (root->focus && root->focus != this) root->focus->OnLoseFocus();
    root->focus = this;
}

QWidget* QWidget::GetFocus() {
    return (parent ? GetRoot() : this)->focus;
}

void QWidget::Enable() {
    SetFlagBelow(WIDGET_DISABLED, false);
}

void QWidget::Disable() {
    SetFlagBelow(WIDGET_DISABLED, true);
}

// Earlier settings below are overwritten: enabling a parent also enables a child that had been
// disabled by itself.
void QWidget::SetFlagBelow(DWORD flag, bool on) {
    flags = on ? flags | flag : flags & ~flag;
    for (QWidget* c = firstChild; c; c = c->nextSibling)
        c->SetFlagBelow(flag, on);
}

void QWidget::DrawCursor(IDirectDrawSurface4* surface) {
    if (parent || !cursor) return;
    POINT p{0, 0};
    GetCursorPos(&p);
    const RECT clip = ScreenBox();
    // The screen position becomes relative to the box: with its left edge at 50, a cursor at x 80
    // is passed as 30.
    cursor->Draw(p.x - clip.left, p.y - clip.top, surface, clip);
}

RECT QWidget::ScreenBox() const {
    return {position.x + box.left, position.y + box.top, position.x + box.right, position.y + box.bottom};
}

bool QWidget::CursorInside() const {
    POINT p{0, 0};
    GetCursorPos(&p);
    return HitTest(p.x, p.y) != 0;
}

int QControl::Init(POINT pos, RECT rect) {
    // Assigns the whole word, so running Init again also clears a hover bit.
    state = 1;
    return QWidget::Init(pos, rect);
}
