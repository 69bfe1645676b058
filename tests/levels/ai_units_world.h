// The computer controllers' tests' world: the order world (the fixture's level ground, player 0
// local, the queue on) with players 1 and 2 on the computer side, gridMan's grids cleared and its
// two orders the cells in index order, and the seeded generator. The tests set a cell's values
// directly, place units and buildings, and drive the steps.
//
//     AIUnitsWorld w;
//     w.SetCell(20, {.localPower = 100, .otherImportance = 10});
//     QUnit* u = w.Computer(1, {140, 0, 40});
//     QPlayerAI ai; ai.Init(1);
//     ai.Think(0);
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/crt.h"
#include "levels/ai_grid.h"
#include "levels/grid_man.h"
#include "levels/player_ai.h"
#include "levels/unit_ai.h"
#include "tests/levels/order_world.h"
#include "units/city_man.h"
#include "units/player.h"
#include "units/unit.h"

struct CellValues {
    LONG localPower = 0;
    LONG localImportance = 0;
    LONG otherPower = 0;
    LONG otherImportance = 0;
};

struct AIUnitsWorld : OrderWorld {
    explicit AIUnitsWorld(const DisplayOptions& options = Small()) : OrderWorld(options) {
        for (int p = 0; p < 3; ++p) {
            typesWere[p] = g_players[p].type;
            std::memcpy(amountsWere[p], g_players[p].resAmount, sizeof amountsWere[p]);
        }
        g_players[0].type = 1;
        g_players[1].type = 2;
        g_players[2].type = 2;
        for (int r = 0; r < 5; ++r)
            g_aiResourceAvailable[r] = 1;
        g_aiNewCityClock = 0;
        g_aiNewCityDue = 0;
        ClearGrid();
        Drop();
        host::srand(1);
    }
    ~AIUnitsWorld() {
        for (int p = 0; p < 3; ++p) {
            g_players[p].type = typesWere[p];
            std::memcpy(g_players[p].resAmount, amountsWere[p], sizeof amountsWere[p]);
        }
        for (int r = 0; r < 5; ++r)
            g_aiResourceAvailable[r] = 0;
        g_aiNewCityClock = 0;
        g_aiNewCityDue = 0;
        for (int p = 0; p < 5; ++p)
            g_aiCtl[p].Init(p);
        cityMan.Release();
    }
    AIUnitsWorld(const AIUnitsWorld&) = delete;
    AIUnitsWorld& operator=(const AIUnitsWorld&) = delete;

    LONG typesWere[3] = {};
    LONG amountsWere[3][kResourceCount] = {};

    // Every cell's values 0, the totals 0, both orders the cells in index order.
    static void ClearGrid() {
        if (!gridMan.localUnits) return;
        for (GridCellRecord* g : {gridMan.localUnits, gridMan.localBuildings, gridMan.otherUnits, gridMan.otherBuildings})
            std::memset(g, 0, sizeof(GridCellRecord) * kAIGridCells);
        if (gridMan.statics) std::memset(gridMan.statics, 0, sizeof(GridStaticsRecord) * kAIGridCells);
        gridMan.localUnitPower = gridMan.otherUnitPower = gridMan.localImportance = gridMan.otherImportance = 0;
        for (DWORD c = 0; c < static_cast<DWORD>(kAIGridCells); ++c)
            gridMan.otherOrder[c] = gridMan.aiOrder[c] = gridMan.localOrder[c] = c;
    }
    static void SetCell(DWORD c, const CellValues& v) {
        gridMan.localUnits[c].values[GRID_POWER] = v.localPower;
        gridMan.localBuildings[c].values[GRID_IMPORTANCE] = v.localImportance;
        gridMan.otherUnits[c].values[GRID_POWER] = v.otherPower;
        gridMan.otherBuildings[c].values[GRID_IMPORTANCE] = v.otherImportance;
    }
    // A unit of the player at the point, in play.
    static QUnit* Computer(BYTE player, const D3DVECTOR& at, LONG type = fixture::kUnitBox) {
        return Place(type, player, at);
    }
    // The corner of a cell.
    static D3DVECTOR Corner(DWORD c) {
        float p[3];
        AIGrid_CellCorner(p, c);
        return {p[0], p[1], p[2]};
    }
    // The random point in the cell that the next two draws of the generator seeded with `seed`
    // give (x first).
    static D3DVECTOR PointAfterSeed(unsigned seed, DWORD c, float y) {
        host::srand(seed);
        const D3DVECTOR corner = Corner(c);
        const float x = corner.x + static_cast<float>(host::rand()) / 32767.0f * 32.0f;
        const float z = corner.z + static_cast<float>(host::rand()) / 32767.0f * 32.0f;
        host::srand(seed);
        return {x, y, z};
    }
    // A seed whose first draw % 1000 is below 750 (or, with large, at least 750).
    static unsigned SeedForDraw(bool large) {
        for (unsigned s = 1;; ++s) {
            host::srand(s);
            if ((host::rand() % 1000 >= 750) == large) return s;
        }
    }
    // The queued messages of a kind.
    static std::vector<OrderBytes> QueuedOf(BYTE kind) {
        std::vector<OrderBytes> out;
        for (const OrderBytes& m : Queued())
            if (m.size() > 2 && m[2] == kind) out.push_back(m);
        return out;
    }
};
