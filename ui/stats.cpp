#include "ui/stats.h"

#include "host/api.h"
#include "objects/game_obj.h"
#include "objects/menu_def.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "units/building.h"
#include "units/player.h"
#include "units/side_rules.h"

const float kStatsPeriods[kStatsSlots] = {60, 120, 120, 60, 60, 1, 1, 60, 60, 120, 120, 60, 60};
float g_statsTimers[kStatsSlots];

namespace {

// What each counter slot samples: the kind of the allowed lists it walks, the u16 index of the
// period counter and that of the rate it turns it into.
struct CounterSlot {
    int slot;
    DWORD kind;
    int periodCounter;
    int rate;
};
constexpr CounterSlot kCounterSlots[] = {
    {0, KIND_PROJECTILE, kCounterKilled2, kCounterRate},      {1, KIND_UNIT, kCounterKilled2, kCounterRate},
    {2, KIND_BUILDING, kCounterKilled2, kCounterRate},        {3, KIND_TI, kCounterKilled2, kCounterRate},
    {4, KIND_SPELL, kCounterKilled2, kCounterRate},           {8, KIND_PROJECTILE, kCounterSetPlayer, kCounterAddedRate},
    {9, KIND_UNIT, kCounterSetPlayer, kCounterAddedRate},     {10, KIND_BUILDING, kCounterSetPlayer, kCounterAddedRate},
    {11, KIND_TI, kCounterSetPlayer, kCounterAddedRate},      {12, KIND_SPELL, kCounterSetPlayer, kCounterAddedRate},
};
constexpr int kSpendSlot = 5;
constexpr int kGainSlot = 6;
constexpr int kIdleSlot = 7;

// The counter record of a definition, or null when the table or the id has none.
WORD* CounterRecord(const Q3DObject* def) {
    if (!pObjInfo || !def || def->id < 0 || def->id >= kObjInfoRecords) return nullptr;
    return pObjInfo + def->id * kObjInfoCounters;
}

// The player's period counter of the record into its rate over the period, then back to 0.
void SampleCounter(WORD* record, const CounterSlot& c, int player, float period) {
    SetCounterRate(record, c.rate, player, static_cast<float>(record[c.periodCounter + player]) / period);
    record[c.periodCounter + player] = 0;
}

// The human side's definitions for the local player, the computer side's for every computer
// player; the other players' entries stay.
void RunCounterSlot(const CounterSlot& c) {
    const float period = kStatsPeriods[c.slot];
    const int local = g_pCurPlayer ? static_cast<int>(g_pCurPlayer - g_players) : 0;
    if (QSideRules* human = GetSideRules(1))
        if (const QDefList* list = human->AllowedList(c.kind))
            for (LONG i = 0; i < list->count; ++i)
                if (WORD* record = CounterRecord(list->defs[i])) SampleCounter(record, c, local, period);
    if (QSideRules* computer = GetSideRules(2))
        if (const QDefList* list = computer->AllowedList(c.kind))
            for (LONG i = 0; i < list->count; ++i)
                if (WORD* record = CounterRecord(list->defs[i]))
                    for (int q = 0; q < kPlayerCount; ++q)
                        if (g_players[q].type == 2) SampleCounter(record, c, q, period);
}

// The amounts of the last second averaged into the rates: rate = (amount + rate) / 2.
void SampleResources(LONG (QPlayer::*amounts)[kResourceCount], float (QPlayer::*rates)[kResourceCount]) {
    for (QPlayer& p : g_players)
        for (int r = 0; r < kResourceCount; ++r) {
            (p.*rates)[r] = (static_cast<float>((p.*amounts)[r]) / 1.0f + (p.*rates)[r]) * 0.5f;
            (p.*amounts)[r] = 0;
        }
}

// The slaves that stand idle in each player's standing buildings.
void SampleIdleSlaves() {
    for (QPlayer& p : g_players)
        p.nSlavesIdle = 0;
    const auto& pool = g_procMan.buildings;
    for (LONG i = 0; pool.objects && i < pool.count; ++i) {
        const QBuilding& b = pool.objects[pool.active[i]];
        if (b.inUse != 1 || b.hitpoints < 1 || b.iPlayer >= kPlayerCount) continue;
        g_players[b.iPlayer].nSlavesIdle += b.nSlaves - b.nSlavesWorking;
    }
}

void RunSlot(int slot) {
    if (slot == kSpendSlot) return SampleResources(&QPlayer::resSpent, &QPlayer::spendRate);
    if (slot == kGainSlot) return SampleResources(&QPlayer::resGained, &QPlayer::gainRate);
    if (slot == kIdleSlot) return SampleIdleSlaves();
    for (const CounterSlot& c : kCounterSlots)
        if (c.slot == slot) return RunCounterSlot(c);
}

}  // namespace

int STATS_Init() {
    Trace("STATS_Init()");
    for (float& t : g_statsTimers)
        t = 0.0f;
    return 1;
}

void STATS_Release() {
    Trace("STATS_Release()");
}

void STATS_Sample() {
    for (int slot = 0; slot < kStatsSlots; ++slot) {
        g_statsTimers[slot] += g_frameTime;
        if (g_statsTimers[slot] > kStatsPeriods[slot]) {
            RunSlot(slot);
            g_statsTimers[slot] = 0.0f;
        }
    }
}
