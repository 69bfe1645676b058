// QBatchMan (the global batchMan): the players' groups of units and their group commands.
//
// This form sets and clears the units' group numbers; the group lists and their commands join it
// later here.
#pragma once

#include "host/api.h"

class QGameObj;
class QUnit;

constexpr int kBatchBlockSize = 12 + 50 * 456;

class QBatchMan {
public:
    // Clears every group of every player; `initResult` (1).
    int Init();
    void Release();
    // The group commands' step of this frame.
    void Update();
    // Makes the listed units the player's group (1 to 9): the group number leaves every unit of
    // that player that had it, then every listed unit takes it.
    void AssignUnits(int player, int group, QGameObj* const* objects, int count);
    // Takes a unit of the local player out of its group and clears its group number.
    void RemoveUnit(QUnit* unit);
    // The groups' block of the level file (22,812 bytes); this form reads it and keeps nothing.
    // 1, or 0 at a short read.
    int LoadRaw(host::FILE* f);
    // A grouped unit that a teleporter set down (flag 0) or lost (flag 1) goes on with its group's
    // way; this form only traces the call.
    void ContinueAfterPortal(QUnit* unit, int flag);

    int initResult = 1;  // what Init answers (tests set it)
};

extern QBatchMan batchMan;
