/*
 * Paints a dialog by hand into an ImGui draw list and turns the mouse over it into queued actions.
 * DrawDialog builds a Canvas, paints caption and client area, then hands each shown control to the
 * function for its kind, with an open drop-down list last. Selection, checks, slider positions and
 * text are not changed here but requested through an Action, while list scrolling is written
 * straight into the control. What must survive between frames, such as a held button or a dragged
 * slider, lives in InputState; with a null state the dialog is drawn but does not react.
 */
#include "host/dialogview/widgets.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>

#include "host/dialogview/imgui_host.h"

namespace host::dialogview::detail {

namespace {

using dialogs::Control;
using dialogs::Kind;

// One dialog being drawn: its draw list, its client origin, and where the actions go.
struct Canvas {
    ImDrawList* dl;
    // Screen position of the client area's top left corner; control rectangles are relative to it.
    ImVec2 client;
    InputState* state;  // null: the dialog only shows
    std::vector<Action>* actions;
    CDialog* dialog;
};

// Turns client coordinates into the screen coordinates that ImGui draws in and reports the mouse
// in.
ImVec2 At(const Canvas& cv, LONG x, LONG y) {
    return ImVec2(cv.client.x + static_cast<float>(x), cv.client.y + static_cast<float>(y));
}

// The right and bottom edges are exclusive, and an empty or inverted rectangle draws nothing, so
// callers may pass rectangles that shrank to nothing.
void Fill(const Canvas& cv, LONG l, LONG t, LONG r, LONG b, ImU32 col) {
    if (r > l && b > t) cv.dl->AddRectFilled(At(cv, l, t), At(cv, r, b), col);
}

// A one-pixel frame just inside the rectangle.
void Frame(const Canvas& cv, const RECT& rc, ImU32 topLeft, ImU32 bottomRight) {
    Fill(cv, rc.left, rc.top, rc.right, rc.top + 1, topLeft);
    Fill(cv, rc.left, rc.top, rc.left + 1, rc.bottom, topLeft);
    // Drawn after the light edges, so the top right and bottom left corner pixels take the second
    // colour.
    Fill(cv, rc.left, rc.bottom - 1, rc.right, rc.bottom, bottomRight);
    Fill(cv, rc.right - 1, rc.top, rc.right, rc.bottom, bottomRight);
}

// A control's text as shown: "&" marks the next letter (underlined on the original platform),
// "&&" is a "&".
std::string Shown(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The step skips the marker and the next character is copied unread, so "&&" yields one
        // "&" and "A&&B" shows as "A&B". A "&" at the very end has nothing to mark and stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return ToUtf8(out);
}

// Takes text already in UTF-8. A wrap of 0 keeps it on one line, and clip is in client coordinates
// like the position.
void Text(const Canvas& cv, LONG x, LONG y, const std::string& utf8, ImU32 col, float wrap = 0.0f,
          const RECT* clip = nullptr) {
    if (utf8.empty()) return;
    ImVec4 fine(-8192, -8192, 8192, 8192);
    if (clip) {
        ImVec2 a = At(cv, clip->left, clip->top), b = At(cv, clip->right, clip->bottom);
        fine = ImVec4(a.x, a.y, b.x, b.y);
        // The last argument intersects with the clip already in force, so a control reaching past
        // the window still cannot draw outside it.
        cv.dl->PushClipRect(a, b, true);
    }
    cv.dl->AddText(Font(), Font()->FontSize, At(cv, x, y), col, utf8.c_str(), utf8.c_str() + utf8.size(), wrap,
                   clip ? &fine : nullptr);
    if (clip) cv.dl->PopClipRect();
}

// Width in whole pixels, fraction dropped, of the text set without wrapping; used for centring and
// for the gap in a group box.
int TextWidthOf(const std::string& utf8) {
    return static_cast<int>(Font()->CalcTextSizeA(Font()->FontSize, 8192, 0, utf8.c_str()).x);
}

// Left and top edges count as inside, right and bottom do not, as in Fill. Two rectangles that
// touch therefore never both take the same click.
bool Inside(const Canvas& cv, const RECT& rc, ImVec2 p) {
    ImVec2 a = At(cv, rc.left, rc.top), b = At(cv, rc.right, rc.bottom);
    return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
}

// A press of the left button over the rectangle in this frame.
bool Clicked(const Canvas& cv, const RECT& rc) {
    const ImGuiIO& io = ImGui::GetIO();
    // The test for a state keeps a dialog that only shows from reacting to presses.
    return cv.state && io.MouseClicked[0] && Inside(cv, rc, io.MousePos);
}

// Actions are queued, not carried out, so their effects cannot change the control list while
// DrawDialog is still walking it.
void Emit(const Canvas& cv, Action a) {
    if (cv.actions) cv.actions->push_back(std::move(a));
}

ImU32 TextColour(const Control& c) {
    return c.enabled ? kBlack : kShadow;
}

// A tick in a box of 13 pixels whose top left corner is (x, y).
void Tick(const Canvas& cv, LONG x, LONG y, ImU32 col) {
    // Columns 3 to 9, three pixels high: down to the bottom of the V at column 5, then up.
    for (int i = 0; i < 7; ++i) {
        // The tops run 5, 6, 7 and then 6, 5, 4, 3, which gives the short left arm and the long
        // right arm.
        const int top = i < 2 ? 5 + i : 7 - (i - 2);
        Fill(cv, x + 3 + i, y + top, x + 4 + i, y + top + 3, col);
    }
}

// Shared by check boxes and the rows of a check list. Its 13 pixels equal kRowHeight, so squares
// in neighbouring rows touch without overlapping.
void CheckSquare(const Canvas& cv, LONG x, LONG y, bool checked, bool enabled) {
    Fill(cv, x, y, x + 13, y + 13, enabled ? kWhite : kFace);
    Frame(cv, {x, y, x + 13, y + 13}, kShadow, kWhite);
    Frame(cv, {x + 1, y + 1, x + 12, y + 12}, kDark, kFace);
    if (checked) Tick(cv, x, y, enabled ? kBlack : kShadow);
}

void DrawStatic(const Canvas& cv, const Control& c) {
    // A label one line high keeps its text on the line (the font here may be wider than the one
    // the template was made for); a taller one wraps its words inside its rectangle.
    if (c.rect.bottom - c.rect.top < 2 * kRowHeight) {
        // With rows of 13 pixels, a label 25 high comes here and may run past its right edge; one
        // of 26 is wrapped and clipped.
        Text(cv, c.rect.left, c.rect.top, Shown(c.text), TextColour(c));
        return;
    }
    Text(cv, c.rect.left, c.rect.top, Shown(c.text), TextColour(c), static_cast<float>(c.rect.right - c.rect.left),
         &c.rect);
}

void DrawGroupBox(const Canvas& cv, const Control& c) {
    // The frame starts 6 pixels down so that its top line runs through the middle of the caption.
    // The second frame, one pixel further in with the colours swapped, makes the line look
    // engraved.
    RECT box{c.rect.left, c.rect.top + 6, c.rect.right, c.rect.bottom};
    Frame(cv, box, kShadow, kWhite);
    Frame(cv, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kWhite, kShadow);
    const std::string t = Shown(c.text);
    if (t.empty()) return;
    // Wipes the frame behind the caption, leaving 2 pixels free on either side of the text, which
    // starts at 8. Without a caption the line stays whole.
    Fill(cv, c.rect.left + 6, c.rect.top, c.rect.left + 10 + TextWidthOf(t), c.rect.top + 13, kFace);
    Text(cv, c.rect.left + 8, c.rect.top, t, TextColour(c));
}

void DrawPicture(const Canvas& cv, const Control& c) {
    const dialogs::Bitmap* b = dialogs::FindBitmapResource(c.bitmap);
    ImTextureID tex = b ? BitmapTexture(c.bitmap) : nullptr;
    // A texture is asked for only when the bitmap was found, so past this point b is not null
    // either.
    if (!tex) return;
    // A picture control takes the size of its bitmap.
    cv.dl->AddImage(tex, At(cv, c.rect.left, c.rect.top), At(cv, c.rect.left + b->width, c.rect.top + b->height));
}

void DrawCheckBox(const Canvas& cv, const Control& c) {
    // Centres the 13-pixel square in the height of the control.
    const LONG y = c.rect.top + (c.rect.bottom - c.rect.top - 13) / 2;
    CheckSquare(cv, c.rect.left, y, c.check != 0, c.enabled);
    Text(cv, c.rect.left + 17, c.rect.top + (c.rect.bottom - c.rect.top - 13) / 2, Shown(c.text), TextColour(c), 0,
         &c.rect);
    // The label toggles the box as well as the square. The action carries the wanted state, so any
    // nonzero check asks for 0; the control itself is left as it is.
    if (c.enabled && Clicked(cv, c.rect)) Emit(cv, {Action::Check, c.id, -1, c.check ? 0 : 1, {}});
}

void DrawButton(const Canvas& cv, const Control& c, bool isDefault) {
    const ImGuiIO& io = ImGui::GetIO();
    // The sunken look needs the pointer over the button: dragging off raises it again, dragging
    // back sinks it, and the press is remembered throughout.
    const bool held = cv.state && cv.state->pressed == c.id && io.MouseDown[0] && Inside(cv, c.rect, io.MousePos);
    RECT r = c.rect;
    Fill(cv, r.left, r.top, r.right, r.bottom, kFace);
    // The default button gets a black outline, and its bevel moves in by one pixel to make room.
    if (isDefault) {
        Frame(cv, r, kBlack, kBlack);
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    if (held) {
        Frame(cv, r, kShadow, kShadow);
    } else {
        Frame(cv, r, kWhite, kBlack);
        Frame(cv, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kFace, kShadow);
    }
    const std::string t = Shown(c.text);
    // Centred, and moved one pixel right and down while held so the caption sinks with the button.
    const LONG tx = c.rect.left + (c.rect.right - c.rect.left - TextWidthOf(t)) / 2 + (held ? 1 : 0);
    const LONG ty = c.rect.top + (c.rect.bottom - c.rect.top - 13) / 2 + (held ? 1 : 0);
    Text(cv, tx, ty, t, TextColour(c), 0, &c.rect);
    if (!cv.state || !c.enabled) return;
    // Stored before the release is tested, so a press and a release seen in the same frame still
    // count as a click.
    if (Clicked(cv, c.rect)) cv.state->pressed = c.id;
    // A click is the press and the release over the same button.
    if (cv.state->pressed == c.id && io.MouseReleased[0]) {
        if (Inside(cv, c.rect, io.MousePos)) Emit(cv, {Action::Press, c.id, -1, 0, {}});
        // Cleared wherever the release happens; letting go outside the button cancels the press
        // without an action.
        cv.state->pressed = 0;
    }
}

// The rows a list box shows whole or in part.
int VisibleRows(const Control& c) {
    // Rounds up to count a row cut off at the bottom, less 2 pixels for the frame. A list 60 high
    // has 58 inside: 70 / 13 gives 5 visible rows, of which WholeRows counts 4.
    return std::max(1, static_cast<int>((c.rect.bottom - c.rect.top - 2 + kRowHeight - 1) / kRowHeight));
}

// Rounds down. Scrolling is measured in these rows so that the last item can come fully into view,
// and the minimum of 1 keeps paging moving in a very low list.
int WholeRows(const Control& c) {
    return std::max(1, static_cast<int>((c.rect.bottom - c.rect.top - 2) / kRowHeight));
}

void DrawList(const Canvas& cv, Control& c) {
    const bool checks = c.kind == Kind::CheckList;
    const int count = static_cast<int>(c.items.size());
    const bool scrolls = count > WholeRows(c);
    // The items may have become fewer since the last frame. With 10 items and 4 whole rows the
    // first row shown can be at most 6.
    c.top = std::clamp(c.top, 0, std::max(0, count - WholeRows(c)));
    Fill(cv, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, kWhite);
    Frame(cv, c.rect, kBlack, kBlack);
    // The scroll bar's 13 pixels are taken off the row area, so a click on the bar is never also
    // read as a click on a row.
    RECT inner{c.rect.left + 1, c.rect.top + 1, c.rect.right - 1 - (scrolls ? 13 : 0), c.rect.bottom - 1};
    for (int v = 0; v < VisibleRows(c) && c.top + v < count; ++v) {
        const int row = c.top + v;
        const dialogs::Item& item = c.items[static_cast<size_t>(row)];
        const LONG y = inner.top + v * kRowHeight;
        // The last row may be cut off; its text and selection end at the inside of the frame.
        RECT rowRect{inner.left, y, inner.right, std::min<LONG>(y + kRowHeight, inner.bottom)};
        LONG textX = inner.left + 2;
        if (checks) {
            CheckSquare(cv, inner.left, y, item.check != 0, c.enabled);
            textX = inner.left + 13 + 2;
        }
        const bool selected = row == c.sel;
        // In a check list the selection starts to the right of the square, which keeps its own
        // colours.
        if (selected) Fill(cv, checks ? inner.left + 13 : inner.left, y, inner.right, rowRect.bottom, kSelection);
        Text(cv, textX, y, ToUtf8(item.text), selected ? kWhite : TextColour(c), 0, &rowRect);
    }
    if (scrolls) {
        RECT bar{inner.right, inner.top, inner.right + 13, inner.bottom};
        Fill(cv, bar.left, bar.top, bar.right, bar.bottom, kFace);
        Frame(cv, {bar.left, bar.top, bar.right, bar.top + 13}, kWhite, kShadow);
        Frame(cv, {bar.left, bar.bottom - 13, bar.right, bar.bottom}, kWhite, kShadow);
        const int range = std::max(1, count - WholeRows(c));
        // The way the thumb can travel: the bar less two end buttons of 13 and the thumb's own 8.
        // A bar 58 high leaves 24, so with a range of 6 and a top of 3 the thumb sits 12 below the
        // upper button.
        const LONG span = bar.bottom - bar.top - 26 - 8;
        const LONG thumb = bar.top + 13 + static_cast<LONG>(span * c.top / range);
        Fill(cv, bar.left + 1, thumb, bar.right - 1, thumb + 8, kShadow);
        if (Clicked(cv, bar)) {
            const float my = ImGui::GetIO().MousePos.y - cv.client.y;
            // The end buttons move one row. Elsewhere a click above the thumb goes back a page of
            // whole rows, and one on or below it goes forward a page.
            c.top += my < bar.top + 13 ? -1 : my >= bar.bottom - 13 ? 1 : (my < thumb ? -WholeRows(c) : WholeRows(c));
            c.top = std::clamp(c.top, 0, range);
        }
    }
    if (!cv.state || !c.enabled) return;
    const ImGuiIO& io = ImGui::GetIO();
    // Turning the wheel up gives a positive value and so lowers the first row, three rows a notch.
    // No action is sent, as the scroll position belongs to the view.
    if (Inside(cv, c.rect, io.MousePos) && io.MouseWheel != 0.0f)
        c.top = std::clamp(c.top - static_cast<int>(io.MouseWheel) * 3, 0, std::max(0, count - WholeRows(c)));
    if (!Clicked(cv, inner)) return;
    // Counts from the first row shown: with top at 3, a click 30 pixels down gives 30 / 13 = 2 and
    // so row 5.
    const int row = c.top + static_cast<int>((io.MousePos.y - cv.client.y - inner.top) / kRowHeight);
    // The blank space under the last item gives the list the focus and leaves its selection alone.
    if (row >= count) {
        Emit(cv, {Action::Focus, c.id, -1, 0, {}});
        return;
    }
    // In a check list the column of squares toggles the row without selecting it. Elsewhere the
    // second press of a double click sends DoubleClick in place of Select; the first press has
    // already sent a Select.
    const float mx = io.MousePos.x - cv.client.x;
    if (checks && mx < inner.left + 13)
        Emit(cv, {Action::Check, c.id, row, c.items[static_cast<size_t>(row)].check ? 0 : 1, {}});
    else if (io.MouseDoubleClicked[0])
        Emit(cv, {Action::DoubleClick, c.id, row, 0, {}});
    else
        Emit(cv, {Action::Select, c.id, row, 0, {}});
}

void DrawCombo(const Canvas& cv, Control& c) {
    // The control's rectangle also holds the room for the dropped list. Only its top, at most 21
    // pixels, is the closed box; DrawDropDown splits it at the same height.
    const LONG h = std::min<LONG>(kComboHeight, c.rect.bottom - c.rect.top);
    RECT box{c.rect.left, c.rect.top, c.rect.right, c.rect.top + h};
    Fill(cv, box.left, box.top, box.right, box.bottom, kWhite);
    Frame(cv, box, kShadow, kWhite);
    Frame(cv, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kDark, kFace);
    RECT arrow{box.right - 2 - 16, box.top + 2, box.right - 2, box.bottom - 2};
    Fill(cv, arrow.left, arrow.top, arrow.right, arrow.bottom, kFace);
    Frame(cv, arrow, kWhite, kBlack);
    const LONG ax = (arrow.left + arrow.right) / 2, ay = (arrow.top + arrow.bottom) / 2 - 1;
    // Four rows, 7, 5, 3 and 1 pixels wide, form the triangle pointing down.
    for (int i = 0; i < 4; ++i)
        Fill(cv, ax - 3 + i, ay + i, ax + 4 - i, ay + i + 1, c.enabled ? kBlack : kShadow);
    // A null item means there is no selection to show, and the box stays blank.
    if (const dialogs::Item* sel = dialogs::ItemAt(c, c.sel)) {
        RECT textRect{box.left + 3, box.top + 3, arrow.left - 1, box.bottom - 3};
        Text(cv, box.left + 4, box.top + (h - 13) / 2, ToUtf8(sel->text), TextColour(c), 0, &textRect);
    }
    if (!cv.state || !c.enabled) return;
    // A click on the box toggles its list. As the state holds a single pointer, opening one combo
    // closes another.
    const bool open = cv.state->openCombo == &c;
    if (Clicked(cv, box)) cv.state->openCombo = open ? nullptr : &c;
}

// The open drop-down list, drawn over everything else.
void DrawDropDown(const Canvas& cv, Control& c) {
    const int count = static_cast<int>(c.items.size());
    const LONG top = c.rect.top + std::min<LONG>(kComboHeight, c.rect.bottom - c.rect.top);
    // As many rows as fit below the box, but no more than there are items and at least one, so an
    // empty list still shows a blank row. A rectangle 100 high leaves 77 and so 5 rows.
    const int rows = std::max(1, std::min<int>(count, static_cast<int>((c.rect.bottom - top - 2) / kRowHeight)));
    RECT list{c.rect.left, top, c.rect.right, top + rows * kRowHeight + 2};
    Canvas fg = cv;
    // ImGui's foreground list lies over every window, so later drawing cannot cover the rows. The
    // copy shares the client origin, which lets the hit tests go on using cv.
    fg.dl = ImGui::GetForegroundDrawList();
    Fill(fg, list.left, list.top, list.right, list.bottom, kWhite);
    Frame(fg, list, kBlack, kBlack);
    c.top = std::clamp(c.top, 0, std::max(0, count - rows));
    const ImGuiIO& io = ImGui::GetIO();
    if (Inside(cv, list, io.MousePos) && io.MouseWheel != 0.0f)
        c.top = std::clamp(c.top - static_cast<int>(io.MouseWheel), 0, std::max(0, count - rows));
    for (int v = 0; v < rows && c.top + v < count; ++v) {
        const int row = c.top + v;
        const LONG y = list.top + 1 + v * kRowHeight;
        RECT rowRect{list.left + 1, y, list.right - 1, y + kRowHeight};
        // The highlight follows the mouse, not the current selection.
        const bool hot = Inside(cv, rowRect, io.MousePos);
        if (hot) Fill(fg, rowRect.left, rowRect.top, rowRect.right, rowRect.bottom, kSelection);
        Text(fg, rowRect.left + 2, y, ToUtf8(c.items[static_cast<size_t>(row)].text), hot ? kWhite : kBlack, 0, &rowRect);
        if (Clicked(cv, rowRect)) {
            Emit(cv, {Action::Select, c.id, row, 0, {}});
            // DrawDialog drops a list only when there is a state, so the pointer is not null here.
            cv.state->openCombo = nullptr;
        }
    }
    // The closed box is left out because DrawCombo has already handled a click there in this
    // frame; otherwise the click that opens the list would close it at once.
    RECT closed{c.rect.left, c.rect.top, c.rect.right, top};
    if (io.MouseClicked[0] && !Inside(cv, list, io.MousePos) && !Inside(cv, closed, io.MousePos))
        cv.state->openCombo = nullptr;
}

// The slider's channel runs between these x of its rectangle.
void SliderEnds(const Control& c, LONG& x0, LONG& x1) {
    // The 12 pixels at each end leave room for half of the thumb. Keeping x1 above x0 spares
    // DrawSlider a division by zero.
    x0 = c.rect.left + 12;
    x1 = std::max<LONG>(x0 + 1, c.rect.right - 12);
}

// Maps the position linearly onto the channel. With ends at 12 and 112 and a range of 0 to 10,
// position 5 gives 12 + 100 * 5 / 10 = 62. An empty range counts as one step to avoid dividing by
// zero.
LONG SliderX(const Control& c) {
    LONG x0, x1;
    SliderEnds(c, x0, x1);
    const int span = std::max(1, c.rangeMax - c.rangeMin);
    return x0 + (x1 - x0) * (c.pos - c.rangeMin) / span;
}

void DrawSlider(const Canvas& cv, Control& c) {
    LONG x0, x1;
    SliderEnds(c, x0, x1);
    const LONG top = c.rect.top;
    // The channel, the ticks of every step and the thumb.
    Frame(cv, {x0 - 2, top + 9, x1 + 3, top + 13}, kShadow, kWhite);
    Fill(cv, x0 - 1, top + 10, x1 + 2, top + 12, kBlack);
    // Ranges wider than 100 get no ticks at all, as the second condition does not depend on v.
    for (int v = c.rangeMin; v <= c.rangeMax && c.rangeMax - c.rangeMin <= 100; ++v) {
        // A copy with another position lets SliderX place the tick by the thumb's own formula, so
        // the thumb's middle lands exactly on it.
        Control at = c;
        at.pos = v;
        const LONG tx = SliderX(at);
        Fill(cv, tx, top + 24, tx + 1, top + 27, kBlack);
    }
    const LONG tx = SliderX(c);
    RECT thumb{tx - 5, top + 2, tx + 6, top + 21};
    Fill(cv, thumb.left, thumb.top, thumb.right, thumb.bottom, kFace);
    Frame(cv, thumb, kWhite, kBlack);
    Frame(cv, {thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.bottom - 1}, kFace, kShadow);
    if (!cv.state || !c.enabled) return;
    const ImGuiIO& io = ImGui::GetIO();
    // A press anywhere on the slider starts the drag and is handled further down in the same
    // frame, so the thumb jumps to the pointer.
    if (Clicked(cv, c.rect)) cv.state->dragging = c.id;
    // From here only the drag counts, not the rectangle: the pointer may leave the slider and its
    // x is clamped to the ends.
    if (cv.state->dragging != c.id) return;
    if (!io.MouseDown[0] && !io.MouseClicked[0]) {
        cv.state->dragging = 0;
        return;
    }
    // The clicked point, rounded to the nearest step.
    const float mx = io.MousePos.x - cv.client.x;
    const float f = std::clamp((mx - static_cast<float>(x0)) / static_cast<float>(x1 - x0), 0.0f, 1.0f);
    // Adding a half before the cut rounds to the nearest: with ends at 12 and 112 and a range of 0
    // to 10, x = 58 gives 4.6 + 0.5 and so 5.
    const int pos = c.rangeMin + static_cast<int>(f * static_cast<float>(c.rangeMax - c.rangeMin) + 0.5f);
    // Holding still sends nothing, but a press is reported even when the position stays the same.
    if (pos != c.pos || io.MouseClicked[0]) Emit(cv, {Action::Slider, c.id, -1, pos, {}});
}

// Multi-line text is kept with CR LF and shown with LF.
std::string ToShown(const std::string& text) {
    std::string out;
    // Only a CR directly before an LF is dropped; a lone CR stays in the text.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return ToUtf8(out);
}

// The way back from ToShown: each LF regains its CR, so "a", CR LF, "b" survives the round trip.
std::string FromShown(const std::string& shown) {
    std::string text = FromUtf8(shown), out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

void DrawEdit(const Canvas& cv, Control& c) {
    Fill(cv, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, c.enabled ? kWhite : kFace);
    Frame(cv, c.rect, kShadow, kWhite);
    Frame(cv, {c.rect.left + 1, c.rect.top + 1, c.rect.right - 1, c.rect.bottom - 1}, kDark, kFace);
    const bool multi = (c.styles & dialogs::kMultiLine) != 0;
    RECT inner{c.rect.left + 2, c.rect.top + 2, c.rect.right - 2, c.rect.bottom - 2};
    // With no input wanted the text is merely painted, and ImGui gets no item that could take the
    // keyboard.
    if (!cv.state || !c.enabled) {
        Text(cv, inner.left + 1, inner.top + (multi ? 0 : (inner.bottom - inner.top - 13) / 2), ToShown(c.text),
             TextColour(c), multi ? static_cast<float>(inner.right - inner.left) : 0.0f, &inner);
        return;
    }
    // ImGui types into it; the frame is our own.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(1, multi ? 0 : std::max(0.0f, (inner.bottom - inner.top - 13) / 2.0f)));
    ImGui::SetCursorScreenPos(At(cv, inner.left, inner.top));
    // Passes the dialog's focus on to ImGui until this edit is the active one; after that there is
    // no need to ask again.
    if (cv.dialog->Focus() == c.id && cv.state->editing != c.id) ImGui::SetKeyboardFocusHere();
    char label[32];
    // ImGui shows nothing after "##" but uses it as the identity, so each edit needs its own id
    // within the dialog.
    std::snprintf(label, sizeof label, "##edit%d", c.id);
    // A fresh copy each frame: ImGui edits this string, and the control's text changes only
    // through the Type action.
    std::string shown = ToShown(c.text);
    bool changed;
    if (multi) {
        changed = ImGui::InputTextMultiline(label, &shown, ImVec2(static_cast<float>(inner.right - inner.left),
                                                                  static_cast<float>(inner.bottom - inner.top)));
    } else {
        ImGui::SetNextItemWidth(static_cast<float>(inner.right - inner.left));
        // With a limit of 8 and a text of 12 the buffer holds 12 characters and the terminator.
        // The limit is applied to single-line edits only.
        if (c.limit > 0) {
            // The buffer stops typing at the limit; a longer text set by the program still fits.
            std::vector<char> buf(std::max<size_t>(static_cast<size_t>(c.limit), shown.size()) + 1, '\0');
            std::copy(shown.begin(), shown.end(), buf.begin());
            changed = ImGui::InputText(label, buf.data(), buf.size());
            shown = buf.data();
        } else {
            changed = ImGui::InputText(label, &shown);
        }
    }
    ImGui::PopStyleVar();
    // Asks about the item submitted last, so it must stay behind the input call with no other item
    // between. Focus is sent once on becoming active, ahead of any Type from the same frame.
    if (ImGui::IsItemActive()) {
        if (cv.state->editing != c.id) Emit(cv, {Action::Focus, c.id, -1, 0, {}});
        cv.state->editing = c.id;
    } else if (cv.state->editing == c.id) {
        // Cleared only by the edit that owns it, so one that has already taken over keeps its
        // entry.
        cv.state->editing = 0;
    }
    if (changed) Emit(cv, {Action::Type, c.id, -1, 0, FromShown(shown)});
}

void DrawTabs(const Canvas& cv, CPropertySheet& sheet) {
    const RECT page = sheet.PageRect();
    Frame(cv, {page.left - 1, page.top - 1, page.right + 1, page.bottom + 1}, kWhite, kDark);
    const auto& tabs = sheet.TabRects();
    for (size_t i = 0; i < tabs.size(); ++i) {
        const bool active = static_cast<int>(i) == sheet.GetActiveIndex();
        RECT t = tabs[i];
        if (!active) t.top += 2;
        // The active tab reaches one pixel lower to join the page, which works only because the
        // page frame is already drawn. Inactive tabs start 2 pixels lower and look set back.
        Fill(cv, t.left, t.top, t.right, t.bottom + (active ? 1 : 0), kFace);
        Fill(cv, t.left, t.top, t.right, t.top + 1, kWhite);
        Fill(cv, t.left, t.top, t.left + 1, t.bottom, kWhite);
        Fill(cv, t.right - 1, t.top, t.right, t.bottom, kDark);
        const std::string caption = Shown(sheet.GetPage(static_cast<int>(i))->Caption());
        Text(cv, t.left + (t.right - t.left - TextWidthOf(caption)) / 2, t.top + 3, caption, kBlack, 0, &t);
        // Tested against the full rectangle, not the lowered one. The page index travels in the
        // action's row.
        if (Clicked(cv, tabs[i]) && !active) Emit(cv, {Action::Tab, 0, static_cast<int>(i), 0, {}});
    }
}

}  // namespace

void DrawDialog(CDialog& d, ImVec2 origin, bool topmost, InputState* state, std::vector<Action>& actions) {
    const SIZE size = d.ClientSize();
    // Keeps ImGui identities apart when two dialogs use the same control ids.
    ImGui::PushID(&d);
    // The client area begins below the caption bar, so the caption is drawn at negative y.
    Canvas cv{ImGui::GetWindowDrawList(), ImVec2(origin.x, origin.y + dialogs::kCaptionHeight), state, &actions, &d};
    // The caption bar and the client area.
    Fill(cv, 0, -dialogs::kCaptionHeight, size.cx, 0, topmost ? kCaption : kShadow);
    Text(cv, 4, -dialogs::kCaptionHeight + 4, ToUtf8(d.Caption()), kWhite);
    Fill(cv, 0, 0, size.cx, size.cy, kFace);
    if (auto* sheet = dynamic_cast<CPropertySheet*>(&d)) DrawTabs(cv, *sheet);
    const int defaultButton = d.DefaultButton();
    // Held back until all controls are drawn, so the open list is handled last.
    Control* dropped = nullptr;
    for (Control* c : d.Shown()) {
        switch (c->kind) {
            case Kind::Static:
                DrawStatic(cv, *c);
                break;
            case Kind::GroupBox:
                DrawGroupBox(cv, *c);
                break;
            case Kind::Picture:
                DrawPicture(cv, *c);
                break;
            case Kind::CheckBox:
                DrawCheckBox(cv, *c);
                break;
            case Kind::Button: {
                // The Apply button's state comes from the sheet, and the copy leaves the control
                // untouched. This works because DrawButton remembers the id, not the address.
                Control shown = *c;
                if (auto* sheet = dynamic_cast<CPropertySheet*>(&d); sheet && c->id == ID_APPLY_NOW)
                    shown.enabled = sheet->ApplyEnabled();
                DrawButton(cv, shown, c->id == defaultButton);
                break;
            }
            case Kind::Edit:
                DrawEdit(cv, *c);
                break;
            case Kind::ListBox:
            case Kind::CheckList:
                DrawList(cv, *c);
                break;
            case Kind::Combo:
                DrawCombo(cv, *c);
                // Checked after DrawCombo, so opening and closing show in the same frame. The
                // stored pointer is only compared with a control at hand, never followed.
                if (state && state->openCombo == c) dropped = c;
                break;
            case Kind::Slider:
                DrawSlider(cv, *c);
                break;
        }
    }
    if (dropped) DrawDropDown(cv, *dropped);
    ImGui::PopID();
}

}  // namespace host::dialogview::detail
