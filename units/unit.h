// Units: the unit type (archive kind 12) and the unit, made in the unit pool of g_procMan.
//
// These forms hold what the game object and the target search read and call: the unit flags and
// the group, the building site, the cell test and the standing animation. Movement, orders and
// combat join them later here.
#pragma once

#include "units/player_game_obj.h"
#include "units/player_obj.h"

// uFlags bits used by the game object and the shell.
constexpr DWORD UF_MAY_ENTER = 0x2;   // may enter its owner's buildings
constexpr DWORD UF_SUBMERGED = 0x40;  // travels below the surface: stands lower by its flying height
constexpr DWORD UF_NO_STRIKE_BACK_LOCAL = 0x160000;  // a melee victim of the local player
constexpr DWORD UF_NO_STRIKE_BACK = 0x60000;         // a melee victim of another player
constexpr DWORD UF_WALKING = 0x100000;               // on its way somewhere
constexpr DWORD UF_SLOWED = 0x2000000;               // animates at half speed
// u2Flags bits that the target search reads.
constexpr DWORD U2_ATTACK_MOVE = 0x100000;        // searches units and buildings on its way
constexpr DWORD U2_SEEK_BUILDINGS = 0x10000000;   // searches buildings
constexpr DWORD U2_SEEK_UNITS = 0x20000000;       // searches units

// The unit actions the game object starts.
constexpr int ACTION_IDLE = 0;
constexpr int ACTION_SWIM = 7;

class QBuilding;

class QUnitType : public QPlayerObj {
public:
    static constexpr DWORD kKind = KIND_UNIT;

    DWORD uFlagsTemplate = 0;  // copied into each unit's uFlags
    DWORD u2FlagsTemplate = 0;
};

class QUnit : public QPlayerGameObj {
public:
    using QGameObj::Init;
    // Sets the unit up from its type; `param` is the spawn parameter. 1, or 0 on failure.
    int Init(QUnitType* def, DWORD param);
    // Returns the slot to the pool.
    void Release(int killed) override;
    // Poses the nodes and draws, marked spot-lit while a light spot reaches it.
    void Render() override;

    // 1 when the unit may stand in the cell under the point: the terrain's cell there has flags
    // and is not covered by a footprint. 0 without a terrain or off the 512 x 512 grid. The
    // unit's own movement classes are not asked yet.
    int IsCellPassable(const D3DVECTOR& point);
    // Starts the standing animation unless it plays already (in liquid a swimmer without
    // uFlags 0x40 swims).
    void PlayIdleAnimation();

    // The unit's type (the player object's definition as a unit type), or null.
    QUnitType* UnitType() const;

    DWORD uFlags = 0;
    DWORD u2Flags = 0;
    // The movement drive bits (0x4 pursuit, 0x100 path following, 0x400 terrain correction); 0
    // until the units move.
    DWORD fstr = 0;
    DWORD groupID = 0;  // 0 none, 1 to 9
    D3DVECTOR vStartPos = {};      // where the unit came into play
    QBuilding* pSite = nullptr;  // the building site the unit builds, or none
};
