// The computer players' controllers: one per player, each thinking on its own seven timers.
// Each expiry runs one step over the player's units and buildings and the strength grid of
// gridMan: garrisons on the important cells of the players other than the local one, releases
// of surplus garrison units, free units, attack waves at the local player's cells, the cleared
// cells, the slaves and projectile production, and the repair list with the re-targeting of
// cleared attackers (levels/player_ai_steps.cpp, levels/player_ai_slaves.cpp).
//
// The controllers move units only through the order queue (ORDER_MOVE and ORDER_ATTACK_MOVE with
// keepGroup 0); a unit's cell tag (its AI cell + 1, 0 none) lives in its groupID.
//
// Record (little-endian, 2,112 bytes): u32 player index; the 40 reserved bytes and the reserved
// word; i32 defend, release and attack cursors; i32 repairCount; 256 object handles of the
// damaged buildings to repair (empty handles for unused entries).
#pragma once

#include "host/api.h"
#include "levels/ai_controller.h"

class QGameObj;
class QPlayer;
class QUnit;

constexpr int kRepairListSize = 256;
constexpr int kPlayerAITimers = 7;
// The period of each timer, in seconds.
inline constexpr float kPlayerAIPeriods[kPlayerAITimers] = {0.1f, 1.0f, 10.0f, 0.05f, 0.5f, 5.0f, 4.0f};
constexpr int kPlayerAIRecordSize = 4 + 40 + 4 + 4 * 4 + kRepairListSize * 8;

class QPlayerAI : public QAIController {
public:
    using QResource::Init;
    // Binds the controller to its player (0 to 4): the player's record, the cursors 0, each
    // timer a random share of its period (seven draws of the generator, in timer order), an empty
    // repair list.
    void Init(int player);
    void Release() override;
    // The controller's tick of this frame: each timer in order grows by the frame time; one that
    // has reached its period starts again from 0 and runs its step, unless the editor places
    // objects.
    void Update();
    // The step of one timer (0 to 6); nothing for the local player's controller.
    void Think(DWORD index);
    // Reads the level file's record of the player's controller (in place of the controller's own
    // raw record, which this hides); 1, or 0 at a short read, a player index above 4, a cursor
    // outside 0 to 255 or a repairCount above the list. A handle that names no building leaves
    // its entry empty.
    int LoadRaw(host::FILE* f);
    // Writes that record; an entry without a building is the empty handle. 1, or 0 at a short
    // write.
    int SaveRaw(host::FILE* f);

    int player = -1;
    QPlayer* playerRecord = nullptr;  // the player's record, set by Init
    float timers[kPlayerAITimers] = {};  // seconds since each timer last fired (not saved)
    BYTE reserved[40] = {};
    DWORD reservedWord = 0;
    LONG defendCursor = 0;
    LONG releaseCursor = 0;
    LONG attackCursor = 0;
    QObject* repairList[kRepairListSize] = {};
    LONG repairCount = 0;
};

extern QPlayerAI g_aiCtl[5];
// One flag per player; only players 0 to 2 other than the local player are ever marked, for
// owning units or buildings.
extern DWORD g_aiPlayerActive[5];
