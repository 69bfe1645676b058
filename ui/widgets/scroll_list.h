// QScrollList: a window of up to 128 items, `rows` of them shown, scrolled by the wheel, the
// arrow keys (while the system cursor is over it) and two child buttons that notify 3 (up) and
// 4 (down). The items are hidden children of the list, so routing reaches them while only the
// list draws them; the list owns and destroys them. The scroll buttons are the caller's.
#pragma once

#include "ui/widgets/button.h"

constexpr int kScrollListItems = 128;

class QScrollList : public QControl {
public:
    ~QScrollList() override;
    // Destroys every item once, then empties the item slots and takes the items out of the
    // children list (the scroll buttons stay).
    void Release() override;
    // Sets count and first to 0, empties the item slots and runs QControl::Init; 1.
    int Create(POINT pos, RECT rect, QButton* up, QButton* down, int visibleRows, int itemPitch);
    // Ignored when the list is full; else the item is stored at the end, hidden and made a child
    // of the list, at the position its creator gave it.
    void AddItem(QWidget* item);
    // Takes the item out, destroys it and lays the list out again; nothing for a widget that is
    // not among the items.
    void RemoveItem(QWidget* item);
    virtual void ScrollUp();
    virtual void ScrollDown();

    int OnKeyDown(WPARAM key, LPARAM keyData) override;
    int OnMouseWheel(int x, int y, int direction) override;
    void Draw(IDirectDrawSurface4* surface) override;
    void DrawText(HDC hdc) override;
    int Notify(DWORD code) override;

    QButton* upButton = nullptr;
    QButton* downButton = nullptr;
    int count = 0;
    int rows = 0;
    int first = 0;
    int pitch = 0;
    QWidget* items[kScrollListItems] = {};

private:
    // first back into the items, then the items placed.
    void Layout();
    // Each item's y from the list's position, the pitch and first; x stays.
    void PlaceItems();
    // The items shown: first to first + rows - 1, up to the first empty slot.
    template <typename F>
    void ForShown(F f) {
        for (int i = first; i >= 0 && i < first + rows && i < kScrollListItems && items[i]; ++i)
            f(items[i]);
    }
    void DestroyItems();
};
