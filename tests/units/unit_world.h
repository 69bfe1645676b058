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
constexpr LONG kCaster = 109;     // walks; its only dock is a spell dock (Berserk)
constexpr LONG kQuick = 463;      // a walker whose controller ticks every 0.5 s
constexpr LONG kHall = 120;       // a building type of footprint radius 2 (radius 2)

}  // namespace units

class UnitWorld : public OwnedWorld {
public:
    // The world on its archive (or on one with records added to it).
    explicit UnitWorld(const KdfWriter& archive = Archive());
    static KdfWriter Archive();

    // The type of a unit type id, loaded.
    static QUnitType* Type(LONG id) { return Def<QUnitType>(id); }

    PaintedGround ground;
};
