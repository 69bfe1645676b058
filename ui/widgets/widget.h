// The 2D widget toolkit of the full-screen screens: QWidget, the base and container, and QControl,
// the base of the controls with a state word.
//
// A widget has a position on the screen and a box relative to it: it covers x from position.x +
// box.left up to, not including, position.x + box.right, and likewise in y. Children form a list
// through their sibling links; a new child goes to the head, so the newest child is asked first
// for every event and drawn first (earlier children are drawn over it). A widget owns neither
// its children nor its background or cursor, only its font. The root (a widget without a parent)
// keeps the focus and runs the 100 ms tick: ticked with 0.0 once a frame, it ticks every widget
// below it with 1.0 about every 100 ms of the multimedia clock.
#pragma once

#include "host/api.h"

class QBitmap;
class QCursor;

// Flags of a widget.
constexpr DWORD WIDGET_HIDDEN = 0x200000;    // its parent's draw operations skip it
constexpr DWORD WIDGET_DISABLED = 0x400000;  // it refuses button presses

class QWidget {
public:
    QWidget() = default;
    virtual ~QWidget();
    QWidget(const QWidget&) = delete;
    QWidget& operator=(const QWidget&) = delete;

    // The virtual operations, in the order of their slots.
    virtual void Release() {}
    // Sets the position and box, clears the children list, notes the clock reading as the last
    // tick and clears the tick's accumulator; 1.
    virtual int Init(POINT pos, RECT rect);
    // Each event is offered to the children, newest first; the first that takes it ends the
    // walk with 1. Then: a move answers the hit test; a press, an aux press or release answers 0
    // at once while disabled, else the hit test; a release answers 0 while disabled, else inside
    // the box it takes the focus and answers 1; keys and the wheel answer 0.
    virtual int OnMouseMove(int x, int y);
    virtual int OnLButtonDown(int x, int y);
    virtual int OnAuxButtonDown(int x, int y);
    virtual int OnLButtonUp(int x, int y);
    virtual int OnAuxButtonUp(int x, int y);
    virtual int OnKeyDown(WPARAM key, LPARAM keyData);
    virtual int OnAuxKey(WPARAM key, LPARAM keyData);
    virtual int OnMouseWheel(int x, int y, int direction);
    // dt 1.0 exactly ticks every child with 1.0. Any other dt runs a root's 100 ms tick.
    virtual void Tick(float dt);
    // The background stretched over the box, then every child that is not hidden.
    virtual void Draw(IDirectDrawSurface4* surface);
    virtual void DrawText(HDC hdc);
    virtual void OnLoseFocus() {}
    // Passes the code to the parent; 1 only when the parent answered 1 (a root answers 0).
    virtual int Notify(DWORD code);

    // A null child is ignored.
    void AddChild(QWidget* child);
    int SetBackground(QBitmap* bitmap);
    // A point font of that size in tenths of a point replaces the widget's own; 1, or 0 (and no
    // font kept) when it cannot be created.
    int SetFont(int tenths, const char* face);
    // The widget's own font, else that of the nearest ancestor with one, else null.
    CFont* GetFont();
    void SetCursor(QCursor* c);
    int HitTest(int x, int y) const;
    // The topmost ancestor; null for a root.
    QWidget* GetRoot();
    // This widget becomes the focus of its root (a root focuses itself); the widget that held
    // the focus before, when it is another, loses it first.
    void SetFocus();
    QWidget* GetFocus();
    // Clear or set the disabled flag here and on every descendant.
    void Enable();
    void Disable();
    bool Disabled() const { return (flags & WIDGET_DISABLED) != 0; }
    // A root with a cursor draws it at the system cursor position, clipped to its box.
    void DrawCursor(IDirectDrawSurface4* surface);

    RECT box{};
    POINT position{};
    QWidget* firstChild = nullptr;
    QWidget* nextSibling = nullptr;
    QWidget* parent = nullptr;
    QBitmap* background = nullptr;
    CFont* font = nullptr;  // owned
    QCursor* cursor = nullptr;
    DWORD flags = 0;
    QWidget* focus = nullptr;  // the root's only
    DWORD lastTick = 0;        // milliseconds of the multimedia clock
    DWORD tickAccum = 0;

protected:
    // Takes the child out of this widget's children list, if it is there.
    void RemoveChild(QWidget* child);
    // The box on the screen.
    RECT ScreenBox() const;
    // Offers an event to the children, newest first; 1 when one took it.
    template <typename... A, typename... V>
    int AskChildren(int (QWidget::*event)(A...), V... values) {
        for (QWidget* c = firstChild; c; c = c->nextSibling)
            if ((c->*event)(values...)) return 1;
        return 0;
    }
    // Whether the system cursor lies inside the box.
    bool CursorInside() const;
    // Sets or clears the flag here and on every descendant.
    void SetFlagBelow(DWORD flag, bool on);
};

// A widget with a state word: 0 after construction, 1 after Init.
class QControl : public QWidget {
public:
    int Init(POINT pos, RECT rect) override;

    DWORD state = 0;
};

// The state bit of a toggle button under the cursor.
constexpr DWORD CONTROL_HOVER = 0x4;
