// The world of the minimap's tests: an initialised game at 640 x 480 outside title mode with the
// fixture's level terrain (its 91 x 91 map picture of MapPictureColour) as the current terrain,
// fresh vision maps and a black working picture, and readers of the pictures' pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "objects/proc_man.h"
#include "platform/keyboard.h"
#include "platform/surface_util.h"
#include "platform/sysinfo.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "ui/event_man.h"
#include "ui/menu/menu_man.h"
#include "ui/minimap.h"
#include "ui/vision_map.h"
#include "ui/widgets/bitmap.h"
#include "units/player.h"

struct MiniMapWorld : ::testing::Test {
    GameWorld w;
    QTerrain* terrain = nullptr;

    explicit MiniMapWorld(const DisplayOptions& options = {}) : w(options) {}

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        g_bTitleMode = 0;
        g_sysInfo.localPlayer = 0;  // the scene's own side
        g_pCurPlayer = &g_players[0];
        terrain = GameWorld::LoadTerrain(fixture::kTerrainLevel);
        ASSERT_NE(terrain, nullptr);
        ASSERT_NE(terrain->mapBitmap, nullptr);
        Fresh();
    }
    void TearDown() override {
        g_bTitleMode = 1;
        g_nSelected = 0;
        menuMan.open = 0;  // as a process starts; game initialisation opened it in title mode
        g_procMan.SetPaused(0);
        std::memset(g_keyState, 0, sizeof g_keyState);
    }

    static constexpr int kCells = kVisionMapSize * kVisionMapSize;

    // Empty vision maps and a black map area.
    static void Fresh() {
        std::memset(g_visionMap, 0, kCells);
        std::memset(g_exploredMap, 0, kCells);
        std::memset(g_visionCopy, 0, kCells);
        miniMapMan.ClearVision();
    }
    static DWORD Rgb(IDirectDrawSurface4* s, int x, int y) { return SurfGetPixelRGB(s, x, y) & 0xFFFFFF; }
    static DWORD Work(int x, int y) { return Rgb(miniMapMan.mapPicture->surface, x, y); }
    static DWORD Display(int x, int y) { return Rgb(miniMapMan.displayPicture->surface, x, y); }
    static DWORD MapPicture(int u, int v) { return Rgb(g_pTerrain->mapBitmap->surface, u, v); }
    static DWORD Screen(int x, int y) { return Rgb(g_pBackSurf, x, y); }
    // A colour as the working picture's surface stores it, written to a border pixel and read back.
    static DWORD Stored(COLORREF c) {
        IDirectDrawSurface4* s = miniMapMan.mapPicture->surface;
        const DWORD kept = SurfGetPixel(s, 0, 0);
        HDC dc = nullptr;
        if (FAILED(s->GetDC(&dc))) return 0xFFFFFFFF;
        SetPixel(dc, 0, 0, c);
        s->ReleaseDC(dc);
        const DWORD stored = Work(0, 0);
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = kept;
        RECT one = {0, 0, 1, 1};
        s->Blt(&one, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        return stored;
    }
    // The cells of a map that differ from what the cell function expects.
    template <typename F>
    static int Wrong(const BYTE* map, F expect) {
        int wrong = 0;
        for (int z = 0; z < kVisionMapSize; ++z)
            for (int x = 0; x < kVisionMapSize; ++x)
                wrong += map[z * kVisionMapSize + x] != expect(x, z);
        return wrong;
    }
    static void Select(std::initializer_list<QGameObj*> objects) {
        g_nSelected = 0;
        for (QGameObj* o : objects)
            g_selection[g_nSelected++] = o;
    }
};
