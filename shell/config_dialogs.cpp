/*
 * Shows the settings, drivers, modes and formats of g_sysInfo in a dialog and writes the user's
 * choices back. DoDataExchange serves both directions: it binds the controls, then calls LoadLists
 * to fill them or SaveChoices to store them. Choices are stored as row numbers, so the list boxes
 * must keep the order of g_sysInfo's vectors. Between the two, OnCommand refills the dependent
 * lists when another driver is selected. A second, smaller dialog only binds its controls and
 * reacts to one combo box.
 */
#include "shell/config_dialogs.h"

#include <cstdio>

#include "platform/sysinfo.h"
#include "shell/main_frame.h"
#include "shell/resources.h"

namespace {

// The check list's rows and the settings they show and set, in order.
struct OptionRow {
    const char* text;
    // A function that returns the setting's address, so that one table can cover fields of
    // settings as well as MultiTex, which lies directly in g_sysInfo.
    LONG* (*setting)();
};

const OptionRow kOptions[] = {
    {"Shadows", [] { return &g_sysInfo.settings.ShadowsOn; }},
    {"Dither", [] { return &g_sysInfo.settings.DitherOn; }},
    {"Bilinear Filtering", [] { return &g_sysInfo.settings.TexFilterOn; }},
    {"Mip Maps", [] { return &g_sysInfo.settings.MipMapsOn; }},
    {"Lighting", [] { return &g_sysInfo.settings.LightingOn; }},
    {"Light Maps", [] { return &g_sysInfo.settings.LightMapsOn; }},
    {"Fog", [] { return &g_sysInfo.settings.FogOn; }},
    {"Unit Line of Sight", [] { return &g_sysInfo.settings.UnitLineOfSight; }},
    {"Animate Liquids", [] { return &g_sysInfo.settings.AnimateLiquids; }},
    {"Multi Texture", [] { return &g_sysInfo.MultiTex; }},
};

// Slider positions 1, 2 and 3 stand for these texture details.
const LONG kDetails[] = {25, 50, 100};

template <typename T>
T* EntryOf(std::vector<T>& list, LONG index) {
    // Any index outside the list gives null, including the -1 of a list box without a selection,
    // so callers need only test the pointer. It points into the vector and is good only until the
    // vector changes.
    return index >= 0 && index < static_cast<LONG>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
}

void FillFormats(CListBox& list, const QDeviceInfo* device) {
    list.ResetContent();
    if (!device) return;
    char text[32];
    for (const QTexFormatInfo& f : device->texFormats) {
        TexFormatText(f, text, sizeof text);
        list.AddString(text);
    }
}

void FillDevicesAndModes(CListBox& devices, CListBox& modes, const QDriverInfo& driver) {
    devices.ResetContent();
    for (const QDeviceInfo& d : driver.devices)
        devices.AddString(d.description);
    modes.ResetContent();
    char text[48];
    for (const QModeInfo& m : driver.modes) {
        ModeText(m, text, sizeof text);
        modes.AddString(text);
    }
}

// A list without a selection keeps the previous choice while it names one of its rows, else 0.
LONG Chosen(const CListBox& list, LONG previous) {
    // With nothing selected, a previous choice of 3 is kept in a list of 5 rows but becomes 0 in a
    // list of 2.
    const int sel = list.GetCurSel();
    if (sel >= 0) return sel;
    return previous >= 0 && previous < list.GetCount() ? previous : 0;
}

}  // namespace

// The bit counts are joined in the order alpha, red, green, blue, as in 4444 or 1555, and alpha is
// left out when it has no bits, as in 565. The RGB flag is tested first, so a format that carries
// a palette flag as well is shown by its bit counts.
void TexFormatText(const QTexFormatInfo& f, char* out, size_t size) {
    const DWORD flags = f.pf.dwFlags;
    if (flags & DDPF_RGB) {
        if (f.alphaBits)
            std::snprintf(out, size, "%d%d%d%d", static_cast<int>(f.alphaBits), static_cast<int>(f.redBits),
                          static_cast<int>(f.greenBits), static_cast<int>(f.blueBits));
        else
            std::snprintf(out, size, "%d%d%d", static_cast<int>(f.redBits), static_cast<int>(f.greenBits),
                          static_cast<int>(f.blueBits));
    } else if (flags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) {
        std::snprintf(out, size, "%d bit PAL", (flags & DDPF_PALETTEINDEXED8) ? 8 : 4);
    } else {
        std::snprintf(out, size, "UNKNOWN");
    }
}

void ModeText(const QModeInfo& m, char* out, size_t size) {
    std::snprintf(out, size, "%d x %d x %d", static_cast<int>(m.width), static_cast<int>(m.height),
                  static_cast<int>(m.bpp));
}

CQConfigDlg::CQConfigDlg(CWnd* parent) : CDialog(IDD_CONFIG, parent) {}

CQConfigDlg::~CQConfigDlg() = default;

void CQConfigDlg::DoDataExchange(CDataExchange* pDX) {
    QSettings& s = g_sysInfo.settings;
    // Has to come before DDX_Slider, which moves the slider to m_sliderPos: a detail of 50 gives
    // position 2.
    if (!pDX->m_bSaveAndValidate) {
        // Any other detail leaves the position as it is.
        for (int i = 0; i < 3; ++i)
            if (s.TextureDetail == kDetails[i]) m_sliderPos = i + 1;
    }
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPTIONS, m_options);
    DDX_Control(pDX, IDC_TEXDETAIL, m_textureDetail);
    DDX_Control(pDX, IDC_TEXFORMAT, m_texFormats);
    DDX_Control(pDX, IDC_VIDMODE, m_vidModes);
    DDX_Control(pDX, IDC_SOUNDDRIVER, m_soundDrivers);
    DDX_Control(pDX, IDC_3DDRIVER, m_3dDrivers);
    DDX_Control(pDX, IDC_2DDRIVER, m_2dDrivers);
    DDX_Check(pDX, IDC_RUNGAME, m_bRunGame);
    DDX_Slider(pDX, IDC_TEXDETAIL, m_sliderPos);
    // Comes last because both helpers work on the controls bound above, and SaveChoices also needs
    // the m_sliderPos that DDX_Slider has just read.
    if (pDX->m_bSaveAndValidate)
        SaveChoices();
    else
        LoadLists();
}

void CQConfigDlg::LoadLists() {
    QSettings& s = g_sysInfo.settings;
    m_options.ResetContent();
    // Row i must show kOptions[i], because SaveChoices reads the checks back by the same index.
    // The 10 is the length of kOptions here and in SaveChoices, so a new option means changing
    // both loops.
    for (int i = 0; i < 10; ++i) {
        m_options.AddString(kOptions[i].text);
        m_options.SetCheck(i, *kOptions[i].setting() != 0 ? 1 : 0);
    }
    // The range comes after the position: the position set above is kept inside it.
    m_textureDetail.SetRange(1, 3, TRUE);

    m_2dDrivers.ResetContent();
    for (const QDriverInfo& d : g_sysInfo.drivers)
        m_2dDrivers.AddString(d.description);
    m_3dDrivers.ResetContent();
    m_texFormats.ResetContent();
    m_vidModes.ResetContent();
    // If the stored index names no driver, the device, mode and format lists stay empty.
    if (QDriverInfo* driver = EntryOf(g_sysInfo.drivers, s.DriverIndex)) {
        FillDevicesAndModes(m_3dDrivers, m_vidModes, *driver);
        // A driver without 3D devices shows no formats either.
        FillFormats(m_texFormats, EntryOf(driver->devices, s.DeviceIndex));
    }
    m_soundDrivers.ResetContent();
    for (const QSoundDriverInfo& d : g_sysInfo.soundDrivers)
        m_soundDrivers.AddString(d.description);

    // Selections are set only after the lists are filled, since ResetContent discards them. An
    // index without a row leaves its list unselected, a case that Chosen settles on saving.
    m_2dDrivers.SetCurSel(s.DriverIndex);
    m_3dDrivers.SetCurSel(s.DeviceIndex);
    m_vidModes.SetCurSel(s.VidMode);
    m_soundDrivers.SetCurSel(s.SoundDriverIndex);
    m_texFormats.SetCurSel(s.TexFormat);
}

void CQConfigDlg::SaveChoices() {
    QSettings& s = g_sysInfo.settings;
    s.DriverIndex = Chosen(m_2dDrivers, s.DriverIndex);
    s.DeviceIndex = Chosen(m_3dDrivers, s.DeviceIndex);
    s.TexFormat = Chosen(m_texFormats, s.TexFormat);
    s.VidMode = Chosen(m_vidModes, s.VidMode);
    s.SoundDriverIndex = Chosen(m_soundDrivers, s.SoundDriverIndex);
    // A position outside 1 to 3 keeps the stored detail; position 3 stores 100.
    if (m_sliderPos >= 1 && m_sliderPos <= 3) s.TextureDetail = kDetails[m_sliderPos - 1];
    for (int i = 0; i < 10; ++i)
        *kOptions[i].setting() = m_options.GetCheck(i);
}

// The old device, mode and format rows mean nothing under another driver, so each list starts
// again at row 0. Selecting a row from code sends no LBN_SELCHANGE, so the formats of device 0
// must be filled in here. The settings themselves stay unchanged until SaveChoices.
void CQConfigDlg::OnSelchange2DDriver() {
    QDriverInfo* driver = EntryOf(g_sysInfo.drivers, m_2dDrivers.GetCurSel());
    if (!driver) return;
    FillDevicesAndModes(m_3dDrivers, m_vidModes, *driver);
    FillFormats(m_texFormats, EntryOf(driver->devices, 0));
    m_3dDrivers.SetCurSel(0);
    m_vidModes.SetCurSel(0);
    m_texFormats.SetCurSel(0);
}

void CQConfigDlg::OnSelchange3DDriver() {
    // The driver is read from the list box and not from the settings, which still hold the earlier
    // choice while the dialog is open.
    QDriverInfo* driver = EntryOf(g_sysInfo.drivers, m_2dDrivers.GetCurSel());
    QDeviceInfo* device = driver ? EntryOf(driver->devices, m_3dDrivers.GetCurSel()) : nullptr;
    if (!device) return;
    FillFormats(m_texFormats, device);
    m_texFormats.SetCurSel(0);
}

BOOL CQConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // For a control's notification the high word holds the code and the low word the control's id.
    // Both are tested because the other list boxes can send the same code.
    if (HIWORD(wParam) == LBN_SELCHANGE && LOWORD(wParam) == IDC_2DDRIVER) {
        OnSelchange2DDriver();
        return TRUE;
    }
    if (HIWORD(wParam) == LBN_SELCHANGE && LOWORD(wParam) == IDC_3DDRIVER) {
        OnSelchange3DDriver();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CQConfigDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR) {
        SetCursor(LoadCursorA(AfxGetInstanceHandle(), IDC_GAMECURSOR));
        // TRUE marks the message as handled; passing it on would let the default handling replace
        // the game cursor.
        return TRUE;
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// The general settings dialog: it fills nothing and stores nothing.

CQSettingsDlg::CQSettingsDlg(CWnd* parent) : CDialog(IDD_SETTINGS, parent) {}

CQSettingsDlg::~CQSettingsDlg() = default;

void CQSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SETTINGS_3DDRIVER, m_3dDriver);
    DDX_Control(pDX, IDC_SETTINGS_VIDMODE, m_vidMode);
    DDX_Control(pDX, IDC_SETTINGS_VRAM, m_renderToVram);
}

BOOL CQSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == IDC_SETTINGS_3DDRIVER) {
        OnSelchange3DDriver();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The general settings of the frame's command map.
void CQMainFrame::OnGeneralSettings() {
    Trace("OnGeneralSettings()");
    CQSettingsDlg dlg(this);
    // The result is not needed, because this dialog has no choices to store.
    dlg.DoModal();
}
