// "mrxdata buttons BASE [--sheet FILE.png]": the archive's button definitions, and a contact
// sheet of them drawn by the game's own blits and GDI text.
#include <stb_image_write.h>

#include <map>
#include <memory>
#include <vector>

#include "objects/archive.h"
#include "objects/menu_def.h"
#include "platform/surface_util.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/texture_device.h"
#include "ui/button_def.h"
#include "ui/widgets/bitmap.h"

namespace {

// A cell is 104 x 50: the three state pictures start at x 4, 36 and 68 inside it and the name at y
// 32. A picture wider than 32 pixels is partly covered by the next state's, which is drawn after
// it.
constexpr int kColumns = 6;
constexpr int kCellWidth = 104;
constexpr int kCellHeight = 50;

std::string Picture(const QBitmap* b) {
    if (!b) return "none";
    return std::string(b->name ? b->name : "") + " " + std::to_string(b->width) + "x" + std::to_string(b->height);
}

// Returns null without a DirectDraw object or when the surface cannot be created. The caller owns
// the returned reference and has to release it.
IDirectDrawSurface4* SheetSurface(int width, int height) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = static_cast<DWORD>(width);
    d.dwHeight = static_cast<DWORD>(height);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface4* s = nullptr;
    return g_pDD4 && SUCCEEDED(g_pDD4->CreateSurface(&d, &s, nullptr)) ? s : nullptr;
}

// Every button in its three states at its size, its name under it, on a dark slate.
bool WriteSheet(const std::vector<QButtonDef*>& buttons, const std::string& path) {
    // Rounds up to whole rows: 13 buttons give (13 + 5) / 6 = 3. An empty list gives 0 rows, which
    // the next line raises to one so that the surface has a height.
    const int rows = (static_cast<int>(buttons.size()) + kColumns - 1) / kColumns;
    const int width = kColumns * kCellWidth, height = std::max(1, rows) * kCellHeight;
    IDirectDrawSurface4* s = SheetSurface(width, height);
    if (!s) return false;
    SurfFill(s, nullptr, 0x2A3038);
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Button 7 falls in column 1 of row 1, so its pictures start at x 108, y 54.
        const int x = static_cast<int>(i % kColumns) * kCellWidth + 4, y = static_cast<int>(i / kColumns) * kCellHeight + 4;
        const QBitmap* states[3] = {buttons[i]->normal, buttons[i]->disabled, buttons[i]->highlighted};
        // A missing state leaves its slot blank, and the others keep their places.
        for (int k = 0; k < 3; ++k)
            if (states[k]) const_cast<QBitmap*>(states[k])->BltFast(x + 32 * k, y, s, 0);
    }
    HDC dc = nullptr;
    // Without a device context the sheet is still written, with the pictures but no names.
    if (SUCCEEDED(s->GetDC(&dc))) {
        CFont font;
        font.CreatePointFont(70, "Arial");
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        // GDI takes colours as 0x00BBGGRR, so this is red F0, green E8, blue E0, the reverse of
        // the order the pixels are read back in below.
        SetTextColor(dc, 0xE0E8F0);
        for (size_t i = 0; i < buttons.size(); ++i) {
            const std::string name = buttons[i]->name ? buttons[i]->name : "";
            TextOutA(dc, static_cast<int>(i % kColumns) * kCellWidth + 4, static_cast<int>(i / kColumns) * kCellHeight + 32,
                     name.c_str(), static_cast<int>(name.size()));
        }
        // DirectDraw keeps the surface locked while its device context is out, so it goes back
        // before the pixels are read.
        s->ReleaseDC(dc);
    }
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; pushed
            // high byte first they make the RGB triples the PNG writer expects for three channels.
            const DWORD p = SurfGetPixelRGB(s, x, y);
            rgb.push_back(static_cast<unsigned char>(p >> 16));
            rgb.push_back(static_cast<unsigned char>(p >> 8));
            rgb.push_back(static_cast<unsigned char>(p));
        }
    s->Release();
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace

int RunButtonsCommand(const std::string& base, const std::string& sheet, std::ostream& out, std::ostream& err) {
    // Declared before the archive, so it is destroyed after it.
    TextureDevice device;
    auto archive = std::make_unique<QKdfArchive>();
    if (!archive->Open(base.c_str())) {
        err << "mrxdata buttons: " << archive->LastError() << "\n";
        return 1;
    }
    std::vector<QButtonDef*> buttons;
    // Keyed by address: a button shows its menus when a menu's button pointer is the same object
    // the archive returned for the button's own record. Menus A and B on one button give "A,B".
    std::map<const QButtonDef*, std::string> users;
    for (int i = 0; i < archive->EntryCount(); ++i) {
        const KdfRecord rec = archive->LoadRecord(archive->Entry(i).id, 1);
        // A record that does not load is passed over without a message.
        if (!rec.ok) continue;
        if (auto* b = dynamic_cast<QButtonDef*>(rec.object)) buttons.push_back(b);
        if (auto* m = dynamic_cast<QMenu*>(rec.object); m && m->button && m->name)
            users[m->button] += std::string(users[m->button].empty() ? "" : ",") + m->name;
    }
    // One tab-separated line a button: name, id, command, the three pictures, then its menus or
    // "-".
    for (const QButtonDef* b : buttons) {
        out << "\"" << (b->name ? b->name : "") << "\"\t" << b->id << "\t" << b->command << "\t" << Picture(b->normal)
            << "\t" << Picture(b->disabled) << "\t" << Picture(b->highlighted) << "\t"
            << (users.count(b) ? users[b] : "-") << "\n";
    }
    int status = 0;
    if (!sheet.empty()) {
        if (WriteSheet(buttons, sheet)) {
            out << "sheet of " << buttons.size() << " buttons written to " << sheet << "\n";
        } else {
            // The listing is already out by now, so a failed sheet changes just the exit status.
            err << "mrxdata buttons: " << sheet << ": cannot be written\n";
            status = 1;
        }
    }
    // The list and the sheet use pointers into the archive's objects, so the reset waits until
    // both are done.
    archive->Reset();
    return status;
}
