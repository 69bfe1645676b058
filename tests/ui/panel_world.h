// The command panel tests' world: an initialised game at 640 x 480 outside title mode with the
// input enabled and the filled panel (every indexed button and panel resource), the flat fixture
// terrain seen from above so that the ground can be picked, the panel's fixture types, and the
// order queue read back message by message. The panel's globals are put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/proc_man.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/selection.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/panel_resources.h"
#include "tests/fixtures/panel_types.h"
#include "tests/shell/game_world.h"
#include "platform/sound.h"
#include "ui/button_def.h"
#include "ui/widgets/bitmap.h"
#include "ui/command_panel.h"
#include "ui/menu/menu_man.h"
#include "ui/minimap.h"
#include "units/building.h"
#include "units/game_info.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/unit.h"
#include "world/terrain_view.h"

using Bytes = std::vector<BYTE>;
using Commands = std::vector<DWORD>;

struct PanelWorld : ::testing::Test {
    GameWorld w{DisplayOptions{}, [] {
                    FixtureOptions o;
                    o.fillPanel = true;
                    return o;
                }()};

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        g_bTitleMode = 0;
        g_bInputEnabled = 1;
        menuMan.open = 0;
        g_sysInfo.localPlayer = 0;
        g_sysInfo.commandQueueOn = 1;
        ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainFlat), nullptr);
        GameWorld::PlaceCamera({32, 20, 32}, {0, -1, 0});
        g_terrainView.Update();
        netMan.fill = 0;
    }
    void TearDown() override {
        std::memset(g_keyState, 0, sizeof g_keyState);
        g_nSelected = 0;
        uiMan.SetMode(0);
        g_pPanelObject = nullptr;
        g_pPendingSpell = nullptr;
        g_bEditPlace = 0;
        g_pPlacing = g_pHover = nullptr;
        g_dragState = g_cursorAction = 0;
        g_pickFilter = g_swallowLUp = 0;
        g_bInputEnabled = 0;
        g_bTitleMode = 1;
        netMan.fill = 0;
    }

    static QUnit* Unit(LONG type, BYTE player = 0, const D3DVECTOR& at = {32, 0, 32}) {
        return GameWorld::Unit(type, player, at);
    }
    static QBuilding* Building(LONG type, BYTE player = 0, const D3DVECTOR& at = {40, 0, 40}) {
        return GameWorld::Building(type, player, at);
    }
    static void Select(std::initializer_list<QGameObj*> objects) {
        g_nSelected = 0;
        for (QGameObj* o : objects) {
            o->oFlags |= OF_SELECTED;
            g_selection[g_nSelected++] = o;
        }
    }
    // The panel's commands in table order.
    static Commands Buttons() {
        Commands c;
        for (int i = 0; i < uiMan.nButtons; ++i) c.push_back(uiMan.buttons[i].command);
        return c;
    }
    static const QUIButton* Find(DWORD command, int nth = 0) {
        for (int i = 0; i < uiMan.nButtons; ++i)
            if (uiMan.buttons[i].command == command && nth-- == 0) return &uiMan.buttons[i];
        return nullptr;
    }
    static POINT Middle(const QUIButton* b) { return {(b->left + b->right) / 2, (b->top + b->bottom) / 2}; }
    // A press and a release on the button of the command, through the shell's handlers.
    static void Click(DWORD command, int nth = 0) {
        const QUIButton* b = Find(command, nth);
        ASSERT_NE(b, nullptr) << command;
        const POINT p = Middle(b);
        OnLButtonDown(p.x, p.y, 0);
        OnLButtonUp(p.x, p.y, 0);
    }
    static void ClickAt(int x, int y) {
        OnLButtonDown(x, y, 0);
        OnLButtonUp(x, y, 0);
    }
    // The messages in the order queue, and the queue emptied.
    static std::vector<QOrderMsg> Queued() {
        std::vector<QOrderMsg> out;
        for (DWORD at = 0; at + 4 <= netMan.fill;) {
            const DWORD size = netMan.queue[at] | netMan.queue[at + 1] << 8;
            out.push_back(QOrderMsg::Of(netMan.queue + at, size));
            at += size;
        }
        netMan.fill = 0;
        return out;
    }
    static QSpellType* SpellType(LONG id, DWORD flags) {
        auto* t = dynamic_cast<QSpellType*>(g_kdf.LoadObject(id, 1));
        if (t) t->spellFlags = flags;
        return t;
    }
    static Commands Join(Commands a, const Commands& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};
