/*
 * Keeps the items packed from slot 0 and slides a window of rows over them. The wheel, the arrow
 * keys and the button codes all end in ScrollUp or ScrollDown, which change first and call
 * PlaceItems. Draw and DrawText then show the window's items themselves, since the base class walk
 * skips hidden children.
 */
#include "ui/widgets/scroll_list.h"

QScrollList::~QScrollList() {
    DestroyItems();
}

void QScrollList::Release() {
    DestroyItems();
}

void QScrollList::DestroyItems() {
    // Out of the children list first, so no walk of the list meets a destroyed item.
    for (int i = 0; i < kScrollListItems; ++i)
        if (items[i]) RemoveChild(items[i]);
    for (QWidget*& item : items) {
        delete item;
        item = nullptr;
    }
    count = 0;
}

int QScrollList::Create(POINT pos, RECT rect, QButton* up, QButton* down, int visibleRows, int itemPitch) {
    upButton = up;
    downButton = down;
    rows = visibleRows;
    pitch = itemPitch;
    count = 0;
    first = 0;
    for (QWidget*& item : items)
        item = nullptr;
    // Init empties the children list, so the scroll buttons and items have to be added as children
    // after Create.
    return QControl::Init(pos, rect);
}

void QScrollList::AddItem(QWidget* item) {
    if (!item || count >= kScrollListItems) return;
    items[count++] = item;
    item->flags |= WIDGET_HIDDEN;
    AddChild(item);
}

void QScrollList::RemoveItem(QWidget* item) {
    int at = 0;
    while (at < count && items[at] != item)
        ++at;
    if (!item || at == count) return;
    // Closes the gap, because PlaceItems and ForShown stop at the first empty slot.
    for (int i = at; i + 1 < count; ++i)
        items[i] = items[i + 1];
    items[--count] = nullptr;
    // Unlinked before the delete, since RemoveChild reads the item's sibling link.
    RemoveChild(item);
    delete item;
    Layout();
}

void QScrollList::Layout() {
    // With 4 items left and first at 4, first becomes 3; an empty list gives -1, which the next
    // line raises to 0.
    if (first >= count) first = count - 1;
    if (first < 0) first = 0;
    PlaceItems();
}

void QScrollList::PlaceItems() {
    // The item at first lands on position.y: with position.y 100, pitch 20 and first 2, item 0
    // gets 60 and item 2 gets 100.
    LONG y = position.y - pitch * first;
    for (int i = 0; i < kScrollListItems && items[i]; ++i) {
        items[i]->position.y = y;
        y += pitch;
    }
}

void QScrollList::ScrollUp() {
    if (first > 0) --first;
    PlaceItems();
}

// The furthest first is count - rows: 10 items in 4 rows stop at 6.
void QScrollList::ScrollDown() {
    // A list with no more items than rows never scrolls.
    if (first + 1 < count - rows + 1) ++first;
    PlaceItems();
}

int QScrollList::OnKeyDown(WPARAM key, LPARAM keyData) {
    if ((key == VK_UP || key == VK_DOWN) && CursorInside()) {
        if (key == VK_UP)
            ScrollUp();
        else
            ScrollDown();
        return 1;
    }
    return QWidget::OnKeyDown(key, keyData);
}

int QScrollList::OnMouseWheel(int x, int y, int direction) {
    if (!HitTest(x, y)) return QWidget::OnMouseWheel(x, y, direction);
    if (direction > 0)
        ScrollUp();
    else
        ScrollDown();
    return 1;
}

int QScrollList::Notify(DWORD code) {
    if (code == 3) {
        ScrollUp();
        return 1;
    }
    if (code == 4) {
        ScrollDown();
        return 1;
    }
    return QWidget::Notify(code);
}

void QScrollList::Draw(IDirectDrawSurface4* surface) {
    ForShown([surface](QWidget* item) { item->Draw(surface); });
    QWidget::Draw(surface);
}

void QScrollList::DrawText(HDC hdc) {
    ForShown([hdc](QWidget* item) { item->DrawText(hdc); });
    QWidget::DrawText(hdc);
}
