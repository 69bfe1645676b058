// Three minutes of the real frame with computer buildings choosing their clones: two computer
// players' barracks clone by their economy and the weight table, a 668 keeps three 505 workers,
// a 1362 keeps 31 of its 1183s, and the local player's barracks does nothing of its own. Every
// start of a clone is checked as it happens; the counts are printed at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "levels/ai_controller.h"
#include "levels/ai_grid.h"
#include "levels/building_ai.h"
#include "levels/grid_man.h"
#include "levels/player_ai.h"
#include "platform/sysinfo.h"
#include "tests/fixtures/game_archive.h"
#include "tests/shell/game_world.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit_type.h"

namespace {

// At 0.1 s a frame the 1800 frames make 180 s, and a limit in seconds turns into frames by a
// factor of ten.
constexpr double kFrameSeconds = 0.1;
constexpr int kFrames = 1800;  // 180 s
constexpr LONG kUnitCost = 5;

// What the run remembers of one building from frame to frame. The clone and timer0 hold the last
// frame's values, so a start and a timer tick are both found by comparing them with the building's
// present state.
struct Watched {
    QBuilding* b;
    std::set<LONG> mayClone;
    QUnit* clone = nullptr;   // the clone in progress after the last frame
    float timer0 = 0;
    int idleFrames = 0;
    int longestIdle = 0;
    int idleTicks = 0;
    int idleTicksWithoutStart = 0;
    int starts = 0;
};

// Kept for each start so that the six-packs can be looked up again after the last frame, when the
// building has long moved on to other clones.
struct Start {
    QUnit* unit;
    LONG type;
    bool elite;
    bool sixPack;
};

struct CloneRun : GameWorld {
    CloneRun() : GameWorld(Small()) {}
    static DisplayOptions Small() {
        DisplayOptions o;
        o.width = 160;
        o.height = 120;
        o.addMode = true;
        return o;
    }
    // Loads the type's record and gives null when its object is of another class, which the unit
    // loop asserts on and the building loop passes over.
    template <typename T>
    static T* Type(LONG id) {
        return dynamic_cast<T*>(g_kdf.LoadRecord(id, 1).object);
    }
};

// The clone time given to each type, in seconds, before the Elite and six-pack factors; the check
// of maxCloneTime starts from the same value.
float TypeTime(LONG type) {
    return type == static_cast<LONG>(fixture::kCampUnit) ? 4.0f : 3.0f;
}

}  // namespace

TEST(AICloneRun, ComputerBuildingsCloneByEconomyAndWeightsForThreeMinutes) {
    CloneRun w;
    ASSERT_TRUE(w.ok);
    w.WriterGround();
    w.terrain->RebuildCellFlags();
    g_sysInfo.localPlayer = 0;
    // The types: cheap in majik and lumber only, no ratings, 463 may be Elite, 605 not for the
    // computer side.
    for (LONG id : std::initializer_list<LONG>{463, 454, 1354, 605, fixture::kUnitBox, 505, 1183}) {
        QUnitType* t = CloneRun::Type<QUnitType>(id);
        ASSERT_NE(t, nullptr) << id;
        std::fill(t->cost, t->cost + 5, 0);
        t->cost[3] = t->cost[4] = kUnitCost;
        t->buildTime = TypeTime(id);
        // 0x400 is the rank bit the run reads back from a started clone, so 463 alone can come out
        // as Elite.
        t->u2FlagsTemplate = id == 463 ? 0x400u : 0u;
        t->objFlags = id == 605 ? (t->objFlags & ~OBJ_COMPUTER_ALLOWED) : (t->objFlags | OBJ_COMPUTER_ALLOWED);
        t->airAttack = t->airDefend = t->grndAttack = t->importance = 0;
    }
    // The 505s that the 668 supplies plan no buildings here: every type a computer worker plans
    // costs more lumber than a player holds, so only the clones spend.
    for (LONG id : std::initializer_list<LONG>{667, 668, 669, 1349, 671, 510, 504, 499, 1000})
        if (auto* t = CloneRun::Type<QBuildingType>(id)) t->cost[4] = 1000000;
    // One row a player. The last two amounts pay for the clones: the dearest start costs 50 of
    // each, so 50000 covers a thousand of them. Players 1 and 2 differ in the first three amounts
    // only.
    const LONG startAmounts[3][5] = {{20000, 20000, 20000, 50000, 50000},
                                     {20000, 20000, 20000, 50000, 50000},
                                     {5000, 5000, 5000, 50000, 50000}};
    // The players are global and outlive this world, so their amounts are put back at the end.
    LONG saved[3][5];
    for (int p = 0; p < 3; ++p) {
        std::copy(g_players[p].resAmount, g_players[p].resAmount + 5, saved[p]);
        std::copy(startAmounts[p], startAmounts[p] + 5, g_players[p].resAmount);
    }
    // A fixed seed, so that the random choices do not change from run to run.
    host::srand(1234);

    const std::set<LONG> barracks = {463, 454};
    // The order matters: the checks after the run take player 1's barracks as entry 0, player 2's
    // as 3 and the local player's as 4. The local one's empty set makes any start there fail at
    // once.
    std::vector<Watched> watched = {
        {CloneRun::Building(fixture::kBuildingBarracks, 1, {100, 0, 100}), barracks},
        {CloneRun::Building(fixture::kBuildingSupplier, 1, {250, 0, 100}), {505, 463}},
        {CloneRun::Building(fixture::kBuildingCamp, 1, {400, 0, 100}), {1183}},
        {CloneRun::Building(fixture::kBuildingBarracks, 2, {100, 0, 300}), barracks},
        {CloneRun::Building(fixture::kBuildingBarracks, 0, {300, 0, 400}), {}},
    };
    for (const Watched& x : watched)
        ASSERT_TRUE(x.b && x.b->pAI);
    // Four rows of seven, 4 apart, the last at (404, 152). With 28 here and 31 expected at the
    // end, three are left for the camp to clone.
    for (int i = 0; i < 28; ++i)
        ASSERT_NE(CloneRun::Unit(1183, 1, {380.0f + 4 * (i % 7), 0, 140.0f + 4 * (i / 7)}), nullptr);
    ASSERT_NE(CloneRun::Unit(fixture::kUnitBox, 0, {300, 0, 450}), nullptr);
    ASSERT_NE(CloneRun::Unit(fixture::kUnitBox, 0, {305, 0, 450}), nullptr);
    // Needs the buildings and units in place, since it finds the players from what they own; the
    // local player 0 is not marked active.
    AI_ScanPlayersPresent();
    ASSERT_EQ(std::vector<DWORD>(g_aiPlayerActive, g_aiPlayerActive + 3), (std::vector<DWORD>{0, 1, 1}));
    gridMan.InitialUpdate();
    // The run watches the buildings' controllers alone: the players' controllers, which would send
    // the clones into garrisons and waves and hand their slaves out, never come round.
    for (QPlayerAI& ai : g_aiCtl)
        std::fill(std::begin(ai.timers), std::end(ai.timers), -1.0e9f);
    // Taken after all setup, so the first frame's comparison has a true starting value.
    for (Watched& x : watched)
        x.timer0 = x.b->pAI->timers[0];

    std::vector<Start> starts;
    std::map<LONG, int> startsByType;
    int elites = 0, sixPacks = 0;
    DWORD most505 = 0;
    LONG amounts[3][2];
    for (int p = 0; p < 3; ++p)
        amounts[p][0] = g_players[p].resAmount[3], amounts[p][1] = g_players[p].resAmount[4];
    DWORD cursor = gridMan.cursor;

    for (int frame = 0; frame < kFrames; ++frame) {
        CloneRun::Frame(kFrameSeconds);
        LONG spent[3] = {};
        for (Watched& x : watched) {
            QBuilding* b = x.b;
            QUnit* now = b->pUnitToClone;
            // The timer counts up, so a lower reading than last frame's means it came round in
            // between.
            const bool ticked = b->pAI->timers[0] < x.timer0;
            x.timer0 = b->pAI->timers[0];
            // A change of pointer marks a start, from none or straight from one clone to the next;
            // the latter is allowed to the camp alone.
            const bool started = now && now != x.clone;
            // x.clone is still last frame's here, so this counts ticks that met an idle building.
            // It must stay ahead of the update at the loop's end.
            if (ticked && !x.clone) {
                ++x.idleTicks;
                if (!started) ++x.idleTicksWithoutStart;
            }
            if (started) {
                ++x.starts;
                const LONG type = now->def->id;
                ASSERT_TRUE(x.mayClone.count(type)) << "building of player " << int(b->iPlayer) << " cloned " << type;
                if (b->def->id != fixture::kBuildingCamp) { ASSERT_EQ(x.clone, nullptr) << "a start during a clone"; }
                // The mask takes bits 8 to 17, and of these only 0x400, on a 463, may be set.
                const DWORD ranks = now->u2Flags & 0x3FF00u;
                const bool elite = ranks == 0x400u;
                ASSERT_TRUE(ranks == 0 || (type == 463 && elite)) << type << " rank " << ranks;
                const bool six = (b->bFlags & BF_SIX_PACK) != 0;
                // Elite doubles the cost and a six-pack multiplies it by five: an Elite six-pack
                // takes 10 * 5 = 50 of each resource.
                spent[b->iPlayer] += (elite ? 10 : kUnitCost) * (six ? 5 : 1);
                // An Elite six-pack of 463 takes 3 * 2.5 * 5 = 37.5 s.
                EXPECT_EQ(b->maxCloneTime, TypeTime(type) * (elite ? 2.5f : 1.0f) * (six ? 5.0f : 1.0f)) << type;
                starts.push_back({now, type, elite, six});
                ++startsByType[type];
                elites += elite;
            }
            if (now) {
                ASSERT_TRUE(now->oFlags & OF_INACTIVE) << "a clone in progress is inactive";
                ASSERT_EQ(now->owner, b) << "and carried";
                x.idleFrames = 0;
            } else {
                x.longestIdle = std::max(x.longestIdle, ++x.idleFrames);
            }
            x.clone = now;
        }
        for (int p = 0; p < 3; ++p) {
            for (int r = 0; r < 2; ++r) {
                // Both resources must fall by exactly the cost of this frame's starts, so any
                // income or other spending in them fails too.
                ASSERT_EQ(amounts[p][r] - g_players[p].resAmount[3 + r], spent[p]) << "player " << p << " frame " << frame;
                amounts[p][r] = g_players[p].resAmount[3 + r];
            }
        }
        most505 = std::max(most505, AI_LiveCount(505, 1));
        // The grid keeps its totals and moves its cursor by one cell at most.
        std::array<DWORD, 4> sums = {};
        for (int c = 0; c < 256; ++c) {
            sums[0] += static_cast<DWORD>(gridMan.localUnits[c].values[GRID_POWER]);
            sums[1] += static_cast<DWORD>(gridMan.otherUnits[c].values[GRID_POWER]);
            sums[2] += static_cast<DWORD>(gridMan.localBuildings[c].values[GRID_IMPORTANCE]);
            sums[3] += static_cast<DWORD>(gridMan.otherBuildings[c].values[GRID_IMPORTANCE]);
        }
        ASSERT_EQ(sums, (std::array<DWORD, 4>{static_cast<DWORD>(gridMan.localUnitPower), static_cast<DWORD>(gridMan.otherUnitPower),
                                               static_cast<DWORD>(gridMan.localImportance),
                                               static_cast<DWORD>(gridMan.otherImportance)}));
        // The mask lets the cursor wrap: from 255 to 0 is a step of (0 - 255) & 255 = 1.
        ASSERT_LE((gridMan.cursor - cursor) & 255u, 1u);
        cursor = gridMan.cursor;
        ASSERT_EQ(AI_StrengthBand(), 0) << gridMan.otherUnitPower;
        if (frame % 100 == 0) host::ClearTrace();
    }

    // Six-packs that came out: the clone active and set free.
    for (const Start& s : starts)
        if (s.sixPack && s.unit->inUse && !(s.unit->oFlags & OF_INACTIVE) && !s.unit->owner) ++sixPacks;
    std::printf("clone starts:");
    for (const auto& [type, n] : startsByType)
        std::printf(" %ld x %d", static_cast<long>(type), n);
    std::printf("; Elite %d, six-packs completed %d\n", elites, sixPacks);

    const Watched& p1 = watched[0];
    // Eleven idle frames in a row pass and twelve fail; the 1e-6 takes up rounding.
    EXPECT_LE(p1.longestIdle * kFrameSeconds, 1.0 + kFrameSeconds + 1e-6);
    EXPECT_GT(p1.idleTicks, 0);
    EXPECT_EQ(p1.idleTicksWithoutStart, 0);
    // Unlike player 1's barracks, this one must let at least one idle tick go by without a start.
    EXPECT_GE(watched[3].idleTicksWithoutStart, 1) << watched[3].idleTicks << " idle ticks";
    EXPECT_GT(watched[3].starts, 0);
    EXPECT_EQ(watched[4].starts, 0);
    EXPECT_EQ(AI_LiveCount(505, 1), 3u);
    // With the count at the end also 3, the supplier reached its number and never went over it.
    EXPECT_EQ(most505, 3u);
    EXPECT_EQ(AI_LiveCount(1183, 1), 31u);
    EXPECT_GE(elites, 1);
    EXPECT_GE(sixPacks, 1);
    // Every computer unit is of a type its buildings clone, active unless still a clone.
    auto& pool = g_procMan.units;
    LONG own505 = 0, own1183 = 0;
    for (LONG i = 0; i < pool.count; ++i) {
        // The active list holds indices into the objects, not the units themselves.
        const QUnit& u = pool.objects[pool.active[i]];
        if (u.iPlayer == 0) continue;
        const LONG type = u.def->id;
        EXPECT_TRUE(type == 463 || type == 454 || type == 505 || type == 1183) << type;
        const bool cloning = std::any_of(watched.begin(), watched.end(), [&](const Watched& x) { return x.b->pUnitToClone == &u; });
        // Holds both ways: a clone in progress is inactive, and an inactive unit must be some
        // watched building's clone.
        EXPECT_EQ((u.oFlags & OF_INACTIVE) != 0, cloning) << type;
        if (u.iPlayer == 1 && type == 505) ++own505;
        if (u.iPlayer == 1 && type == 1183) ++own1183;
    }
    EXPECT_EQ(own505, 3);
    EXPECT_EQ(own1183, 31);
    for (int p = 0; p < 3; ++p)
        std::copy(saved[p], saved[p] + 5, g_players[p].resAmount);
    std::fill(g_aiPlayerActive, g_aiPlayerActive + 5, 0u);
    // Also undoes the timers pushed far below zero for the run.
    for (int p = 0; p < 5; ++p)
        g_aiCtl[p].Init(p);
}
