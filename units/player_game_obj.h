// QPlayerGameObj: the owned and armed game object, base of units and buildings.
#pragma once

#include "objects/game_obj.h"

class QPlayerGameObj : public QGameObj {
public:
    DWORD poFlags = 0;
};
