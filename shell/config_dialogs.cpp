#include "shell/config_dialogs.h"

#include "platform/sysinfo.h"
#include "shell/main_frame.h"

CQConfigDlg::CQConfigDlg(CWnd* parent) : CDialog(IDD_CONFIG, parent) {}

void CQConfigDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    QSettings& s = g_sysInfo.settings;
    int driver = s.DriverIndex, device = s.DeviceIndex, mode = s.VidMode, sound = s.SoundDriverIndex,
        format = s.TexFormat;
    DDX_Check(pDX, IDC_RUNGAME, m_bRunGame);
    DDX_LBIndex(pDX, IDC_2DDRIVER, driver);
    DDX_LBIndex(pDX, IDC_3DDRIVER, device);
    DDX_LBIndex(pDX, IDC_TEXFORMAT, format);
    DDX_LBIndex(pDX, IDC_VIDMODE, mode);
    DDX_LBIndex(pDX, IDC_SOUNDDRIVER, sound);
    if (pDX->m_bSaveAndValidate) {
        s.DriverIndex = driver;
        s.DeviceIndex = device;
        s.TexFormat = format;
        s.VidMode = mode;
        s.SoundDriverIndex = sound;
    }
}

// The general settings of the frame's command map.
void CQMainFrame::OnGeneralSettings() {
    Trace("OnGeneralSettings()");
}
