// The objectives' and reinforcements' tests' world: an initialised game on the fixture archive
// (tests/fixtures/level_types.h) outside title mode, with the flat terrain "TERRFlat" (64 x 64)
// current, the game messages registered, the game clock at 0 and frames of 0.25 s. It puts the
// objectives' globals back when it goes.
//
//     struct MyTest : ObjectiveWorld {};
//     TEST_F(MyTest, X) {
//         QUnit* hero = Placed(fixture::kUnitHero, 0, {20, 0, 20}, "Hero");
//         Parse({"PO HUCOUNTBYNAME Hero = 0 LOSE 0"});   // the lines joined with CR LF
//         Checks(4);                                    // four calls of OBJECTIVES_Update
//         EXPECT_EQ(Messages(), Ids{});
//     }
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/level_save.h"
#include "levels/objectives.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "shell/overlay.h"
#include "tests/fixtures/level_scripts.h"
#include "tests/fixtures/level_types.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/shell/game_world.h"

struct ObjectiveWorld : ::testing::Test {
    using Ids = std::vector<UINT>;
    using Lines = std::vector<std::string>;

    GameWorld w;
    UINT savedMy = 0, savedComputer = 0;
    DWORD savedScenario = 0;
    float savedFrameTime = 0.0f;

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        g_bTitleMode = 0;
        ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainFlat), nullptr);
        savedMy = g_qmMyPrimaryComplete;
        savedComputer = g_qmComputerPrimaryComplete;
        savedScenario = g_bScenario;
        savedFrameTime = g_frameTime;
        g_qmMyPrimaryComplete = RegisterWindowMessageA("QM_MYPRIMARYCOMPLETE");
        g_qmComputerPrimaryComplete = RegisterWindowMessageA("QM_COMPUTERPRIMARYCOMPLETE");
        // Without a sound device the event sounds load without their names; the trace of their
        // playing names them.
        for (int i = 0; i < kEventSoundCount; ++i)
            if (g_evSounds[i] && !g_evSounds[i]->name) g_evSounds[i]->name = QResource::CopyString(kEventSoundNames[i]);
        g_sysInfo.localPlayer = 0;
        g_gameClock = 0.0f;
        g_frameTime = 0.25f;
        g_bScenario = 1;
        g_bObjectivesOff = 0;
        g_bShowClock = 0;
        Messages();
        host::ClearTrace();
    }
    void TearDown() override {
        Messages();
        g_nObjectives = 0;
        g_nRForce = 0;
        g_objectiveTimer = 0.0f;
        g_objectiveNext = 0;
        g_bShowClock = 0;
        g_bScenario = savedScenario;
        g_frameTime = savedFrameTime;
        g_bObjectivesOff = 0;
        g_gameClock = 0.0f;
        g_qmMyPrimaryComplete = savedMy;
        g_qmComputerPrimaryComplete = savedComputer;
    }

    // The text parsed as the loader parses the level's script (its terminator ends it); the
    // lines each ended with CR LF.
    static void ParseText(const std::string& text) { OBJECTIVES_Init(text.c_str(), kScriptSize); }
    static void Parse(const Lines& lines) { ParseText(fixture::ScriptText(lines)); }

    // A unit of the player set down at the point (in the world), with a name when one is given.
    static QUnit* Placed(LONG defId, BYTE player, const D3DVECTOR& at, const char* name = nullptr) {
        QUnit* u = GameWorld::Unit(defId, player, at);
        if (!u) return nullptr;
        u->DropToTerrain(1);
        if (name) std::snprintf(u->name, sizeof u->name, "%s", name);
        return u;
    }
    // A building of the player placed at the point as the level places its buildings.
    static QBuilding* PlacedBuilding(LONG defId, BYTE player, const D3DVECTOR& at, const char* name = nullptr) {
        QBuilding* b = GameWorld::Building(defId, player, at);
        if (!b) return nullptr;
        b->instFlags |= OBJ_OCCUPANCY_MARKED;
        if (name) std::snprintf(b->name, sizeof b->name, "%s", name);
        return b;
    }

    // n calls of the check.
    static void Checks(int n) {
        for (int i = 0; i < n; ++i)
            OBJECTIVES_Update();
    }
    // The messages waiting in the thread's queue, taken from it.
    static Ids Messages() {
        Ids ids;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            ids.push_back(m.message);
        return ids;
    }
    static Ids Won() { return {g_qmMyPrimaryComplete}; }
    static Ids Lost() { return {g_qmComputerPrimaryComplete}; }

    // The number of times the line was traced.
    static int Traced(const std::string& line) {
        int n = 0;
        for (const std::string& t : host::TraceLines())
            n += t == line;
        return n;
    }
    // The faults of the last parse as "N error: REASON" lines.
    static Lines Faults() {
        Lines out;
        for (const QScriptFault& f : OBJECTIVES_Faults())
            out.push_back(std::to_string(f.line) + " " + ScriptFaultSeverity(f.severity) + ": " + f.reason);
        return out;
    }
};
