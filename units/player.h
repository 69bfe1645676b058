// The five players of a game: each one's resource amounts, in the fixed order of every cost
// vector (FOOD, BIO, METAL, MAJIK, LUMBER), its slaves, its type (the side it plays on), its base,
// a copy of the camera, what it spent and gained, and the projectile types it bought.
//
// Player record of the level file (little-endian, 196 bytes, then 4 bytes per bought projectile):
// type; resAmount[5]; nSlavesTotal; nSlavesWorking; resSpent[5]; spendRate[5] (f32); resGained[5];
// gainRate[5] (f32); nSlavesIdle; vBasePos, camF, camU, camR, camT (3 x f32 each); seat;
// godFavLevel; projProd; index; nBProjectiles; the archive id of each bought projectile type.
#pragma once

#include "objects/resource.h"

class QProjectileType;
class QSaveFile;

constexpr int kPlayerCount = 5;
constexpr int kPlayerNobody = 4;  // the owner of statics, resources and the wild
constexpr int kResourceCount = 5;
constexpr LONG kPlayerStartSlaves = 100;
constexpr int kMaxBoughtProjectiles = 128;
constexpr int kPlayerRawSize = 196;  // without the bought projectiles' ids
// The code of LoadFields for a stored projectile that does not load or a count beyond the list.
constexpr int kPlayerBadProjectile = 11;

class QPlayer : public QResource {
public:
    // The resource Init, then every field to its start value (index stays); 1, or 0 when the
    // base fails.
    int Init() override;
    // Resources 0, type 1, slaves back to their start, seat 0, no bought projectiles; then the
    // resource release. The statistics, the base, the camera and the index stay.
    void Release() override;

    // Adds a projectile type to the bought list: 1, also when it is listed already; 0 when the
    // list holds 128 types (or for none).
    int AddBoughtProjectile(QProjectileType* def);
    // The player record of the level file; 1, or 0 at the first short write or read. LoadRaw
    // keeps, in order, the bought projectiles whose ids load as projectile types, and refuses a
    // stored count above 128.
    int SaveRaw(host::FILE* f);
    int LoadRaw(host::FILE* f);
    // The same data as named fields in one section; the container's first error code, 0 on
    // success. LoadFields answers kPlayerBadProjectile for a stored count above 128 (reading no
    // id) or an id that does not load as a projectile type.
    int SaveFields(QSaveFile* save);
    int LoadFields(QSaveFile* save);

    LONG resAmount[kResourceCount] = {};
    LONG nSlavesTotal = kPlayerStartSlaves;
    LONG nSlavesWorking = 0;  // slaves placed in buildings
    LONG type = 1;            // 1 human, 2 computer, 3 neither: the side the player is on
    LONG resSpent[kResourceCount] = {};  // spent since the last statistics sample
    float spendRate[kResourceCount] = {};
    LONG resGained[kResourceCount] = {};  // gained since the last statistics sample
    float gainRate[kResourceCount] = {};
    LONG nSlavesIdle = 0;
    D3DVECTOR vBasePos = {};
    // The camera of the player, overwritten by the frame with the current camera.
    D3DVECTOR camF = {1, 0, 0};
    D3DVECTOR camU = {0, 1, 0};
    D3DVECTOR camR = {0, 0, 1};
    D3DVECTOR camT = {1, 1, 1};
    LONG seat = 0;  // the session slot's id
    QProjectileType* bProjectiles[kMaxBoughtProjectiles] = {};
    LONG nBProjectiles = 0;
    LONG godFavLevel = 0;
    LONG projProd = 0;  // projectile production points last given to the player
    LONG index = 0;     // the record's own number 0..4
};

extern QPlayer g_players[kPlayerCount];
// The local player's record (null before game initialisation).
extern QPlayer* g_pCurPlayer;

// Pays a cost vector (five amounts, times the multiplier) for the player: 1 when paid (the
// amounts fall and the spent amounts grow), 0 changing nothing when any resource is short or the
// player number names no player. In editor placement mode everything is free: 1 without paying.
int SpendResources(const LONG cost[kResourceCount], LONG multiplier, int player);
// Adds the amount to the player's resource (0 to 4), summed in 64 bits and kept within the
// 32-bit range: amounts from level and archive files may be anything. Nothing for a number that
// names no player or resource.
void GainResource(int player, int resource, LONG amount);
// Gives the player back half of each cost, rounded toward zero (a sold building, a cancelled
// site).
void RefundHalfCost(const LONG cost[kResourceCount], int player);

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
