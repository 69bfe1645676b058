// Two computer bases and a local base on the fixture's ground with a lake develop a battle by
// themselves: the scene is made through the pools on the loaded ground, saved as a level and
// loaded again as a level in play, then the real frame runs for four game minutes at 1/20 s a
// frame, the order queue on, from a fixed seed. An observer on the queue logs every message
// carried out with the grid values of its point's cell; after every frame the units' AI bits and
// tags are checked. The run is made twice from fresh worlds and must end the same byte for byte.
// The frame in which the first wave fights at the local base goes to the build folder's
// test-pictures/ai_players_run.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "levels/ai_grid.h"
#include "levels/level_load.h"
#include "levels/level_save.h"
#include "levels/player_ai_steps.h"
#include "levels/unit_ai_spells.h"
#include "levels/unit_ai_worker.h"
#include "tests/fixtures/caster_types.h"
#include "tests/fixtures/combat_types.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/game_archive.h"
#include "tests/levels/ai_units_world.h"
#include "ui/vision_map.h"
#include "units/building.h"
#include "units/side_rules.h"
#include "units/spell.h"
#include "world/terrain.h"

namespace {

constexpr unsigned kSeed = 34;
constexpr double kFrame = 0.05;
constexpr int kFrames = 4 * 60 * 20;  // four game minutes
constexpr DWORD kOutpostCell = 53;
const D3DVECTOR kLakeMiddle = {(fixture::kLakeX0 + fixture::kLakeX1) / 2.0f, 0,
                               (fixture::kLakeZ0 + fixture::kLakeZ1) / 2.0f};

// One message carried out: the frame, its bytes, and the grid values of its point's cell.
struct Logged {
    int frame;
    OrderBytes bytes;
    LONG localImportance, localPower, otherImportance;
    // For a garrison move: the unit's tag before its controller moved it, and that cell's
    // other players' power minus the local power, as the controller saw them.
    DWORD tagBefore;
    LONG lossBefore;
    // The ordered unit as the message is carried out: later steps of the same frame may tag it
    // anew (a walking garrison unit joins the next wave).
    BYTE player;
    DWORD flags, tag;
    // For a cast: the caster's cooldown clock, which nothing moves between its tick and the
    // cast, and whether a building of the human side stood among the objects it looked over.
    float castWait;
    bool humanBuilding;
};
std::vector<Logged> g_log;
int g_frame;
// The units' tags after the frame before last, when the controller that queued this frame's
// messages had not run yet.
std::vector<DWORD> g_tagsBefore;
// The units' hit points at the same moment: a caster's target may fall later in the frame that
// queued the cast, after the caster's tick saw it alive.
std::vector<LONG> g_hpBefore;

void Record(const BYTE* message, DWORD size) {
    Logged l{g_frame, OrderBytes(message, message + size), 0, 0, 0, 0, 0, 0, 0, 0, 0, false};
    const QOrderMsg m = QOrderMsg::Of(message, size);
    if (const WORD unit = m.U16(m.Kind() == ORDER_MOVE ? 16 : 4); unit < kUnitPool) {
        const QUnit& u = g_procMan.units.objects[unit];
        l.player = u.iPlayer;
        l.flags = u.uFlags;
        l.tag = u.groupID;
        if (m.Kind() == ORDER_CAST) {
            l.castWait = u.toNextCastTime;
            QGameObj* objs[kAICastObjects];
            LONG n = 0;
            g_procMan.CollectPlayerObjects(-2, u.vPos, u.vision, kAICastObjects, objs, &n);
            for (LONG i = 0; i < n; ++i)
                l.humanBuilding = l.humanBuilding || (dynamic_cast<QBuilding*>(objs[i]) && objs[i]->iPlayer == 0);
        }
    }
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
    // The fighters' first dock as the archive had it, put back when the run ends.
    struct DocksWere {
        QPlayerObj* type;
        BYTE kind;
        LONG count;
        DWORD* ids;
        LONG range;
    };
    std::vector<DocksWere> docksWere;
    std::vector<QAnimKey*> keysGiven;  // the keys given an event, cleared again at the end
    DWORD workerFlagsWere = 0;
    // The submerged wanderer's type as the archive had it: a walker, made a swimmer here.
    DWORD diverFlagsWere = 0;
    float diverSpeedWere = 0, diverDepthWere = 0;

    void HitOnKey(Q3DObject& t, DWORD track, DWORD code) {
        QAnimTrack* tr = t.root.TopFrame() ? t.root.TopFrame()->Track(track) : nullptr;
        ASSERT_NE(tr, nullptr) << t.id;
        ASSERT_GE(tr->nKeys, 2u);
        QAnimKey& key = tr->pKeys[1];
        ASSERT_EQ(key.nEvents, 0);
        key.pEvents = new AnimEventRecord[1]{{1.0f, code, 0}};
        key.nEvents = 1;
        keysGiven.push_back(&key);
    }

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
        // The supplier keeps its owner's workers: the computer side may clone them.
        Q3DObject* worker = Type(kAIWorkerType, KIND_UNIT);
        ASSERT_NE(worker, nullptr);
        workerFlagsWere = worker->objFlags;
        worker->objFlags |= OBJ_COMPUTER_ALLOWED;
        // The submerged wanderer swims in the lake, below its surface, and never walks ashore.
        Q3DObject* diver = Type(fixture::kAISubmerged, KIND_UNIT);
        ASSERT_NE(diver, nullptr);
        diverFlagsWere = diver->objFlags;
        diverSpeedWere = diver->speedLiquid;
        diverDepthWere = diver->flyHeight;
        diver->objFlags = (diver->objFlags & ~OF_WALKS) | OF_SWIMMER;
        diver->speedLiquid = 8.0f;
        diver->flyHeight = 1.0f;
        for (LONG id : {463L, 605L}) {
            auto* t = dynamic_cast<QPlayerObj*>(Type(id, KIND_UNIT));
            ASSERT_NE(t, nullptr) << id;
            // Close combat, as the fixture's biters fight, and the gunner's gun in the model's
            // dock, for buildings: a fist does not hurt a wall.
            damageWas.push_back({t, t->attackDamage[0]});
            docksWere.push_back({t, t->dockKind[0], t->dockCount[0], t->dockIds[0], t->attackRange[0]});
            t->attackDamage[0] = 10;
            t->dockKind[0] = DOCK_WEAPON;
            t->dockCount[0] = 1;
            t->dockIds[0] = new DWORD[1]{static_cast<DWORD>(fixture::kGun)};
            t->attackRange[0] = 15;
            t->objFlags |= OBJ_COMPUTER_ALLOWED;
            // The box model's sets carry no events: the strike and the shot go on their second key.
            HitOnKey(*t, 1 + 3, 2);
            HitOnKey(*t, 1 + 4, 4);
        }
    }
    // The computer side may cast the casters' spells: set on the level's side rules, which the
    // level file keeps.
    static void AllowSpells() {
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
        if (Q3DObject* worker = Type(kAIWorkerType, KIND_UNIT)) worker->objFlags = workerFlagsWere;
        if (Q3DObject* diver = Type(fixture::kAISubmerged, KIND_UNIT)) {
            diver->objFlags = diverFlagsWere;
            diver->speedLiquid = diverSpeedWere;
            diver->flyHeight = diverDepthWere;
        }
        for (auto& [t, damage] : damageWas)
            t->attackDamage[0] = damage;
        for (QAnimKey* key : keysGiven) {
            delete[] key->pEvents;
            key->pEvents = nullptr;
            key->nEvents = 0;
        }
        for (const DocksWere& d : docksWere) {
            delete[] d.type->dockIds[0];
            d.type->dockIds[0] = d.ids;
            d.type->dockKind[0] = d.kind;
            d.type->dockCount[0] = d.count;
            d.type->attackRange[0] = d.range;
        }
    }
};

struct RunResult {
    std::string log;    // every message carried out, in order
    std::string state;  // the end state
    std::map<int, Counts> counts;
    int cities[3] = {};  // founded in the run (a city whose last member falls is gone)
    int plans[3] = {};   // recorded in the run
    bool memberOf[3] = {};  // the player's building stood as a member of a city
    int mineMembers = 0;    // 667 members seen, each on a spot the build search allows
    bool outpostDestroyed = false;
    int garrisonedCells = 0;
    bool waveAtOutpost = false;  // an assault unit stood in the outpost's cell
    int clearings = 0, retargets = 0;
    // Keyed by the city and its centre: a city deleted and a new one in its memory are two.
    std::map<std::tuple<const QCity*, float, float>, int> cityOwner;
};

// The computer base around the centre: the supplier, the barracks, a mine beside its ore, the
// worker, 12 fighters, a caster and a wanderer; the fighters first in pool order. The fighters
// stand south of the buildings, on the side toward the local base, so that a wave does not walk
// around the base first.
void ComputerBase(BYTE p, const D3DVECTOR& c) {
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(OrderWorld::Place(i % 2 ? 605 : 463, p, {c.x - 40 + 4.0f * (i % 6), 0, c.z - 28 - 4.0f * (i / 6)}), nullptr);
    ASSERT_NE(OrderWorld::Placed(fixture::kBuildingSupplier, p, {c.x, 0, c.z}), nullptr);
    ASSERT_NE(OrderWorld::Placed(fixture::kBuildingBarracks, p, {c.x + 16, 0, c.z}), nullptr);
    // Ore enough for the whole run (a mine with all its slaves takes hundreds at a time), and a
    // rock the base's fights do not shoot away.
    QStatic* ore = OrderWorld::Static(fixture::kStaticOre, {c.x - 30, 0, c.z - 10});
    ASSERT_NE(ore, nullptr);
    ore->amounts[kResMetal] = 100000;
    ore->hitpoints = 100000;
    ASSERT_NE(OrderWorld::Placed(667, p, {c.x - 16, 0, c.z - 10}), nullptr);
    // The worker outlives the other computer player's raids long enough to found its city.
    const D3DVECTOR home = {c.x - 6, 0, c.z - 14};
    QUnit* worker = OrderWorld::Place(505, p, p == 1 ? home : D3DVECTOR{home.x + 40, 0, home.z - 40});
    ASSERT_NE(worker, nullptr);
    worker->hitpoints = worker->maxHitPoints = 2000;
    // Player 2's worker is still walking home when the run starts: player 1's founds the first
    // city, at its own base, and the other worker builds there too.
    if (p == 2) worker->MoveTo(home);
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
    // It holds its post, as a level designer marks a guard: no garrison or wave takes it home.
    forward->uFlags |= UF_NOAIATTACK;
    // The wild's submerged wanderer in the lake, as the editor gives such a type to nobody.
    ASSERT_NE(OrderWorld::Place(fixture::kAISubmerged, kPlayerNobody, kLakeMiddle), nullptr);
    for (int p = 0; p < 3; ++p) {
        g_players[p].type = p == 0 ? 1 : 2;
        for (int r = 0; r < 5; ++r)
            g_players[p].resAmount[r] = p == 0 || r < 3 ? 5000 : 20000;
    }
}

// The scene as a level: the fixture's ground with the lake loaded for editing, the scene made on
// it, saved as a scenario's level at its start and loaded as in play. The loader's own steps
// then set the resource flags, the new-city clock, the players present and the grids.
bool LoadScene(const AIUnitsWorld& w) {
    LevelSource base = FixtureLevel();
    base.terrainId = static_cast<uint32_t>(fixture::kTerrainLake);
    base.flags1 = 1;
    base.flags2 = 1;
    const std::string install = w.display.Install();
    EXPECT_TRUE(WriteLevel(install, "AIBASE", base));
    g_bLoadForEdit = 1;
    const int edit = LoadLevel("AIBASE");
    g_bLoadForEdit = 0;
    EXPECT_EQ(edit, 0);
    if (edit != 0) return false;
    SceneTypes::AllowSpells();
    const bool failedBefore = ::testing::Test::HasFatalFailure();
    BuildScene();
    if (::testing::Test::HasFatalFailure() && !failedBefore) return false;
    EXPECT_EQ(SaveLevel("AIRUN", 1, 1), 0);
    const int play = LoadLevel("AIRUN");
    EXPECT_EQ(play, 0);
    return play == 0;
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

bool HoldsLocal(DWORD c) {
    return gridMan.localBuildings[c].values[GRID_IMPORTANCE] != 0 || gridMan.localUnits[c].values[GRID_POWER] != 0;
}

// Per cell, the first frame of its present run without local buildings or unit power, or -1.
std::vector<int> g_emptySince;

void NoteEmptyCells() {
    for (DWORD c = 0; c < static_cast<DWORD>(kAIGridCells); ++c)
        g_emptySince[c] = HoldsLocal(c) ? -1 : g_emptySince[c] >= 0 ? g_emptySince[c] : g_frame;
}

// An attacker is marked cleared once its cell has held nothing of the local player, and it has
// had no live target, for half a second plus a frame, and not before; a cleared attacker goes on
// to the first cell that holds something of the local player. The grids hold, at a frame's end,
// what the controllers read in that frame.
void CheckClearing(const QUnit& u, DWORD flagsWere, DWORD tagWas, int targetlessSince, RunResult& r) {
    const DWORD tag = AI_CellTag(&u);
    const bool cleared = (u.uFlags & UF_AICLEARED) != 0, wasCleared = (flagsWere & UF_AICLEARED) != 0;
    if (cleared && !wasCleared) {
        EXPECT_TRUE((u.uFlags & UF_AIASSAULT) && tag != 0) << g_frame;
        if (tag != 0) {
            EXPECT_GE(g_emptySince[tag - 1], 0) << g_frame << " cell " << tag - 1;
        }
        EXPECT_GE(targetlessSince, 0) << g_frame;
        r.clearings += 1;
    }
    if (!cleared && wasCleared) {
        DWORD first = 0;
        while (first < static_cast<DWORD>(kAIGridCells) && !HoldsLocal(first))
            ++first;
        EXPECT_TRUE(u.uFlags & UF_AIASSAULT) << g_frame;
        EXPECT_EQ(tag, first + 1) << g_frame << " from cell " << tagWas - 1;
        r.retargets += 1;
    }
    if (!cleared && (u.uFlags & UF_AIASSAULT) && tag != 0 && g_emptySince[tag - 1] >= 0 && targetlessSince >= 0) {
        const int since = std::max(g_emptySince[tag - 1], targetlessSince);
        EXPECT_LE(g_frame - since, 11) << g_frame << " unit " << u.poolIndex << " cell " << tag - 1;
    }
}

// The scripted heal: from 20 s on, once player 2's caster at home may cast and a whole fighter
// of its player stands among the objects it looks over, that fighter drops just below half its
// hit points, which a heal fits. Tried again when no heal on it is carried out within 10 s.
struct HealWatch {
    static constexpr int kFrom = 20 * 20, kWait = 10 * 20, kTries = 5;
    const QUnit* caster = nullptr;
    const QUnit* fighter = nullptr;
    int tries = 0, since = -1, healedFrame = -1;

    void Try() {
        if (healedFrame >= 0 || g_frame < kFrom || !caster || !caster->inUse || caster->hitpoints <= 0) return;
        if (since >= 0 && g_frame - since <= kWait) return;
        if (tries >= kTries || caster->toNextCastTime != 0.0f) return;
        QGameObj* objs[kAICastObjects];
        LONG n = 0;
        g_procMan.CollectPlayerObjects(2, caster->vPos, caster->vision, kAICastObjects, objs, &n);
        for (LONG i = 0; i < n; ++i) {
            auto* u = dynamic_cast<QUnit*>(objs[i]);
            if (!u || !u->def || (u->def->id != 463 && u->def->id != 605) || u->hitpoints != u->maxHitPoints) continue;
            u->hitpoints = u->maxHitPoints / 2 - 1;
            fighter = u;
            since = g_frame;
            tries += 1;
            std::printf("heal: fighter %u at %d of %d in frame %d\n", u->poolIndex, u->hitpoints, u->maxHitPoints, g_frame);
            return;
        }
    }
    void Cast(DWORD spell, WORD target, WORD kind) {
        if (fighter && since >= 0 && g_frame - since <= kWait + 1 && spell == static_cast<DWORD>(fixture::kAISpellHeal) &&
            kind == KIND_UNIT && target == fighter->poolIndex && healedFrame < 0)
            healedFrame = g_frame;
    }
};

// The forward caster, alone by the local base: it curses the local worker within 10 s, and
// while the curse holds (30 s), drops its area spell within its cooldown plus 10 s after that.
struct ForwardWatch {
    const QUnit* caster = nullptr;
    const QUnit* worker = nullptr;
    int curseFrame = -1, stormFrame = -1, casterLost = -1, workerLost = -1;

    void Cast(const QUnit& by, DWORD spell, WORD target) {
        if (&by != caster) return;
        if (spell == static_cast<DWORD>(fixture::kAISpellCurse) && worker && target == worker->poolIndex && curseFrame < 0)
            curseFrame = g_frame;
        if (spell == static_cast<DWORD>(fixture::kAISpellStorm) && curseFrame >= 0 && stormFrame < 0) stormFrame = g_frame;
    }
    void Follow() {
        if (casterLost < 0 && (!caster->inUse || caster->hitpoints <= 0)) casterLost = g_frame;
        if (workerLost < 0 && (!worker->inUse || worker->hitpoints <= 0)) workerLost = g_frame;
    }
    void CheckEnd() const {
        std::printf("forward caster: curse in frame %d, storm in frame %d (caster lost %d, worker lost %d)\n", curseFrame,
                    stormFrame, casterLost, workerLost);
        // Twenty ticks, each skipped one time in eight; carried out a frame after its tick.
        constexpr int kCurseBy = 10 * 20 + 1;
        if (casterLost < 0 || casterLost > kCurseBy) {
            EXPECT_GE(curseFrame, 1);
            EXPECT_LE(curseFrame, kCurseBy);
        }
        const int stormBy = curseFrame + static_cast<int>((fixture::kAICasterCooldown + 10) * 20);
        const auto lostBefore = [stormBy](int lost) { return lost >= 0 && lost <= stormBy; };
        if (curseFrame >= 0 && !lostBefore(casterLost) && !lostBefore(workerLost)) {
            EXPECT_GT(stormFrame, curseFrame);
            EXPECT_LE(stormFrame, stormBy);
        }
    }
};

// The scripted repair: from 30 s on, in the frame before player 1's timer 6 next fires, a whole
// building of player 1 beside a free worker of that player loses half its hit points. The next
// list names it, a worker sets out for it within a worker's tick, the repairs come in steps of
// 10 hit points a second, and the building ends whole and empty. A raid of the other computer
// player may bring the halved building down first: what its list and its worker showed until
// then is checked, and the next moment halves another, at most three times in all. Once whole and
// empty again, the repair is done, whatever befalls the building later.
struct RepairWatch {
    static constexpr int kFrom = 30 * 20;
    static constexpr int kTries = 3;
    static constexpr BYTE kPlayer = 1;
    static constexpr float kNear = 60.0f, kBusyReach = 100.0f;
    static constexpr int kTickFrames = 11;  // half a second plus a frame

    int frame = -1, listedFrame = -1, headedFrame = -1, insideFrames = 0, steps = 0, lastStep = -1;
    QBuilding* b = nullptr;
    LONG type = 0, hpWas = 0;
    bool allBusy = true;  // every worker near it busy in each frame before one headed for it
    int tries = 0, doneFrame = -1;

    static bool Worker(const QUnit& u) {
        return u.inUse && u.hitpoints > 0 && u.iPlayer == kPlayer && u.def && u.def->id == kAIWorkerType;
    }
    static float Distance(const QGameObj& a, const QGameObj& o) {
        return std::hypot(a.vPos.x - o.vPos.x, a.vPos.z - o.vPos.z);
    }
    bool Alive() const { return b && b->inUse && b->def && b->def->id == type; }

    void Try() {
        if (frame >= 0 || g_frame < kFrom || g_aiCtl[kPlayer].timers[6] + kFrame < kPlayerAIPeriods[6]) return;
        for (int i = 0; i < kUnitPool; ++i) {
            const QUnit& u = g_procMan.units.objects[i];
            if (!Worker(u) || u.owner || AI_ObjectBusy(&u)) continue;
            for (int k = 0; k < kBuildingPool; ++k) {
                QBuilding& o = g_procMan.buildings.objects[k];
                if (!o.inUse || o.iPlayer != kPlayer || !o.def || o.pConstructor || (o.oFlags & OF_INACTIVE) ||
                    o.hitpoints != o.maxHitPoints || o.nPassengers >= kMaxPassengers || Distance(u, o) > kNear)
                    continue;
                b = &o;
                tries += 1;
                type = o.def->id;
                o.hitpoints = o.maxHitPoints / 2;
                hpWas = o.hitpoints;
                frame = g_frame;
                std::printf("repair: building %d (type %d) halved in frame %d beside worker %d\n", k, type, g_frame, i);
                return;
            }
        }
    }

    // A worker set out for the listed building within a worker's tick, or every worker near it
    // was busy then.
    void CheckSetOut() const {
        if (headedFrame < 0 || headedFrame - listedFrame > kTickFrames) {
            EXPECT_TRUE(allBusy) << "no worker set out for the building by frame " << listedFrame + kTickFrames;
        }
    }

    // A unit in play inside the building (a clone still growing in it is no passenger).
    bool Holds() const {
        for (int i = 0; i < kUnitPool; ++i) {
            const QUnit& u = g_procMan.units.objects[i];
            if (u.inUse && u.owner == b && !(u.oFlags & OF_INACTIVE)) return true;
        }
        return false;
    }

    void Follow() {
        if (doneFrame >= 0) return;
        if (frame >= 0 && g_frame > frame && !Alive() && tries < kTries) {
            std::printf("repair: the halved building fell in frame %d; another is halved at the next moment\n", g_frame);
            if (listedFrame >= 0 && g_frame - listedFrame > kTickFrames) CheckSetOut();
            *this = RepairWatch{.tries = tries};
            return;
        }
        if (frame < 0 || g_frame <= frame || !Alive()) return;
        if (listedFrame < 0 && g_aiCtl[kPlayer].timers[6] < kFrame / 2) {
            listedFrame = g_frame;
            EXPECT_EQ(g_frame, frame + 1);
            const QPlayerAI& ai = g_aiCtl[kPlayer];
            EXPECT_NE(std::find(ai.repairList, ai.repairList + ai.repairCount, b), ai.repairList + ai.repairCount)
                << "the list of frame " << g_frame << " leaves out the halved building";
        }
        bool inside = false, headed = false, busy = true;
        for (int i = 0; i < kUnitPool; ++i) {
            const QUnit& u = g_procMan.units.objects[i];
            if (!Worker(u)) continue;
            inside = inside || u.owner == b;
            headed = headed || u.owner == b || u.pEnterBuilding == b;
            if (Distance(u, *b) <= kBusyReach && !AI_ObjectBusy(&u)) busy = false;
        }
        if (listedFrame >= 0 && headedFrame < 0) {
            if (headed) {
                headedFrame = g_frame;
            } else if (g_frame - listedFrame <= kTickFrames) {
                allBusy = allBusy && busy;
            }
        }
        // Each paid step adds 10 hit points for each worker inside, at most one step a second.
        if (b->hitpoints > hpWas && inside) {
            const LONG rise = b->hitpoints - hpWas;
            EXPECT_TRUE((rise % 10 == 0 && rise <= 10 * b->nPassengers) || b->hitpoints == b->maxHitPoints)
                << g_frame << ": " << hpWas << " to " << b->hitpoints << " with " << b->nPassengers << " inside";
            if (lastStep >= 0) {
                EXPECT_GE(g_frame - lastStep, 20) << g_frame;
            }
            lastStep = g_frame;
            steps += 1;
        }
        insideFrames += inside ? 1 : 0;
        hpWas = b->hitpoints;
        if (steps > 0 && b->hitpoints == b->maxHitPoints && b->nPassengers == 0 && !Holds()) doneFrame = g_frame;
    }

    void CheckEnd() const {
        ASSERT_GE(frame, 0) << "no moment for the repair came";
        ASSERT_TRUE(doneFrame >= 0 || Alive()) << "the halved building fell";
        EXPECT_EQ(listedFrame, frame + 1);
        CheckSetOut();
        EXPECT_GT(insideFrames, 0);
        EXPECT_GT(steps, 0);
        if (doneFrame < 0) {
            EXPECT_EQ(b->hitpoints, b->maxHitPoints);
            EXPECT_EQ(b->nPassengers, 0);
            EXPECT_FALSE(Holds()) << "a worker is still inside";
        }
        std::printf("repair: listed in frame %d, a worker set out in frame %d, %d frames inside, %d steps (try %d), "
                    "whole and empty in frame %d\n",
                    listedFrame, headedFrame, insideFrames, steps, tries, doneFrame);
    }
};

// The wild's submerged wanderer in the lake: it sets out only on its controller's ticks, by the
// controller's own move (no message names it), a short way each time, to a point of the lake
// when it stands in the lake, and it stays below the water's surface. Its turn may carry it over
// the shore for a while (a wander from the shore's cells may start facing the land), but never
// farther than its turning circle; a point on land gives its own position, so it waits there
// until a wander takes it back.
struct DiverWatch {
    static constexpr float kReach = 10.0f + 1.0f;  // the near wander's radius, and a frame's swim
    // The turning circle's width at its speed of 8: twice 8 over its steering of log10(8) a second.
    static constexpr float kTurn = 18.0f;
    const QUnit* diver = nullptr;
    D3DVECTOR dest = {}, at = {};
    float elapsedWas = 0;
    int ticks = 0, walks = 0, ashore = 0;
    float travelled = 0;

    static bool InLake(const D3DVECTOR& p, float margin = 0.0f) {
        return p.x >= fixture::kLakeX0 - margin && p.x <= fixture::kLakeX1 + margin &&
               p.z >= fixture::kLakeZ0 - margin && p.z <= fixture::kLakeZ1 + margin;
    }
    void Start(const QUnit* u) {
        diver = u;
        dest = u->vMoveDest;
        at = u->vPos;
        elapsedWas = u->pAI ? u->pAI->elapsed : 0;
    }
    void Message(WORD unit) const {
        EXPECT_TRUE(!diver || unit != diver->poolIndex) << "a message for the wanderer in frame " << g_frame;
    }
    void Follow() {
        if (!diver) return;
        EXPECT_TRUE(diver->inUse && diver->hitpoints > 0) << g_frame;
        if (!diver->inUse || !diver->pAI) {
            diver = nullptr;
            return;
        }
        const D3DVECTOR p = diver->vPos;
        EXPECT_TRUE(InLake(p, kTurn)) << g_frame << ": (" << p.x << ", " << p.z << ")";
        ashore += InLake(p) ? 0 : 1;
        EXPECT_LT(p.y, fixture::kLakeSurface) << g_frame;
        const bool ticked = diver->pAI->elapsed < elapsedWas;
        ticks += ticked ? 1 : 0;
        const D3DVECTOR d = diver->vMoveDest;
        if (d.x != dest.x || d.y != dest.y || d.z != dest.z) {
            EXPECT_TRUE(ticked) << g_frame;
            EXPECT_LE(std::fabs(d.x - at.x), kReach) << g_frame;
            EXPECT_LE(std::fabs(d.z - at.z), kReach) << g_frame;
            EXPECT_TRUE(!InLake(at) || InLake(d)) << g_frame << ": (" << d.x << ", " << d.z << ")";
            EXPECT_LT(d.y, fixture::kLakeSurface) << g_frame;
            walks += 1;
            dest = d;
        }
        travelled += std::hypot(p.x - at.x, p.z - at.z);
        at = p;
        elapsedWas = diver->pAI->elapsed;
    }
    void CheckEnd() const {
        std::printf("submerged wanderer: %d ticks, %d walks, %.0f units swum, %d frames over the shore\n", ticks,
                    walks, travelled, ashore);
        EXPECT_GT(ticks, 0);
        EXPECT_GT(walks, 0);
        EXPECT_GT(travelled, 0.0f);
    }
};

// A computer player's attacker in the local base's cells (x 224 to 288, z 192 to 224) that has a
// live target of the local player: the fight the picture shows.
bool FightAtLocalBase() {
    for (int i = 0; i < kUnitPool; ++i) {
        const QUnit& u = g_procMan.units.objects[i];
        if (!u.inUse || u.hitpoints <= 0 || (u.iPlayer != 1 && u.iPlayer != 2) || !(u.uFlags & UF_AIASSAULT)) continue;
        if (u.vPos.x < 224 || u.vPos.x > 288 || u.vPos.z < 192 || u.vPos.z > 224) continue;
        if (QGameObj::IsObjectActive(u.target) && u.target->iPlayer == 0) return true;
    }
    return false;
}

bool WritePicture(host::testkit::Harness& h) {
    // The folder may not be there yet: this can be the first picture of a fresh build.
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    return h.Null().WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/ai_players_run.png");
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
    host::srand(kSeed);
    if (!LoadScene(w)) return r;
    // The whole map in sight, the camera over the local base.
    std::fill(g_visionCopy, g_visionCopy + kVisionMapSize * kVisionMapSize, 1);
    g_bTestMode = 1;
    AIUnitsWorld::PlaceCamera({250, 30, 170}, {0, -0.6f, 1});
    g_log.clear();
    netMan.recorder = Record;
    std::map<WORD, DWORD> assaultSince;  // pool index -> the unit's type id while it holds the bit
    // Each slot's unit after the last frame: its type, tag and AI bits.
    struct Seen {
        LONG type = -1;
        DWORD tag = 0, flags = 0;
        D3DVECTOR at = {};
        int targetless = 0;  // the first frame of its present run without a live target
    };
    std::vector<Seen> seen(kUnitPool);
    g_tagsBefore.assign(kUnitPool, 0);
    std::vector<LONG> hpNow(kUnitPool, 0);
    for (int i = 0; i < kUnitPool; ++i)
        hpNow[i] = g_procMan.units.objects[i].inUse ? g_procMan.units.objects[i].hitpoints : 0;
    g_hpBefore = hpNow;
    g_emptySince.assign(kAIGridCells, -1);
    // Every plan a city records, checked when it first appears: its builder is then a worker of
    // a computer player (the slot may hold another unit later).
    std::set<std::tuple<const QCity*, size_t, DWORD, DWORD>> plansSeen;
    std::set<const QBuilding*> minesSeen;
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
    RepairWatch repair;
    HealWatch heal;
    ForwardWatch forward;
    DiverWatch diver;
    for (int i = 0; i < kUnitPool; ++i) {
        const QUnit& u = g_procMan.units.objects[i];
        if (!u.inUse || !u.def) continue;
        if (u.def->id == fixture::kAICaster && u.iPlayer == 2) (u.vPos.z < 300 ? forward.caster : heal.caster) = &u;
        if (u.def->id == kAIWorkerType && u.iPlayer == 0) forward.worker = &u;
        if (u.def->id == fixture::kAISubmerged) diver.Start(&u);
    }
    EXPECT_NE(diver.diver, nullptr);
    EXPECT_TRUE(heal.caster && forward.caster && forward.worker);
    int pictureFrame = -1;
    for (g_frame = 1; g_frame <= kFrames; ++g_frame) {
        const size_t logged = g_log.size();
        const std::vector<Seen> lastFrame = seen;
        AIUnitsWorld::Frame(kFrame);
        // The frame just drawn, when the first wave fights at the local base.
        if (picture && pictureFrame < 0 && FightAtLocalBase()) {
            EXPECT_TRUE(WritePicture(w.h));
            pictureFrame = g_frame;
            std::printf("picture: the fight at the local base in frame %d\n", g_frame);
        }
        // The units sent into a wave by this frame's messages: timer 3 may take a unit that
        // timer 0 tagged earlier in the same pass, so its move is carried out just before its
        // attack.
        std::set<WORD> attackedNow;
        for (size_t k = logged; k < g_log.size(); ++k) {
            const QOrderMsg m = QOrderMsg::Of(g_log[k].bytes.data(), static_cast<DWORD>(g_log[k].bytes.size()));
            if (m.Kind() == ORDER_ATTACK_MOVE) attackedNow.insert(m.U16(4));
        }
        for (size_t k = logged; k < g_log.size(); ++k) {
            const Logged& l = g_log[k];
            const QOrderMsg m = QOrderMsg::Of(l.bytes.data(), static_cast<DWORD>(l.bytes.size()));
            diver.Message(m.U16(m.Kind() == ORDER_MOVE ? 16 : 4));
            if (m.Kind() == ORDER_MOVE) {
                EXPECT_TRUE(l.player == 1 || l.player == 2) << g_frame;
                const bool joinedWave = (l.flags & UF_AIASSAULT) != 0;
                EXPECT_TRUE(!joinedWave || attackedNow.count(m.U16(16))) << g_frame;
                // A unit sent and then released by the same controller pass walks without a tag.
                if (!joinedWave && l.tag == 0) {
                    EXPECT_TRUE(l.flags & UF_AIFREE) << g_frame;
                } else if (!joinedWave) {
                    EXPECT_TRUE(InCell(m.Point(4), l.tag - 1)) << g_frame;
                }
                EXPECT_GT(l.otherImportance, 0) << g_frame;
                EXPECT_TRUE(movesInFrame.insert({g_frame, l.player}).second) << g_frame;
                // No unit leaves a cell whose garrison is weaker than the local units there.
                if (l.tagBefore != 0 && l.tagBefore != l.tag) {
                    EXPECT_GE(l.lossBefore, 0) << g_frame << " from cell " << l.tagBefore - 1;
                    r.counts[l.player].movesFromCell += 1;
                }
                Counts& c = r.counts[l.player];
                if (c.firstMoveFrame < 0) c.firstMoveFrame = g_frame;
                c.moves += 1;
            } else if (m.Kind() == ORDER_ATTACK_MOVE) {
                EXPECT_TRUE(l.flags & UF_AIASSAULT) << g_frame;
                EXPECT_TRUE(l.tag >= 1 && InCell(m.Point(8), l.tag - 1)) << g_frame;
                EXPECT_TRUE(l.localImportance > 0 || l.localPower > 0) << g_frame;
                Counts& c = r.counts[l.player];
                if (c.firstAttackFrame < 0) {
                    c.firstAttackFrame = g_frame;
                    c.firstAttackAtOutpost = InCell(m.Point(8), kOutpostCell);
                }
                c.waveUnits += 1;
            } else if (m.Kind() == ORDER_CAST) {
                const QUnit& u = g_procMan.units.objects[m.U16(4)];
                EXPECT_EQ(u.def ? u.def->id : 0, fixture::kAICaster) << g_frame;
                // Cast at the tick at which the cooldown had ended.
                EXPECT_EQ(l.castWait, 0.0f) << g_frame;
                EXPECT_TRUE(u.iPlayer == 1 || u.iPlayer == 2) << g_frame;
                const QSpell& s = g_procMan.spells.objects[m.U16(8)];
                const DWORD id = s.def ? static_cast<DWORD>(s.def->id) : 0;
                const int table = id == kAIFriendlySpells[0] ? 0 : id == kAIHostileSpells[0] ? 1 : id == kAIAreaSpells[0] ? 2 : -1;
                EXPECT_GE(table, 0) << id;
                if (table == 2) {
                    EXPECT_EQ(m.U16(10), 0xFFFF);
                    EXPECT_TRUE(l.humanBuilding) << g_frame;
                }
                heal.Cast(id, m.U16(10), m.U16(12));
                forward.Cast(u, id, m.U16(10));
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
                        EXPECT_GT(g_hpBefore[target], 0) << g_frame;
                    }
                }
                if (table >= 0) r.counts[u.iPlayer].casts[table] += 1;
            }
        }
        NoteEmptyCells();
        // A city belongs to the player whose worker founded it. The founder plans in it in the
        // same tick, so its first plan names it; a founder whose plan failed is taken to be the
        // nearest computer worker. Its members may later be another player's.
        for (const QCity* c = cityMan.pCities; c; c = c->pNext) {
            const auto key = std::make_tuple(c, c->vCenter.x, c->vCenter.z);
            if (r.cityOwner.count(key)) continue;
            float best = 1e9f;
            int owner = -1;
            for (const QCityPlan& plan : c->planned)
                if (plan.typeId != 0 && plan.builder < static_cast<DWORD>(kUnitPool) && owner < 0)
                    owner = g_procMan.units.objects[plan.builder].iPlayer;
            const bool planned = owner >= 0;
            for (int i = 0; i < kUnitPool && !planned; ++i) {
                const QUnit& u = g_procMan.units.objects[i];
                if (!u.inUse || !u.def || u.def->id != kAIWorkerType || (u.iPlayer != 1 && u.iPlayer != 2)) continue;
                const float d = std::fabs(u.vPos.x - c->vCenter.x) + std::fabs(u.vPos.z - c->vCenter.z);
                if (d < best) best = d, owner = u.iPlayer;
            }
            r.cityOwner[key] = owner;
            std::printf("city founded in frame %d at (%.0f, %.0f) by player %d (%s); %d cities\n", g_frame, c->vCenter.x,
                        c->vCenter.z, owner, planned ? "its first plan" : "the nearest worker", cityMan.Count());
            if (owner >= 1) r.cities[owner] += 1;
            // Founded on the spiral walk, within 75..437 on both axes.
            EXPECT_TRUE(c->vCenter.x >= 75 && c->vCenter.x <= 437 && c->vCenter.z >= 75 && c->vCenter.z <= 437)
                << c->vCenter.x << ", " << c->vCenter.z;
        }
        for (const QCity* c = cityMan.pCities; c; c = c->pNext)
            for (const QCityMember* m = c->pMembers; m; m = m->next) {
                const QBuilding* b = m->building;
                if (!b || !b->inUse || b->iPlayer > 2 || !b->def) continue;
                r.memberOf[b->iPlayer] = true;
                if (b->def->id != static_cast<LONG>(kAIMetalMine) || !minesSeen.insert(b).second || !g_pTerrain) continue;
                // Its site met the build search's rules: inside 20..492, on land, off the edges.
                const WORD f = g_pTerrain->cellFlags[static_cast<int>(b->vPos.z) * kTerrainCells + static_cast<int>(b->vPos.x)];
                EXPECT_TRUE(b->vPos.x >= 20 && b->vPos.z >= 20 && b->vPos.x < 492 && b->vPos.z < 492) << g_frame;
                EXPECT_TRUE((f & 0x800) && !(f & 0x70)) << g_frame << " flags " << f;
                r.mineMembers += 1;
            }
        for (const QCity* c = cityMan.pCities; c; c = c->pNext)
            for (size_t k = 0; k < std::size(c->planned); ++k) {
                const QCityPlan& plan = c->planned[k];
                if (plan.typeId == 0 || !plansSeen.insert({c, k, plan.typeId, plan.builder}).second) continue;
                EXPECT_LT(plan.builder, static_cast<DWORD>(kUnitPool)) << g_frame;
                if (plan.builder >= static_cast<DWORD>(kUnitPool)) continue;
                const QUnit& b = g_procMan.units.objects[plan.builder];
                EXPECT_TRUE(b.inUse && b.def && b.def->id == kAIWorkerType && (b.iPlayer == 1 || b.iPlayer == 2)) << g_frame;
                if (b.iPlayer == 1 || b.iPlayer == 2) r.plans[b.iPlayer] += 1;
                // No lumber and no bio lie on the map, so nothing that needs them is planned.
                EXPECT_NE(plan.typeId, 669u) << g_frame;
                EXPECT_NE(plan.typeId, 1349u) << g_frame;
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
            // A slot freed and taken again in one frame holds a new unit: it stands elsewhere.
            if (seen[i].type == type && std::fabs(seen[i].at.x - u.vPos.x) + std::fabs(seen[i].at.z - u.vPos.z) > 8)
                seen[i] = Seen{};
            const bool sameUnit = seen[i].type == type;
            if (!sameUnit) assaultSince.erase(slot);
            const bool targetless = !QGameObj::IsObjectActive(u.target);
            const int targetlessSince = !targetless ? -1 : sameUnit && seen[i].targetless >= 0 ? seen[i].targetless : g_frame;
            if (sameUnit && (u.iPlayer == 1 || u.iPlayer == 2)) CheckClearing(u, seen[i].flags, seen[i].tag, targetlessSince, r);
            if (seen[i].type == type && seen[i].tag != 0 && tag == 0 && (u.iPlayer == 1 || u.iPlayer == 2)) {
                const bool release = (u.uFlags & UF_AIFREE) != 0;
                const bool unimportant = gridMan.otherBuildings[seen[i].tag - 1].values[GRID_IMPORTANCE] <= 0;
                EXPECT_FALSE(seen[i].flags & UF_AIASSAULT) << g_frame;
                EXPECT_TRUE(release || unimportant) << g_frame << " slot " << i;
                if (release && !unimportant) r.counts[u.iPlayer].releases += 1;
            }
            seen[i] = {type, tag, u.uFlags, u.vPos, targetlessSince};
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
                EXPECT_TRUE(u.uFlags & UF_AIASSAULT) << g_frame << " slot " << i;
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
        // Checked in the frame the list is made: a listed building that falls before the next
        // list may leave its slot to a new one, which the worker then passes over.
        for (int p = 1; p <= 2; ++p)
            for (LONG k = 0; g_aiCtl[p].timers[6] < kFrame / 2 && k < g_aiCtl[p].repairCount; ++k) {
                const auto* b = dynamic_cast<const QBuilding*>(g_aiCtl[p].repairList[k]);
                if (!b || !b->inUse || !b->def) continue;
                EXPECT_EQ(damaged.count({b->poolIndex, b->def->id}), 1u) << g_frame << " building " << b->poolIndex;
            }
        repair.Follow();
        repair.Try();
        heal.Try();
        forward.Follow();
        diver.Follow();
        // The next frame's messages were queued by controllers that saw the tags of this one's
        // start.
        for (int i = 0; i < kUnitPool; ++i)
            g_tagsBefore[i] = lastFrame[i].type == seen[i].type ? lastFrame[i].tag : 0;
        g_hpBefore = hpNow;
        for (int i = 0; i < kUnitPool; ++i)
            hpNow[i] = g_procMan.units.objects[i].inUse ? g_procMan.units.objects[i].hitpoints : 0;
    }
    repair.CheckEnd();
    forward.CheckEnd();
    diver.CheckEnd();
    std::printf("heal: %d tries, a heal on the fighter in frame %d\n", heal.tries, heal.healedFrame);
    EXPECT_GE(heal.healedFrame, 0) << "no heal on a fighter the run hurt";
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
        }
        const auto key = std::make_tuple(c, c->vCenter.x, c->vCenter.z);
        const int owner = r.cityOwner.count(key) ? r.cityOwner.at(key) : -1;
        std::printf("city at (%.0f, %.0f) of player %d, %d members\n", c->vCenter.x, c->vCenter.z, owner, c->CountMembers());
    }
    if (picture) {
        EXPECT_GE(pictureFrame, 0) << "no wave fought at the local base";
        if (pictureFrame < 0) {
            EXPECT_TRUE(WritePicture(w.h));
        }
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
    // The first worker to step founds a city; the other worker plans in the nearest open city,
    // whoever founded it, until that city is complete or the new-city clock falls due (two
    // minutes without a plan). Player 1's worker steps first. Both workers plan.
    EXPECT_GE(a.cities[1] + a.cities[2], 1);
    EXPECT_GT(a.plans[1], 0);
    EXPECT_GT(a.plans[2], 0);
    // Each player's buildings join a city, and the ore's mine is one of them.
    EXPECT_TRUE(a.memberOf[1]);
    EXPECT_TRUE(a.memberOf[2]);
    EXPECT_GT(a.mineMembers, 0);
    // The last unit a garrison takes lifts its share above the quota, and a release follows.
    EXPECT_GE((a.counts.count(1) ? a.counts.at(1).releases : 0) + (a.counts.count(2) ? a.counts.at(2).releases : 0), 1);
    int casts = 0;
    for (const auto& [p, c] : a.counts)
        casts += c.casts[0] + c.casts[1] + c.casts[2];
    EXPECT_GT(casts, 0);
    std::printf("city members: player 1 %s, player 2 %s; %d mines as members\n", a.memberOf[1] ? "yes" : "no",
                a.memberOf[2] ? "yes" : "no", a.mineMembers);
    std::printf("the outpost %s; %d computer cells garrisoned; %d attackers cleared, %d re-targeted\n",
                a.outpostDestroyed ? "was destroyed" : "still stands", a.garrisonedCells, a.clearings, a.retargets);
    // The waves' guns bring the outpost down; its attackers are cleared and sent on.
    EXPECT_TRUE(a.outpostDestroyed);
    EXPECT_GT(a.clearings, 0);
    EXPECT_GT(a.retargets, 0);
    const RunResult b = RunScene(false);
    EXPECT_TRUE(a.log == b.log) << "the order logs differ";
    EXPECT_EQ(a.state, b.state);
}

}  // namespace
