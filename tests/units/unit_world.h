// The units' tests' world: OwnedWorld's players, pools and types, with unit types of every way of
// moving (each with the fixture's action model, tests/fixtures/unit_actions.h), a building of
// footprint radius 2, and a painted terrain (tests/units/painted_ground.h) that the test paints
// and finishes. Frames are 0.1 s unless the test sets g_frameTime.
//
//     Harness h;
//     UnitWorld w;
//     w.ground.Paint(100, 100, {"..~~.."});
//     w.ground.Finish();
//     QUnit* u = w.Unit(units::kWalker, {100.5f, 0, 100.5f});
#pragma once

#include "platform/sound.h"
#include "tests/fixtures/order_types.h"
#include "tests/units/owned_world.h"
#include "tests/units/painted_ground.h"

namespace units {

// Unit types, all allowed for every player, radius 1, centre height 1, vision 10, 100 hit points.
constexpr LONG kWalker = 100;     // walks: land speed 5, water speed 0
constexpr LONG kSwimmer = 101;    // swims: water speed 4, land speed 1
constexpr LONG kAmphibian = 102;  // walks and swims: land speed 4, water speed 3
constexpr LONG kFlyer = 103;      // flies: air speed 6, travel height 10
constexpr LONG kDiver = 104;      // swims submerged (uFlags template 0x40): water speed 3, travel height 1.5
constexpr LONG kFlyWalker = 105;  // flies and walks
constexpr LONG kCrosser = 106;    // walks, with uFlags template 0x20
constexpr LONG kHeavy = 107;      // walks: radius 2, sink time 1.0, land speed 5
// kHeavy with definition flag 0x40 and action 3 named "Stand2": action 0 ("Stand1") has the
// variants Stand1 and Stand2.
constexpr LONG kVariants = 108;
constexpr LONG kCaster = 109;     // walks; its only dock (DOCK1) is a spell dock (Berserk)
constexpr LONG kQuick = 463;      // a walker whose controller ticks every 0.5 s
constexpr LONG kHall = 120;       // a building type of footprint radius 2 (radius 2)
constexpr LONG kBuilder = 110;    // walks: radius 1, land speed 5
// Building types of footprint radius 2 (radius 2), 100 hit points, armour 20, build time 3.0 and
// costs (10, 5, 3, 1, 0): a site, and one whose building flags mark a command centre (0x100).
constexpr LONG kSite = 121;
constexpr LONG kCommandSite = 122;
constexpr LONG kTeleporter = 123;  // as kHall, with the building flags 0x40
// A static type whose menu flags carry the yield bits 0x10 and 0x40, yields (50, 7, 60, 9, 11),
// radius 0.5 and the least footprint a record gives (radius 1).
constexpr LONG kCrate = 124;
constexpr LONG kBigHall = 125;   // as kHall with footprint radius 3
constexpr LONG kSpark = 126;     // a spell type with costs (10, 20, 30, 40, 5)
constexpr LONG kSkullEffect = 127;  // "DASysIODSkull", without frames
using fixture::kCrateYield;
using fixture::kSiteBuildTime;
using fixture::kSiteCost;
using fixture::kSparkCost;

}  // namespace units

// Marks the building's footprint on the cell grid as a building in play has it.
void MarkOccupancyOf(QGameObj* building);

// The event sounds by name while the object lives: the units' world loads none, so the trace of
// their playing would name none. The table is put back when it goes.
class NamedEventSounds {
public:
    NamedEventSounds();
    ~NamedEventSounds();
    NamedEventSounds(const NamedEventSounds&) = delete;
    NamedEventSounds& operator=(const NamedEventSounds&) = delete;

private:
    QSound sounds_[kEventSoundCount];
    QSound* saved_[kEventSoundCount] = {};
};

class UnitWorld : public OwnedWorld {
public:
    // The world on its archive (or on one with records added to it).
    explicit UnitWorld(const KdfWriter& archive = Archive());
    static KdfWriter Archive();

    // The type of a unit type id, loaded.
    static QUnitType* Type(LONG id) { return Def<QUnitType>(id); }

    PaintedGround ground;
};
