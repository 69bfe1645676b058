// The configuration dialog of the "/CONFIG" switch: the hardware choices before the display goes
// full screen, the ten render options, the texture detail, and whether the game runs
// afterwards. Also the older general settings dialog, which nothing the player can do opens.
#pragma once

#include "host/api.h"

constexpr UINT IDD_CONFIG = 143;
constexpr UINT IDB_CONFIG = 144;  // the picture of the configuration dialog
constexpr int IDC_2DDRIVER = 1082;
constexpr int IDC_3DDRIVER = 1083;
constexpr int IDC_VIDMODE = 1084;
constexpr int IDC_SOUNDDRIVER = 1085;
constexpr int IDC_TEXFORMAT = 1087;
constexpr int IDC_RUNGAME = 1088;
constexpr int IDC_TEXDETAIL = 1099;
constexpr int IDC_OPTIONS = 1112;

constexpr UINT IDD_SETTINGS = 130;
constexpr int IDC_SETTINGS_3DDRIVER = 1000;
constexpr int IDC_SETTINGS_VIDMODE = 1001;
constexpr int IDC_SETTINGS_VRAM = 1002;

struct QTexFormatInfo;
struct QModeInfo;

class CQConfigDlg : public CDialog {
public:
    explicit CQConfigDlg(CWnd* parent = nullptr);
    ~CQConfigDlg() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The cursor over the dialog is the game's.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // List 1082 changed: the 3D drivers, video modes and texture formats of the chosen driver.
    void OnSelchange2DDriver();
    // List 1083 changed: the texture formats of the chosen device.
    void OnSelchange3DDriver();

    CCheckListBox m_options;
    CSliderCtrl m_textureDetail;
    CListBox m_texFormats;
    CListBox m_vidModes;
    CListBox m_soundDrivers;
    CListBox m_3dDrivers;
    CListBox m_2dDrivers;
    int m_bRunGame = 0;
    int m_sliderPos = 0;

private:
    void LoadLists();
    void SaveChoices();
};

// The texts of the lists: "565" or "1555" (alpha first when it has alpha bits), "8 bit PAL",
// "UNKNOWN"; "800 x 600 x 16".
void TexFormatText(const QTexFormatInfo& format, char* out, size_t size);
void ModeText(const QModeInfo& mode, char* out, size_t size);

class CQSettingsDlg : public CDialog {
public:
    explicit CQSettingsDlg(CWnd* parent = nullptr);
    ~CQSettingsDlg() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSelchange3DDriver() {}

    CComboBox m_3dDriver;
    CComboBox m_vidMode;
    CButton m_renderToVram;
};

// The dialogs' templates and the configuration dialog's picture, for the game's resources.
void RegisterConfigDialogs();
