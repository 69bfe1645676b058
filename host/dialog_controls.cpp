// The controls' objects: lists, check lists, combos, sliders, buttons and edits over the controls
// of a running dialog.
#include <algorithm>
#include <cstring>

#include "host/crt.h"
#include "host/dialogs.h"

namespace host {

namespace dialogs {

// In a sorted list the row goes before the first one that is greater without regard to case: "B"
// added to "a", "C" gets index 1. Equal texts keep the order in which they were added.
int AddItem(Control& c, const std::string& text) {
    auto at = c.items.end();
    if (c.styles & kSorted)
        at = std::find_if(c.items.begin(), c.items.end(),
                          [&](const Item& i) { return stricmp(i.text.c_str(), text.c_str()) > 0; });
    // The index is taken before the insertion, which makes the iterator invalid.
    const int index = static_cast<int>(at - c.items.begin());
    c.items.insert(at, Item{text, 0, 0});
    // The selection and the caret stay on their rows.
    if (c.sel >= index) ++c.sel;
    // An index is never negative, so a caret of -1 (none) stays -1.
    if (c.caret >= index) ++c.caret;
    return index;
}

// Use the pointer only until rows are added or removed, since that can move the items.
Item* ItemAt(Control& c, int index) {
    if (index < 0 || index >= static_cast<int>(c.items.size())) return nullptr;
    return &c.items[static_cast<size_t>(index)];
}

namespace {

void Clear(Control& c) {
    c.items.clear();
    c.sel = c.caret = -1;
    c.top = 0;
}

// The index is unsigned, so a caller's -1 becomes a huge number and is refused. The result is the
// number of rows left.
int Delete(Control& c, UINT index) {
    if (index >= c.items.size()) return LB_ERR;
    const int i = static_cast<int>(index);
    c.items.erase(c.items.begin() + i);
    if (c.sel == i)
        c.sel = -1;
    else if (c.sel > i)
        --c.sel;
    // The caret follows its row; on the deleted row it stays at the row now there.
    if (c.caret > i) --c.caret;
    // Deleting row 2 of 3 with the caret on it moves the caret to row 1; deleting the only row
    // leaves -1.
    if (c.caret >= static_cast<int>(c.items.size())) c.caret = static_cast<int>(c.items.size()) - 1;
    return static_cast<int>(c.items.size());
}

// An index without a row, such as -1, clears the selection but leaves the caret, and answers
// LB_ERR even when clearing was the purpose.
int Select(Control& c, int index) {
    if (!ItemAt(c, index)) {
        c.sel = -1;
        return LB_ERR;
    }
    c.sel = c.caret = index;
    return index;
}

// The buffer must have room for the text and its terminator, as no size is checked; the terminator
// is not counted in the result. A null buffer asks for the length alone.
int CopyText(const std::string& text, char* buf) {
    if (buf) std::memcpy(buf, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

}  // namespace

}  // namespace dialogs

using namespace dialogs;

// The result is the state before the call: TRUE when the control was disabled. FALSE also stands
// for a missing control.
BOOL CDialogItem::EnableWindow(BOOL enable) {
    if (!control_) return FALSE;
    BOOL wasDisabled = control_->enabled ? FALSE : TRUE;
    control_->enabled = enable != FALSE;
    return wasDisabled;
}

void CDialogItem::SetWindowText(const char* text) {
    if (control_) control_->text = text ? text : "";
}

int CDialogItem::GetWindowText(char* buf, int size) const {
    if (!buf || size <= 0) return 0;
    const std::string t = GetWindowText();
    // One byte is kept for the terminator: "hello" into a size of 4 gives "hel" and returns 3.
    const int n = std::min(static_cast<int>(t.size()), size - 1);
    std::memcpy(buf, t.data(), static_cast<size_t>(n));
    buf[n] = '\0';
    return n;
}

// Sets the state silently; the click notification comes only from a person's action.
void CButton::SetCheck(int state) {
    if (control_) control_->check = state;
}

// Zero or less removes the limit. Text already longer stays as it is, because the limit is applied
// only when a person types.
void CEdit::LimitText(int chars) {
    if (control_) control_->limit = std::max(0, chars);
}

// ---------------------------------------------------------------------------------------------
// List boxes and combos share their rows.

void CRowControl::ResetContent() {
    if (control_) Clear(*control_);
}
int CRowControl::AddString(const char* text) {
    return control_ ? AddItem(*control_, text ? text : "") : LB_ERR;
}
int CRowControl::DeleteString(UINT index) {
    return control_ ? Delete(*control_, index) : LB_ERR;
}
int CRowControl::GetCount() const {
    return control_ ? static_cast<int>(control_->items.size()) : LB_ERR;
}
int CRowControl::SetItemData(int index, DWORD_PTR data) {
    Item* i = control_ ? ItemAt(*control_, index) : nullptr;
    if (!i) return LB_ERR;
    i->data = data;
    return 0;
}
DWORD_PTR CRowControl::GetItemData(int index) const {
    Item* i = control_ ? ItemAt(*control_, index) : nullptr;
    // Stored data equal to LB_ERR cannot be told from a missing row.
    return i ? i->data : static_cast<DWORD_PTR>(LB_ERR);
}
int CRowControl::GetCurSel() const {
    // Without a selection the stored -1 is returned, the same value as LB_ERR.
    return control_ ? control_->sel : LB_ERR;
}
int CRowControl::SetCurSel(int index) {
    return control_ ? Select(*control_, index) : LB_ERR;
}
// Size the buffer with LengthOf plus one for the terminator.
int CRowControl::TextOf(int index, char* buf) const {
    Item* i = control_ ? ItemAt(*control_, index) : nullptr;
    return i ? CopyText(i->text, buf) : LB_ERR;
}
int CRowControl::TextOf(int index, std::string& text) const {
    Item* i = control_ ? ItemAt(*control_, index) : nullptr;
    if (!i) return LB_ERR;
    text = i->text;
    return static_cast<int>(text.size());
}
int CRowControl::LengthOf(int index) const {
    Item* i = control_ ? ItemAt(*control_, index) : nullptr;
    return i ? static_cast<int>(i->text.size()) : LB_ERR;
}

// Reports row 0 when there is no caret, even in an empty list, so check the count before using it.
int CListBox::GetCaretIndex() const {
    return control_ ? std::max(0, control_->caret) : 0;
}
int CListBox::FindStringExact(int after, const char* text) const {
    if (!control_ || !text) return LB_ERR;
    const int n = static_cast<int>(control_->items.size());
    for (int k = 1; k <= n; ++k) {
        // The search starts after the given row and wraps, coming to that row last: with 4 rows
        // and after = 2 it visits 3, 0, 1, 2. A negative start begins at row 0. An empty list
        // never enters the loop, so there is no division by zero.
        const int i = ((after < 0 ? -1 : after) + k) % n;
        if (stricmp(control_->items[static_cast<size_t>(i)].text.c_str(), text) == 0) return i;
    }
    return LB_ERR;
}

void CCheckListBox::SetCheck(int index, int state) {
    if (Item* i = control_ ? ItemAt(*control_, index) : nullptr) i->check = state;
}
// A missing row reads as 0, the same as an unticked one.
int CCheckListBox::GetCheck(int index) const {
    Item* i = control_ ? ItemAt(*control_, index) : nullptr;
    return i ? i->check : 0;
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL) {
    if (!control_) return;
    control_->rangeMin = minimum;
    // A maximum below the minimum is raised to it, since std::clamp needs an ordered range here,
    // in SetPos and in MoveSlider.
    control_->rangeMax = std::max(minimum, maximum);
    control_->pos = std::clamp(control_->pos, control_->rangeMin, control_->rangeMax);
}

// Sends no scroll message, unlike a person's move of the slider.
void CSliderCtrl::SetPos(int pos) {
    if (control_) control_->pos = std::clamp(pos, control_->rangeMin, control_->rangeMax);
}

}  // namespace host
