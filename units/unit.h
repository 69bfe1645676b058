// Units: the unit type (archive kind 12) and the unit, made in the unit pool of g_procMan.
#pragma once

#include "objects/model_type.h"
#include "units/player_game_obj.h"

class QUnitType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_UNIT;
};

class QUnit : public QPlayerGameObj {
public:
    using QGameObj::Init;
    // Sets the unit up from its type; `param` is the spawn parameter. 1, or 0 on failure.
    int Init(QUnitType* def, DWORD param);
    // Returns the slot to the pool.
    void Release(int killed) override;
};
