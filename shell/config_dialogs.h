// The configuration dialog of the "/CONFIG" switch: the hardware and render choices before the
// display goes full screen. So far it holds its "Run Game" box; the device lists follow.
#pragma once

#include "host/api.h"

constexpr UINT IDD_CONFIG = 143;
constexpr int IDC_RUNGAME = 1088;

class CQConfigDlg : public CDialog {
public:
    explicit CQConfigDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    int m_bRunGame = 0;
    int m_sliderPos = 0;
};
