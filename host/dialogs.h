// The dialog model: modal dialogs on templates (host/dialog_template.h) with their controls,
// data exchange and validation, and property sheets of pages. Nothing here draws: the dialog
// view (host/dialogview.h) draws the open dialogs and turns a person's mouse and keys into the
// actions of namespace dialogs below, which tests (host/testkit) call as well.
//
// Selections, checks and positions set by the program send no notification; the same change by
// a person does (WM_COMMAND with the control's id and the code, to the dialog that owns it).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/dialog_template.h"

namespace host {

class CDialog;
class CPropertySheet;

// Notification codes (the high word of WM_COMMAND's wParam) and the messages of the controls.
constexpr WORD BN_CLICKED = 0;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CLBN_CHKCHANGE = 40;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_DELETE = 0x2E;

namespace dialogs {

struct Item {
    std::string text;
    DWORD_PTR data = 0;
    int check = 0;
};

// A control of a running dialog.
struct Control {
    int id = -1;
    Kind kind = Kind::Static;
    DWORD styles = 0;
    std::string text;  // statics, buttons, check boxes, edits (multi-line text keeps CR LF)
    RECT rect{};       // client pixels of the dialog that shows it
    UINT bitmap = 0;
    std::vector<Item> items;  // lists and combos
    int sel = -1;             // the selected row (-1: none)
    int caret = -1;           // the row last clicked or moved to
    int top = 0;              // the first row in view
    int check = 0;            // check boxes
    int limit = 0;            // edits: the most characters a person can type (0: no limit)
    int rangeMin = 0, rangeMax = 100, pos = 0;  // sliders
    bool enabled = true;
    CDialog* owner = nullptr;  // the dialog (or page) that gets its notifications
};

// Inserts a row: sorted controls put it after the rows of equal text (case-blind); the others
// at the end. Returns its index.
int AddItem(Control& c, const std::string& text);
// The row of an index, or null outside the list.
Item* ItemAt(Control& c, int index);

}  // namespace dialogs

// The controls' objects. Each refers to a control of a running dialog (DDX_Control, GetDlgItem);
// one that refers to none answers with failures and changes nothing.
class CDialogItem : public CWnd {
public:
    dialogs::Control* Control() const { return control_; }
    void Attach(dialogs::Control* control) { control_ = control; }
    int GetDlgCtrlID() const { return control_ ? control_->id : 0; }
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const { return control_ && control_->enabled; }
    void SetWindowText(const char* text);
    int GetWindowText(char* buf, int size) const;
    std::string GetWindowText() const { return control_ ? control_->text : std::string(); }

protected:
    dialogs::Control* control_ = nullptr;
};

class CStatic : public CDialogItem {};
class CButton : public CDialogItem {
public:
    void SetCheck(int state);
    int GetCheck() const { return control_ ? control_->check : 0; }
};
class CEdit : public CDialogItem {
public:
    // The most characters a person can type (0: no limit); text set by the program is not cut.
    void LimitText(int chars = 0);
};

// The rows that list boxes and combo boxes share.
class CRowControl : public CDialogItem {
public:
    void ResetContent();
    int AddString(const char* text);
    int DeleteString(UINT index);  // the count left, or LB_ERR
    int GetCount() const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;  // LB_ERR outside the list
    int GetCurSel() const;
    // An index outside the list clears the selection (and answers LB_ERR).
    int SetCurSel(int index);

protected:
    int TextOf(int index, char* buf) const;  // the length, or LB_ERR
    int TextOf(int index, std::string& text) const;
    int LengthOf(int index) const;
};

class CListBox : public CRowControl {
public:
    int GetText(int index, char* buf) const { return TextOf(index, buf); }
    int GetText(int index, std::string& text) const { return TextOf(index, text); }
    int GetTextLen(int index) const { return LengthOf(index); }
    int GetCaretIndex() const;
    int FindStringExact(int after, const char* text) const;
};

class CCheckListBox : public CListBox {
public:
    void SetCheck(int index, int state);
    int GetCheck(int index) const;
};

class CComboBox : public CRowControl {
public:
    int GetLBText(int index, char* buf) const { return TextOf(index, buf); }
    int GetLBText(int index, std::string& text) const { return TextOf(index, text); }
    int GetLBTextLen(int index) const { return LengthOf(index); }
};

class CSliderCtrl : public CDialogItem {
public:
    // The position is kept inside the range: SetRange moves it in, SetPos clamps.
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void SetPos(int pos);
    int GetPos() const { return control_ ? control_->pos : 0; }
    int GetRangeMin() const { return control_ ? control_->rangeMin : 0; }
    int GetRangeMax() const { return control_ ? control_->rangeMax : 0; }
};

// One run of the data exchange, loading (m_bSaveAndValidate FALSE) or saving.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The control that a following validation refers to.
    dialogs::Control* PrepareCtrl(int id);
    dialogs::Control* PrepareEditCtrl(int id);
    // Puts the focus on the last control and ends the exchange: throws the framework exception,
    // which UpdateData catches. The message was shown before.
    [[noreturn]] void Fail();
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog in its own modal loop; IDOK, IDCANCEL or the value given to EndDialog
    // (-1 when the template is missing).
    virtual int DoModal();
    // Runs the loading exchange.
    virtual BOOL OnInitDialog();
    // The saving exchange, then EndDialog(IDOK) unless it failed.
    virtual void OnOK();
    // EndDialog(IDCANCEL) with no exchange.
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    // Runs the exchange; FALSE when a validation failed (its message has been shown).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result);
    // The object of a control (owned by the dialog), or null for an id it does not have.
    CWnd* GetDlgItem(int id);
    // The keys of a keyboard-input list: -1 lets the list handle the key.
    virtual int OnVKeyToItem(UINT key, CListBox* list, UINT index);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // WM_SETCURSOR sets the arrow; WM_VKEYTOITEM goes to OnVKeyToItem.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT TemplateId() const { return templateId_; }
    CWnd* GetParent() const { return parent_; }

    // The host's view of the running dialog.
    bool IsOpen() const { return open_; }
    int Result() const { return result_; }
    virtual std::string Caption() const;
    // The client area in pixels.
    virtual SIZE ClientSize() const;
    // The control of an id among the controls shown now, or null.
    virtual dialogs::Control* Find(int id);
    // Every control shown now, in template order.
    virtual std::vector<dialogs::Control*> Shown();
    int Focus() const { return focus_; }
    void SetFocusTo(int id) { focus_ = id; }
    // The button that Enter presses (IDOK unless a template names another).
    int DefaultButton();
    // How the quit request ends the dialog: as Cancel (a message box: as OK).
    virtual int QuitAnswer() const { return IDCANCEL; }
    // A person's action on a control: sends the notification to the control's dialog.
    void Notify(const dialogs::Control& c, WORD code);

protected:
    // Builds the controls of a template into `controls_`, offset by (dx, dy) pixels.
    void BuildControls(const dialogs::DialogTemplate& t, int dx, int dy);
    // Creates the dialog's window (not shown by the host; the view draws it).
    bool CreateDialogWindow();
    void DestroyDialogWindow();
    // Runs the modal loop on an open dialog; its result.
    int RunModal();
    // Opens the dialog on the controls built, runs it and closes it; its result.
    int RunBuilt();

    UINT templateId_;
    CWnd* parent_;
    const dialogs::DialogTemplate* template_ = nullptr;
    std::vector<std::unique_ptr<dialogs::Control>> controls_;
    std::vector<std::unique_ptr<CWnd>> items_;  // the objects GetDlgItem handed out
    bool open_ = false;
    int result_ = 0;
    int focus_ = 0;
};

// Binds a control object to its control.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Check boxes (0 or 1).
void DDX_Check(CDataExchange* pDX, int id, int& value);
// The selected row of a list box or combo box (-1: no selection, both ways).
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
// A combo's text: loading selects the first item that begins with the text (case-blind);
// saving reads the selected item's text (empty with no selection).
void DDX_CBString(CDataExchange* pDX, int id, std::string& value);
void DDX_Slider(CDataExchange* pDX, int id, int& value);
// Edits: integers ("%d", read as an optional sign and digits with blanks around), floats ("%.6g",
// six significant digits), texts (a string, or a buffer of maxLen bytes with its terminator).
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, char* value, int maxLen);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
// Loading limits the last edit to `chars`; saving refuses a longer text.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int chars);
void DDV_MaxChars(CDataExchange* pDX, const char* value, int chars);

// ---------------------------------------------------------------------------------------------
// Property sheets

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId = 0, UINT captionId = 0);
    // Marks the page changed, which enables the sheet's Apply button.
    void SetModified(BOOL changed = TRUE);
    // The page is being shown: the loading exchange at its first showing only.
    virtual BOOL OnSetActive();
    // The page is being left: the saving exchange; FALSE keeps the page.
    virtual BOOL OnKillActive();
    // The sheet ended with OK (every page shown), or Apply was pressed.
    void OnOK() override;
    void OnCancel() override;
    virtual BOOL OnApply();

    std::string Caption() const override;
    bool WasShown() const { return shown_; }
    bool Modified() const { return modified_; }
    CPropertySheet* GetParentSheet() const { return sheet_; }

private:
    friend class CPropertySheet;
    CPropertySheet* sheet_ = nullptr;
    bool shown_ = false;
    bool modified_ = false;
};

class CPropertySheet : public CDialog {
public:
    explicit CPropertySheet(const char* caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const { return GetPage(active_); }
    int GetActiveIndex() const { return active_; }
    // Leaves the active page (its saving exchange) and shows another; FALSE when the page
    // being left refused.
    BOOL SetActivePage(int index);
    void SetTitle(const char* title) { title_ = title ? title : ""; }
    int DoModal() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    std::string Caption() const override { return title_; }
    SIZE ClientSize() const override { return size_; }
    dialogs::Control* Find(int id) override;
    std::vector<dialogs::Control*> Shown() override;
    // The tabs in pixels of the client area, in page order.
    const std::vector<RECT>& TabRects() const { return tabs_; }
    bool ApplyEnabled();
    // The page area in client pixels.
    RECT PageRect() const { return pageRect_; }

private:
    void Layout();
    void ShowPage(int index);
    void OnSheetOK();
    void OnApplyNow();

    std::string title_;
    std::vector<CPropertyPage*> pages_;
    int active_ = 0;
    int startPage_ = 0;
    SIZE size_{0, 0};
    RECT pageRect_{};
    std::vector<RECT> tabs_;
};

namespace dialogs {

// The dialogs running now, the first opened first; the last is the one that takes input.
const std::vector<CDialog*>& OpenDialogs();
CDialog* Topmost();
// The modal loops enter and leave a dialog here.
void Opened(CDialog* d);
void Closed(CDialog* d);

// A person's actions on a running dialog, each running what the same action by a person runs.
// False when the dialog has no such control or row (nothing happens then).
bool Select(CDialog& d, int id, int row);
bool DoubleClick(CDialog& d, int id, int row);
// A check box (row -1) or a row of a check list.
bool Check(CDialog& d, int id, int row, int state);
// Replaces an edit's text as typing would: it stops at the edit's limit.
bool Type(CDialog& d, int id, const std::string& text);
bool MoveSlider(CDialog& d, int id, int pos);
bool FocusOn(CDialog& d, int id);
// A key in the focused control: Enter presses the default button (a new line in a multi-line
// edit), Escape presses Cancel, Up and Down move a list's selection, Home and End move a slider
// to its ends, and a keyboard-input list sends key-to-item.
bool PressKey(CDialog& d, int vk);
bool SwitchTab(CDialog& d, int index);
// A click on a button.
bool Press(CDialog& d, int id);
// Lets the modal loop run for a time (fake time under the null host).
void Wait(CDialog& d, DWORD ms);

// A message box as the model holds it: a small dialog of a text and its buttons.
int RunMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// The test harness's drivers of dialogs: asked first when a dialog opens under the null host;
// true when it drove the dialog.
using Handler = std::function<bool(CDialog&)>;
void SetHandlerHook(Handler hook);

// Text widths in pixels of the dialogs' font (for layouts that follow their texts).
int TextWidth(const std::string& text);

}  // namespace dialogs

}  // namespace host
