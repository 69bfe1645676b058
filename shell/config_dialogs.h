// The configuration dialog of the "/CONFIG" switch: the hardware choices before the display goes
// full screen, and whether the game runs afterwards. It binds its "Run Game" box and the
// selections of its five device lists to the settings; the lists' texts, the option check list
// and the detail slider come with the dialog's drawing.
#pragma once

#include "host/api.h"

constexpr UINT IDD_CONFIG = 143;
constexpr int IDC_2DDRIVER = 1082;
constexpr int IDC_3DDRIVER = 1083;
constexpr int IDC_VIDMODE = 1084;
constexpr int IDC_SOUNDDRIVER = 1085;
constexpr int IDC_TEXFORMAT = 1087;
constexpr int IDC_RUNGAME = 1088;

class CQConfigDlg : public CDialog {
public:
    explicit CQConfigDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    int m_bRunGame = 0;
    int m_sliderPos = 0;
};
