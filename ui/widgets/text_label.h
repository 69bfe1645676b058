// QTextLabel: one line of text with a dark shadow one pixel right and down.
#pragma once

#include <cstddef>

#include "ui/widgets/widget.h"

constexpr int kLabelTextSize = 256;  // at most 255 characters

// Copies at most size - 1 characters of `from` (null: none) into `to`, always terminated.
void CopyWidgetText(char* to, size_t size, const char* from);

class QTextLabel : public QWidget {
public:
    // Copies the text and runs QWidget::Init; 1.
    int Create(POINT pos, RECT rect, const char* label, COLORREF c);
    void SetText(const char* label) { CopyWidgetText(text, sizeof text, label); }
    void SetColour(COLORREF c) { colour = c; }
    // Without a font of its own or inherited nothing, not even the children; else the text in
    // 0x202020 at (+1, +1) and in its colour at the position, then the children.
    void DrawText(HDC hdc) override;

    char text[kLabelTextSize] = {};
    COLORREF colour = 0;
};
