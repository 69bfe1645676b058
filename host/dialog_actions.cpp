// A person's actions on a running dialog: each changes the control as the person's click or key
// does and sends the notification that the action sends.
#include <algorithm>

#include "host/dialogs.h"
#include "host/modal_loop.h"

namespace host::dialogs {

namespace {

// A disabled control counts as missing, so an action on it is refused before anything changes or
// is notified.
Control* Usable(CDialog& d, int id) {
    Control* c = d.Find(id);
    return c && c->enabled ? c : nullptr;
}

bool IsList(const Control& c) {
    return c.kind == Kind::ListBox || c.kind == Kind::CheckList || c.kind == Kind::Combo;
}

// Combos and lists report the same event under different codes; a check list uses the list box
// code.
WORD SelChange(const Control& c) {
    return c.kind == Kind::Combo ? CBN_SELCHANGE : LBN_SELCHANGE;
}

// Keeps the caret row in view (lists show whole rows of 13 pixels inside a 1-pixel border).
void ScrollTo(Control& c, int row) {
    // A control 41 pixels high shows (41 - 2) / 13 = 3 rows. With top 0, row 5 lies below them, so
    // top becomes 5 - 3 + 1 = 3 and rows 3 to 5 show. A control too low for one row counts as
    // showing one.
    const int visible = std::max(1, static_cast<int>((c.rect.bottom - c.rect.top - 2) / 13));
    if (row < c.top) c.top = row;
    if (row >= c.top + visible) c.top = row - visible + 1;
    c.top = std::max(0, c.top);
}

// A row outside the list is refused before anything changes. The notification comes last, so a
// handler that asks for the selection already gets the new row. Choosing the row that is already
// selected notifies again.
bool SelectRow(CDialog& d, Control& c, int row) {
    if (!ItemAt(c, row)) return false;
    c.sel = c.caret = row;
    ScrollTo(c, row);
    d.SetFocusTo(c.id);
    d.Notify(c, SelChange(c));
    return true;
}

}  // namespace

bool Select(CDialog& d, int id, int row) {
    Control* c = Usable(d, id);
    return c && IsList(*c) && SelectRow(d, *c, row);
}

// The handler gets the selection change first and the double click after it, both for the same
// row. Combos are refused.
bool DoubleClick(CDialog& d, int id, int row) {
    Control* c = Usable(d, id);
    if (!c || (c->kind != Kind::ListBox && c->kind != Kind::CheckList) || !SelectRow(d, *c, row)) return false;
    d.Notify(*c, LBN_DBLCLK);
    return true;
}

// A negative row means the check box itself, any other a row of a check list; a check box asked
// for row 0 returns false.
bool Check(CDialog& d, int id, int row, int state) {
    Control* c = Usable(d, id);
    if (!c) return false;
    if (row < 0 && c->kind == Kind::CheckBox) {
        c->check = state;
        d.SetFocusTo(id);
        d.Notify(*c, BN_CLICKED);
        return true;
    }
    Item* i = c->kind == Kind::CheckList ? ItemAt(*c, row) : nullptr;
    if (!i) return false;
    i->check = state;
    // Only the caret moves to the ticked row: the selection stays where it was, and no selection
    // change is sent.
    c->caret = row;
    d.SetFocusTo(id);
    d.Notify(*c, CLBN_CHKCHANGE);
    return true;
}

// The text replaces the whole content instead of being added to it, and no notification is sent.
// With a limit of 3, "abcd" leaves "abc"; a limit of 0 means none.
bool Type(CDialog& d, int id, const std::string& text) {
    Control* c = Usable(d, id);
    if (!c || c->kind != Kind::Edit) return false;
    // Typing stops at the limit (text that the program sets is never cut).
    c->text = c->limit > 0 ? text.substr(0, static_cast<size_t>(c->limit)) : text;
    d.SetFocusTo(id);
    return true;
}

bool MoveSlider(CDialog& d, int id, int pos) {
    Control* c = Usable(d, id);
    if (!c || c->kind != Kind::Slider) return false;
    c->pos = std::clamp(pos, c->rangeMin, c->rangeMax);
    d.SetFocusTo(id);
    // The message goes to the dialog that owns the control, which need not be the one the action
    // was called on.
    CDialog* to = c->owner ? c->owner : &d;
    // The position travels in the 16 bits of the high word, so -1 arrives there as 65535.
    to->WindowProc(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(c->pos)), c->id);
    return true;
}

bool FocusOn(CDialog& d, int id) {
    if (!Usable(d, id)) return false;
    d.SetFocusTo(id);
    return true;
}

// The order of the tests decides who gets a key: Escape and Return work without a usable focused
// control, the other keys need one. False means that nothing took the key.
bool PressKey(CDialog& d, int vk) {
    Control* c = Usable(d, d.Focus());
    if (vk == VK_ESCAPE) {
        // Escape is Cancel, also for a dialog without a Cancel button.
        if (!Press(d, IDCANCEL)) d.WindowProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED), 0);
        return true;
    }
    // This has to come before the default button, or Return in a multi-line edit would press that
    // button instead of starting a line.
    if (c && c->kind == Kind::Edit && (c->styles & kMultiLine) && vk == VK_RETURN) {
        c->text += "\r\n";
        if (c->limit > 0 && static_cast<int>(c->text.size()) > c->limit) c->text.resize(static_cast<size_t>(c->limit));
        return true;
    }
    if (vk == VK_RETURN) return Press(d, d.DefaultButton());
    if (!c) return false;
    if ((c->kind == Kind::ListBox || c->kind == Kind::CheckList) && (c->styles & kWantKeys)) {
        CDialog* to = c->owner ? c->owner : &d;
        // The owner is asked before the list moves its caret. An answer of -1 leaves the key to
        // the code below, any other ends it here. A list without a caret reports row 0.
        LRESULT r = to->WindowProc(WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(vk), static_cast<WORD>(std::max(0, c->caret))),
                                   c->id);
        if (r != -1) return true;
    }
    if (IsList(*c) && (vk == VK_UP || vk == VK_DOWN)) {
        const int count = static_cast<int>(c->items.size());
        if (count == 0) return false;
        // Without a caret either arrow goes to row 0. In a list of 3 rows, Down from caret 2 is
        // clamped back to 2.
        const int row = c->caret < 0 ? 0 : std::clamp(c->caret + (vk == VK_DOWN ? 1 : -1), 0, count - 1);
        // At either end of the list the key moves nothing, so nothing is told.
        if (row == c->caret && row == c->sel) return true;
        // An end row is still selected here when the caret is on it but the selection is not, as
        // after a tick that moved only the caret.
        return SelectRow(d, *c, row);
    }
    if (c->kind == Kind::Slider && (vk == VK_HOME || vk == VK_END))
        return MoveSlider(d, c->id, vk == VK_HOME ? c->rangeMin : c->rangeMax);
    return false;
}

bool SwitchTab(CDialog& d, int index) {
    auto* sheet = dynamic_cast<CPropertySheet*>(&d);
    return sheet && sheet->SetActivePage(index);
}

// Check boxes are not pressed here but go through Check.
bool Press(CDialog& d, int id) {
    Control* c = Usable(d, id);
    if (!c || c->kind != Kind::Button) return false;
    // The sheet keeps its own state for Apply, so an enabled control alone is not enough.
    if (auto* sheet = dynamic_cast<CPropertySheet*>(&d); sheet && id == ID_APPLY_NOW && !sheet->ApplyEnabled())
        return false;
    d.Notify(*c, BN_CLICKED);
    return true;
}

void Wait(CDialog& d, DWORD ms) {
    modal::RunFor(d, ms);
}

}  // namespace host::dialogs
