#include "shell/resources.h"
#include "host/api.h"
#include "shell/app.h"
#include "shell/config_dialogs.h"

namespace {

// The game's cursor: a 32 x 32 arrow with its hot spot at (1, 0), a dark edge around a light
// body, as an image of our own.
CursorImage GameCursor() {
    CursorImage c{32, 32, 1, 0, std::vector<uint32_t>(32 * 32, 0)};
    for (int y = 0; y < 22; ++y) {
        int right = y < 16 ? 1 + y * 3 / 4 : 13 - (y - 16) * 2;
        for (int x = 1; x <= right && x < 32; ++x) {
            bool edge = x == 1 || x == right || y == 21;
            c.argb[y * 32 + x] = edge ? 0xFF201008u : 0xFFE8D8A0u;
        }
    }
    return c;
}

}  // namespace

void RegisterGameResources() {
    AddStringResource(AFX_IDS_APP_TITLE, "MURROX");
    AddStringResource(IDR_MAINFRAME, "MURROX");
    AddMenuResource(IDR_MAINFRAME, {{"&Game", "&Go!", ID_GAME_GO}});
    AddCursorResource(IDC_GAMECURSOR, GameCursor());
    RegisterConfigDialogs();
}
