// The buildings' tests' world: UnitWorld's players, pools, unit types and painted ground (land
// all round, finished flat by the world), with building types and what they work with. Frames are
// 0.1 s unless the test sets g_frameTime; the particle lists are emptied when the world goes.
//
//     Harness h;
//     BuildingWorld w;
//     QBuilding* mine = w.Building(buildings::kMine, {100, 0, 100}, 0);
#pragma once

#include "tests/units/unit_world.h"
#include "tools/mrxdata/texture_device.h"

namespace buildings {

// Building types allowed for every player, each a 2.8 x 2 x 2.8 box "Body" with the fixture's
// action sets, actions 0 to 2 bound to "Stand1", "Die" and "Fire": footprint radius 2 (half
// extents 1.4), radius 2, 100 hit points, armour 50, build time 10.0.
// Mine costs {25, 0, 7, 0, 0}, mines metal (gatherRange 30, mineTime 3.0, mineAmount 5) and
// produces Bolt and Dud.
constexpr LONG kMine = 130;
// Hatchery clones Walker and Murrox (neither with a side bit of its own).
constexpr LONG kHatchery = 131;
// Tower: dock 0 holds GunA (a DOCK1 marker on its box), poFlags template 0x400 (it fires).
constexpr LONG kTower = 132;
// Projectile types: Bolt (work cost 5, pack quantity 3) and Dud (work cost 0).
constexpr LONG kBolt = 140;
constexpr LONG kDud = 141;
// A resource static of 10 hit points holding {0, 0, 500, 0, 0}, radius 1.
constexpr LONG kOre = 150;
// "DASysFF" with two frames, which the force-field wall shows.
constexpr LONG kForceField = 160;

}  // namespace buildings

class BuildingWorld : public UnitWorld {
public:
    BuildingWorld();
    ~BuildingWorld();
    static KdfWriter Archive();

    static QBuildingType* Type(LONG id) { return Def<QBuildingType>(id); }
    // A resource static of the ore type at the point, in the cell grid.
    QStatic* Ore(const D3DVECTOR& at);
};

// The texture and 3D devices on which "DASysFF" loads its frames (for the force-field links), while
// the object lives; the effect goes from the archive with them.
struct ForceFieldDevices {
    ForceFieldDevices() = default;
    ~ForceFieldDevices();
    ForceFieldDevices(const ForceFieldDevices&) = delete;
    ForceFieldDevices& operator=(const ForceFieldDevices&) = delete;

    TextureDevice textures;
    RenderDevice render;
};
