#include "shell/config_dialogs.h"

#include "shell/main_frame.h"

CQConfigDlg::CQConfigDlg(CWnd* parent) : CDialog(IDD_CONFIG, parent) {}

void CQConfigDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_RUNGAME, m_bRunGame);
}

// The general settings of the frame's command map.
void CQMainFrame::OnGeneralSettings() {}
