/*
 * Holds the global player records and the code that starts them, clears them and fills their list
 * of bought projectiles. Init and Release both null the slots and zero nBProjectiles together,
 * because AddBoughtProjectile takes the first nBProjectiles slots as the whole list.
 */
#include "units/player.h"

#include <algorithm>

QPlayer g_players[kPlayerCount];
QPlayer* g_pCurPlayer;
LONG g_nOwnUnitDeaths;
LONG g_nOtherUnitDeaths;

WORD* pObjInfo = nullptr;

namespace {

template <typename T>
void Zero(T (&values)[kResourceCount]) {
    std::fill(std::begin(values), std::end(values), T{});
}

}  // namespace

int QPlayer::Init() {
    if (QResource::Init() != 1) return 0;
    Zero(resAmount);
    nSlavesTotal = kPlayerStartSlaves;
    nSlavesWorking = 0;
    type = 1;
    Zero(resSpent);
    Zero(spendRate);
    Zero(resGained);
    Zero(gainRate);
    nSlavesIdle = 0;
    vBasePos = {0, 0, 0};
    camF = {1, 0, 0};
    camU = {0, 1, 0};
    camR = {0, 0, 1};
    camT = {1, 1, 1};
    seat = 0;
    std::fill(std::begin(bProjectiles), std::end(bProjectiles), nullptr);
    nBProjectiles = 0;
    godFavLevel = 0;
    projProd = 0;
    return 1;
}

void QPlayer::Release() {
    Zero(resAmount);
    type = 1;
    nSlavesTotal = kPlayerStartSlaves;
    nSlavesWorking = 0;
    seat = 0;
    std::fill(std::begin(bProjectiles), std::end(bProjectiles), nullptr);
    nBProjectiles = 0;
    QResource::Release();
}

int QPlayer::AddBoughtProjectile(QProjectileType* def) {
    if (!def) return 0;
    QProjectileType** end = bProjectiles + nBProjectiles;
    // The lookup comes before the capacity test, so a type already in a full list still gets 1
    // instead of 0.
    if (std::find(bProjectiles, end, def) != end) return 1;
    if (nBProjectiles >= kMaxBoughtProjectiles) return 0;
    bProjectiles[nBProjectiles++] = def;
    return 1;
}
