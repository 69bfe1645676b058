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
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "tests/fixtures/combat_types.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/level_types.h"
#include "tests/fixtures/order_types.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/levels/order_world.h"
#include "ui/screens/item_buy.h"
#include "units/city_man.h"
#include "units/occupancy.h"
#include "ui/vision_map.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/side_rules.h"
#include "units/spell.h"
#include "units/occupancy.h"
#include "units/ti.h"
#include "world/da_obj.h"

// The base level's program script: one objective and one reinforcement block.
inline const char* const kSaveSceneScript =
    "PO CALLUNITS WIN 500\r\nRFORCE 10 40 0 40 1\r\ntype=UnitGrunt cnt=3\r\nRFORCE_END\r\n";

struct SaveWorld : OrderWorld {
    static constexpr int kCasterSpellDock = 1;  // the fixture caster's spell dock

    bool loaded = false;

    SaveWorld() {
        if (!ok) return;
        g_bTitleMode = 0;  // a game in play: no title battle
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
    static QDAObj* AddDA() {
        DASpawn da;
        da.flags = DASPAWN_PLACE;
        da.defId = fixture::kChrome;
        da.position = {110, 1, 110};
        return g_procMan.CreateDA(da);
    }
    static QExplosion* AddExplosion() {
        SpawnInfo x = Spawn(fixture::kHitBlast);
        x.position = {105, 0, 105};
        return g_procMan.CreateExplosion(x);
    }
    static void AddShortLived() {
        AddDA();
        AddExplosion();
    }
    // A building standing in its place as the placement leaves it: its square marked.
    static QBuilding* Stand(QBuilding* b) {
        if (!b) return nullptr;
        MarkOccupancy(b->vPos.x, b->vPos.y, b->vPos.z, b->def->occupancyRadius);
        b->instFlags |= OBJ_OCCUPANCY_MARKED;
        return b;
    }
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
        s.hall = Stand(Placed(fixture::kBuildingAnt, 0, {120, 0, 100}));
        s.da = AddDA();
        s.turret = Tower({130, 0, 120}, 0, fixture::kRoundStraight);
        if (s.turret) Stand(InPlay(Host(s.turret)));
        s.ti = g_procMan.CreateTI(Spawn(fixture::kTIMarker));
        if (s.ti) {
            s.ti->SetPosition({95, 0, 95}, 1);
            s.ti->timer = 0.5f;  // in the middle of its period
        }
        s.blast = AddExplosion();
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

    // The round trip's scene: every saved kind, with players, side rules, bought lists, groups
    // under way, buildings at work (one with passengers and a force-field link) and spells (one
    // held by the unit it took effect on, one waiting in its caster, one on its way in its
    // carrier), then 90 frames of 1/30 s.
    struct RoundTripScene : OneOfEachScene {
        QUnit* walker = nullptr;
        QUnit* holder = nullptr;
        QUnit* attacker = nullptr;
        QUnit* enemy = nullptr;
        QBuilding* site = nullptr;
        QBuilding* hatchery = nullptr;
        QWeapon* homing = nullptr;
        QUnit* caster = nullptr;
        QUnit* healed = nullptr;    // holds the heal the caster cast on it
        QSpell* slow = nullptr;     // on its way to the enemy in its carrier at the save
        QSpell* waiting = nullptr;  // held in a second caster's spell dock, not cast
        QUnit* passengers[2] = {};  // inside the hall
    };
    RoundTripScene RoundTrip() {
        RoundTripScene r;
        static_cast<OneOfEachScene&>(r) = OneOfEach();
        auto* light = dynamic_cast<QProjectileType*>(g_kdf.LoadRecord(fixture::kProjectileLight, 1, KIND_PROJECTILE).object);
        for (int p = 0; p < kPlayerCount; ++p) {
            QPlayer& pl = g_players[p];
            for (int i = 0; i < kResourceCount; ++i)
                pl.resAmount[i] = 100 + 10 * p + i;
            pl.camT = {50.0f + p, 30, 40};
            if (light) pl.AddBoughtProjectile(light);
        }
        // An entry in every list of the side rules.
        AllowUnit("UnitBox", 1);
        AllowBuilding("BuildingAnt", 1);
        AllowProj("ProjectileLight", 1);
        AllowSpell("SpellSpark", 1);
        AllowTI("TIMarker", 1);
        GiveProj("PRJStraight", 2);
        GiveSpell("SpellSpark", 2);
        GiveTI("TIMarker", 2);
        AddResearchableProj("PRJHoming", 1);
        AddResearchableSpell("SpellSpark", 2);
        g_humanBought.nProjs = 1;
        g_humanBought.projs[0] = fixture::kProjectileLight;
        g_humanBought.nSpells = 1;
        g_humanBought.spells[0] = fixture::kSpellSpark;
        g_computerBought.nProjs = 1;
        g_computerBought.projs[0] = fixture::kRoundStraight;
        g_computerMoneyLeft = 321;

        r.walker = Own({60, 0, 60});
        r.holder = Own({70, 0, 60});
        r.enemy = Place(fixture::kUnitSoft, 1, {140, 0, 126});
        r.attacker = Place(fixture::kUnitTrooper, 0, {120, 0, 130});
        r.homing = Tower({150, 0, 110}, 0, fixture::kRoundHoming);
        if (r.homing) Stand(InPlay(Host(r.homing)));
        if (r.walker) Run(MoveOrder(r.walker->poolIndex, {200, 0, 180}, 0));
        if (r.holder) Run(HoldOrder(r.holder->poolIndex));
        if (r.attacker && r.enemy)
            Run(AttackOrder(r.attacker->poolIndex, KIND_UNIT, r.enemy->poolIndex, KIND_UNIT, 1));
        // A mine raised by its builder, and a hatchery cloning.
        r.site = Building(fixture::kBuildingMine, 0, {300, 0, 300});
        if (QUnit* builder = Own({76, 0, 136}); builder && r.site) builder->Build(r.site, {80, 0, 140});
        r.hatchery = Stand(Placed(fixture::kBuildingHatchery, 0, {170, 0, 60}));
        if (r.hatchery && r.holder) {
            const LONG cost[5] = {10, 0, 0, 0, 0};
            r.hatchery->BeginClone(r.holder, 10.0f, cost);
        }
        // A second group with two way points, sent off.
        if (QUnit* g = Own({62, 0, 80})) {
            Assign(0, 2, {g});
            QBatchGroup& group = batchMan.groups[0][2];
            group.cmds[0].kind = group.cmds[1].kind = BCMD_MOVE;
            group.cmds[0].pos = {90, 0, 80};
            group.cmds[1].pos = {120, 0, 60};
            group.nCmds = 2;
        }
        // Two cities, one with two members.
        if (QCity* c = cityMan.NewCity()) {
            c->vCenter = {170, 0, 60};
            if (r.hatchery) cityMan.AddMember(c, r.hatchery);
            if (r.homing) cityMan.AddMember(c, Host(r.homing));
        }
        // Two units inside the hall, and the hall linked to the hatchery by a force field.
        for (int i = 0; i < 2; ++i)
            if ((r.passengers[i] = Own({118.0f + 2 * i, 0, 94})) && r.hall) r.passengers[i]->EnterBuilding(r.hall);
        if (r.hall && r.hatchery) r.hall->LinkForceField(r.hatchery);
        // A caster that heals one of its own at once, and slows the enemy late, so that the
        // slow is still on its way in its carrier at the save.
        r.caster = Place(fixture::kCaster, 0, {120, 0, 116});
        r.healed = Own({100, 0, 116});
        if (r.caster && r.healed) Cast(r.caster, fixture::kSpellHeal, r.healed);
        if (QUnit* holder = Place(fixture::kCaster, 0, {64, 0, 116})) {
            r.waiting = g_procMan.CreateSpell(Spawn(fixture::kSpellSlow));
            if (r.waiting && holder->AttachDocked(kCasterSpellDock, r.waiting) != 1) r.waiting = nullptr;
        }
        g_gameClock = 2.0f;
        for (int n = 0; n < 90; ++n) {
            if (n == 80 && r.caster && r.enemy) r.slow = Cast(r.caster, fixture::kSpellSlow, r.enemy);
            Frame(1.0 / 30);
        }
        // What the frames would have used up: a DA and an explosion of their last moments, and
        // the explored ground in sight.
        AddShortLived();
        std::fill(g_visionMap + 512 * 40, g_visionMap + 512 * 200, BYTE{1});
        return r;
    }

    // The base level with the entries of a file the scene saved last (its bytes), each as the
    // game wrote it: the level writer's lists, for damaged copies of good entries.
    static LevelSource WithSavedEntries(const std::string& saved) {
        LevelSource l = BaseLevel();
        for (int list = 0; list < kObjectListCount; ++list) {
            const std::vector<long>& at = g_savedBlocks.entries[list];
            const char* next = list + 1 < kObjectListCount ? kObjectListNames[list + 1] : "grids";
            const long end = g_savedBlocks.Find(next)->offset;
            for (size_t e = 0; e < at.size(); ++e) {
                const long stop = e + 1 < at.size() ? at[e + 1] : end;
                const BYTE* p = reinterpret_cast<const BYTE*>(saved.data() + at[e]);
                l.objects[static_cast<size_t>(list)].entries.push_back(
                    {GetU16(p), GetU32(p + 2),
                     saved.substr(static_cast<size_t>(at[e] + 6), static_cast<size_t>(stop - at[e] - 6))});
            }
        }
        return l;
    }

    // Two statics and a unit carrying a TI: a resource source marked on its square and mined to
    // 5 of its 12 metal, a box placed flat (no square), and a charmed unit whose TI stands at
    // 1.0 of its period.
    struct StaticsScene {
        QStatic* ore = nullptr;
        QStatic* flat = nullptr;
        QUnit* unit = nullptr;
        QTI* ti = nullptr;
    };
    static StaticsScene Statics(const D3DVECTOR& oreAt, const D3DVECTOR& flatAt) {
        StaticsScene s;
        s.ore = g_procMan.CreateStatic(Spawn(fixture::kStaticOreSmall));
        s.flat = g_procMan.CreateStatic(Spawn(fixture::kStaticBox));
        s.unit = Place(fixture::kUnitCharmed, 0, {120, 0, 110});
        if (s.ore) {
            s.ore->SetPosition(oreAt, 1);
            s.ore->instFlags |= OBJ_OCCUPANCY_MARKED;
            MarkOccupancy(oreAt.x, oreAt.y, oreAt.z, s.ore->def->occupancyRadius);
            s.ore->amounts[2] = 5;
        }
        if (s.flat) {
            s.flat->SetPosition(flatAt, 1);
            s.flat->instFlags |= OBJ_FLAT_STATIC;  // placed flat: no square
        }
        if (s.unit) s.ti = dynamic_cast<QTI*>(s.unit->docks[0].object);
        if (s.ti) s.ti->timer = 1.0f;
        return s;
    }

    // The caster's order to cast a new spell of the type on the unit; the spell.
    static QSpell* Cast(QUnit* caster, LONG spellType, QUnit* target) {
        QSpell* spell = g_procMan.CreateSpell(Spawn(spellType, caster->iPlayer));
        if (spell)
            Run(CastOrder(caster->poolIndex, KIND_UNIT, spell->poolIndex, target->poolIndex, KIND_UNIT, target->vCentre));
        return spell;
    }

    // The counts of the nine pools in file order.
    static std::array<LONG, 9> Counts() {
        QProcMan& m = g_procMan;
        return {m.statics.count, m.units.count,      m.buildings.count,  m.daObjs.count, m.weapons.count,
                m.tis.count,     m.projectiles.count, m.explosions.count, m.spells.count};
    }
};
