// The computer players' tests' world: an initialised game (its grids allocated) on flat ground
// over the whole map, with units, buildings and statics placed at chosen points and owners, and
// the grids read back as cells.
//
//     GridWorld w;
//     QUnit* u = w.UnitAt(1, {40, 0, 40});
//     gridMan.InitialUpdate();
//     EXPECT_EQ(GridWorld::Cell(gridMan.otherUnits, 1, 1).values[GRID_OBJECTS], 1);
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "levels/grid_man.h"
#include "levels/player_ai.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "tests/fixtures/game_archive.h"
#include "tests/shell/game_world.h"
#include "units/player.h"

// The players' amounts, the presence flags and the placement mode put back as a test found them.
struct KeepPlayers {
    LONG saved[kPlayerCount][5];
    KeepPlayers() {
        for (int p = 0; p < kPlayerCount; ++p)
            std::copy(g_players[p].resAmount, g_players[p].resAmount + 5, saved[p]);
    }
    ~KeepPlayers() {
        for (int p = 0; p < kPlayerCount; ++p)
            std::copy(saved[p], saved[p] + 5, g_players[p].resAmount);
        std::fill(g_aiPlayerActive, g_aiPlayerActive + 5, 0u);
        g_bEditPlace = 0;
    }
    KeepPlayers(const KeepPlayers&) = delete;
    KeepPlayers& operator=(const KeepPlayers&) = delete;
};

struct GridWorld : GameWorld {
    GridWorld() {
        if (!ok) return;
        FlatGround();
        g_sysInfo.localPlayer = 0;
    }
    ~GridWorld() { g_frameTime = 0; }

    // A standing UnitBox (150 hit points plus armour) or BuildingAnt of the player at the point.
    static QUnit* UnitAt(BYTE player, const D3DVECTOR& at) { return Unit(fixture::kUnitBox, player, at); }
    static QBuilding* BuildingAt(BYTE player, const D3DVECTOR& at, LONG importance = 0) {
        QBuilding* b = Building(fixture::kBuildingAnt, player, at);
        if (b) b->importance = importance;
        return b;
    }
    // A StaticBox holding the amounts.
    static QStatic* StaticAt(const D3DVECTOR& at, std::array<LONG, 5> amounts) {
        QStatic* s = Static(fixture::kStaticBox, at);
        if (s) std::copy(amounts.begin(), amounts.end(), s->amounts);
        return s;
    }

    static const GridCellRecord& Cell(const GridCellRecord* grid, int col, int row) { return grid[row * 16 + col]; }
    // The four totals recomputed from the cells.
    static std::array<LONG, 4> CellSums() {
        std::array<DWORD, 4> s = {};
        for (int c = 0; c < 256; ++c) {
            s[0] += static_cast<DWORD>(gridMan.localUnits[c].values[GRID_POWER]);
            s[1] += static_cast<DWORD>(gridMan.otherUnits[c].values[GRID_POWER]);
            s[2] += static_cast<DWORD>(gridMan.localBuildings[c].values[GRID_IMPORTANCE]);
            s[3] += static_cast<DWORD>(gridMan.otherBuildings[c].values[GRID_IMPORTANCE]);
        }
        return {static_cast<LONG>(s[0]), static_cast<LONG>(s[1]), static_cast<LONG>(s[2]), static_cast<LONG>(s[3])};
    }
    static std::array<LONG, 4> Totals() {
        return {gridMan.localUnitPower, gridMan.otherUnitPower, gridMan.localImportance, gridMan.otherImportance};
    }
    // One refresh at a frame time that always reaches the period.
    static void Refresh() {
        g_frameTime = 0.02f;
        gridMan.Update();
    }
    static void Sweep() {
        for (int i = 0; i < 256; ++i)
            Refresh();
    }
    // The five grids' bytes, to compare two states.
    static std::string Grids() {
        std::string out;
        for (const GridCellRecord* g : {gridMan.localUnits, gridMan.localBuildings, gridMan.otherUnits, gridMan.otherBuildings})
            out.append(reinterpret_cast<const char*>(g), sizeof(GridCellRecord) * 256);
        out.append(reinterpret_cast<const char*>(gridMan.statics), sizeof(GridStaticsRecord) * 256);
        return out;
    }
};
