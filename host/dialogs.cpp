// Modal dialogs: their controls built from the template, the exchange entry points, the
// commands of OK and Cancel, and the list of dialogs running.
#include "host/dialogs.h"

#include <algorithm>

#include "host/dialogview.h"
#include "host/modal_loop.h"

namespace host {

namespace dialogs {

namespace {

std::vector<CDialog*>& Open() {
    static auto& open = *new std::vector<CDialog*>;  // never destroyed
    return open;
}

// What is returned must derive from CDialogItem, since GetDlgItem casts to it without a check.
// Texts and pictures share the default.
std::unique_ptr<CWnd> ObjectFor(Kind kind) {
    switch (kind) {
        case Kind::ListBox:
            return std::make_unique<CListBox>();
        case Kind::CheckList:
            return std::make_unique<CCheckListBox>();
        case Kind::Combo:
            return std::make_unique<CComboBox>();
        case Kind::Slider:
            return std::make_unique<CSliderCtrl>();
        case Kind::Edit:
            return std::make_unique<CEdit>();
        case Kind::CheckBox:
        case Kind::Button:
        case Kind::GroupBox:
            return std::make_unique<CButton>();
        default:
            return std::make_unique<CStatic>();
    }
}

}  // namespace

const std::vector<CDialog*>& OpenDialogs() {
    return Open();
}

CDialog* Topmost() {
    return Open().empty() ? nullptr : Open().back();
}

void Opened(CDialog* d) {
    Open().push_back(d);
}

void Closed(CDialog* d) {
    auto it = std::find(Open().begin(), Open().end(), d);
    // A dialog can be closed twice, after its run and again by its destructor; the second call
    // ends here without telling the view.
    if (it == Open().end()) return;
    Open().erase(it);
    dialogview::Closed();
}

}  // namespace dialogs

using namespace dialogs;

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() {
    // Covers a dialog destroyed while still listed, which would leave a dangling pointer in the
    // list of open dialogs.
    Closed(this);
    DestroyDialogWindow();
}

void CDialog::BuildControls(const DialogTemplate& t, int dx, int dy) {
    for (const ControlTemplate& ct : t.controls) {
        auto c = std::make_unique<Control>();
        c->id = ct.id;
        c->kind = ct.kind;
        c->styles = ct.styles;
        c->text = ct.text;
        c->bitmap = ct.bitmap;
        RECT r = PixelRect(ct.x, ct.y, ct.cx, ct.cy);
        c->rect = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        // For a page this is the page and not the sheet, so Notify brings its controls'
        // notifications to the page.
        c->owner = this;
        for (const std::string& item : ct.items)
            AddItem(*c, item);
        controls_.push_back(std::move(c));
    }
}

bool CDialog::CreateDialogWindow() {
    if (m_hWnd) return true;
    CREATESTRUCT cs{};
    // A window of the host's own: the view draws it, so no host window is shown for it.
    cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE);
    cs.hwndParent = parent_ ? parent_->m_hWnd : nullptr;
    cs.lpszName = "";
    return CreateFromStruct(cs) != FALSE;
}

void CDialog::DestroyDialogWindow() {
    if (m_hWnd) DestroyWindow();
}

int CDialog::DoModal() {
    Trace("CDialog::DoModal(%u)", templateId_);
    template_ = FindDialogResource(templateId_);
    if (!template_) return -1;
    // Each run starts from fresh controls. The objects in items_ point at the old ones, so both
    // lists are cleared together, and pointers kept from an earlier run are no longer valid.
    controls_.clear();
    items_.clear();
    BuildControls(*template_, 0, 0);
    int result = RunBuilt();
    Trace("CDialog::DoModal(%u) = %d", templateId_, result);
    return result;
}

int CDialog::RunBuilt() {
    if (!CreateDialogWindow()) return -1;
    // The state is set before OnInitDialog, so an EndDialog called there is not overwritten: open_
    // is then false, the loop is skipped and its result is returned.
    result_ = 0;
    open_ = true;
    focus_ = 0;
    Opened(this);
    OnInitDialog();
    int result = open_ ? RunModal() : result_;
    Closed(this);
    DestroyDialogWindow();
    return result;
}

int CDialog::RunModal() {
    modal::RunDialog(*this);
    return result_;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed validation leaves the dialog open, with the focus on the control that was refused.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// The exchange runs in the order DoDataExchange makes its calls. When one fails, variables saved
// by the calls before it keep their new values and the later ones are not touched.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CException* e) {
        // A validation failed: its message was shown and the focus is on its control.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDialog::EndDialog(int result) {
    // Only records the end; the window is destroyed by RunBuilt or the sheet's DoModal after the
    // loop returns.
    result_ = result;
    open_ = false;
}

CWnd* CDialog::GetDlgItem(int id) {
    Control* c = Find(id);
    if (!c) return nullptr;
    // A second request for the same control returns the same object. The objects are held by
    // pointer, so those handed out stay put when the list grows.
    for (auto& item : items_)
        if (static_cast<CDialogItem*>(item.get())->Control() == c) return item.get();
    items_.push_back(ObjectFor(c->kind));
    static_cast<CDialogItem*>(items_.back().get())->Attach(c);
    return items_.back().get();
}

int CDialog::OnVKeyToItem(UINT, CListBox*, UINT) {
    return -1;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    // BN_CLICKED is 0, so the high word must be checked: a list's selection change with the same
    // id would otherwise count as a click.
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
    }
    if (message == WM_VKEYTOITEM) {
        // Here lParam carries the list's id, not a window handle. The list passed on is null when
        // the id is missing or belongs to another kind of control.
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(static_cast<int>(lParam)));
        return OnVKeyToItem(LOWORD(wParam), list, HIWORD(wParam));
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

std::string CDialog::Caption() const {
    return template_ ? template_->caption : std::string();
}

SIZE CDialog::ClientSize() const {
    if (!template_) return {0, 0};
    return {DuToPixelsX(template_->cx), DuToPixelsY(template_->cy)};
}

// The first control in template order wins, so among labels sharing the id -1 only the first can
// be found.
Control* CDialog::Find(int id) {
    for (auto& c : controls_)
        if (c->id == id) return c.get();
    return nullptr;
}

// The pointers are borrowed from controls_ and hold until the controls are built again or the
// dialog is destroyed.
std::vector<Control*> CDialog::Shown() {
    std::vector<Control*> out;
    for (auto& c : controls_)
        out.push_back(c.get());
    return out;
}

int CDialog::DefaultButton() {
    // Shown is virtual, so a sheet's search covers its own buttons and the active page. The kind
    // is checked as well, so the style on anything but a button has no effect.
    for (Control* c : Shown())
        if (c->kind == Kind::Button && (c->styles & kDefault)) return c->id;
    return IDOK;
}

void CDialog::Notify(const Control& c, WORD code) {
    CDialog* to = c.owner ? c.owner : this;
    // A page shown in a sheet gets no window from ShowPage, so its command goes straight to
    // WindowProc. Either way the handler has finished when Notify returns, and it may have ended
    // the dialog.
    if (to->m_hWnd)
        SendMessageA(to->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.id), code), 0);
    else
        to->WindowProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.id), code), 0);
}

}  // namespace host
