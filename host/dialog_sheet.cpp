// Property sheets: pages as tabs in the order they were added, each loaded when first shown and
// saved when left; OK, Cancel and Apply.
#include <algorithm>

#include "host/dialogs.h"

namespace host {

using namespace dialogs;

namespace {

// The sheet's layout in pixels.
constexpr int kMargin = 7;
constexpr int kTabHeight = 20;
constexpr int kTabPadding = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// A page without a registered template counts as 0 x 0, so it does not enlarge the page area.
SIZE PageSize(UINT templateId) {
    const DialogTemplate* t = FindDialogResource(templateId);
    return t ? SIZE{DuToPixelsX(t->cx), DuToPixelsY(t->cy)} : SIZE{0, 0};
}

}  // namespace

CPropertyPage::CPropertyPage(UINT templateId, UINT) : CDialog(templateId, nullptr) {}

void CPropertyPage::SetModified(BOOL changed) {
    modified_ = changed != FALSE;
}

BOOL CPropertyPage::OnSetActive() {
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

// Apply and OK share OnOK, so a page that stores its values there serves both; only OK goes on to
// close the sheet.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

std::string CPropertyPage::Caption() const {
    // Looked up by id because Layout needs the captions of pages not yet shown, whose template_ is
    // still null.
    const DialogTemplate* t = FindDialogResource(templateId_);
    return t ? t->caption : std::string();
}

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : CDialog(0, parent), title_(caption ? caption : ""), startPage_(static_cast<int>(selectPage)) {}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page) return;
    // The sheet stores the bare pointer and deletes no page, so the page must outlive the sheet's
    // use of it. The link back lets a failed exchange on the page set the sheet's focus.
    page->sheet_ = this;
    pages_.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return pages_[static_cast<size_t>(index)];
}

void CPropertySheet::Layout() {
    SIZE page{0, 0};
    for (CPropertyPage* p : pages_) {
        SIZE s = PageSize(p->TemplateId());
        page.cx = std::max(page.cx, s.cx);
        page.cy = std::max(page.cy, s.cy);
    }
    // Tabs fill rows as wide as the page's frame; one that does not fit begins the next row.
    const int rowWidth = page.cx + 2;
    tabs_.clear();
    int x = 0, row = 0;
    for (CPropertyPage* p : pages_) {
        int w = std::min(rowWidth, TextWidth(p->Caption()) + kTabPadding);
        // With rows 302 wide and tabs of 120, the third would end at 360 and so starts row 1.
        // Widths are capped at the row's, so a tab at x = 0 fits.
        if (x > 0 && x + w > rowWidth) x = 0, ++row;
        tabs_.push_back({kMargin + x, kMargin + row * kTabHeight, kMargin + x + w, kMargin + (row + 1) * kTabHeight});
        x += w;
    }
    const int frameTop = kMargin + (pages_.empty() ? 0 : row + 1) * kTabHeight;
    // The page lies inside a one-pixel frame. A 300 x 200 page under one row of tabs gets the
    // rectangle 8, 28, 308, 228; the buttons start at 236 and the client area is 316 x 266.
    pageRect_ = {kMargin + 1, frameTop + 1, kMargin + 1 + page.cx, frameTop + 1 + page.cy};
    const int buttonsTop = pageRect_.bottom + 1 + kMargin;
    size_ = {pageRect_.right + 1 + kMargin, buttonsTop + kButtonHeight + kMargin};

    controls_.clear();
    const int ids[] = {IDOK, IDCANCEL, ID_APPLY_NOW};
    const char* texts[] = {"OK", "Cancel", "&Apply"};
    int right = pageRect_.right + 1;
    // Placed from the right edge leftwards, but inserted at the front, so controls_ still holds
    // OK, Cancel, Apply in that order.
    for (int k = 2; k >= 0; --k) {
        auto c = std::make_unique<Control>();
        c->id = ids[k];
        c->kind = Kind::Button;
        c->text = texts[k];
        c->styles = ids[k] == IDOK ? kDefault : 0;
        c->rect = {right - kButtonWidth, buttonsTop, right, buttonsTop + kButtonHeight};
        c->owner = this;
        right -= kButtonWidth + kButtonGap;
        controls_.insert(controls_.begin(), std::move(c));
    }
}

int CPropertySheet::DoModal() {
    Trace("CPropertySheet::DoModal(%s)", title_.c_str());
    Layout();
    // The objects handed out by GetDlgItem point at controls that Layout has just destroyed, so
    // they must go as well.
    items_.clear();
    if (pages_.empty() || !CreateDialogWindow()) return -1;
    result_ = 0;
    open_ = true;
    active_ = std::clamp(startPage_, 0, GetPageCount() - 1);
    // Listed before the first page is set up, so a dialog opened from its OnInitDialog comes above
    // the sheet.
    dialogs::Opened(this);
    ShowPage(active_);
    // A page's OnInitDialog may already have ended the sheet; then the loop is skipped and the
    // recorded result is returned.
    int result = open_ ? RunModal() : result_;
    dialogs::Closed(this);
    DestroyDialogWindow();
    return result;
}

void CPropertySheet::ShowPage(int index) {
    CPropertyPage* p = GetPage(index);
    if (!p) return;
    active_ = index;
    // Controls are built at the first showing and kept when the page is left, so switching tabs
    // loses no text or selection.
    if (!p->shown_) {
        p->shown_ = true;
        p->template_ = FindDialogResource(p->TemplateId());
        p->controls_.clear();
        // The offset puts the page's controls in the sheet's client pixels, where the sheet shows
        // them.
        if (p->template_) p->BuildControls(*p->template_, pageRect_.left, pageRect_.top);
        p->open_ = true;
        p->OnInitDialog();
    }
    p->OnSetActive();
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (!GetPage(index)) return FALSE;
    if (index == active_) return TRUE;
    // The page is checked while it is still the active one, so a refusal leaves active_ and the
    // tab unchanged.
    if (CPropertyPage* leaving = GetActivePage(); leaving && !leaving->OnKillActive()) return FALSE;
    ShowPage(index);
    return TRUE;
}

bool CPropertySheet::ApplyEnabled() {
    return std::any_of(pages_.begin(), pages_.end(), [](CPropertyPage* p) { return p->Modified(); });
}

void CPropertySheet::OnSheetOK() {
    // Checking the active page is enough here: the other pages shown went through OnKillActive
    // when they were left. Pages not yet shown have no controls and are passed over below.
    if (CPropertyPage* p = GetActivePage(); p && !p->OnKillActive()) return;
    for (CPropertyPage* p : pages_)
        if (p->shown_) p->OnOK();
    EndDialog(IDOK);
}

void CPropertySheet::OnApplyNow() {
    if (!ApplyEnabled()) return;
    if (CPropertyPage* p = GetActivePage(); p && !p->OnKillActive()) return;
    for (CPropertyPage* p : pages_)
        if (p->shown_ && p->Modified()) {
            // The mark is cleared after OnApply, so a SetModified call made inside it does not
            // leave Apply enabled.
            p->OnApply();
            p->SetModified(FALSE);
        }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM) {
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            OnSheetOK();
            return TRUE;
        case IDCANCEL:
            for (CPropertyPage* p : pages_)
                if (p->shown_) p->OnCancel();
            EndDialog(IDCANCEL);
            return TRUE;
        case ID_APPLY_NOW:
            OnApplyNow();
            return TRUE;
        default:
            return FALSE;
    }
}

Control* CPropertySheet::Find(int id) {
    // The active page is searched first, so its control hides a sheet button with the same id.
    // Controls of the other pages are not found.
    if (CPropertyPage* p = GetActivePage())
        if (Control* c = p->Find(id)) return c;
    return CDialog::Find(id);
}

std::vector<Control*> CPropertySheet::Shown() {
    // The sheet's buttons come before the page's controls, so DefaultButton meets the sheet's OK
    // first.
    std::vector<Control*> out = CDialog::Shown();
    if (CPropertyPage* p = GetActivePage())
        for (Control* c : p->CDialog::Shown())
            out.push_back(c);
    return out;
}

}  // namespace host
