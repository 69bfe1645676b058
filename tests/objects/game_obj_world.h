// The game-object tests' world: the pools' archive with model types of their own, the counter
// table, the vision copy, and a flat terrain with a pool of water.
#pragma once

#include <string>
#include <vector>

#include "objects/archive.h"
#include "objects/game_obj.h"
#include "tests/objects/pool_world.h"
#include "tools/writers/definition_writer.h"
#include "world/terrain.h"

class QSpell;
class QUnit;
class QWeapon;

// Model types. The walker: frame 1 "Body" (pivot (0, 1, 0), a DOCK1 marker at (0, 2, 0) facing
// +z) and frame 2 "Arm" under it (pivot (1, 0, 0), a DOCK3 marker); base keys 0 to 3 on the
// body; set 1 "AS_WALK" of keys 0 to 4 with events on keys 1 to 4 (see the source); set 2
// "AS_DIE" of keys 0 to 2. Key k of a set lies at x = k, turned 10k degrees about y and scaled
// 1 + k / 2. Centre height 1, radius 1, half extents (1, 1, 1), 500 hit points, armour 20,
// speeds 6 in the air, 4 on land and none in liquid, all players allowed; it walks. Its unit
// types stand on the base keys (action 0), die with AS_DIE (action 1) and walk with AS_WALK
// (action 5); their other actions have sets 3 to 8 of their own, three keys each.
constexpr LONG kWalkerId = 400;
// A tree of frames: 1 "Top"; 2 and 4 under 1; 5 under 2; 3 beside the top (parent 0).
constexpr LONG kTreeId = 401;
constexpr LONG kDockWeaponId = 402;  // a weapon type with the walker's model and docks
constexpr LONG kRoundId = 403;       // a projectile type allowed for every player
constexpr LONG kForbiddenRoundId = 404;
constexpr LONG kDockTIId = 405;
constexpr LONG kStepSoundId = 406;       // the sound of the walker's events
constexpr LONG kUnlimitedId = 407;       // a unit type with menu flag bit 0: not counted
constexpr LONG kWalkerBuildingId = 408;  // a building type with the walker's model
constexpr LONG kFlyerId = 409;           // a flying unit type (flying height 3)
constexpr LONG kLongBoxId = 410;         // a building without a model: a 4 x 1 x 1 box, radius 3
constexpr LONG kOtherSpellId = 411;      // a second spell type
constexpr LONG kNobodysUnitId = 412;     // a unit type with menu flag 0x10: placed for player 4
constexpr LONG kFighterId = 413;  // the walker whose walk strikes (keys 1 and 3) and fires dock 0 (key 2)
// The walker's animation sets, and the actions the tests bind to them.
constexpr BYTE kSetBase = 0;
constexpr BYTE kSetWalk = 1;
constexpr BYTE kSetDie = 2;
constexpr int kActionWalk = 5;
constexpr int kActionDie = 1;

// The ground: height 0 from (0, 0) to (64, 64), water at 2 over (20, 20) to (28, 28); the cells
// under it land (0x0B00) and under the water 0x0600, with their edges marked.
constexpr float kWaterHeight = 2.0f;

class GameObjWorld : public PoolWorld {
public:
    GameObjWorld();
    ~GameObjWorld();

    static KdfWriter Archive();

    // A new unit, building or static of that definition for the player, placed at (x, 0, z)
    // with the grid updated.
    QUnit* Unit(LONG defId, float x, float z, int player = 0);
    QGameObj* Building(LONG defId, float x, float z, int player = 0);
    QWeapon* Weapon(LONG defId, int player = 0);
    // A spell of the pools' spell type or another (the types' numbers are the test's to set).
    QSpell* Spell(int player = 0, LONG defId = kSpellId);
    // The definition of an id, loaded.
    template <typename T>
    static T* Def(LONG id) {
        return dynamic_cast<T*>(g_kdf.LoadObject(id, 1));
    }
    // A counter of pObjInfo.
    static int Counter(LONG defId, int index);

    QTerrain terrain;
    std::vector<WORD> counters;
    std::vector<BYTE> vision;
};

// A model type's record: the menu part with those flags, the numbers and the model's object file
// ("" for none).
constexpr DWORD kEveryPlayer = 0x1Fu << MENU_PLAYER_SHIFT;
ByteWriter ModelRecord(const ModelTypeFields& t, const std::string& model, DWORD menuFlags = kEveryPlayer);
// Adds the record under the id with what its kind carries after the model part (an empty
// player-object part for unit and building types).
void AddType(KdfWriter& w, LONG id, DWORD kind, const std::string& name, ByteWriter record);

// The lines of the trace that begin with one of the prefixes.
std::vector<std::string> TraceOf(const std::vector<std::string>& prefixes);
