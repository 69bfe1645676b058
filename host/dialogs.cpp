#include "host/dialogs.h"

#include <deque>

namespace host {

namespace {
std::deque<dialogs::Answer>& Answers() {
    static std::deque<dialogs::Answer> answers;
    return answers;
}
}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

int CDialog::DoModal() {
    Trace("CDialog::DoModal(%u)", templateId_);
    result_ = 0;
    if (!OnInitDialog()) return -1;
    dialogs::Answer answer{IDOK, {}, {}};
    if (!Answers().empty()) {
        answer = Answers().front();
        Answers().pop_front();
    }
    for (const auto& c : answer.checks)
        SetCheckState(c.first, c.second);
    for (const auto& c : answer.selections)
        SetSelection(c.first, c.second);
    if (answer.result == IDOK)
        OnOK();
    else
        OnCancel();
    Trace("CDialog::DoModal(%u) = %d", templateId_, result_);
    return result_;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

int CDialog::CheckState(int id) const {
    auto it = checks_.find(id);
    return it == checks_.end() ? 0 : it->second;
}

int CDialog::Selection(int id) const {
    auto it = selections_.find(id);
    return it == selections_.end() ? -1 : it->second;
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
    if (pDX->m_bSaveAndValidate)
        index = pDX->m_pDlgWnd->Selection(id);
    else
        pDX->m_pDlgWnd->SetSelection(id, index);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->CheckState(id);
    else
        pDX->m_pDlgWnd->SetCheckState(id, value ? 1 : 0);
}

namespace dialogs {

void QueueAnswer(const Answer& answer) {
    Answers().push_back(answer);
}

void ResetAnswers() {
    Answers().clear();
}

}  // namespace dialogs

}  // namespace host
