// The dialog model: a modal dialog object with its data exchange. No dialog is drawn yet; a
// modal dialog takes the answer that the host queued for it (tests queue answers and check-box
// states), else it is closed with OK as it was filled.
#pragma once

#include <map>
#include <vector>

#include "host/app.h"

namespace host {

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Runs the dialog: the loading exchange, the queued answer (IDOK or IDCANCEL), and for IDOK
    // the saving exchange. Returns the answer.
    virtual int DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result) { result_ = result; }

    UINT TemplateId() const { return templateId_; }
    // The window that owns the dialog while it runs.
    CWnd* GetParent() const { return parent_; }
    // The state of a check box control (0 or 1).
    int CheckState(int id) const;
    void SetCheckState(int id, int state) { checks_[id] = state; }
    // The selected row of a list control (-1: none).
    int Selection(int id) const;
    void SetSelection(int id, int row) { selections_[id] = row; }

private:
    UINT templateId_;
    CWnd* parent_;
    int result_ = 0;
    std::map<int, int> checks_;
    std::map<int, int> selections_;
};

// Binds a check box to a value.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// Binds the selected row of a list box to an index (-1: no selection).
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);

namespace dialogs {

struct Answer {
    int result;                                   // IDOK or IDCANCEL
    std::vector<std::pair<int, int>> checks;      // check boxes set before the dialog closes
    std::vector<std::pair<int, int>> selections;  // list rows selected before it closes
};

// The answer the next modal dialog gives (answers are taken in order).
void QueueAnswer(const Answer& answer);
void ResetAnswers();

}  // namespace dialogs

}  // namespace host
