// The templates of the configuration dialog (143) and the general settings dialog (130), and the
// configuration dialog's picture (bitmap 144), an emblem of our own drawn here from its shapes.
#include <cmath>

#include "shell/config_dialogs.h"

namespace {

using dialogs::ControlTemplate;
using dialogs::Kind;

ControlTemplate Label(const char* text, int x, int y, int cx, int cy) {
    return {-1, Kind::Static, text, x, y, cx, cy, 0, {}, 0};
}

ControlTemplate Control(int id, Kind kind, int x, int y, int cx, int cy, DWORD styles = 0, const char* text = "") {
    return {id, kind, text, x, y, cx, cy, styles, {}, 0};
}

// A label over a control: 8 units high, ending 1 unit above it, as wide as the control.
ControlTemplate Above(const char* text, const ControlTemplate& c) {
    return Label(text, c.x, c.y - 9, c.cx, 8);
}

dialogs::DialogTemplate ConfigTemplate() {
    const ControlTemplate driver2d = Control(IDC_2DDRIVER, Kind::ListBox, 7, 50, 125, 30);
    const ControlTemplate driver3d = Control(IDC_3DDRIVER, Kind::ListBox, 7, 94, 125, 30);
    const ControlTemplate modes = Control(IDC_VIDMODE, Kind::ListBox, 7, 140, 125, 40);
    const ControlTemplate sound = Control(IDC_SOUNDDRIVER, Kind::ListBox, 140, 50, 135, 30);
    const ControlTemplate formats = Control(IDC_TEXFORMAT, Kind::ListBox, 7, 196, 125, 40);
    const ControlTemplate options = Control(IDC_OPTIONS, Kind::CheckList, 139, 94, 136, 86);
    const ControlTemplate detail = Control(IDC_TEXDETAIL, Kind::Slider, 135, 199, 140, 19);
    ControlTemplate picture = Control(-1, Kind::Picture, 5, 5, 44, 31);
    picture.bitmap = IDB_CONFIG;
    dialogs::DialogTemplate t;
    t.id = IDD_CONFIG;
    t.caption = "MURROX: teeth + claws Config";
    t.cx = 282;
    t.cy = 276;
    t.controls = {driver2d,
                  driver3d,
                  modes,
                  sound,
                  formats,
                  options,
                  detail,
                  Control(IDC_RUNGAME, Kind::CheckBox, 171, 222, 50, 10, 0, "Run Game"),
                  Control(IDOK, Kind::Button, 77, 255, 50, 14, dialogs::kDefault, "OK"),
                  Control(IDCANCEL, Kind::Button, 137, 255, 50, 14, 0, "Cancel"),
                  picture,
                  Above("2D Driver", driver2d),
                  Above("3D Driver", driver3d),
                  Above("Video Mode", modes),
                  Above("Sound Driver", sound),
                  Above("Game Options", options),
                  Above("Texture Format", formats),
                  Above("Texture Detail", detail),
                  Label("Hilite each preferred option....", 165, 20, 99, 15),
                  Label("To see this dialog again, execute    MURROX  /config    from the command line.", 7, 240, 246,
                        8)};
    return t;
}

dialogs::DialogTemplate SettingsTemplate() {
    dialogs::DialogTemplate t;
    t.id = IDD_SETTINGS;
    t.caption = "D-Idozed General Settings";
    t.cx = 186;
    t.cy = 95;
    t.controls = {Label("3D Driver:", 7, 9, 40, 8),
                  Control(IDC_SETTINGS_3DDRIVER, Kind::Combo, 50, 7, 129, 60),
                  Label("Vid Mode:", 7, 27, 40, 8),
                  Control(IDC_SETTINGS_VIDMODE, Kind::Combo, 50, 25, 129, 60),
                  Control(IDC_SETTINGS_VRAM, Kind::CheckBox, 50, 44, 80, 10, 0, "Render To VRAM"),
                  Control(IDOK, Kind::Button, 41, 70, 50, 14, dialogs::kDefault, "OK"),
                  Control(IDCANCEL, Kind::Button, 97, 70, 50, 14, 0, "Cancel")};
    return t;
}

// The emblem: three claw strokes across a tooth on a dusk gradient, 66 x 50 pixels (the
// picture's 44 x 31 dialog units).
dialogs::Bitmap ConfigPicture() {
    const int w = 66, h = 50;
    dialogs::Bitmap b{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dusk: deep blue at the top to a dark red at the bottom.
            const int r = 24 + 120 * y / (h - 1), g = 16 + 24 * y / (h - 1), bl = 96 - 64 * y / (h - 1);
            uint32_t c = 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | bl;
            // The tooth: a triangle pointing down from the top edge, ivory.
            const int toothHalf = (h - 14 - y) * 10 / (h - 14);
            if (y < h - 14 && std::abs(x - 33) <= toothHalf) c = 0xFFF0E6C8u;
            // Three claw strokes, slanting down to the right, three pixels wide.
            for (int k = 0; k < 3; ++k) {
                const int d = (x - 10 - 16 * k) - (y - 6) / 2;
                if (y >= 6 && y <= h - 6 && d >= 0 && d < 3) c = 0xFFB01010u;
            }
            b.argb[static_cast<size_t>(y) * w + x] = c;
        }
    return b;
}

}  // namespace

void RegisterConfigDialogs() {
    dialogs::AddDialogResource(ConfigTemplate());
    dialogs::AddDialogResource(SettingsTemplate());
    dialogs::AddBitmapResource(IDB_CONFIG, ConfigPicture());
}
