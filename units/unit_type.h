// QUnitType: the definition of a unit, archive kind 12: what all units of one type share. It adds
// to the player-object type the templates of the unit's two flag words and binds the unit's nine
// actions to the animation sets of its model, with random variants of standing, close combat and
// firing for a type whose definition flags have 0x40.
//
// Record, after the player-object part: u32 uFlagsTemplate; u32 u2FlagsTemplate; the names of
// the animation sets of actions 0 to 8, each zero-terminated (at most 255 characters).
#pragma once

#include "units/player_obj.h"

// The unit actions: the index of each in the type's action table.
constexpr int ACTION_IDLE = 0;
constexpr int ACTION_DIE = 1;
constexpr int ACTION_EXPIRE = 2;
constexpr int ACTION_MELEE = 3;
constexpr int ACTION_FIRE = 4;
constexpr int ACTION_WALK = 5;
constexpr int ACTION_FLY = 6;
constexpr int ACTION_SWIM = 7;
constexpr int ACTION_CAST = 8;
constexpr int kUnitActions = 9;
constexpr int kUnitActionNameSize = 256;  // a name of the record with its terminator

class QUnitType : public QPlayerObj {
public:
    static constexpr DWORD kKind = KIND_UNIT;

    // The player-object type's Init, then uFlagsTemplate 0; 1, or the base's 0.
    int Init() override;
    // Logs "Release UNIT : <name>", clears uFlagsTemplate, then the player-object type's release.
    void Release() override;
    // The player-object part ("QPlayerObj Load FAILED" in the error box when it fails), then the
    // two templates and the nine action names, each bound to its set as it is read, and with
    // definition flag 0x40 the variants of actions 0, 3 and 4. 1, or 0 at the first short read
    // or a name of 256 characters or more.
    int Load(KdfRecord& rec) override;

    // Fills the variant list of the action from the names: when the action's own name ends in
    // "1", every name that ends in a digit 1 to 9 and whose stem lies inside the action's name
    // adds the first set of that name (any case) not yet listed, at the place of its digit.
    static void FindVariants(const char (*names)[kUnitActionNameSize], int count, Q3DObject* def, int action);

    DWORD uFlagsTemplate = 0;   // copied into each unit's uFlags
    DWORD u2FlagsTemplate = 0;  // copied into each unit's u2Flags without the rank bits 0xFFF00
};
