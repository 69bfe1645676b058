#include "units/player.h"

QPlayer g_players[kPlayerCount];

WORD* pObjInfo = nullptr;
