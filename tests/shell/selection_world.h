// The selection tests' world: an initialised game outside title mode with the input enabled, the
// flat fixture terrain seen from above so that the ground can be picked, the order queue read
// back message by message, and the sorted draw list filled by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "levels/batch_map_man.h"
#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/frame.h"
#include "objects/vec_math.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "ui/menu/menu_man.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "world/terrain_view.h"

using Bytes = std::vector<BYTE>;
using Lines = std::vector<std::string>;

struct SelectionWorld : ::testing::Test {
    GameWorld w;

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        g_bTitleMode = 0;
        g_bInputEnabled = 1;
        g_bInFrame = 0;
        menuMan.open = 0;
        g_sysInfo.commandQueueOn = 1;
        std::memset(g_keyState, 0, sizeof g_keyState);
        ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainFlat), nullptr);
        LookDown();
        host::ClearTrace();
    }
    void TearDown() override {
        std::memset(g_keyState, 0, sizeof g_keyState);
        g_bInputEnabled = g_bMouseLook = g_bEditPlace = 0;
        batchMapMan.open = 0;
        batchMapMan.hookResult = 0;
        uiMan.pressed = uiMan.hovered = nullptr;
        uiMan.nButtons = 0;
        uiMan.mode = 0;
        projMan.lButtonDownResult = 0;
        miniMapMan.shown = 1;
        eventMan.count = 0;
        g_pPlacing = g_pHover = nullptr;
        g_nSelected = g_nDraw = 0;
        g_dragState = g_cursorAction = g_overPanel = 0;
        g_pickFilter = g_swallowLUp = 0;
        g_bTitleMode = 1;
    }

    // The camera 20 units over the middle of the ground looking straight down, the terrain view
    // rebuilt for it, so that PickGround answers every screen point.
    static void LookDown() {
        GameWorld::PlaceCamera({32, 20, 32}, {0, -1, 0});
        g_terrainView.Update();
    }
    static D3DVECTOR Pick(int x, int y) {
        D3DVECTOR p{};
        EXPECT_EQ(g_terrainView.PickGround(x, y, &p, 0, nullptr), 1);
        return p;
    }
    // The messages in the order queue, and the queue emptied.
    static std::vector<Bytes> Queued() {
        std::vector<Bytes> out;
        for (DWORD at = 0; at + 4 <= netMan.fill;) {
            const DWORD size = netMan.queue[at] | netMan.queue[at + 1] << 8;
            out.emplace_back(netMan.queue + at, netMan.queue + at + size);
            at += size;
        }
        netMan.fill = 0;
        return out;
    }
    static Bytes Of(const QOrderMsg& m) { return Bytes(m.bytes, m.bytes + m.Size()); }
    static void Select(std::initializer_list<QGameObj*> objects) {
        g_nSelected = 0;
        for (QGameObj* o : objects) {
            o->oFlags |= OF_SELECTED;
            g_selection[g_nSelected++] = o;
        }
    }
    // An entry of the sorted draw list (entries go in nearest first).
    static void Entry(QGameObj* o, float sx, float sy) {
        g_drawObjs[g_nDraw] = o;
        g_drawScreen[g_nDraw] = {0, sx, sy, static_cast<float>(g_nDraw) * 0.01f};
        g_nDraw += 1;
    }
    static Lines Trace() {
        Lines l = host::TraceLines();
        host::ClearTrace();
        return l;
    }
    static QUnit* Unit(BYTE player, const D3DVECTOR& at, LONG type = fixture::kUnitBox) {
        return GameWorld::Unit(type, player, at);
    }
    static QBuilding* Building(BYTE player, const D3DVECTOR& at, LONG type = fixture::kBuildingAnt) {
        return GameWorld::Building(type, player, at);
    }
};
