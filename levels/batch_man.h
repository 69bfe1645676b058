// QBatchMan (the global batchMan): the players' groups of units and their group commands.
//
// This form takes units out of their groups; the groups and their commands join it later here.
#pragma once

#include "host/api.h"

class QUnit;

class QBatchMan {
public:
    // Takes a unit of the local player out of its group and clears its group number.
    void RemoveUnit(QUnit* unit);
};

extern QBatchMan batchMan;
