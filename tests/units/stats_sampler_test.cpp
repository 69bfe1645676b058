// The statistics sampler: the slots' timers and periods, the players' spending and gaining rates,
// the idle slaves of standing buildings, and the per-definition kill and arrival rates of the
// types on both sides' allowed lists.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "levels/level.h"
#include "objects/game_obj.h"
#include "shell/frame.h"
#include "tests/units/owned_world.h"
#include "ui/stats.h"
#include "units/side_rules.h"

using host::testkit::Harness;
using namespace owned;

namespace {

// Sets up a world with the sampler reset, and puts the global frame time and player statistics
// back afterwards, since those outlive a test.
struct StatsSampler : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        ASSERT_EQ(STATS_Init(), 1);
        savedFrameTime = g_frameTime;
    }
    void TearDown() override {
        g_frameTime = savedFrameTime;
        STATS_Init();
        // Totals, rates and idle counts live in the global players, so values left by one test
        // would feed into the averages of the next.
        for (QPlayer& p : g_players) {
            for (int r = 0; r < kResourceCount; ++r) {
                p.resSpent[r] = p.resGained[r] = 0;
                p.spendRate[r] = p.gainRate[r] = 0.0f;
            }
            p.nSlavesIdle = 0;
        }
    }
    // Frames of that length, n of them.
    static void Frames(float seconds, int n) {
        // The sampler takes the length of a frame from this global, so n calls move its timers on
        // by n * seconds.
        g_frameTime = seconds;
        for (int i = 0; i < n; ++i)
            STATS_Sample();
    }
    // The address of player 0's entry serves as the start of the type's record, so the tests can
    // index the other players and counters from it.
    static WORD* Record(LONG id) { return &PlayerSetup::Counter(id, 0); }
    Harness h;
    OwnedWorld w;
    float savedFrameTime = 0.0f;
};

// Frames of 0.25 s add up exactly in binary, so the timer can be tested at precisely its period,
// where it must not run yet.
TEST_F(StatsSampler, ASlotRunsOnlyOnceItsTimerHasPassedItsPeriod) {
    g_players[0].resSpent[0] = 10;
    Frames(0.25f, 4);  // 1.0 s is not more than the period of 1 s
    EXPECT_EQ(g_players[0].resSpent[0], 10);
    EXPECT_FLOAT_EQ(g_statsTimers[5], 1.0f);
    Frames(0.25f, 1);
    EXPECT_EQ(g_players[0].resSpent[0], 0);
    // The new rate is the mean of the old one and the amount per period: (0 + 10 / 1) / 2 = 5. The
    // amount is divided by the period of 1 s and not by the 1.25 s that really passed, which would
    // give 4.
    EXPECT_FLOAT_EQ(g_players[0].spendRate[0], 5.0f);
    // The timer starts again from 0 and the 0.25 s beyond the period are dropped.
    EXPECT_FLOAT_EQ(g_statsTimers[5], 0.0f);
    // Slot 0 has a longer period, so its timer has simply gone on counting.
    EXPECT_FLOAT_EQ(g_statsTimers[0], 1.25f);
    STATS_Init();
    for (float t : g_statsTimers)
        EXPECT_EQ(t, 0.0f);
}

TEST_F(StatsSampler, SteadySpendingAndGainingApproachTheirAmountPerSecond) {
    // Each run halves the distance to 10 per second: (0 + 10) / 2 = 5, (5 + 10) / 2 = 7.5, then
    // 8.75 and 9.375.
    const float expected[] = {5.0f, 7.5f, 8.75f, 9.375f};
    for (float rate : expected) {
        for (QPlayer& p : g_players) {
            // Spending and gaining use different resources, so a mix-up of the two or of their
            // slots would show in the rates.
            p.resSpent[2] = 10;
            p.resGained[4] = 10;
        }
        Frames(0.5f, 2);
        Frames(0.125f, 1);  // 1.125 s: both slots run
        for (const QPlayer& p : g_players) {
            EXPECT_FLOAT_EQ(p.spendRate[2], rate);
            EXPECT_FLOAT_EQ(p.gainRate[4], rate);
            EXPECT_EQ(p.resSpent[2], 0);
            EXPECT_EQ(p.resGained[4], 0);
            EXPECT_EQ(p.spendRate[0], 0.0f);
        }
    }
}

// Idle means slaves less working slaves, summed over a player's buildings. Player 1 gets (10 - 4)
// + (3 - 0) = 9, and player 3 gets 7 - 2 = 5.
TEST_F(StatsSampler, IdleSlavesAreThoseOfStandingBuildings) {
    QBuilding* a = w.Building(kMill, {20, 0, 20}, 1);
    QBuilding* b = w.Building(kMill, {40, 0, 20}, 1);
    QBuilding* ruin = w.Building(kMill, {60, 0, 20}, 1);
    QBuilding* other = w.Building(kMill, {20, 0, 60}, 3);
    ASSERT_TRUE(a && b && ruin && other);
    a->nSlaves = 10, a->nSlavesWorking = 4;
    b->nSlaves = 3, b->nSlavesWorking = 0;
    // At 0 hit points the building no longer counts as standing, so its 50 slaves must not appear
    // in player 1's sum.
    ruin->nSlaves = 50, ruin->hitpoints = 0;
    other->nSlaves = 7, other->nSlavesWorking = 2;
    // A stale count for a player without buildings, to show that the sample replaces the number
    // and does not add to it.
    g_players[0].nSlavesIdle = 99;
    Frames(30.0f, 2);
    EXPECT_EQ(g_players[1].nSlavesIdle, 0);  // 60 s is not past the period
    Frames(0.5f, 1);
    EXPECT_EQ(g_players[0].nSlavesIdle, 0);
    EXPECT_EQ(g_players[1].nSlavesIdle, 6 + 3);
    EXPECT_EQ(g_players[3].nSlavesIdle, 5);
}

// The slot's kind, period, period counter and rate field, and a type of that kind.
struct CounterCase {
    int slot;
    LONG def;
    float period;
    int periodCounter;
    int rate;
};

// For each slot the record of one type is filled with known values, that slot alone is made due,
// and one frame is sampled. The rate must be the period's counter divided by the period, and the
// other counters must stay as they were.
TEST_F(StatsSampler, ACounterSlotTurnsThePeriodCountersOfBothSidesIntoRates) {
    const CounterCase cases[] = {
        {0, kRedFireball, 60, kCounterKilled2, kCounterRate},   {1, kMurrox, 120, kCounterKilled2, kCounterRate},
        {2, kMill, 120, kCounterKilled2, kCounterRate},         {3, kGadget, 60, kCounterKilled2, kCounterRate},
        {4, kBerserk, 60, kCounterKilled2, kCounterRate},       {8, kRedFireball, 60, kCounterSetPlayer, kCounterAddedRate},
        {9, kMurrox, 120, kCounterSetPlayer, kCounterAddedRate}, {10, kMill, 120, kCounterSetPlayer, kCounterAddedRate},
        {11, kGadget, 60, kCounterSetPlayer, kCounterAddedRate}, {12, kBerserk, 60, kCounterSetPlayer, kCounterAddedRate},
    };
    g_players[3].type = 1;  // a second human player, whose entries the human list leaves alone
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.slot);
        // Each type once on each side's list: the kill and arrival slots share the types.
        Q3DObject* def = OwnedWorld::Def<Q3DObject>(c.def);
        for (int side : {1, 2}) {
            // Every type occurs in two cases, so by the second one it is already on the lists and
            // is not added again.
            if (!GetSideRules(side)->AllowedList(def->kind)->Holds(def)) {
                ASSERT_EQ(AllowById(static_cast<DWORD>(c.def), side), SIDE_OK);
            }
        }
        WORD* r = Record(c.def);
        for (int p = 0; p < kPlayerCount; ++p) {
            r[p] = static_cast<WORD>(1 + p);                  // count
            r[kCounterKilled + p] = static_cast<WORD>(20 + p);  // kills
            // A different value per player, so one player's counter cannot pass for another's. In
            // a slot of 60 s player 0 has 30 and gets the rate 0.5.
            r[c.periodCounter + p] = static_cast<WORD>(30 * (p + 1));
            // No counter here can give a negative rate, so -1 still standing afterwards means the
            // player was not sampled.
            SetCounterRate(r, c.rate, p, -1.0f);
        }
        // Clears all timers, so it has to come before the one under test is set.
        STATS_Init();
        // Exactly at the period is not yet due; the frame of 0.001 s carries it past. The other
        // slots are set far below zero so that they cannot run in this frame.
        g_statsTimers[c.slot] = c.period;
        g_frameTime = 0.001f;
        for (int s = 0; s < kStatsSlots; ++s)
            if (s != c.slot) g_statsTimers[s] = -1000.0f;
        STATS_Sample();
        for (int p = 0; p < kPlayerCount; ++p) {
            SCOPED_TRACE(p);
            const bool sampled = p == 0 || g_players[p].type == 2;  // the local player, the computers
            EXPECT_EQ(CounterRate(r, c.rate, p), sampled ? static_cast<float>(30 * (p + 1)) / c.period : -1.0f);
            // The counter starts again at 0 where it was sampled and keeps its value where the
            // player was passed over.
            EXPECT_EQ(r[c.periodCounter + p], sampled ? 0 : 30 * (p + 1));
            EXPECT_EQ(r[p], 1 + p);
            EXPECT_EQ(r[kCounterKilled + p], 20 + p);
        }
    }
    // Undone here because TearDown does not reset the players' types.
    g_players[3].type = 2;
}

// Writes through the setter and reads the raw bytes, which pins down the layout as well as the
// round trip. The kill rates start at byte 32 with 4 bytes a player, so player 4 is at 48, and the
// arrival rates start at byte 64.
TEST_F(StatsSampler, TheRateFieldsLieWhereTheRecordKeepsThem) {
    WORD record[kObjInfoCounters] = {};
    SetCounterRate(record, kCounterRate, 4, 2.5f);
    SetCounterRate(record, kCounterAddedRate, 0, -3.0f);
    float kills, added;
    std::memcpy(&kills, reinterpret_cast<const unsigned char*>(record) + 32 + 16, 4);
    std::memcpy(&added, reinterpret_cast<const unsigned char*>(record) + 64, 4);
    EXPECT_EQ(kills, 2.5f);
    EXPECT_EQ(added, -3.0f);
    EXPECT_EQ(CounterRate(record, kCounterRate, 4), 2.5f);
}

}  // namespace
