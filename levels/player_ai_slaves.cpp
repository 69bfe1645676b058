// Timer 5 of the computer players' controllers: the player's slaves spread over the mines by the
// need of each resource, and the free ones over projectile production by what each projectile
// is worth.
#include <cmath>

#include "levels/ai_controller.h"
#include "levels/player_ai.h"
#include "levels/player_ai_steps.h"
#include "objects/game_obj.h"
#include "objects/model_type.h"
#include "objects/proc_man.h"
#include "units/building.h"
#include "units/player.h"
#include "units/projectile.h"

namespace {

constexpr int kBuildingList = 256;
constexpr float kAvailableShare = 0.75f;
constexpr DWORD kSlaveMarket = 0x10;

// The production list of the step, rebuilt each time.
QBuilding* g_prodList[kBuildingList];
int g_prodCount;

bool Eligible(const QBuilding& b, int player) {
    return b.inUse && b.iPlayer == player && b.hitpoints > 0 && !b.pConstructor && !(b.oFlags & OF_INACTIVE) &&
           !b.owner && !(b.bFlags & kSlaveMarket);
}

template <typename F>
void ForEachEligible(int player, F f) {
    auto& pool = g_procMan.buildings;
    for (int i = 0; pool.objects && i < kBuildingPool; ++i)
        if (Eligible(pool.objects[i], player)) f(pool.objects[i]);
}

// The projectile may be made by this computer player.
bool ProducibleBy(const QProjectileType* p, int player) {
    return p && (p->objFlags & OBJ_COMPUTER_ALLOWED) && (p->flags & (1u << (MENU_PLAYER_SHIFT + player)));
}

bool ProducesAny(const QBuildingType* t, int player) {
    for (LONG i = 0; t && i < t->nProdList; ++i)
        if (ProducibleBy(t->prodList[i], player)) return true;
    return false;
}

// Whether the building's type mines the resource and the building has a source for it.
bool MinesWithSource(const QBuilding& b, int r) {
    const QBuildingType* t = b.BuildingType();
    return t && t->mineAmount[r] > 0 && b.pResSource[r];
}

// What a projectile is worth to the player: log10((rate^2 + 2) x (A / B + 2)) / (count + 1), with
// A and B the first and the third value after the definition's second cost vector. A B of 0
// makes it worth nothing.
float Worth(const QProjectileType* p, int player) {
    if (p->value5 == 0) return 0.0f;
    const float rate = AI_FireRate(static_cast<DWORD>(p->id), static_cast<DWORD>(player));
    const float count = static_cast<float>(AI_LiveCount(static_cast<DWORD>(p->id), static_cast<DWORD>(player)));
    const float ab = static_cast<float>(p->value3 / p->value5);
    return std::log10((rate * rate + 2.0f) * (ab + 2.0f)) / (count + 1.0f);
}

// The building's idle slaves over its projectiles by their worth, each at least one.
void ShareProduction(QBuilding& b, int player) {
    const QBuildingType* t = b.BuildingType();
    float w[kBuildingList] = {};
    float total = 0.0f;
    const LONG n = t->nProdList < kBuildingList ? t->nProdList : kBuildingList;
    for (LONG i = 0; i < n; ++i) {
        if (!ProducibleBy(t->prodList[i], player)) continue;
        w[i] = Worth(t->prodList[i], player);
        total += w[i];
    }
    if (!(total > 0.0f)) return;
    const float idle = static_cast<float>(b.IdleSlaves());
    for (LONG i = 0; i < n; ++i) {
        if (!ProducibleBy(t->prodList[i], player)) continue;
        LONG slaves = static_cast<LONG>(w[i] / total * idle);
        if (slaves < 1) slaves = 1;
        b.AddProdProjSlaves(static_cast<DWORD>(t->prodList[i]->id), slaves);
    }
}

}  // namespace

float AI_FireRate(DWORD id, DWORD player) {
    if (!pObjInfo || id >= static_cast<DWORD>(kObjInfoRecords) || player >= static_cast<DWORD>(kPlayerCount))
        return 0.0f;
    return CounterRate(pObjInfo + static_cast<size_t>(id) * kObjInfoCounters, kCounterRate, static_cast<int>(player));
}

void AI_SlavesStep(QPlayerAI& ai) {
    const int p = ai.player;
    if (p < 0 || p >= kPlayerCount) return;
    QPlayer& player = g_players[p];
    // 1. Every slave back; count the mines of each resource that have a source.
    float k[kResourceCount] = {};
    ForEachEligible(p, [&](QBuilding& b) {
        b.ReleaseSlaves();
        for (int r = 0; r < kResourceCount; ++r)
            if (MinesWithSource(b, r)) k[r] += 1.0f;
    });
    // 2 to 5. The share of the available slaves each resource needs, per mine.
    const float avail = static_cast<float>(player.nSlavesTotal) * kAvailableShare;
    float spent = 0.0f;
    for (int r = 0; r < kResourceCount; ++r)
        if (player.spendRate[r] > 0.0f) spent += static_cast<float>(player.resAmount[r]);
    float need[kResourceCount];
    float sumNeed = 0.0f;
    for (int r = 0; r < kResourceCount; ++r) {
        need[r] = player.spendRate[r] - player.gainRate[r];
        if (!(need[r] > k[r])) need[r] = k[r];
        if (spent > 0.0f && player.spendRate[r] > 0.0f)
            need[r] *= 2.0f - static_cast<float>(player.resAmount[r]) / spent;
        sumNeed += need[r];
    }
    float share[kResourceCount];
    for (int r = 0; r < kResourceCount; ++r) {
        share[r] = sumNeed > 0.0f ? need[r] / sumNeed : 0.0f;
        if (k[r] > 0.0f) share[r] /= k[r];
    }
    // 6. The production list, and the mines' slaves.
    g_prodCount = 0;
    ForEachEligible(p, [&](QBuilding& b) {
        if (player.type == 2 && ProducesAny(b.BuildingType(), p) && g_prodCount < kBuildingList)
            g_prodList[g_prodCount++] = &b;
        for (int r = 0; r < kResourceCount; ++r)
            if (share[r] > 0.0f && MinesWithSource(b, r)) b.TakeSlaves(static_cast<LONG>(avail * share[r]));
    });
    // 7. The free slaves shared over the production list, the last taking the remainder.
    if (g_prodCount == 0) return;
    const LONG free = player.nSlavesTotal - player.nSlavesWorking;
    const LONG per = free / g_prodCount;
    for (int i = 0; i < g_prodCount; ++i) {
        QBuilding& b = *g_prodList[i];
        const bool last = i == g_prodCount - 1;
        b.TakeSlaves(last && free % g_prodCount > 0 ? free - (g_prodCount - 1) * per : per);
        ShareProduction(b, p);
    }
}
