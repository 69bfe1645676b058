// Two computer bases and a local base on the fixture's level ground develop a battle by
// themselves: the real frame for three game minutes at 1/20 s a frame, the order queue on, from a
// fixed seed. An observer on the queue logs every message carried out with the grid values of its
// point's cell; after every frame the units' AI bits and tags are checked. The run is made twice
// from fresh worlds and must end the same byte for byte. Its last frame, over the local base,
// goes to the build folder's test-pictures/ai_players_run.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "levels/ai_grid.h"
#include "levels/player_ai_steps.h"
#include "levels/unit_ai_spells.h"
#include "tests/fixtures/caster_types.h"
#include "tests/fixtures/combat_types.h"
#include "tests/fixtures/game_archive.h"
#include "tests/levels/ai_units_world.h"
#include "units/building.h"
#include "units/side_rules.h"
#include "units/spell.h"

namespace {

constexpr unsigned kSeed = 34;
constexpr double kFrame = 0.05;
constexpr int kFrames = 3 * 60 * 20;  // three game minutes: two runs stay within two minutes
constexpr DWORD kOutpostCell = 53;

// One message carried out: the frame, its bytes, and the grid values of its point's cell.
struct Logged {
    int frame;
    OrderBytes bytes;
    LONG localImportance, localPower, otherImportance;
    // For a garrison move: the unit's tag before its controller moved it, and that cell's
    // other players' power minus the local power, as the controller saw them.
    DWORD tagBefore;
    LONG lossBefore;
};
std::vector<Logged> g_log;
int g_frame;
// The units' tags after the frame before last, when the controller that queued this frame's
// messages had not run yet.
std::vector<DWORD> g_tagsBefore;

void Record(const BYTE* message, DWORD size) {
    Logged l{g_frame, OrderBytes(message, message + size), 0, 0, 0, 0, 0};
    const QOrderMsg m = QOrderMsg::Of(message, size);
    D3DVECTOR p = {};
    if (m.Kind() == ORDER_MOVE) {
        p = m.Point(4);
        // The queue runs before the grids' update: they still hold what the controller saw.
        const WORD unit = m.U16(16);
        l.tagBefore = unit < g_tagsBefore.size() ? g_tagsBefore[unit] : 0;
        if (l.tagBefore >= 1 && l.tagBefore <= static_cast<DWORD>(kAIGridCells))
            l.lossBefore = gridMan.otherUnits[l.tagBefore - 1].values[GRID_POWER] -
                           gridMan.localUnits[l.tagBefore - 1].values[GRID_POWER];
    }
    if (m.Kind() == ORDER_ATTACK_MOVE) p = m.Point(8);
    if (m.Kind() == ORDER_CAST) p = m.Point(16);
    const float at[3] = {p.x, p.y, p.z};
    const DWORD c = AIGrid_CellOfPos(at);
    l.localImportance = gridMan.localBuildings[c].values[GRID_IMPORTANCE];
    l.localPower = gridMan.localUnits[c].values[GRID_POWER];
    l.otherImportance = gridMan.otherBuildings[c].values[GRID_IMPORTANCE];
    g_log.push_back(l);
}

bool InCell(const D3DVECTOR& p, DWORD cell) {
    float corner[3];
    AIGrid_CellCorner(corner, cell);
    return p.x >= corner[0] && p.x <= corner[0] + 32 && p.z >= corner[2] && p.z <= corner[2] + 32;
}

// What the run counts per computer player.
struct Counts {
    int moves = 0, firstMoveFrame = -1, releases = 0, waves = 0, waveUnits = 0, retargets = 0, casts[3] = {};
    int entered = 0, movesFromCell = 0;
    int firstAttackFrame = -1;
    bool firstAttackAtOutpost = false;
};

// The scene's definitions as the run needs them: importance, speeds, vision, costs, weapons.
struct SceneTypes {
    std::vector<std::pair<QPlayerObj*, LONG>> damageWas;

    static Q3DObject* Type(LONG id, DWORD kind) {
        return dynamic_cast<Q3DObject*>(g_kdf.LoadRecord(id, 1, static_cast<LONG>(kind)).object);
    }
    void Set() {
        for (const LONG id : std::initializer_list<LONG>{fixture::kBuildingAnt, static_cast<LONG>(fixture::kBuildingSupplier), fixture::kBuildingBarracks,
                        667, 669, 1349, 671, 510, 504, 499, 1000}) {
            Q3DObject* t = Type(id, KIND_BUILDING);
            ASSERT_NE(t, nullptr) << id;
            t->importance = id == fixture::kBuildingSupplier ? 50 : 20;
            for (int r = 0; r < 5; ++r)
                t->cost[r] = r >= 3 ? 50 : 0;
        }
        for (const LONG id : std::initializer_list<LONG>{463, 605, 505, static_cast<LONG>(fixture::kAICaster), static_cast<LONG>(fixture::kAIWanderer)}) {
            Q3DObject* t = Type(id, KIND_UNIT);
            ASSERT_NE(t, nullptr) << id;
            t->speedLand = 8.0f;
            t->vision = 60;
            t->buildTime = 3.0f;
            for (int r = 0; r < 5; ++r)
                t->cost[r] = r >= 3 ? 5 : 0;
        }
        for (LONG id : {463L, 605L}) {
            auto* t = dynamic_cast<QPlayerObj*>(Type(id, KIND_UNIT));
            // Close combat, as the fixture's biters fight.
            damageWas.push_back({t, t->attackDamage[0]});
            t->attackDamage[0] = 10;
            t->objFlags |= OBJ_COMPUTER_ALLOWED;
        }
        // The computer side may cast the casters' spells.
        QSideRules* rules = GetSideRules(2);
        ASSERT_NE(rules, nullptr);
        if (rules->allowedSpells.capacity == 0) {
            ASSERT_EQ(rules->Init(), 1);
        }
        for (LONG id : {fixture::kAISpellHeal, fixture::kAISpellCurse, fixture::kAISpellStorm}) {
            Q3DObject* s = Type(id, KIND_SPELL);
            ASSERT_NE(s, nullptr);
            s->objFlags |= OBJ_COMPUTER_ALLOWED;
            rules->allowedSpells.Append(s);
        }
    }
    ~SceneTypes() {
        for (auto& [t, damage] : damageWas)
            t->attackDamage[0] = damage;
    }
};

struct RunResult {
    std::string log;    // every message carried out, in order
    std::string state;  // the end state
    std::map<int, Counts> counts;
    int cities[3] = {};
    int plans[3] = {};
    bool outpostDestroyed = false;
    int garrisonedCells = 0;
    bool waveAtOutpost = false;  // an assault unit stood in the outpost's cell
};

// The computer base around the centre: the supplier, the barracks, a mine beside its ore, the
// worker, 12 fighters, a caster and a wanderer; the fighters first in pool order. The fighters
// stand south of the buildings, on the side toward the local base, so that a wave does not walk
// around the base first.
void ComputerBase(BYTE p, const D3DVECTOR& c) {
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(OrderWorld::Place(i % 2 ? 605 : 463, p, {c.x - 12 + 4.0f * (i % 6), 0, c.z - 28 - 4.0f * (i / 6)}), nullptr);
    ASSERT_NE(OrderWorld::Placed(fixture::kBuildingSupplier, p, {c.x, 0, c.z}), nullptr);
    ASSERT_NE(OrderWorld::Placed(fixture::kBuildingBarracks, p, {c.x + 16, 0, c.z}), nullptr);
    ASSERT_NE(OrderWorld::Static(fixture::kStaticOre, {c.x - 30, 0, c.z - 10}), nullptr);
    ASSERT_NE(OrderWorld::Placed(667, p, {c.x - 16, 0, c.z - 10}), nullptr);
    ASSERT_NE(OrderWorld::Place(505, p, {c.x - 6, 0, c.z - 14}), nullptr);
    ASSERT_NE(OrderWorld::Place(fixture::kAICaster, p, {c.x + 6, 0, c.z - 14}), nullptr);
    ASSERT_NE(OrderWorld::Place(fixture::kAIWanderer, p, {c.x + 10, 0, c.z + 24}), nullptr);
}

void BuildScene() {
    // The local base: three buildings, six fighters, an outpost without guards, a worker.
    for (const D3DVECTOR& at : {D3DVECTOR{236, 0, 204}, D3DVECTOR{244, 0, 212}, D3DVECTOR{280, 0, 208}})
        ASSERT_NE(OrderWorld::Placed(fixture::kBuildingAnt, 0, at), nullptr);
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(OrderWorld::Place(463, 0, {i < 4 ? 228.0f + 6 * i : 258.0f + 4 * (i - 4), 0, 198}), nullptr);
    QBuilding* outpost = OrderWorld::Placed(fixture::kBuildingAnt, 0, {176, 0, 112});
    ASSERT_NE(outpost, nullptr);
    outpost->hitpoints = 60;
    ASSERT_NE(OrderWorld::Place(505, 0, {300, 0, 214}), nullptr);
    ComputerBase(1, {176, 0, 336});
    ComputerBase(2, {336, 0, 336});
    QUnit* forward = OrderWorld::Place(fixture::kAICaster, 2, {330, 0, 208});
    ASSERT_NE(forward, nullptr);
    forward->hitpoints = forward->maxHitPoints = 5000;
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 5; ++r)
            g_players[p].resAmount[r] = p == 0 || r < 3 ? 5000 : 20000;
    // The level loader's steps for the computer players.
    for (DWORD& flag : g_aiResourceAvailable)
        flag = 1;
    g_aiNewCityClock = 0;
    g_aiNewCityDue = 0;
    AI_ScanPlayersPresent();
    gridMan.InitialUpdate();
    gridMan.SortByImportance();
    AIGrid_SortCells();
}

std::string StateOf() {
    std::ostringstream s;
    auto obj = [&s](const QPlayerGameObj& o) {
        s << o.poolIndex << ' ' << (o.def ? o.def->id : 0) << ' ' << int(o.iPlayer) << ' ' << o.vPos.x << ' '
          << o.vPos.y << ' ' << o.vPos.z << ' ' << o.hitpoints;
    };
    for (int i = 0; i < kUnitPool; ++i) {
        const QUnit& u = g_procMan.units.objects[i];
        if (!u.inUse) continue;
        obj(u);
        s << ' ' << u.uFlags << ' ' << u.groupID << '\n';
    }
    for (int i = 0; i < kBuildingPool; ++i) {
        const QBuilding& b = g_procMan.buildings.objects[i];
        if (!b.inUse) continue;
        obj(b);
        s << '\n';
    }
    for (int p = 0; p < 3; ++p) {
        for (LONG a : g_players[p].resAmount)
            s << a << ' ';
        s << g_players[p].nSlavesTotal << ' ' << g_players[p].nSlavesWorking << '\n';
        const QPlayerAI& ai = g_aiCtl[p];
        s << ai.defendCursor << ' ' << ai.releaseCursor << ' ' << ai.attackCursor << ' ' << ai.repairCount;
        for (LONG i = 0; i < ai.repairCount; ++i)
            s << ' ' << QProcMan::ObjectToHandle(ai.repairList[i]).index;
        s << '\n';
    }
    for (const QCity* c = cityMan.pCities; c; c = c->pNext) {
        s << c->vCenter.x << ' ' << c->vCenter.z << ' ' << c->cFlags << ' ' << c->CountMembers();
        for (const QCityPlan& plan : c->planned)
            s << ' ' << plan.typeId << '/' << plan.builder;
        s << '\n';
    }
    for (DWORD f : g_aiResourceAvailable)
        s << f << ' ';
    s << g_aiNewCityClock << ' ' << g_aiNewCityDue << '\n';
    return s.str();
}

// The run's checks over every message and frame; the figures and the end state.
RunResult RunScene(bool picture) {
    RunResult r;
    AIUnitsWorld w(DisplayOptions{});
    EXPECT_TRUE(w.ok);
    if (!w.ok) return r;
    SceneTypes types;
    types.Set();
    // A level in play: no title screen over the scene, the whole map in sight.
    const DWORD titleWas = g_bTitleMode;
    g_bTitleMode = 0;
    EXPECT_NE(GameWorld::LoadLevelInSight(), nullptr);
    host::srand(kSeed);
    BuildScene();
    AIUnitsWorld::PlaceCamera({250, 30, 170}, {0, -0.6f, 1});
    g_log.clear();
    netMan.recorder = Record;
    std::map<WORD, DWORD> assaultSince;  // pool index -> the unit's type id while it holds the bit
    // Each slot's unit after the last frame: its type, tag and AI bits.
    struct Seen {
        LONG type = -1;
        DWORD tag = 0, flags = 0;
    };
    std::vector<Seen> seen(kUnitPool);
    g_tagsBefore.assign(kUnitPool, 0);
    // The computer cells that held the other players' buildings in every frame, and those that
    // had a unit with their tag at some frame's end.
    std::vector<bool> alwaysImportant(kAIGridCells, true), garrisoned(kAIGridCells, false);
    // The buildings (by slot and type) that were ever below their full hit points.
    std::set<std::pair<int, LONG>> damaged;
    std::set<std::pair<int, int>> movesInFrame;
    const QBuilding* outpost = nullptr;
    for (int i = 0; i < kBuildingPool; ++i) {
        const QBuilding& b = g_procMan.buildings.objects[i];
        if (b.inUse && b.vPos.x == 176.0f && b.vPos.z == 112.0f) outpost = &b;
    }
    for (g_frame = 1; g_frame <= kFrames; ++g_frame) {
        const size_t logged = g_log.size();
        const std::vector<Seen> lastFrame = seen;
        AIUnitsWorld::Frame(kFrame);
        for (size_t k = logged; k < g_log.size(); ++k) {
            const Logged& l = g_log[k];
            const QOrderMsg m = QOrderMsg::Of(l.bytes.data(), static_cast<DWORD>(l.bytes.size()));
            if (m.Kind() == ORDER_MOVE) {
                const QUnit& u = g_procMan.units.objects[m.U16(16)];
                EXPECT_TRUE(u.iPlayer == 1 || u.iPlayer == 2) << g_frame;
                EXPECT_FALSE(u.uFlags & UF_AIASSAULT) << g_frame;
                EXPECT_TRUE(u.groupID >= 1 && InCell(m.Point(4), u.groupID - 1)) << g_frame;
                EXPECT_GT(l.otherImportance, 0) << g_frame;
                EXPECT_TRUE(movesInFrame.insert({g_frame, u.iPlayer}).second) << g_frame;
                // No unit leaves a cell whose garrison is weaker than the local units there.
                if (l.tagBefore != 0 && l.tagBefore != u.groupID) {
                    EXPECT_GE(l.lossBefore, 0) << g_frame << " from cell " << l.tagBefore - 1;
                    r.counts[u.iPlayer].movesFromCell += 1;
                }
                Counts& c = r.counts[u.iPlayer];
                if (c.firstMoveFrame < 0) c.firstMoveFrame = g_frame;
                c.moves += 1;
            } else if (m.Kind() == ORDER_ATTACK_MOVE) {
                const QUnit& u = g_procMan.units.objects[m.U16(4)];
                EXPECT_TRUE(u.uFlags & UF_AIASSAULT) << g_frame;
                EXPECT_TRUE(u.groupID >= 1 && InCell(m.Point(8), u.groupID - 1)) << g_frame;
                EXPECT_TRUE(l.localImportance > 0 || l.localPower > 0) << g_frame;
                Counts& c = r.counts[u.iPlayer];
                if (c.firstAttackFrame < 0) {
                    c.firstAttackFrame = g_frame;
                    c.firstAttackAtOutpost = InCell(m.Point(8), kOutpostCell);
                }
                c.waveUnits += 1;
            } else if (m.Kind() == ORDER_CAST) {
                const QUnit& u = g_procMan.units.objects[m.U16(4)];
                EXPECT_EQ(u.def ? u.def->id : 0, fixture::kAICaster) << g_frame;
                EXPECT_TRUE(u.iPlayer == 1 || u.iPlayer == 2) << g_frame;
                const QSpell& s = g_procMan.spells.objects[m.U16(8)];
                const DWORD id = s.def ? static_cast<DWORD>(s.def->id) : 0;
                const int table = id == kAIFriendlySpells[0] ? 0 : id == kAIHostileSpells[0] ? 1 : id == kAIAreaSpells[0] ? 2 : -1;
                EXPECT_GE(table, 0) << id;
                if (table == 2) {
                    EXPECT_EQ(m.U16(10), 0xFFFF);
                }
                // A friendly spell goes to the caster's own side, a hostile one to a unit of the
                // human player.
                const WORD target = m.U16(10);
                const bool onUnit = m.U16(12) == KIND_UNIT && target < kUnitPool;
                if (table == 0 && onUnit) {
                    EXPECT_EQ(g_procMan.units.objects[target].iPlayer, u.iPlayer) << g_frame;
                }
                if (table == 1) {
                    EXPECT_TRUE(onUnit) << g_frame;
                    if (onUnit) {
                        EXPECT_EQ(g_procMan.units.objects[target].iPlayer, 0) << g_frame;
                        EXPECT_GT(g_procMan.units.objects[target].hitpoints, 0) << g_frame;
                    }
                }
                if (table >= 0) r.counts[u.iPlayer].casts[table] += 1;
            }
        }
        for (int i = 0; i < kUnitPool; ++i) {
            const QUnit& u = g_procMan.units.objects[i];
            const WORD slot = static_cast<WORD>(i);
            if (!u.inUse) {
                assaultSince.erase(slot);
                seen[i] = Seen{};
                continue;
            }
            // A tag is lost to a release, which frees the unit in the same frame, or to a cell that
            // no longer holds the other players' buildings; never by an assault unit.
            const LONG type = u.def ? u.def->id : 0;
            const DWORD tag = AI_CellTag(&u);
            if (seen[i].type == type && seen[i].tag != 0 && tag == 0 && (u.iPlayer == 1 || u.iPlayer == 2)) {
                const bool release = (u.uFlags & UF_AIFREE) != 0;
                const bool unimportant = gridMan.otherBuildings[seen[i].tag - 1].values[GRID_IMPORTANCE] <= 0;
                EXPECT_FALSE(seen[i].flags & UF_AIASSAULT) << g_frame;
                EXPECT_TRUE(release || unimportant) << g_frame << " slot " << i;
                if (release && !unimportant) r.counts[u.iPlayer].releases += 1;
            }
            seen[i] = {type, tag, u.uFlags};
            if ((u.iPlayer == 1 || u.iPlayer == 2) && tag != 0) garrisoned[tag - 1] = true;
            if ((u.uFlags & UF_AIASSAULT) && tag == kOutpostCell + 1 && InCell(u.vPos, kOutpostCell)) r.waveAtOutpost = true;
            EXPECT_TRUE(std::isfinite(u.vPos.x) && std::isfinite(u.vPos.z) && u.vPos.x >= 0 && u.vPos.x <= 512 &&
                        u.vPos.z >= 0 && u.vPos.z <= 512)
                << g_frame;
            if (u.iPlayer == 1 || u.iPlayer == 2) {
                EXPECT_LE(u.groupID, 256u) << g_frame;
            }
            const auto held = assaultSince.find(slot);
            if (held != assaultSince.end() && u.def && static_cast<DWORD>(u.def->id) == held->second) {
                EXPECT_TRUE(u.uFlags & UF_AIASSAULT) << g_frame;
            }
            if (u.uFlags & UF_AIASSAULT) assaultSince[slot] = u.def ? static_cast<DWORD>(u.def->id) : 0;
            if (u.iPlayer <= 2 && u.owner && u.def && u.def->id == 505) r.counts[u.iPlayer].entered += 1;
        }
        if (outpost && (!outpost->inUse || outpost->hitpoints <= 0)) r.outpostDestroyed = true;
        for (int c = 0; c < kAIGridCells; ++c)
            if (gridMan.otherBuildings[c].values[GRID_IMPORTANCE] <= 0) alwaysImportant[c] = false;
        // A building stands in a repair list only once it has been damaged.
        for (int i = 0; i < kBuildingPool; ++i) {
            const QBuilding& b = g_procMan.buildings.objects[i];
            if (b.inUse && b.def && b.hitpoints < b.maxHitPoints) damaged.insert({i, b.def->id});
        }
        for (int p = 1; p <= 2; ++p)
            for (LONG k = 0; k < g_aiCtl[p].repairCount; ++k) {
                const auto* b = dynamic_cast<const QBuilding*>(g_aiCtl[p].repairList[k]);
                if (!b || !b->inUse || !b->def) continue;
                EXPECT_EQ(damaged.count({b->poolIndex, b->def->id}), 1u) << g_frame << " building " << b->poolIndex;
            }
        // The next frame's messages were queued by controllers that saw the tags of this one's
        // start.
        for (int i = 0; i < kUnitPool; ++i)
            g_tagsBefore[i] = lastFrame[i].type == seen[i].type ? lastFrame[i].tag : 0;
    }
    // Every computer cell that stayed important has held a garrison unit.
    for (int c = 0; c < kAIGridCells; ++c) {
        EXPECT_TRUE(!alwaysImportant[c] || garrisoned[c]) << "cell " << c;
        if (alwaysImportant[c]) r.garrisonedCells += 1;
    }
    netMan.recorder = nullptr;
    for (const Logged& l : g_log) {
        r.log += std::to_string(l.frame) + ':';
        for (BYTE b : l.bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", b);
            r.log += hex;
        }
        r.log += '\n';
    }
    r.state = StateOf();
    std::printf("resources available at the end: %u %u %u %u %u\n", g_aiResourceAvailable[0], g_aiResourceAvailable[1],
                g_aiResourceAvailable[2], g_aiResourceAvailable[3], g_aiResourceAvailable[4]);
    // The ore is found, the absent lumber and bio are given up.
    EXPECT_EQ(g_aiResourceAvailable[2], 1u);
    EXPECT_EQ(g_aiResourceAvailable[1], 0u);
    EXPECT_EQ(g_aiResourceAvailable[4], 0u);
    for (const QCity* c = cityMan.pCities; c; c = c->pNext) {
        for (const QCityPlan& plan : c->planned) {
            if (plan.typeId == 0) continue;
            // Every plan names a computer player's worker (the builder may have died since).
            EXPECT_LT(plan.builder, static_cast<DWORD>(kUnitPool));
            if (plan.builder >= static_cast<DWORD>(kUnitPool)) continue;
            const QUnit& b = g_procMan.units.objects[plan.builder];
            if (!b.inUse) continue;
            EXPECT_EQ(b.def ? b.def->id : 0, kAIWorkerType);
            EXPECT_TRUE(b.iPlayer == 1 || b.iPlayer == 2);
            if (b.iPlayer <= 2) r.plans[b.iPlayer] += 1;
        }
        // A city's player: that of its members, or of its first plan's builder.
        int owner = -1;
        if (c->pMembers && c->pMembers->building) owner = c->pMembers->building->iPlayer;
        for (const QCityPlan& plan : c->planned)
            if (owner < 0 && plan.typeId != 0 && plan.builder < static_cast<DWORD>(kUnitPool))
                owner = g_procMan.units.objects[plan.builder].iPlayer;
        if (owner >= 0 && owner <= 2) r.cities[owner] += 1;
        // No lumber and no bio lie on the map, so nothing that needs them is planned.
        for (const QCityPlan& plan : c->planned) {
            EXPECT_NE(plan.typeId, 669u);
            EXPECT_NE(plan.typeId, 1349u);
        }
        // Founded on the spiral walk, within 75..437 on both axes.
        EXPECT_TRUE(c->vCenter.x >= 75 && c->vCenter.x <= 437 && c->vCenter.z >= 75 && c->vCenter.z <= 437)
            << c->vCenter.x << ", " << c->vCenter.z;
        std::printf("city at (%.0f, %.0f) of player %d, %d members\n", c->vCenter.x, c->vCenter.z, owner, c->CountMembers());
    }
    if (picture) {
        AIUnitsWorld::PlaceCamera({250, 30, 170}, {0, -0.6f, 1});
        AIUnitsWorld::Frame(kFrame);
        // The folder may not be there yet: this can be the first picture of a fresh build.
        std::filesystem::create_directories(MURROX_TEST_PICTURES);
        EXPECT_TRUE(w.h.Null().WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/ai_players_run.png"));
    }
    g_bTitleMode = titleWas;
    return r;
}

TEST(AIPlayersRun, TwoComputerBasesPlayAgainstTheLocalBaseAndTheSameSeedGivesTheSameBattle) {
    const RunResult a = RunScene(true);
    for (int p = 1; p <= 2; ++p) {
        const Counts& c = a.counts.count(p) ? a.counts.at(p) : Counts{};
        std::printf("player %d: %d garrison moves (first in frame %d, %d from another cell), %d releases, "
                    "%d attack orders, casts %d heal %d curse %d storm, %d worker frames inside, %d cities, %d plans\n",
                    p, c.moves, c.firstMoveFrame, c.movesFromCell, c.releases, c.waveUnits, c.casts[0], c.casts[1], c.casts[2],
                    c.entered, a.cities[p], a.plans[p]);
        SCOPED_TRACE(p);
        EXPECT_GT(c.moves, 0);
        EXPECT_GE(c.firstMoveFrame, 1);
        EXPECT_LE(c.firstMoveFrame, 11 * 20);
        EXPECT_GT(c.waveUnits, 0);
    }
    // The outpost's cell is the only local cell without local units: the first in the AI cell
    // order, and the first wave's goal, in the frame after timer 3 first fires.
    ASSERT_EQ(a.counts.count(1), 1u);
    EXPECT_TRUE(a.counts.at(1).firstAttackAtOutpost);
    EXPECT_LE(a.counts.at(1).firstAttackFrame, 2);
    // The fighters wait on the base's side toward the outpost, so a wave walks there unhindered.
    EXPECT_TRUE(a.waveAtOutpost);
    // Each computer player's worker founds a city of its own.
    EXPECT_GE(a.cities[1], 1);
    EXPECT_GE(a.cities[2], 1);
    EXPECT_GT(a.plans[1] + a.plans[2], 0);
    // The last unit a garrison takes lifts its share above the quota, and a release follows.
    EXPECT_GE((a.counts.count(1) ? a.counts.at(1).releases : 0) + (a.counts.count(2) ? a.counts.at(2).releases : 0), 1);
    int casts = 0;
    for (const auto& [p, c] : a.counts)
        casts += c.casts[0] + c.casts[1] + c.casts[2];
    EXPECT_GT(casts, 0);
    std::printf("the outpost %s; %d computer cells garrisoned\n", a.outpostDestroyed ? "was destroyed" : "still stands",
                a.garrisonedCells);
    const RunResult b = RunScene(false);
    EXPECT_TRUE(a.log == b.log) << "the order logs differ";
    EXPECT_EQ(a.state, b.state);
}

}  // namespace
