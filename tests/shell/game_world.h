// An initialised game for the tests of the frame, the object pass and the scene: the start-up's
// display objects, the fixture archive and GameInit, with the frame clock started on the fake
// clock; Frame(seconds) runs one frame of that length. GameQuit runs at the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "tests/shell/game_display.h"
#include "tests/world/flat_ground.h"
#include "units/building.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "ui/vision_map.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

struct GameWorld {
    host::testkit::Harness h;
    GameDisplay display;
    bool ok = false;

    explicit GameWorld(const DisplayOptions& options = {}, const FixtureOptions& fixture = {})
        : display(h, fixture, options) {
        if (!display.ok || GameInit() != 1) return;
        StartClock();
        ok = true;
    }

    // The frame clock started on the fake clock, as the game loop starts it.
    static void StartClock() {
        LARGE_INTEGER v;
        QueryPerformanceFrequency(&v);
        g_perfFreq = v.QuadPart;
        QueryPerformanceCounter(&v);
        g_perfLast = v.QuadPart;
        g_frameLastMs = timeGetTime();
    }
    ~GameWorld() {
        g_pTerrain = nullptr;
        GameQuit();
    }
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // One frame that took this long.
    static void Frame(double seconds) {
        host::clock::AdvanceSeconds(seconds);
        GameFrame();
    }

    // Flat ground at height y over the whole map, as the current terrain, with its grids (every
    // cell's flags 0: nothing may stand or be built on it until a test gives cells their flags).
    void FlatGround(float y = 0.0f) {
        terrain = std::make_unique<QTerrain>();
        ASSERT_EQ(terrain->Init(), 1);
        ASSERT_GE(AddFlatSquare(*terrain, 0, 0, 0, 512, 512, y), 0);
        terrain->width = terrain->depth = 512.0f;
        g_pTerrain = terrain.get();
    }
    // Writer-made flat ground of class 0x0B at height y over the whole map in squares of 8, as the
    // current terrain with the terrain view on it and its grids (the cell flags 0 until rebuilt):
    // its batches are made by the next frame that sees the view changed.
    void WriterGround(float y = 0.0f) {
        terrain = std::make_unique<QTerrain>();
        ASSERT_EQ(terrain->Init(), 1);
        ASSERT_GE(AddWriterMesh(*terrain, FlatGroundMesh("land", 0, 0, 512, 512, y, 8), 0x0B), 0);
        ASSERT_EQ(terrain->BuildMapDef(), 1);
        terrain->width = terrain->depth = 512.0f;
        g_pTerrain = terrain.get();
        ASSERT_EQ(g_terrainView.Init(terrain.get()), 1);
        g_bViewChanged = 1;
    }

    // A terrain of the fixture archive as the current terrain, with the steps of the console's
    // "SET_TERRAIN": the view bound to it, the cell flags rebuilt, the path distances reset and
    // the view changed. Null when it does not load.
    static QTerrain* LoadTerrain(LONG id) {
        auto* t = dynamic_cast<QTerrain*>(g_kdf.LoadRecord(id, 1, KIND_TERRAIN).object);
        if (!t) return nullptr;
        g_pTerrain = t;
        g_terrainView.Init(t);
        t->RebuildCellFlags();
        t->ResetTriDist();
        CamForgetGround();
        g_bViewChanged = 1;
        return t;
    }

    // The fixture's level ground as the current terrain (LoadTerrain), the whole map in sight and
    // revealed (the reveal-all flag on), for runs that watch what stands on it. Null when it does
    // not load.
    static QTerrain* LoadLevelInSight() {
        QTerrain* t = LoadTerrain(fixture::kTerrainLevel);
        std::fill(g_visionCopy, g_visionCopy + kVisionMapSize * kVisionMapSize, 1);
        g_bTestMode = 1;
        return t;
    }

    // The camera placed as the level loader places it: its axes from the forward direction and
    // the world's up (a vertical direction takes +z as up), the view matrix rebuilt (and given to
    // the device, so that the terrain view's rebuild sees it), the view changed and locked, so
    // that the frame's mouse section does not move it.
    static void PlaceCamera(const D3DVECTOR& at, const D3DVECTOR& forward) {
        D3DVECTOR f = forward;
        VecNormalize(&f);
        D3DVECTOR up = {0, 1, 0};
        if (f.x == 0.0f && f.z == 0.0f) up = {0, 0, 1};
        D3DVECTOR right, u;
        VecCross(&right, &up, &f);
        VecNormalize(&right);
        VecCross(&u, &f, &right);
        g_cam.vPosition = at;
        g_cam.vDir = f;
        g_cam.vUp = u;
        g_cam.vRight = right;
        BuildViewMatrices();
        if (g_pD3DDevice) g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &g_viewMatrix);
        g_bViewChanged = 1;
        g_bViewLock = 1;
    }

    static QUnit* Unit(LONG defId, BYTE player, const D3DVECTOR& at) {
        SpawnInfo s;
        s.defId = static_cast<DWORD>(defId);
        s.player = player;
        QUnit* u = g_procMan.CreateUnit(s);
        if (u) u->SetPosition(at, 1);
        return u;
    }
    static QStatic* Static(LONG defId, const D3DVECTOR& at) {
        SpawnInfo s;
        s.defId = static_cast<DWORD>(defId);
        QStatic* o = g_procMan.CreateStatic(s);
        if (o) o->SetPosition(at, 1);
        return o;
    }
    static QBuilding* Building(LONG defId, BYTE player, const D3DVECTOR& at) {
        SpawnInfo s;
        s.defId = static_cast<DWORD>(defId);
        s.player = player;
        QBuilding* b = g_procMan.CreateBuilding(s);
        if (b) b->SetPosition(at, 1);
        return b;
    }

    std::unique_ptr<QTerrain> terrain;
};
