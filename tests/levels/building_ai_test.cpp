// The building controller: the reserve test, timer 0's supply rule, economy draw and weighted
// pick, the clone it orders (rank and six-pack draws with the seeded generator), timers 1 to 3,
// the building update's tick gate and the ratings set by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "levels/ai_controller.h"
#include "levels/building_ai.h"
#include "levels/player_ai.h"
#include "shell/edit_place.h"
#include "tests/fixtures/fixture_arms.h"
#include "tests/levels/grid_world.h"
#include "units/player.h"
#include "units/unit_type.h"

namespace {

template <typename T>
T* Type(LONG id) {
    return dynamic_cast<T*>(g_kdf.LoadRecord(id, 1).object);
}

void SetAmounts(int player, std::array<LONG, 5> a) {
    std::copy(a.begin(), a.end(), g_players[player].resAmount);
}

// Player 1 is a computer player present in the level, with the unit types the controller
// clones allowed for the computer side at cost {0, 0, 0, 5, 5} and build time 3.0.
struct AIWorld : GridWorld, KeepPlayers {
    AIWorld() {
        if (!ok) return;
        for (LONG id : std::initializer_list<LONG>{463, 454, 1354, 605, fixture::kUnitBox, 505, 1183, 693}) {
            QUnitType* t = Type<QUnitType>(id);
            if (!t) {
                ok = false;
                return;
            }
            if (id != 605) t->objFlags |= OBJ_COMPUTER_ALLOWED;
            std::fill(t->cost, t->cost + 5, 0);
            t->cost[3] = t->cost[4] = 5;
            t->buildTime = 3.0f;
        }
        SetAmounts(1, {20000, 20000, 20000, 50000, 50000});
        g_aiPlayerActive[1] = 1;
        // The reserve types load now: a building type's first load draws from the generator.
        AI_CanAffordBase(1, nullptr);
    }
    // The building of the type for player 1 (or another) with its controller.
    static QBuilding* Make(LONG type, BYTE player = 1, const D3DVECTOR& at = {200, 0, 200}) {
        QBuilding* b = Building(type, player, at);
        return b && b->pAI ? b : nullptr;
    }
    static LONG CloneType(const QBuilding* b) {
        return b->pUnitToClone && b->pUnitToClone->def ? b->pUnitToClone->def->id : 0;
    }
    static LONG UnitsInUse() { return g_procMan.units.count; }
};

// The first n values the generator gives after the seed, then the seed again.
std::vector<int> Draws(unsigned seed, int n) {
    host::srand(seed);
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(host::rand());
    host::srand(seed);
    return v;
}

// A seed whose draws satisfy the test.
template <typename F>
unsigned SeedWhere(F wanted, int n) {
    for (unsigned s = 1; s < 100000; ++s)
        if (wanted(Draws(s, n))) return s;
    ADD_FAILURE() << "no seed";
    return 1;
}

bool InRankWindow(int r) {
    return r % 1000 >= 376 && r % 1000 <= 625;
}

// How many values the creation of a unit of the type draws (its own set-up), so that a test can
// tell which of the seeded values OrderClone's own draws take.
size_t CreationDraws(LONG type) {
    const std::vector<int> d = Draws(1, 64);
    QUnit* u = GameWorld::Unit(type, 1, {450, 0, 450});
    const int next = host::rand();
    if (u) g_procMan.FreeUnit(u->poolIndex);
    return static_cast<size_t>(std::find(d.begin(), d.end(), next) - d.begin());
}

// The value the generator gives next after OrderClone of the type from the seed (its clone
// cancelled again).
int NextAfterOrder(QBuilding* b, DWORD type, unsigned seed) {
    host::srand(seed);
    b->pAI->OrderClone(type, 0);
    const int next = host::rand();
    b->CancelClone();
    return next;
}

}  // namespace

TEST(BuildingAI, TheReserveIsTheFourTypesBioAndMetalPlusTheDefinitions) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QMenu* def = Type<QMenu>(463);
    def->cost[1] = 30;
    def->cost[2] = 20;
    struct Case {
        std::array<LONG, 5> amounts;
        const QMenu* def;
        DWORD affords;
    } cases[] = {
        {{0, 430, 420, 0, 0}, def, 1},
        {{0, 429, 420, 0, 0}, def, 0},
        {{0, 430, 419, 0, 0}, def, 0},
        {{99999, 430, 420, 99999, 99999}, def, 1},
        {{0, 400, 400, 0, 0}, nullptr, 1},
        {{0, 399, 400, 0, 0}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SetAmounts(1, c.amounts);
        EXPECT_EQ(AI_CanAffordBase(1, c.def), c.affords) << c.amounts[1] << " " << c.amounts[2];
    }
    EXPECT_EQ(AI_CanAffordBase(5, nullptr), 0u);
}

TEST(BuildingAI, AReserveTypeTheArchiveLacksCostsNothing) {
    FixtureOptions without;
    without.leaveOut = {"Reserve667"};
    GameWorld w({}, without);
    ASSERT_TRUE(w.ok);
    KeepPlayers keep;
    SetAmounts(1, {0, 300, 300, 0, 0});
    EXPECT_EQ(AI_CanAffordBase(1, nullptr), 1u);
    SetAmounts(1, {0, 299, 300, 0, 0});
    EXPECT_EQ(AI_CanAffordBase(1, nullptr), 0u);
}

TEST(BuildingAI, TheSupplierKeepsTwoOrThreeWorkersWithoutAnEconomyDraw) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QBuilding* b = AIWorld::Make(fixture::kBuildingSupplier);
    ASSERT_NE(b, nullptr);
    // Fewer than two live: a 505 and no economy draw, so the generator goes on as after
    // OrderClone(505) alone.
    const int afterOrder = NextAfterOrder(b, 505, 17);
    host::srand(17);
    b->pAI->Act(0);
    EXPECT_EQ(AIWorld::CloneType(b), 505);
    EXPECT_EQ(host::rand(), afterOrder);
    // Nothing happens while the clone is in progress.
    const std::vector<int> d = Draws(17, 1);
    b->pAI->Act(0);
    EXPECT_EQ(host::rand(), d[0]);
    b->CancelClone();

    // Two live: a third only with metal of 10000 or more.
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(GameWorld::Unit(fixture::kWorkerUnit, 1, {250, 0, 250 + 5.0f * i}), nullptr);
    ASSERT_EQ(AI_LiveCount(505, 1), 2u);
    SetAmounts(1, {0, 20000, 9999, 50000, 50000});
    for (int i = 0; i < 20; ++i) {
        b->pAI->Act(0);
        EXPECT_NE(AIWorld::CloneType(b), 505);
        b->CancelClone();
    }
    SetAmounts(1, {0, 20000, 10000, 50000, 50000});
    b->pAI->Act(0);
    EXPECT_EQ(AIWorld::CloneType(b), 505);
    b->CancelClone();
    // A 505 not allowed for the computer side is passed over.
    Type<QUnitType>(505)->objFlags &= ~OBJ_COMPUTER_ALLOWED;
    for (int i = 0; i < 20; ++i) {
        b->pAI->Act(0);
        EXPECT_NE(AIWorld::CloneType(b), 505);
        b->CancelClone();
    }
}

TEST(BuildingAI, TimerZeroStopsForABusyBuildingAnEmptyListAnUnaffordableReserveOrALostDraw) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QBuilding* barracks = AIWorld::Make(fixture::kBuildingBarracks);
    QBuilding* camp = AIWorld::Make(fixture::kBuildingCamp, 1, {300, 0, 300});
    QUnit* helper = GameWorld::Unit(fixture::kUnitBox, 1, {100, 0, 100});
    ASSERT_TRUE(barracks && camp && helper);
    const std::vector<int> d = Draws(3, 1);
    struct Case {
        const char* what;
        QBuilding* b;
        std::array<LONG, 5> amounts;
        bool busy;
    } cases[] = {
        {"busy", barracks, {20000, 20000, 20000, 50000, 50000}, true},
        {"an empty clone list", camp, {20000, 20000, 20000, 50000, 50000}, false},
        {"an unaffordable reserve", barracks, {20000, 399, 20000, 50000, 50000}, false},
    };
    for (const Case& c : cases) {
        SetAmounts(1, c.amounts);
        c.b->pConstructor = c.busy ? helper : nullptr;
        host::srand(3);
        c.b->pAI->Act(0);
        EXPECT_EQ(c.b->pUnitToClone, nullptr) << c.what;
        EXPECT_EQ(host::rand(), d[0]) << c.what;  // no draw was made
        c.b->pConstructor = nullptr;
    }
    // Score 0 never clones; score 1000 with widths adding up to 10000 clones on every idle tick.
    SetAmounts(1, {0, 1000, 1000, 50000, 50000});
    for (int i = 0; i < 200; ++i) {
        barracks->pAI->Act(0);
        ASSERT_EQ(barracks->pUnitToClone, nullptr) << i;
    }
    SetAmounts(1, {20000, 20000, 20000, 50000, 50000});
    for (int i = 0; i < 100; ++i) {
        barracks->pAI->Act(0);
        const LONG t = AIWorld::CloneType(barracks);
        ASSERT_TRUE(t == 463 || t == 454) << i << " " << t;
        barracks->CancelClone();
    }
}

TEST(BuildingAI, TheCandidatesTheBandAndTheWeightedPick) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    struct Band {
        LONG power;
        int band;
    } bands[] = {{0, 0}, {80000, 0}, {80001, 1}, {160000, 1}, {160001, 2}};
    for (const Band& b : bands) {
        gridMan.otherUnitPower = b.power;
        EXPECT_EQ(AI_StrengthBand(), b.band) << b.power;
    }
    gridMan.otherUnitPower = 0;

    // Picks over every r of 0 to 9999: which candidate each picks (-1 none).
    auto picks = [](std::vector<DWORD> c, int band) {
        std::vector<int> counts(c.size() + 1);
        for (int r = 0; r < 10000; ++r)
            ++counts[static_cast<size_t>(QBuildingAI::PickClone(c.data(), static_cast<int>(c.size()), band, r) + 1)];
        return counts;  // [none, first, second, ...]
    };
    const DWORD three[] = {463, 454, 1354};
    EXPECT_EQ(QBuildingAI::PickClone(three, 3, 0, 5999), 0);
    EXPECT_EQ(QBuildingAI::PickClone(three, 3, 0, 6000), 1);
    EXPECT_EQ(QBuildingAI::PickClone(three, 3, 0, 9999), 1);
    EXPECT_EQ(picks({463, 454, 1354}, 0), (std::vector<int>{0, 6000, 4000, 0}));
    EXPECT_EQ(picks({463, static_cast<DWORD>(fixture::kUnitBox)}, 0), (std::vector<int>{0, 10000, 0}));
    EXPECT_EQ(picks({1354}, 1), (std::vector<int>{10000, 0}));
    EXPECT_EQ(picks({463, 693, 454}, 0), (std::vector<int>{1, 4054, 3243, 2702}));
    EXPECT_EQ(QBuildingAI::PickClone(std::vector<DWORD>{463, 693, 454}.data(), 3, 0, 9999), -1);

    // Only the first 18 entries of a clone list are candidates: nineteen 1354s weigh nothing,
    // so the 463 behind them is never cloned.
    QBuilding* b = AIWorld::Make(fixture::kBuildingBarracks);
    ASSERT_NE(b, nullptr);
    QBuildingType* t = b->BuildingType();
    std::vector<QUnitType*> list(18, Type<QUnitType>(1354));
    list.push_back(Type<QUnitType>(463));
    QUnitType** was = t->cloneList;
    const LONG wasCount = t->nCloneList;
    t->cloneList = list.data();
    t->nCloneList = static_cast<LONG>(list.size());
    for (int i = 0; i < 100; ++i)
        b->pAI->Act(0);
    EXPECT_EQ(b->pUnitToClone, nullptr);
    t->cloneList = was;
    t->nCloneList = wasCount;
}

TEST(BuildingAI, OrderCloneCreatesArmsRanksAndStartsTheClone) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QBuilding* b = AIWorld::Make(fixture::kBuildingBarracks);
    ASSERT_NE(b, nullptr);
    const LONG units = AIWorld::UnitsInUse();
    // A missing definition or an unaffordable reserve creates nothing.
    b->pAI->OrderClone(9999, 0);
    SetAmounts(1, {20000, 399, 20000, 50000, 50000});
    b->pAI->OrderClone(1354, 0);
    EXPECT_EQ(AIWorld::UnitsInUse(), units);
    EXPECT_EQ(b->pUnitToClone, nullptr);
    SetAmounts(1, {20000, 20000, 20000, 50000, 50000});

    // A clone without a rank: inactive, carried, its time and costs paid.
    const size_t k = CreationDraws(1354);
    ASSERT_LT(k, 60u);
    const unsigned plain = SeedWhere([k](const std::vector<int>& d) { return !InRankWindow(d[k]); }, 64);
    const std::vector<int> d = Draws(plain, 64);
    b->pAI->OrderClone(1354, 0);
    QUnit* u = b->pUnitToClone;
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->def->id, 1354);
    EXPECT_EQ(u->iPlayer, 1);
    EXPECT_TRUE(u->oFlags & OF_INACTIVE);
    EXPECT_EQ(u->owner, b);
    EXPECT_EQ(b->maxCloneTime, 3.0f);
    EXPECT_EQ(g_players[1].resAmount[3], 49995);
    EXPECT_EQ(u->u2Flags & 0x3FF00u, 0u);
    EXPECT_EQ(host::rand(), d[k + 1]);  // one draw of its own: the rank window missed
    b->CancelClone();

    // In the window, a type allowing Elite alone: Elite, time x 2.5, costs x 2.
    Type<QUnitType>(463)->u2FlagsTemplate = 0x400;
    ASSERT_EQ(CreationDraws(463), k);
    const unsigned elite = SeedWhere(
        [k](const std::vector<int>& d) { return InRankWindow(d[k]) && d[k + 2] % 1000 >= 250; }, 64);
    Draws(elite, 64);
    SetAmounts(1, {20000, 20000, 20000, 50000, 50000});
    b->pAI->OrderClone(463, 0);
    ASSERT_NE(b->pUnitToClone, nullptr);
    EXPECT_EQ(b->pUnitToClone->u2Flags & 0x3FF00u, 0x400u);
    EXPECT_EQ(b->maxCloneTime, 7.5f);
    EXPECT_EQ(g_players[1].resAmount[3], 49990);
    b->CancelClone();
    // A type allowing no rank makes no second draw.
    Type<QUnitType>(1354)->u2FlagsTemplate = 0;
    const std::vector<int> e = Draws(elite, 64);
    b->pAI->OrderClone(1354, 0);
    EXPECT_EQ(b->pUnitToClone->u2Flags & 0x3FF00u, 0u);
    EXPECT_EQ(host::rand(), e[k + 1]);
    b->CancelClone();
    // All ten allowed: the second draw picks among them in their order.
    Type<QUnitType>(1354)->u2FlagsTemplate = 0x3FF00;
    const std::vector<int> all = Draws(elite, 64);
    b->pAI->OrderClone(1354, 0);
    EXPECT_EQ(b->pUnitToClone->u2Flags & 0x3FF00u, 0x100u << (all[k + 1] % 10));
    b->CancelClone();
    EXPECT_EQ(AIWorld::UnitsInUse(), units);
}

TEST(BuildingAI, SixPacksMultiplyTimeAndCostsByFive) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QBuilding* b = AIWorld::Make(fixture::kBuildingSupplier);
    ASSERT_NE(b, nullptr);
    const LONG units = AIWorld::UnitsInUse();
    const size_t k = CreationDraws(693);
    ASSERT_LT(k, 60u);
    const unsigned six = SeedWhere(
        [k](const std::vector<int>& d) { return !InRankWindow(d[k]) && d[k + 1] % 1000 < 500; }, 64);
    Draws(six, 64);
    b->pAI->OrderClone(693, 0);
    ASSERT_NE(b->pUnitToClone, nullptr);
    EXPECT_TRUE(b->bFlags & BF_SIX_PACK);
    EXPECT_EQ(b->maxCloneTime, 15.0f);
    EXPECT_EQ(g_players[1].resAmount[3], 49975);
    EXPECT_EQ(g_players[1].resAmount[4], 49975);
    // The bit, still set from the clone before, makes a 505 a six-pack too.
    QUnit* first = b->pUnitToClone;
    b->pAI->OrderClone(505, 0);
    EXPECT_NE(b->pUnitToClone, first);
    EXPECT_EQ(b->maxCloneTime, 15.0f);
    EXPECT_EQ(g_players[1].resAmount[3], 49950);
    // An owner who cannot pay the multiplied cost gets nothing, and no unit is left.
    SetAmounts(1, {20000, 20000, 20000, 24, 50000});
    b->pAI->OrderClone(505, 0);
    EXPECT_EQ(b->pUnitToClone, nullptr);
    EXPECT_EQ(AIWorld::UnitsInUse(), units);
    EXPECT_FALSE(b->bFlags & BF_SIX_PACK);
}

TEST(BuildingAI, AFullUnitPoolStopsTheCloneAfterTheLookUp) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QBuilding* b = AIWorld::Make(fixture::kBuildingBarracks);
    ASSERT_NE(b, nullptr);
    while (GameWorld::Unit(fixture::kUnitBox, 2, {400, 0, 400}))
        ;
    const std::vector<int> d = Draws(5, 1);
    b->pAI->OrderClone(463, 0);
    EXPECT_EQ(b->pUnitToClone, nullptr);
    EXPECT_EQ(host::rand(), d[0]);
    EXPECT_EQ(g_players[1].resAmount[3], 50000);
}

TEST(BuildingAI, TheCampKeepsThirtyOneWorkersWhateverItIsDoing) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QBuilding* camp = AIWorld::Make(fixture::kBuildingCamp);
    ASSERT_NE(camp, nullptr);
    Q3DObject* worker = Type<Q3DObject>(1183);
    worker->SetOwnedCount(1, 30);
    camp->pAI->Act(3);
    ASSERT_EQ(AIWorld::CloneType(camp), 1183);
    // Another clone in progress is replaced and released.
    QUnit* first = camp->pUnitToClone;
    ASSERT_EQ(AI_LiveCount(1183, 1), 31u);
    worker->SetOwnedCount(1, 30);
    camp->pAI->Act(3);
    EXPECT_NE(camp->pUnitToClone, first);
    EXPECT_FALSE(first->inUse);
    QUnit* second = camp->pUnitToClone;
    worker->SetOwnedCount(1, 31);
    camp->pAI->Act(3);
    EXPECT_EQ(camp->pUnitToClone, second);
    // Timer 3 comes round every 10 s.
    worker->SetOwnedCount(1, 0);
    camp->CancelClone();
    std::fill(camp->pAI->timers, camp->pAI->timers + 4, 0.0f);
    g_frameTime = 0.5f;
    int started = 0;
    for (int i = 0; i < 60; ++i) {
        const QUnit* was = camp->pUnitToClone;
        camp->pAI->Update();
        if (camp->pUnitToClone != was) ++started;
    }
    EXPECT_EQ(started, 3);
}

TEST(BuildingAI, TimerTwoNotesLowOreInAMinesRange) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QBuilding* mine = AIWorld::Make(fixture::kBuildingMine, 1, {200, 0, 200});
    ASSERT_NE(mine, nullptr);
    QStatic* ore = GameWorld::Static(fixture::kStaticOre, {210, 0, 200});
    ASSERT_NE(ore, nullptr);
    struct Case {
        LONG metal, slaves, range;
        bool low;
    } cases[] = {{4999, 2, 30, true}, {5000, 2, 30, false}, {4999, 0, 30, false}, {4999, 2, 0, false}};
    QBuildingType* t = mine->BuildingType();
    const LONG range = t->gatherRange;
    for (const Case& c : cases) {
        mine->bFlags &= ~BF_LOW_RESOURCES;
        ore->amounts[2] = c.metal;
        mine->nSlaves = c.slaves;
        mine->nSlavesWorking = 0;
        t->gatherRange = c.range;
        mine->pAI->Act(2);
        EXPECT_EQ((mine->bFlags & BF_LOW_RESOURCES) != 0, c.low) << c.metal << " " << c.slaves << " " << c.range;
    }
    t->gatherRange = range;
    // Once set, the bit stays whatever the ore holds.
    ore->amounts[2] = 4000;
    mine->pAI->Act(2);
    ore->amounts[2] = 90000;
    mine->pAI->Act(2);
    EXPECT_TRUE(mine->bFlags & BF_LOW_RESOURCES);
    mine->nSlaves = 0;
}

TEST(BuildingAI, TimersOneAndTwoSearchForATarget) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QBuilding* tower = GameWorld::Building(fixture::kTower, 1, {100, 0, 100});
    QUnit* enemy = GameWorld::Unit(fixture::kUnitSoft, 0, {106, 0, 100});
    ASSERT_TRUE(tower && tower->pAI && enemy);
    ASSERT_EQ(ArmDockSlot(tower, 0, static_cast<DWORD>(fixture::kRoundStraight)), 1);
    tower->vision = 30;
    Type<Q3DObject>(fixture::kRoundStraight)->SetOwnedCount(1, 100);
    const auto ready = [](QUnit* u) {
        u->instFlags = (u->instFlags & ~OBJ_NOT_TARGET) | OBJ_OCCUPANCY_MARKED;
        u->oFlags |= OF_TARGETABLE;
    };
    ready(enemy);
    for (DWORD timer : {1u, 2u}) {
        tower->target = nullptr;
        tower->pAI->Act(timer);
        EXPECT_EQ(tower->target, enemy) << timer;
    }
    // Timer 2 keeps a target it has; timer 1 asks the search, which keeps it too.
    QUnit* nearer = GameWorld::Unit(fixture::kUnitSoft, 0, {103, 0, 100});
    ASSERT_NE(nearer, nullptr);
    ready(nearer);
    tower->pAI->Act(2);
    EXPECT_EQ(tower->target, enemy);
    // Timer 1 every 60 s.
    tower->target = nullptr;
    std::fill(tower->pAI->timers, tower->pAI->timers + 4, 0.0f);
    tower->pAI->timers[2] = -1e9f;  // timer 2 held back
    g_frameTime = 1.0f;
    for (int i = 0; i < 59; ++i)
        tower->pAI->Update();
    EXPECT_EQ(tower->target, nullptr);
    tower->pAI->Update();
    EXPECT_NE(tower->target, nullptr);
}

TEST(BuildingAI, TheBuildingUpdateTicksTheControllerOfAMarkedComputerPlayerOnly) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QBuilding* computer = AIWorld::Make(fixture::kBuildingAnt, 1, {100, 0, 100});
    QBuilding* local = AIWorld::Make(fixture::kBuildingAnt, 0, {200, 0, 100});
    QBuilding* unmarked = AIWorld::Make(fixture::kBuildingAnt, 2, {300, 0, 100});
    QBuilding* third = GameWorld::Building(fixture::kTower, 3, {400, 0, 100});
    ASSERT_TRUE(computer && local && unmarked && third);
    ASSERT_EQ(ArmDockSlot(third, 0, static_cast<DWORD>(fixture::kRoundStraight)), 1);
    g_aiPlayerActive[0] = 0;
    g_aiPlayerActive[2] = 0;
    g_frameTime = 1.0f;
    auto ticks = [](QBuilding* b) {
        host::ClearTrace();
        std::fill(b->pAI->timers, b->pAI->timers + 4, 0.0f);
        b->Update();
        return b->pAI->timers[1] != 0.0f;  // timer 1 counted the frame
    };
    EXPECT_TRUE(ticks(computer));
    EXPECT_FALSE(ticks(local));
    EXPECT_FALSE(ticks(unmarked));
    g_bEditPlace = 1;
    EXPECT_FALSE(ticks(computer));
    g_bEditPlace = 0;
    computer->owner = local;
    EXPECT_FALSE(ticks(computer));
    computer->owner = nullptr;
    // Player 3 is never marked: its armed building looks for a target on its own.
    const float waited = third->autoTargetTime;
    EXPECT_FALSE(ticks(third));
    EXPECT_GT(third->autoTargetTime, waited);
}

TEST(BuildingAI, RatingsByNameGoToTheLiveObjectsOfThatTypeName) {
    AIWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* a = GameWorld::Unit(463, 1, {100, 0, 100});
    QUnit* b = GameWorld::Unit(463, 2, {110, 0, 100});
    QUnit* other = GameWorld::Unit(454, 1, {120, 0, 100});
    QBuilding* ant = GameWorld::Building(fixture::kBuildingAnt, 1, {200, 0, 200});
    ASSERT_TRUE(a && b && other && ant);
    const DWORD values[7] = {1, 2, 3, 4, 5, 6, 7};
    auto words = [](const QGameObj* o) {
        return std::vector<LONG>{o->airAttack, o->airDefend, o->grndAttack, o->importance,
                                 o->spareRatings[0], o->spareRatings[1], o->spareRatings[2]};
    };
    const std::vector<LONG> before = words(other);
    AI_SetRatingsByName("battle463", 12, values);
    EXPECT_EQ(words(a), (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(words(b), (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(words(other), before);
    const std::vector<LONG> antBefore = words(ant);
    AI_SetRatingsByName("BUILDINGANT", 14, values);
    EXPECT_EQ(words(ant), antBefore);
    AI_SetRatingsByName("BUILDINGANT", 13, values);
    EXPECT_EQ(words(ant), (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7}));
}
