#include "levels/player_ai.h"

QPlayerAI g_aiCtl[5];
DWORD g_aiPlayerActive[3];

void QPlayerAI::Init(int p) {
    Trace("QPlayerAI::Init(%d)", p);
    player = p;
}

void QPlayerAI::Release() {
    Trace("QPlayerAI::Release(%d)", player);
}

void QPlayerAI::Update() {
    Trace("QPlayerAI::Update(%d)", player);
}
