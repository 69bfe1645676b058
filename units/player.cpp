#include "units/player.h"

#include <algorithm>

QPlayer g_players[kPlayerCount];
QPlayer* g_pCurPlayer;
LONG g_nOwnUnitDeaths;
LONG g_nOtherUnitDeaths;

WORD* pObjInfo = nullptr;

int QPlayer::Init() {
    if (QResource::Init() != 1) return 0;
    std::fill(std::begin(resAmount), std::end(resAmount), 0);
    std::fill(std::begin(resSpent), std::end(resSpent), 0);
    nSlavesTotal = kPlayerStartSlaves;
    nSlavesWorking = 0;
    type = 1;
    vBasePos = {0, 0, 0};
    camF = {1, 0, 0};
    camU = {0, 1, 0};
    camR = {0, 0, 1};
    camT = {1, 1, 1};
    seat = 0;
    return 1;
}

void QPlayer::Release() {
    std::fill(std::begin(resAmount), std::end(resAmount), 0);
    type = 1;
    nSlavesTotal = kPlayerStartSlaves;
    nSlavesWorking = 0;
    seat = 0;
    QResource::Release();
}
