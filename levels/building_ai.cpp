/*
 * Runs a computer player's building from four timers, whose turns go through Act to a weighted
 * clone pick, a target search or a worker supply rule. The pick and the supply rules meet in
 * OrderClone, which creates the unit, arms and ranks it and hands it to the building with its time
 * and cost. The choices lean on shared state: g_players for stocks and gridMan.otherUnitPower for
 * the weight band. Six-pack and low-resource notes are kept in the building's bFlags. Until Attach
 * has set the owner, the timers run but Act does nothing.
 */
#include "levels/building_ai.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "levels/ai_controller.h"
#include "levels/grid_man.h"
#include "objects/archive.h"
#include "objects/float_int.h"
#include "objects/obj_handle.h"
#include "objects/proc_man.h"
#include "units/player.h"
#include "units/player_obj.h"
#include "units/unit.h"
#include "units/unit_ranks.h"
#include "units/unit_type.h"
#include "shell/frame.h"
#include "units/building.h"

namespace {

// The archive ids the controller keys on.
constexpr LONG kSupplierBase = 668;  // keeps two or three 505 workers
constexpr DWORD kBaseWorker = 505;
constexpr LONG kSupplierCamp = 1362;  // keeps up to 31 1183 workers
constexpr DWORD kCampWorker = 1183;
constexpr DWORD kCampWorkersKept = 30;  // it orders while at most this many live
// Their summed bio and metal costs form the reserve that AI_CanAffordBase demands on top of the
// cost of the unit being ordered.
constexpr DWORD kReserveTypes[] = {667, 669, 1349, 668};
constexpr int kFindAny = FIND_BUILDINGS | FIND_UNITS;
constexpr LONG kLowResourceAmount = 5000;
// The factor on both time and cost: a clone of cost 300 goes to BeginClone as 1500 when it comes
// as a six-pack.
constexpr int kSixPack = 5;

// The clone table: the weight of each unit type in the three strength bands.
struct CloneWeight {
    DWORD id;
    int weights[3];
};
// A weight of 0 keeps a type from being picked, because its range has no width. A type missing
// from the table gives -1 and is skipped in the same way.
constexpr CloneWeight kCloneTable[] = {
    {463, {3000, 2000, 1800}}, {633, {1400, 1500, 800}},   {454, {2000, 1000, 700}},
    {605, {2600, 2500, 2000}}, {1078, {1000, 2100, 2100}}, {689, {300, 500, 600}},
    {690, {300, 500, 600}},    {1095, {2400, 1800, 1100}}, {693, {2400, 1800, 1100}},
    {1554, {600, 800, 800}},   {1563, {500, 1000, 2500}},  {1354, {0, 0, 0}},
    {1363, {500, 1400, 1800}}, {815, {700, 1400, 2500}},   {731, {2300, 1700, 1800}},
};

// The chance in 1000 that a clone of the type comes as a six-pack.
int SixPackChance(DWORD unitTypeId) {
    // OrderClone compares the value with a draw of 0..999, so 250 succeeds for draws 0..249. A
    // type with 0 makes no draw.
    switch (unitTypeId) {
    case 693: return 500;
    case 454:
    case 463: return 250;
    case 731: return 125;
    default: return 0;
    }
}

// The ranks a clone can be given, in the order the draw counts them.
struct RankChoice {
    DWORD bit;
    void (*set)(QUnit*, float*, LONG*);
};
// The bits are matched against the type's u2FlagsTemplate. Each setter gets the unit with pointers
// to the order's time and cost, so a rank can change both.
constexpr RankChoice kRanks[] = {
    {0x100, UnitMod_SetRecon},       {0x200, UnitMod_SetMage},       {0x400, UnitMod_SetElite},
    {0x800, UnitMod_SetEngineer},    {0x1000, UnitMod_SetWarrior},   {0x2000, UnitMod_SetUndeveloped},
    {0x4000, UnitMod_SetGladiator},  {0x8000, UnitMod_SetBerserker}, {0x10000, UnitMod_SetConjurer},
    {0x20000, UnitMod_SetRabid},
};
// The rank draw's window: 250 in 1000.
constexpr int kRankWindowLow = 376;
// Both ends count: 376..625 holds 250 values, one draw in four.
constexpr int kRankWindowHigh = 625;

// One clone in four draws a rank among those the type allows.
void ApplyRandomRank(QUnit* unit, DWORD allowed, float* time, LONG cost[5]) {
    const int draw = host::rand() % 1000;
    if (draw < kRankWindowLow || draw > kRankWindowHigh) return;
    const RankChoice* choices[std::size(kRanks)];
    // The allowed ranks are packed to the front so that the second draw is even among them: 0x100
    // and 0x800 allowed give count 2, and draws 0 and 1 choose recon and engineer.
    int count = 0;
    for (const RankChoice& r : kRanks)
        if (allowed & r.bit) choices[count++] = &r;
    // Must come before the draw below, as a remainder by 0 is undefined.
    if (count == 0) return;
    choices[host::rand() % count]->set(unit, time, cost);
}

// 1 when the 668 type's list offers 505 for the computer side and the owner needs another.
bool SuppliesWorker(const QBuildingType& t, DWORD player) {
    for (LONG i = 0; i < t.nCloneList; ++i) {
        const QUnitType* u = t.cloneList[i];
        if (!u || u->id != static_cast<LONG>(kBaseWorker) || !(u->objFlags & OBJ_COMPUTER_ALLOWED)) continue;
        // With 0 or 1 live worker another is always wanted, with 2 it takes 10000 of resource 2
        // (metal), and with 3 or more none is.
        const DWORD live = AI_LiveCount(kBaseWorker, player);
        if (live < 2 || (live < 3 && g_players[player].resAmount[2] >= 10000)) return true;
    }
    return false;
}

// The sum of the band's weights of the candidates in the clone table.
DWORD WeightSum(const DWORD* candidates, int count, int band) {
    // Unknown types answer -1 and are left out, so they cannot shrink the sum that PickClone
    // divides by.
    DWORD sum = 0;
    for (int i = 0; i < count; ++i)
        if (const int w = AI_CloneWeight(candidates[i], band); w > 0) sum += static_cast<DWORD>(w);
    return sum;
}

// The bio and metal cost of a definition.
void AddBaseCost(const QMenu* def, int64_t& bio, int64_t& metal) {
    if (!def) return;
    // Summed in 64 bits, so several large 32-bit costs cannot overflow before they are compared
    // with the stock.
    bio += def->cost[1];
    metal += def->cost[2];
}

}  // namespace

QBuilding* QBuildingAI::Building() const {
    return static_cast<QBuilding*>(owner);
}

void QBuildingAI::Attach(QBuilding* building) {
    owner = building;
    // The random start spreads the buildings' work over different frames. A draw of 8192 starts
    // the 60 s timer at about 15 s; the highest draw, 32767, starts it full, so it acts at the
    // first update.
    for (int i = 0; i < kBuildingAITimers; ++i)
        timers[i] = static_cast<float>(host::rand()) / 32767.0f * kBuildingAIPeriods[i];
}

void QBuildingAI::Update() {
    for (int i = 0; i < kBuildingAITimers; ++i) {
        timers[i] += g_frameTime;
        if (timers[i] < kBuildingAIPeriods[i]) continue;
        // The time beyond the period is dropped: a 2.5 s frame makes the 1 s timer act once, not
        // twice.
        timers[i] = 0;
        Act(static_cast<DWORD>(i));
    }
}

void QBuildingAI::Act(DWORD index) {
    QBuilding* b = Building();
    Trace("QBuildingAI::Act(%u, %u)", b ? b->poolIndex : kNoPoolIndex, index);
    if (!b) return;
    QBuildingType* t = b->BuildingType();
    if (!t) return;
    switch (index) {
    case 0: ChooseClone(*b, *t); break;
    // Searches even when the building already has a target, unlike timer 2.
    case 1: b->FindTarget(kFindAny); break;
    case 2: WatchStep(*b, *t); break;
    case 3:
        if (t->id == kSupplierCamp && AI_LiveCount(kCampWorker, b->iPlayer) <= kCampWorkersKept)
            OrderClone(kCampWorker, 0);
        break;
    default: break;
    }
}

// Timer 0: the supply rule of a 668 building, then the economy draw and the weighted pick.
void QBuildingAI::ChooseClone(QBuilding& b, QBuildingType& t) {
    // A clone is already under way, so this turn makes no choice.
    if (b.pUnitToClone) return;
    const DWORD p = b.iPlayer;
    // The supply rule comes before the economy draw and ends the turn even if OrderClone then
    // finds the worker too dear.
    if (t.id == kSupplierBase && SuppliesWorker(t, p)) {
        OrderClone(kBaseWorker, 0);
        return;
    }
    if (!AI_CanAffordBase(p, nullptr) || AI_ObjectBusy(&b) || t.nCloneList <= 0) return;
    float score;
    AI_EconomyScore(this, &b, &score);
    // The score is a chance in 1000: 250 passes for draws 0..249, 1000 or more always passes, and
    // 0 or less never does.
    if (!(host::rand() % 1000 < TruncToIntClamped(score))) return;
    DWORD candidates[kMaxCloneCandidates];
    int count = 0;
    // 505 is left out because the supply rule above orders it. Entries past the first
    // kMaxCloneCandidates usable ones are not considered.
    for (LONG i = 0; i < t.nCloneList && count < kMaxCloneCandidates; ++i) {
        const QUnitType* u = t.cloneList[i];
        if (u && u->id != kBaseWorker && (u->objFlags & OBJ_COMPUTER_ALLOWED))
            candidates[count++] = static_cast<DWORD>(u->id);
    }
    const int band = AI_StrengthBand();
    if (count == 0 || WeightSum(candidates, count, band) == 0) return;
    // The result can be -1 when the draw falls in the gap left by rounding; nothing is cloned on
    // that turn.
    const int pick = PickClone(candidates, count, band, host::rand() % 10000);
    if (pick >= 0) OrderClone(candidates[pick], 0);
}

// Timer 2: a target search without a target, then the note of a mining building whose sources
// in range run low.
void QBuildingAI::WatchStep(QBuilding& b, const QBuildingType& t) {
    if (!b.target) b.FindTarget(kFindAny);
    // Once the low-resource flag is set the sum is not taken again.
    if (b.IdleSlaves() <= 0 || t.gatherRange <= 0 || (b.bFlags & BF_LOW_RESOURCES)) return;
    LONG left[5];
    b.SumResourcesInRange(left);
    // One mined resource running short is enough: with 9000 left of one and 4999 of another, the
    // flag is set. Resources the type does not mine are ignored.
    for (int r = 0; r < 5; ++r)
        if (t.mineAmount[r] > 0 && left[r] < kLowResourceAmount) {
            b.bFlags |= BF_LOW_RESOURCES;
            return;
        }
}

void QBuildingAI::OrderClone(DWORD unitTypeId, DWORD) {
    QBuilding* b = Building();
    Trace("QBuildingAI::OrderClone(%u, %u)", b ? b->poolIndex : kNoPoolIndex, unitTypeId);
    if (!b) return;
    const KdfRecord rec = g_kdf.LoadRecord(static_cast<LONG>(unitTypeId), 1, KIND_UNIT);
    const auto* type = rec.ok ? dynamic_cast<const QUnitType*>(rec.object) : nullptr;
    // Tested before the unit is created, so an order that is too dear takes no slot in the unit
    // pool.
    if (!type || !AI_CanAffordBase(b->iPlayer, type)) return;
    SpawnInfo spawn;
    spawn.defId = unitTypeId;
    spawn.player = b->iPlayer;
    QUnit* unit = g_procMan.CreateUnit(spawn);
    if (!unit) return;
    for (int d = 0; d < kDockCount; ++d)
        ArmDockSlotAtRandom(unit, d);
    unit->oFlags |= OF_INACTIVE;
    // Time and cost are worked on as copies, since the definition is shared by the units of its
    // type and the rank and six-pack change both.
    float time = type->buildTime;
    LONG cost[5];
    std::copy(type->cost, type->cost + 5, cost);
    ApplyRandomRank(unit, type->u2FlagsTemplate, &time, cost);
    const int chance = SixPackChance(unitTypeId);
    if (chance > 0 && host::rand() % 1000 < chance) b->bFlags |= BF_SIX_PACK;
    // Reads the building's flag and not the draw, so a flag set earlier counts too. The factor
    // comes after the rank and multiplies the ranked time and cost.
    if (b->bFlags & BF_SIX_PACK) {
        time *= kSixPack;
        // Multiplied in 64 bits and then clamped: 500000000 times 5 would not fit a LONG and
        // becomes 2147483647.
        for (LONG& c : cost)
            c = static_cast<LONG>(std::clamp<int64_t>(int64_t{c} * kSixPack, INT32_MIN, INT32_MAX));
    }
    b->BeginClone(unit, time, cost);
}

int QBuildingAI::SaveRaw(host::FILE* f) {
    return QAIController::SaveRaw(f) && host::fwrite(reserved, sizeof reserved, 1, f) == 1 ? 1 : 0;
}

int QBuildingAI::LoadRaw(host::FILE* f) {
    // Reads in the order SaveRaw writes; changing one side alone would shift everything read after
    // it.
    return QAIController::LoadRaw(f) && host::fread(reserved, sizeof reserved, 1, f) == 1 ? 1 : 0;
}


// Lays the candidates end to end over 0..9999, each as wide as its share. In band 0, 463 (3000)
// and 454 (2000) get widths 6000 and 4000, so r = 5999 picks the first and 6000 the second.
int QBuildingAI::PickClone(const DWORD* candidates, int count, int band, int r) {
    const DWORD total = WeightSum(candidates, count, band);
    if (total == 0) return -1;
    DWORD low = 0;
    for (int i = 0; i < count; ++i) {
        const int w = AI_CloneWeight(candidates[i], band);
        // An unknown type must be skipped before the cast, which would turn -1 into a huge width.
        if (w < 0) continue;
        // The division rounds down, so widths can add up to less than 10000: weights 3000, 1400
        // and 2000 give 4687, 2187 and 3125, and r = 9999 matches none.
        const DWORD width = static_cast<DWORD>(w) * 10000u / total;
        if (static_cast<DWORD>(r) >= low && static_cast<DWORD>(r) < low + width) return i;
        low += width;
    }
    return -1;
}

int AI_StrengthBand() {
    // The total is a signed sum that can wrap; a negative one falls in band 0.
    const LONG power = gridMan.otherUnitPower;
    if (power <= 80000) return 0;
    return power <= 160000 ? 1 : 2;
}

int AI_CloneWeight(DWORD unitTypeId, int band) {
    // Keeps the index inside the three weights of a table row.
    if (band < 0 || band > 2) return -1;
    for (const CloneWeight& c : kCloneTable)
        if (c.id == unitTypeId) return c.weights[band];
    return -1;
}

DWORD AI_CanAffordBase(DWORD player, const QMenu* def) {
    // Guards the g_players index below; an unknown player can afford nothing.
    if (player >= static_cast<DWORD>(kPlayerCount)) return 0;
    int64_t bio = 0;
    int64_t metal = 0;
    for (DWORD id : kReserveTypes) {
        // A reserve type the archive lacks costs nothing.
        const KdfRecord rec = g_kdf.LoadRecord(static_cast<LONG>(id), 1);
        AddBaseCost(rec.ok ? dynamic_cast<const QMenu*>(rec.object) : nullptr, bio, metal);
    }
    AddBaseCost(def, bio, metal);
    const LONG* amounts = g_players[player].resAmount;
    return amounts[1] >= bio && amounts[2] >= metal ? 1 : 0;
}

namespace {

template <typename Pool>
void SetRatings(Pool& pool, const char* name, const DWORD values[7]) {
    for (int i = 0; pool.objects && i < pool.count; ++i) {
        auto& obj = pool.objects[pool.active[i]];
        if (!obj.def || !obj.def->name || stricmp(obj.def->name, name) != 0) continue;
        // The order of this list fixes the meaning of the caller's values: values[3], for
        // instance, is the importance.
        LONG* words[7] = {&obj.airAttack, &obj.airDefend,       &obj.grndAttack,     &obj.importance,
                          &obj.spareRatings[0], &obj.spareRatings[1], &obj.spareRatings[2]};
        for (int w = 0; w < 7; ++w)
            *words[w] = static_cast<LONG>(values[w]);
    }
}

}  // namespace

void AI_SetRatingsByName(const char* name, DWORD kind, const DWORD values[7]) {
    // The name goes to stricmp, which needs a real string. Any kind but the two below changes
    // nothing.
    if (!name) return;
    if (kind == KIND_UNIT) SetRatings(g_procMan.units, name, values);
    if (kind == KIND_BUILDING) SetRatings(g_procMan.buildings, name, values);
}
