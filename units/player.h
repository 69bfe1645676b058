// The five players of a game: each one's resource amounts, in the fixed order of every cost
// vector: FOOD, BIO, METAL, MAJIK, LUMBER.
#pragma once

#include "objects/resource.h"

constexpr int kPlayerCount = 5;
constexpr int kResourceCount = 5;
constexpr LONG kPlayerStartSlaves = 100;

class QPlayer : public QResource {
public:
    // The resource Init, then every field to its start value (index stays); 1, or 0 when the
    // base fails.
    int Init() override;
    // Resources 0, type 1, slaves back to their start, seat 0; then the resource release.
    void Release() override;

    LONG resAmount[kResourceCount] = {};
    LONG nSlavesTotal = kPlayerStartSlaves;
    LONG nSlavesWorking = 0;
    LONG resSpent[kResourceCount] = {};  // spent since the last statistics sample
    LONG type = 1;                       // 1 human, 2 computer, 3 neither
    D3DVECTOR vBasePos = {};
    // The camera of the player, overwritten by the frame with the current camera.
    D3DVECTOR camF = {1, 0, 0};
    D3DVECTOR camU = {0, 1, 0};
    D3DVECTOR camR = {0, 0, 1};
    D3DVECTOR camT = {1, 1, 1};
    LONG seat = 0;   // the session slot's id
    LONG index = 0;  // the record's own number 0..4
};

extern QPlayer g_players[kPlayerCount];
// The local player's record (null before game initialisation).
extern QPlayer* g_pCurPlayer;

// Units that began dying since the last losing check: the local player's and those of the
// other players 0 to 2.
extern LONG g_nOwnUnitDeaths;
extern LONG g_nOtherUnitDeaths;

// The per-definition counter table: one record of 42 u16 counters per definition id (counters 0
// to 4 are the live objects of players 0 to 4). Game initialisation allocates and clears it; null
// until then.
constexpr int kObjInfoRecords = 2800;
constexpr int kObjInfoCounters = 42;
extern WORD* pObjInfo;
