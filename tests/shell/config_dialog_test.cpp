// The configuration dialog and the general settings dialog, driven through the testkit's dialog
// handlers on machines described by data, with the real system information.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/console.h"
#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/sysinfo.h"
#include "shell/app.h"
#include "shell/config_dialogs.h"
#include "shell/main_frame.h"
#include "shell/resources.h"

using host::testkit::DialogDriver;
using host::testkit::Harness;
using host::testkit::OnDialog;
using V = std::vector<std::string>;

namespace {

// The tests share one order: describe the machine, call Analyse, overwrite fields of
// g_sysInfo.settings, then call Show. The handler given to Show works on the open dialog and ends
// it with OK or Cancel; what OK stored is read from g_sysInfo after Show returns. Settings written
// before Analyse would be replaced by the loaded ones.
struct ConfigTest : ::testing::Test {
    Harness h;

    void SetUp() override {
        RegisterGameResources();
        h.Install("KDF MRXDEMO\nINTRO MRXDEMO intro * ~The Intro\n");
    }

    // The analysis of the machine as described now, and the settings of the profile.
    void Analyse() {
        // A driver pushed into the machine's description counts only if it is there before this
        // analysis. ASSERT_EQ leaves only this helper on a failure: LoadSettings is skipped, but
        // the calling test goes on.
        g_sysInfo.Reset();
        ASSERT_EQ(g_sysInfo.Analyse(), 0);
        g_sysInfo.LoadSettings();
    }

    // Runs the dialog with a handler; its result.
    static int Show(std::function<void(DialogDriver&)> handler, int runGame = 1) {
        // The handler has to be registered before DoModal, which returns only once the dialog has
        // ended, so each handler must finish with OK or Cancel.
        OnDialog(IDD_CONFIG, std::move(handler));
        CQConfigDlg dlg;
        dlg.m_bRunGame = runGame;
        return dlg.DoModal();
    }

    // A board with one device, two modes and one texture format. Its lists are short and carry
    // their own texts, so a list refilled from it can't be mistaken for one of the standard
    // driver's.
    static host::machine::DisplayDriver SecondBoard() {
        host::machine::DisplayDriver d = host::machine::StandardDisplayDriver();
        d.primary = false;
        d.guid = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
        d.description = "Second Board";
        d.name = "second";
        d.modes = {{640, 480, 16, {}}, {800, 600, 16, {}}};
        host::machine::Device3D dev = host::machine::StandardEmulationDevice();
        dev.description = "Board Renderer";
        dev.textureFormats = {host::MakeRgbPixelFormat(host::kFormat555)};
        d.devices = {dev};
        return d;
    }
};

}  // namespace

TEST_F(ConfigTest, TheConstructorLeavesRunGameAndTheSliderAtZero) {
    CQConfigDlg dlg;
    EXPECT_EQ(dlg.m_bRunGame, 0);
    // The zero matters beyond construction: it lies outside the slider's range of 1 to 3 and
    // stands for a texture detail that matches no position.
    EXPECT_EQ(dlg.m_sliderPos, 0);
    EXPECT_EQ(dlg.TemplateId(), 143u);
}

// Loading and saving are inverse only for 100, 50 and 25. A detail of 30 is shown at position 1
// and stored as 25, so pressing OK without touching the slider still changes such a setting.
TEST_F(ConfigTest, TheSliderFollowsTheTextureDetailBeforeItsRangeIsSet) {
    Analyse();
    struct Case {
        LONG detail;
        int pos;
        LONG saved;
    };
    // Another detail leaves the position at 0, which the range 1 to 3 then moves to 1.
    const Case cases[] = {{100, 3, 100}, {50, 2, 50}, {25, 1, 25}, {30, 1, 25}, {0, 1, 25}};
    for (const Case& c : cases) {
        g_sysInfo.settings.TextureDetail = c.detail;
        Show([&c](DialogDriver& d) {
            EXPECT_EQ(d.SliderPos(IDC_TEXDETAIL), c.pos) << c.detail;
            EXPECT_EQ(d.SliderRange(IDC_TEXDETAIL), (std::pair<int, int>{1, 3}));
            d.OK();
        });
        EXPECT_EQ(g_sysInfo.settings.TextureDetail, c.saved) << c.detail;
        // The handler of this pass holds a reference to its own case, so it is dropped before the
        // next pass registers another for the same template.
        host::testkit::ResetDialogHandlers();
    }
}

TEST_F(ConfigTest, LoadingFillsTheListsAndSelectsTheSettingsWithoutNotifying) {
    Analyse();
    // Device, format and mode all get rows other than 0, so a list that fell back to its first row
    // would be noticed. TexFormat counts within the formats of device 1, which is why the expected
    // formats below come from devices[1].
    g_sysInfo.settings.DeviceIndex = 1;
    g_sysInfo.settings.TexFormat = 2;
    g_sysInfo.settings.VidMode = 3;
    g_sysInfo.settings.FogOn = 0;
    const QDriverInfo& driver = g_sysInfo.drivers[0];
    Show([&](DialogDriver& d) {
        EXPECT_EQ(d.Items(IDC_2DDRIVER), V{driver.description});
        V devices, modes, formats;
        for (const auto& dev : driver.devices)
            devices.push_back(dev.description);
        char text[48];
        for (const auto& m : driver.modes) {
            // The expected rows go through the same formatting function as the dialog's, so they
            // fit whatever modes the machine has. The literal "640 x 480 x 16" below keeps a
            // mistake in that function from passing on both sides.
            ModeText(m, text, sizeof text);
            modes.push_back(text);
        }
        for (const auto& f : driver.devices[1].texFormats) {
            TexFormatText(f, text, sizeof text);
            formats.push_back(text);
        }
        EXPECT_EQ(d.Items(IDC_3DDRIVER), devices);
        EXPECT_EQ(d.Items(IDC_VIDMODE), modes);
        EXPECT_EQ(d.Items(IDC_TEXFORMAT), formats);
        EXPECT_EQ(d.Items(IDC_VIDMODE)[0], "640 x 480 x 16");
        EXPECT_EQ(d.Items(IDC_SOUNDDRIVER), V{g_sysInfo.soundDrivers[0].description});
        // A notification of the 2D list would have put the device and format rows back to 0.
        EXPECT_EQ(d.Selection(IDC_2DDRIVER), 0);
        EXPECT_EQ(d.Selection(IDC_3DDRIVER), 1);
        EXPECT_EQ(d.Selection(IDC_TEXFORMAT), 2);
        EXPECT_EQ(d.Selection(IDC_VIDMODE), 3);
        EXPECT_EQ(d.Selection(IDC_SOUNDDRIVER), 0);
        EXPECT_EQ(d.Items(IDC_OPTIONS), (V{"Shadows", "Dither", "Bilinear Filtering", "Mip Maps", "Lighting",
                                           "Light Maps", "Fog", "Unit Line of Sight", "Animate Liquids",
                                           "Multi Texture"}));
        // The values stand in the order of the texts above: row 6, Fog, is off because FogOn was
        // cleared before the dialog opened.
        EXPECT_EQ(d.Checks(IDC_OPTIONS), (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 0, 1, 1}));
        EXPECT_EQ(d.Checked(IDC_RUNGAME), 1);
        // Loading again still shows ten rows.
        d.Dialog().UpdateData(FALSE);
        // Loading must empty the list before filling it; rows merely appended would make 20 here.
        EXPECT_EQ(d.Items(IDC_OPTIONS).size(), 10u);
        d.Cancel();
    });
}

// The alpha digit leads the text when the format has alpha pixels, as in "1555", and is left out
// rather than written as 0, as in "565". The last two cases have no bit counts at all, so their
// texts can come only from the flags.
TEST_F(ConfigTest, TheTextsOfFormatsAndModes) {
    struct Case {
        DWORD flags;
        LONG a, r, g, b;
        const char* text;
    };
    const Case cases[] = {
        {DDPF_RGB, 0, 5, 6, 5, "565"},
        {DDPF_RGB | DDPF_ALPHAPIXELS, 1, 5, 5, 5, "1555"},
        {DDPF_PALETTEINDEXED8, 0, 0, 0, 0, "8 bit PAL"},
        {DDPF_YUV, 0, 0, 0, 0, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        QTexFormatInfo f{};
        f.pf.dwFlags = c.flags;
        f.alphaBits = c.a;
        f.redBits = c.r;
        f.greenBits = c.g;
        f.blueBits = c.b;
        char text[32];
        TexFormatText(f, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    QModeInfo m{800, 600, 16, {}};
    char text[32];
    ModeText(m, text, sizeof text);
    EXPECT_STREQ(text, "800 x 600 x 16");
}

TEST_F(ConfigTest, AnotherDriverRefillsItsListsAndSelectsTheirFirstRows) {
    // With two drivers the board comes first.
    host::machine::Display().drivers.push_back(SecondBoard());
    Analyse();
    // The start is on the standard driver with no list at its first row, so each 0 expected later
    // must come from the change of driver. Mode 2 would not even exist on the board, which has
    // only modes 0 and 1.
    g_sysInfo.settings.DriverIndex = 1;
    g_sysInfo.settings.DeviceIndex = 1;
    g_sysInfo.settings.VidMode = 2;
    g_sysInfo.settings.TexFormat = 1;
    Show([](DialogDriver& d) {
        ASSERT_EQ(d.Items(IDC_2DDRIVER), (V{"Second Board", g_sysInfo.drivers[1].description}));
        EXPECT_EQ(d.Selection(IDC_3DDRIVER), 1);
        // Selecting through the driver notifies the dialog as a user's click would, unlike the
        // selections made while loading. One change of the 2D driver has to refill devices, modes
        // and formats, since all three belong to the driver.
        d.Select(IDC_2DDRIVER, 0);
        EXPECT_EQ(d.Items(IDC_3DDRIVER), V{"Board Renderer"});
        EXPECT_EQ(d.Items(IDC_VIDMODE), (V{"640 x 480 x 16", "800 x 600 x 16"}));
        EXPECT_EQ(d.Items(IDC_TEXFORMAT), V{"555"});
        EXPECT_EQ(d.Selection(IDC_3DDRIVER), 0);
        EXPECT_EQ(d.Selection(IDC_VIDMODE), 0);
        EXPECT_EQ(d.Selection(IDC_TEXFORMAT), 0);
        d.OK();
    });
    EXPECT_EQ(g_sysInfo.settings.DriverIndex, 0);
    EXPECT_EQ(g_sysInfo.settings.DeviceIndex, 0);
    EXPECT_EQ(g_sysInfo.settings.VidMode, 0);
    EXPECT_EQ(g_sysInfo.settings.TexFormat, 0);
}

TEST_F(ConfigTest, AnotherDeviceRefillsTheFormatsAndTheHandlersNeedSelections) {
    Analyse();
    Show([](DialogDriver& d) {
        auto& dlg = static_cast<CQConfigDlg&>(d.Dialog());
        const size_t formats0 = g_sysInfo.drivers[0].devices[0].texFormats.size();
        const size_t formats1 = g_sysInfo.drivers[0].devices[1].texFormats.size();
        // The format row is moved off 0 first, so that the 0 expected after the change of device
        // shows a real reset.
        d.Select(IDC_TEXFORMAT, 1);
        d.Select(IDC_3DDRIVER, 1);
        EXPECT_EQ(d.Items(IDC_TEXFORMAT).size(), formats1);
        EXPECT_EQ(d.Selection(IDC_TEXFORMAT), 0);
        // Without a selection the handlers change nothing.
        dlg.m_3dDrivers.SetCurSel(-1);
        // SetCurSel on a list box sends no selection message, so the handlers are called directly
        // here.
        dlg.OnSelchange3DDriver();
        EXPECT_EQ(d.Items(IDC_TEXFORMAT).size(), formats1);
        dlg.m_3dDrivers.SetCurSel(0);
        // The formats are found through both the driver's row and the device's row, so either one
        // missing must stop the refill. Device row 0 is selected now, yet the list must keep the
        // number of formats of device 1.
        dlg.m_2dDrivers.SetCurSel(-1);
        dlg.OnSelchange3DDriver();
        dlg.OnSelchange2DDriver();
        EXPECT_EQ(d.Items(IDC_TEXFORMAT).size(), formats1);
        EXPECT_EQ(d.Selection(IDC_3DDRIVER), 0);
        (void)formats0;
        d.Cancel();
    });
}

TEST_F(ConfigTest, SavingWritesTheRowsTheSliderAndTheOptionsThenTheProfile) {
    Analyse();
    g_sysInfo.settings.TextureDetail = 50;
    Show([](DialogDriver& d) {
        d.Select(IDC_VIDMODE, 1);
        d.Select(IDC_TEXFORMAT, 3);
        // Position 3 is stored as a detail of 100, replacing the 50 set above.
        d.Slide(IDC_TEXDETAIL, 3);
        d.CheckRow(IDC_OPTIONS, 0, 1);  // Shadows
        d.CheckRow(IDC_OPTIONS, 6, 0);  // Fog
        d.CheckRow(IDC_OPTIONS, 9, 0);  // Multi Texture, last
        d.OK();
    });
    const QSettings& s = g_sysInfo.settings;
    EXPECT_EQ(s.VidMode, 1);
    EXPECT_EQ(s.TexFormat, 3);
    EXPECT_EQ(s.TextureDetail, 100);
    EXPECT_EQ(s.ShadowsOn, 1);
    EXPECT_EQ(s.FogOn, 0);
    // Multi Texture is kept in g_sysInfo itself, not in QSettings like the shadows and the fog.
    EXPECT_EQ(g_sysInfo.MultiTex, 0);
    // Dither's row was not touched, so it must come back from the list with the value it was
    // loaded with.
    EXPECT_EQ(s.DitherOn, 1);
}

TEST_F(ConfigTest, AListWithoutASelectionKeepsAValidPreviousChoice) {
    Analyse();
    g_sysInfo.settings.VidMode = 2;
    // No list can have a row 99 here, while mode 2 exists. With both selections removed before OK,
    // the valid index survives as it was and the invalid one becomes 0.
    g_sysInfo.settings.TexFormat = 99;
    Show([](DialogDriver& d) {
        auto& dlg = static_cast<CQConfigDlg&>(d.Dialog());
        dlg.m_vidModes.SetCurSel(-1);
        dlg.m_texFormats.SetCurSel(-1);
        d.OK();
    });
    EXPECT_EQ(g_sysInfo.settings.VidMode, 2);
    EXPECT_EQ(g_sysInfo.settings.TexFormat, 0);
}

TEST_F(ConfigTest, ADriverWithoutDevicesShowsEmptyDeviceAndFormatLists) {
    host::machine::DisplayDriver bare = SecondBoard();
    bare.devices.clear();
    host::machine::Display().drivers.push_back(bare);
    Analyse();
    g_sysInfo.settings.DriverIndex = 0;  // the board, first of two
    Show([](DialogDriver& d) {
        EXPECT_TRUE(d.Items(IDC_3DDRIVER).empty());
        // The formats belong to a device, so a driver without devices empties this list as well,
        // although the board's modes are still there.
        EXPECT_TRUE(d.Items(IDC_TEXFORMAT).empty());
        EXPECT_EQ(d.Selection(IDC_3DDRIVER), -1);
        EXPECT_EQ(d.Selection(IDC_TEXFORMAT), -1);
        // Going to the other driver and back shows that the change handler also empties lists that
        // were filled, not only that an opening dialog can start with empty ones.
        d.Select(IDC_2DDRIVER, 1);
        EXPECT_FALSE(d.Items(IDC_3DDRIVER).empty());
        d.Select(IDC_2DDRIVER, 0);
        EXPECT_TRUE(d.Items(IDC_3DDRIVER).empty());
        EXPECT_TRUE(d.Items(IDC_TEXFORMAT).empty());
        EXPECT_EQ(d.Selection(IDC_TEXFORMAT), -1);
        d.OK();
    });
    // An empty device list leaves no current device, so the start-up ends with "NO DEVICE".
    g_sysInfo.SaveSettings();
    EXPECT_EQ(g_sysInfo.pCurDevice, nullptr);
}

TEST_F(ConfigTest, TheCursorOverTheDialogIsTheGames) {
    Analyse();
    Show([](DialogDriver& d) {
        // The cursor is cleared first, so the game's cursor can only have been set by the message.
        // The TRUE it returns tells Windows that the cursor is dealt with.
        host::SetCursor(nullptr);
        EXPECT_EQ(host::SendMessageA(d.Dialog().m_hWnd, WM_SETCURSOR, 0, 1), TRUE);
        EXPECT_EQ(host::GetCursor(), host::LoadCursorA(host::AfxGetInstanceHandle(), IDC_GAMECURSOR));
        d.Cancel();
    });
}

TEST_F(ConfigTest, TheGeneralSettingsDialogShowsItsControlsAndStoresNothing) {
    CQMainFrame* frame = new CQMainFrame;
    const QSettings before = g_sysInfo.settings;
    g_bEditorSheetOpen = 1;
    OnDialog(IDD_SETTINGS, [](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), "D-Idozed General Settings");
        EXPECT_TRUE(d.Items(IDC_SETTINGS_3DDRIVER).empty());
        EXPECT_TRUE(d.Items(IDC_SETTINGS_VIDMODE).empty());
        EXPECT_EQ(d.Text(IDC_SETTINGS_VRAM), "Render To VRAM");
        EXPECT_TRUE(d.Has(IDOK));
        EXPECT_TRUE(d.Has(IDCANCEL));
        // The list is empty, so it needs a row before one can be selected and the handler reached.
        static_cast<CQSettingsDlg&>(d.Dialog()).m_3dDriver.AddString("x");
        d.Select(IDC_SETTINGS_3DDRIVER, 0);  // the empty handler
        d.OK();
    });
    // The dialog is modal and SendMessage waits for it, so its entry is already in the log when
    // this call returns.
    host::SendMessageA(frame->m_hWnd, WM_COMMAND, ID_GENERAL_SETTINGS, 0);
    // The flag is global and outlives the test, so it is put back to 0.
    g_bEditorSheetOpen = 0;
    ASSERT_EQ(host::testkit::DialogLog().size(), 1u);
    EXPECT_EQ(host::testkit::DialogLog()[0].templateId, IDD_SETTINGS);
    EXPECT_EQ(host::testkit::DialogLog()[0].result, IDOK);
    EXPECT_EQ(std::memcmp(&before, &g_sysInfo.settings, sizeof before), 0);
    delete frame;
}

namespace {

constexpr uint32_t kBlackPixel = 0xFF000000u;
constexpr uint32_t kWhitePixel = 0xFFFFFFFFu;
// The caption bar has this colour too, not only the selected rows.
constexpr uint32_t kSelectedPixel = 0xFF000080u;
constexpr uint32_t kFacePixel = 0xFFC0C0C0u;

}  // namespace

TEST_F(ConfigTest, TheViewLaysTheDialogOutByItsTemplate) {
    Analyse();
    // A detail of 50 is slider position 2, the middle of 1 to 3, and mode 1 is the second row; the
    // pixel checks below count on both.
    g_sysInfo.settings.TextureDetail = 50;
    g_sysInfo.settings.VidMode = 1;
    Show([](DialogDriver& d) {
        host::dialogview::Picture p = host::testkit::RenderDialogs();
        ASSERT_EQ(p.width, 423);
        ASSERT_EQ(p.height, 469);
        // Client pixel (x, y) is picture pixel (x, y + 20).
        auto at = [&](int x, int y) { return p.At(x, y + 20); };
        // List 1084 at (7, 140, 125 x 40) dialog units covers client (11, 228) to (198, 293).
        const RECT r = d.Control(IDC_VIDMODE).rect;
        EXPECT_EQ(r.left, 11);
        EXPECT_EQ(r.top, 228);
        EXPECT_EQ(r.right, 198);
        EXPECT_EQ(r.bottom, 293);
        // Right and bottom lie just outside the control, so (197, 292) is its last border pixel,
        // while x 10 and y 293 already show the dialog's face.
        EXPECT_EQ(at(11, 228), kBlackPixel);
        EXPECT_EQ(at(197, 292), kBlackPixel);
        EXPECT_EQ(at(10, 228), kFacePixel);
        EXPECT_EQ(at(11, 293), kFacePixel);
        // Rows of 13 pixels inside the border: row 1 ("800 x 600 x 16") is the selected one.
        EXPECT_EQ(at(100, 229 + 13), kSelectedPixel);
        EXPECT_EQ(at(100, 229 + 25), kSelectedPixel);
        EXPECT_EQ(at(100, 229 + 12), kWhitePixel);
        EXPECT_EQ(at(100, 229 + 26), kWhitePixel);
        // The option list: check squares in the first 13 pixels of each row; "Shadows" (row 0)
        // unchecked, "Dither" (row 1) checked; the tick's lowest pixel is at (5, 9) of its square.
        const RECT o = d.Control(IDC_OPTIONS).rect;
        EXPECT_EQ(o.left, 209);
        EXPECT_EQ(o.top, 153);
        EXPECT_EQ(at(o.left + 1 + 5, o.top + 1 + 9), kWhitePixel);
        EXPECT_EQ(at(o.left + 1 + 5, o.top + 1 + 13 + 9), kBlackPixel);
        // The slider at its middle: the thumb stands over the channel's centre.
        const RECT s = d.Control(IDC_TEXDETAIL).rect;
        // The 12 pixels on either side cancel out: for a slider from 203 to 413 this gives 308.
        const LONG mid = (s.left + 12 + s.right - 12) / 2;
        EXPECT_EQ(at(mid, s.top + 10), kFacePixel);  // the thumb covers the black channel
        EXPECT_EQ(at(s.left + 30, s.top + 10), kBlackPixel);
        // "Run Game" checked.
        const RECT rg = d.Control(IDC_RUNGAME).rect;
        // The 13-pixel check square is centred in the control's height. For a box from 361 to 377
        // it starts at 361 + (16 - 13) / 2 = 362, and the tick's lowest pixel is at 371.
        const LONG sq = rg.top + (rg.bottom - rg.top - 13) / 2;
        EXPECT_EQ(at(rg.left + 5, sq + 9), kBlackPixel);
        // The caption bar.
        EXPECT_EQ(p.At(200, 0), kSelectedPixel);
        d.Cancel();
    });
}

TEST_F(ConfigTest, EveryControlAndLabelStandsAtItsTemplateRectangleInPixels) {
    Analyse();
    struct ById {
        int id;
        RECT rect;
    };
    // Dialog units to pixels: x * 6 / 4 and y * 13 / 8, halves up.
    const ById controls[] = {
        {IDC_2DDRIVER, {11, 81, 198, 130}},    {IDC_3DDRIVER, {11, 153, 198, 202}},
        {IDC_VIDMODE, {11, 228, 198, 293}},    {IDC_SOUNDDRIVER, {210, 81, 413, 130}},
        {IDC_TEXFORMAT, {11, 319, 198, 384}},  {IDC_OPTIONS, {209, 153, 413, 293}},
        {IDC_TEXDETAIL, {203, 323, 413, 354}}, {IDC_RUNGAME, {257, 361, 332, 377}},
        {IDOK, {116, 414, 191, 437}},          {IDCANCEL, {206, 414, 281, 437}},
    };
    // For "3D Driver" the list starts at unit 94, which is 152.75 and so pixel 153. Its label runs
    // from unit 85 to 93, which gives 138 to 151.
    struct ByText {
        const char* text;
        RECT rect;
    };
    // The seven labels above their controls: 8 units high, ending 1 unit above, as wide.
    const ByText labels[] = {
        {"2D Driver", {11, 67, 198, 80}},
        {"3D Driver", {11, 138, 198, 151}},
        {"Video Mode", {11, 213, 198, 226}},
        {"Sound Driver", {210, 67, 413, 80}},
        {"Game Options", {209, 138, 413, 151}},
        {"Texture Format", {11, 304, 198, 317}},
        {"Texture Detail", {203, 309, 413, 322}},
        {"Hilite each preferred option....", {248, 33, 396, 57}},
        {"To see this dialog again, execute    MURROX  /config    from the command line.", {11, 390, 380, 403}},
    };
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    Show([&](DialogDriver& d) {
        for (const ById& c : controls)
            EXPECT_TRUE(same(d.Control(c.id).rect, c.rect)) << c.id;
        std::vector<host::dialogs::Control*> shown = d.Dialog().Shown();
        for (const ByText& l : labels) {
            // Labels are found by their exact text, runs of spaces included, and only among static
            // controls.
            auto it = std::find_if(shown.begin(), shown.end(), [&](host::dialogs::Control* c) {
                return c->kind == host::dialogs::Kind::Static && c->text == l.text;
            });
            ASSERT_NE(it, shown.end()) << l.text;
            EXPECT_TRUE(same((*it)->rect, l.rect)) << l.text;
        }
        auto picture = std::find_if(shown.begin(), shown.end(),
                                    [](host::dialogs::Control* c) { return c->kind == host::dialogs::Kind::Picture; });
        ASSERT_NE(picture, shown.end());
        EXPECT_TRUE(same((*picture)->rect, RECT{8, 8, 74, 59}));
        EXPECT_EQ((*picture)->bitmap, IDB_CONFIG);
        d.Cancel();
    });
}

TEST_F(ConfigTest, ThePictureShowsEveryListsSelectedRowAndEveryOptionsCheck) {
    Analyse();
    g_sysInfo.settings.DeviceIndex = 1;
    g_sysInfo.settings.TexFormat = 2;
    g_sysInfo.settings.VidMode = 3;
    g_sysInfo.settings.FogOn = 0;
    Show([](DialogDriver& d) {
        host::dialogview::Picture p = host::testkit::RenderDialogs();
        auto at = [&](LONG x, LONG y) { return p.At(static_cast<int>(x), static_cast<int>(y) + 20); };
        // Rows of 13 pixels inside a 1-pixel border; the selected one is filled to the right.
        for (int id : {IDC_2DDRIVER, IDC_3DDRIVER, IDC_VIDMODE, IDC_SOUNDDRIVER, IDC_TEXFORMAT}) {
            const RECT r = d.Control(id).rect;
            const int sel = d.Selection(id);
            const int top = d.Control(id).top;
            ASSERT_GE(sel, top) << id;
            // The row is counted from the first visible one, so a scrolled list is sampled in the
            // right place. Unscrolled, mode row 3 starts at 228 + 1 + 39 = 268.
            const LONG y = r.top + 1 + (sel - top) * 13;
            EXPECT_EQ(at(r.right - 20, y), kSelectedPixel) << id;
            EXPECT_EQ(at(r.right - 20, y + 12), kSelectedPixel) << id;
            // Above the first visible row lies the border, not a white row, so there is nothing to
            // compare there.
            if (sel > top) {
                EXPECT_EQ(at(r.right - 20, y - 1), kWhitePixel) << id;
            }
        }
        // The tick's lowest pixel is at (5, 9) of a row's check square.
        const RECT o = d.Control(IDC_OPTIONS).rect;
        const std::vector<int> checks = d.Checks(IDC_OPTIONS);
        ASSERT_EQ(checks.size(), 10u);
        // All ten rows fit without scrolling: the list is 140 pixels high and they need 130 plus
        // the border. Fog, row 6, is sampled at y 153 + 1 + 78 + 9 = 241.
        for (int row = 0; row < 10; ++row)
            EXPECT_EQ(at(o.left + 1 + 5, o.top + 1 + row * 13 + 9), checks[static_cast<size_t>(row)] ? kBlackPixel : kWhitePixel)
                << row;
        // The loop only compares the picture with the control's own checks; this ties those checks
        // to the settings.
        EXPECT_EQ(checks, (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 0, 1, 1}));
        d.Cancel();
    });
}
