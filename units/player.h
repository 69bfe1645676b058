// The five players of a game: each one's resource amounts, in the fixed order of every cost
// vector: FOOD, BIO, METAL, MAJIK, LUMBER.
#pragma once

#include "objects/resource.h"

constexpr int kPlayerCount = 5;
constexpr int kResourceCount = 5;

class QPlayer : public QResource {
public:
    LONG resAmount[kResourceCount] = {};
    LONG type = 1;  // 1 human, 2 computer, 3 neither
};

extern QPlayer g_players[kPlayerCount];

// The per-definition counter table: one record of 42 u16 counters per definition id (counters 0
// to 4 are the live objects of players 0 to 4). Game initialisation allocates and clears it; null
// until then.
constexpr int kObjInfoRecords = 2800;
constexpr int kObjInfoCounters = 42;
extern WORD* pObjInfo;
