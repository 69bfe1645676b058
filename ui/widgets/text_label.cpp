/*
 * Keeps a bounded copy of a string and draws it twice, the coloured pass second so that it lies
 * over the shadow.
 */
#include "ui/widgets/text_label.h"

#include <cstring>

void CopyWidgetText(char* to, size_t size, const char* from) {
    if (!size) return;
    // Stopping at size - 1 leaves room for the terminator: size 4 and "abcdef" give "abc".
    const size_t n = from ? strnlen(from, size - 1) : 0;
    if (n) std::memcpy(to, from, n);
    to[n] = '\0';
}

int QTextLabel::Create(POINT pos, RECT rect, const char* label, COLORREF c) {
    SetText(label);
    colour = c;
    return QWidget::Init(pos, rect);
}

void QTextLabel::DrawText(HDC hdc) {
    CFont* f = GetFont();
    if (!f) return;
    SelectObject(hdc, *f);
    SetBkMode(hdc, TRANSPARENT);
    const int n = static_cast<int>(std::strlen(text));
    ::SetTextColor(hdc, 0x202020);
    TextOutA(hdc, position.x + 1, position.y + 1, text, n);
    ::SetTextColor(hdc, colour);
    TextOutA(hdc, position.x, position.y, text, n);
    QWidget::DrawText(hdc);
}
