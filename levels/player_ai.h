// The computer players' controllers: one per player, each thinking on its own timers.
//
// This form binds a controller to its player and reads its record of the level file; the
// thinking joins it later in these files.
//
// Record (little-endian, 2,112 bytes): u32 player index; the 40 reserved bytes and the reserved
// word; i32 defend, release and attack cursors; i32 repairCount; 256 object handles of the
// damaged buildings to repair (empty handles for unused entries).
#pragma once

#include "host/api.h"
#include "levels/ai_controller.h"

constexpr int kRepairListSize = 256;
constexpr int kPlayerAIRecordSize = 4 + 40 + 4 + 4 * 4 + kRepairListSize * 8;

class QPlayerAI : public QAIController {
public:
    using QResource::Init;
    // Binds the controller to its player (0 to 4).
    void Init(int player);
    void Release() override;
    // The controller's tick of this frame.
    void Update();
    // Reads the level file's record of the player's controller (in place of the controller's own
    // raw record, which this hides); 1, or 0 at a short read, a player index above 4 or a
    // repairCount above the list. A handle that names no building leaves its entry empty.
    int LoadRaw(host::FILE* f);
    // Writes that record; an entry without a building is the empty handle. 1, or 0 at a short
    // write.
    int SaveRaw(host::FILE* f);

    int player = -1;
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
