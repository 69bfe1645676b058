// A small world for the pool and grid tests: an archive that holds "DASysChrome" and one
// definition of every pooled kind (opened in g_kdf), and g_procMan initialised on it.
#pragma once

#include <vector>

#include "objects/game_obj.h"
#include "objects/proc_man.h"
#include "tools/writers/kdf_writer.h"

// The ids of the world's definitions.
constexpr LONG kChromeId = 1;
constexpr LONG kDAId = 5;
constexpr LONG kExplosionId = 6;
constexpr LONG kProjectileId = 7;
constexpr LONG kWeaponId = 8;
constexpr LONG kSpellId = 9;
constexpr LONG kTIId = 10;
constexpr LONG kUnitId = 12;
constexpr LONG kBuildingId = 13;
constexpr LONG kStaticId = 14;
// Units, buildings and statics of other radii: the id of the kind's base plus the radius's place
// in this list (the ids above have radius 0.5).
inline constexpr float kRadii[] = {0.5f, 1.0f, 2.0f, 3.0f, 5.0f};
constexpr LONG kUnitRadiusIds = 100;
constexpr LONG kBuildingRadiusIds = 200;
constexpr LONG kStaticRadiusIds = 300;
// The definition of that kind and radius (one of kRadii).
LONG DefinitionOf(DWORD kind, float radius);

class PoolWorld {
public:
    // Writes and opens the archive and initialises the pools.
    explicit PoolWorld(const KdfWriter& archive = Archive(false));
    ~PoolWorld();

    // The definition records of the world, to which a test may add its own. "DASysChrome" has no
    // frames, so it loads without a device; with `chromeFrame` it has the game's one frame and
    // needs the texture and render devices (tools/mrxdata/texture_device.h) to load.
    static KdfWriter Archive(bool chromeFrame = false);

    // A new object of the pool, of a definition of that radius, placed in the cell grid at
    // (x, 0, z).
    QGameObj* Unit(float x, float z, float radius = 0.5f, int player = 0);
    QGameObj* Building(float x, float z, float radius = 0.5f, int player = 0);
    QGameObj* Static(float x, float z, float radius = 0.5f);

    bool ok = false;
};

// Every pool's invariants: in-use flags and the active list agree, the count, pool indexes,
// hints; every unit, building and static in use is in the grid where its position says, every
// other object of the grid's kinds is out of it, and every cell list links back correctly.
// Empty when they hold, else what is wrong.
std::string CheckPools(const QProcMan& pm);
