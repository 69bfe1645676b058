// The level file's save and round-trip tests' world: a game on a writer-made level of the
// fixture's flat level ground (a game in progress of a scenario, CD track 3, a script with an
// objective and a reinforcement), loaded under the edit-load flag, on which the tests make their
// objects through the pools' own creation calls and the game's orders, then save with SaveLevel
// and load again.
//
//     SaveWorld w;                          // the level loaded, nothing made yet
//     w.OneOfEach();                        // an object of each saved kind, a city, a group
//     ASSERT_EQ(SaveLevel("A", 1, 0), 0);
//     std::string a = w.Bytes("A");         // install/qsv/A.QSV
//     ASSERT_EQ(w.LoadEdit("A"), 0);
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "levels/batch_man.h"
#include "levels/level_load.h"
#include "levels/level_save.h"
#include "levels/objectives.h"
#include "objects/proc_man.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/level_types.h"
#include "tests/fixtures/order_types.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/levels/order_world.h"
#include "ui/screens/item_buy.h"
#include "units/city_man.h"
#include "units/spell.h"
#include "units/occupancy.h"
#include "units/ti.h"
#include "world/da_obj.h"

// The base level's program script: one objective and one reinforcement block.
inline const char* const kSaveSceneScript =
    "PO CALLUNITS WIN 500\r\nRFORCE 10 40 0 40 1\r\ntype=UnitGrunt cnt=3\r\nRFORCE_END\r\n";

struct SaveWorld : OrderWorld {
    bool loaded = false;

    SaveWorld() {
        if (!ok) return;
        loaded = LoadEdit(BaseLevel(), "BASE") == 0;
        // The script's objectives and reinforcements, as a level start would parse them.
        OBJECTIVES_Init(g_script, kScriptSize);
        g_frameTime = 0;
    }
    ~SaveWorld() {
        g_bLoadForEdit = 0;
        std::memset(&g_humanBought, 0, sizeof g_humanBought);
        std::memset(&g_computerBought, 0, sizeof g_computerBought);
        g_computerMoneyLeft = 0;
    }

    // A scenario's game in progress on the fixture's level ground with CD track 3.
    static LevelSource BaseLevel() {
        LevelSource l = FixtureLevel();
        l.flags1 = 1;
        l.flags2 = 0;
        l.cdTrack = 3;
        l.partTitle = "Part";
        l.levelTitle = "Saved";
        l.script = kSaveSceneScript;
        return l;
    }

    std::string Path(const std::string& name) const { return display.Install() + "/qsv/" + name + ".QSV"; }
    // The file's bytes; empty when it does not exist.
    std::string Bytes(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const { return std::ifstream(Path(name)).good(); }
    bool Write(const std::string& name, const std::string& bytes) const {
        return WriteLevelBytes(display.Install(), name, bytes);
    }

    // Loads under the edit-load flag: no carry-over, screens or music.
    static int LoadEdit(const std::string& name) {
        g_bLoadForEdit = 1;
        const int rc = LoadLevel(name.c_str());
        g_bLoadForEdit = 0;
        return rc;
    }
    int LoadEdit(const LevelSource& level, const std::string& name) {
        EXPECT_TRUE(Write(name, LevelFile(level).Bytes()));
        return LoadEdit(name);
    }

    static SpawnInfo Spawn(LONG defId, BYTE player = 0) {
        SpawnInfo s;
        s.defId = static_cast<DWORD>(defId);
        s.player = player;
        return s;
    }

    // One object of each saved kind (the tower's turret and its round are the weapon and the
    // projectile), one city with the tower, one group with a command and the unit, the script's
    // objective and reinforcement.
    struct OneOfEachScene {
        QStatic* source = nullptr;  // a resource source, marked and mined below its type's amounts
        QUnit* unit = nullptr;
        QBuilding* hall = nullptr;
        QDAObj* da = nullptr;
        QWeapon* turret = nullptr;
        QTI* ti = nullptr;
        QExplosion* blast = nullptr;
        QSpell* spell = nullptr;
    };
    OneOfEachScene OneOfEach() {
        OneOfEachScene s;
        s.source = g_procMan.CreateStatic(Spawn(fixture::kStaticOreSmall));
        if (s.source) {
            // Placed as the editor places it: its square marked.
            s.source->SetPosition({90, 0, 90}, 1);
            s.source->instFlags |= OBJ_OCCUPANCY_MARKED;
            MarkOccupancy(90, 0, 90, s.source->def->occupancyRadius);
            s.source->amounts[2] = 5;
        }
        s.unit = Own({100, 0, 100});
        s.hall = Placed(fixture::kBuildingAnt, 0, {120, 0, 100});
        DASpawn da;
        da.flags = DASPAWN_PLACE;
        da.defId = fixture::kChrome;
        da.position = {110, 1, 110};
        s.da = g_procMan.CreateDA(da);
        s.turret = Tower({130, 0, 120}, 0, fixture::kRoundStraight);
        s.ti = g_procMan.CreateTI(Spawn(fixture::kTIMarker));
        if (s.ti) {
            s.ti->SetPosition({95, 0, 95}, 1);
            s.ti->timer = 0.5f;  // in the middle of its period
        }
        SpawnInfo x = Spawn(fixture::kHitBlast);
        x.position = {105, 0, 105};
        s.blast = g_procMan.CreateExplosion(x);
        s.spell = g_procMan.CreateSpell(Spawn(fixture::kSpellSpark));
        if (QCity* c = cityMan.NewCity()) {
            c->vCenter = {120, 0, 100};
            if (s.turret) cityMan.AddMember(c, Host(s.turret));
        }
        if (s.unit) {
            Assign(0, 1, {s.unit});
            QBatchGroup& g = batchMan.groups[0][1];
            g.cmds[0].kind = BCMD_MOVE;
            g.cmds[0].pos = {140, 0, 100};
            g.nCmds = 1;
        }
        return s;
    }

    // The counts of the nine pools in file order.
    static std::array<LONG, 9> Counts() {
        QProcMan& m = g_procMan;
        return {m.statics.count, m.units.count,      m.buildings.count,  m.daObjs.count, m.weapons.count,
                m.tis.count,     m.projectiles.count, m.explosions.count, m.spells.count};
    }
};
