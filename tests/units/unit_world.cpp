// The test framework first: it must see the C library's names before the host's.
#include <gtest/gtest.h>

#include "tests/units/unit_world.h"

#include "shell/frame.h"
#include "tests/fixtures/unit_actions.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/ox_writer.h"
#include "units/building.h"
#include "units/occupancy.h"

using namespace units;

namespace {

// Five adjacent bits, 24 to 28: 0x1F000000.
constexpr DWORD kEveryPlayer = 0x1Fu << 24;

// Starts from the shared unit numbers and replaces the flags outright, so a caller passes the
// complete set. The minimap test's expected trace relies on the vision of 10.
ModelTypeFields Moving(DWORD flags, float land, float water, float air, float travel) {
    ModelTypeFields t = owned::UnitNumbers();
    t.flags = flags;
    t.vision = 10;
    t.landSpeed = land;
    t.liquidSpeed = water;
    t.airSpeed = air;
    t.flyHeight = travel;
    return t;
}

void AddUnit(KdfWriter& w, LONG id, const char* name, const ModelTypeFields& t, const PlayerObjFields& p = {},
             const UnitTypeFields& u = fixture::ActionNames(), const std::string& model = "") {
    // Built on the first call and reused, since the units without a model of their own share it.
    // An empty model argument selects it.
    static const std::string actions = WriteOx(fixture::ActionModel());
    w.Add(id, KIND_UNIT, name, "", owned::TypeRecord(KIND_UNIT, t, model.empty() ? actions : model, p, kEveryPlayer, u));
}

// Only the x and z extents set the footprint: 1.4 gives 2.1, cut to 2, and 2.0 gives 3.
ModelTypeFields HallNumbers(float halfExtent) {
    ModelTypeFields hall = owned::UnitNumbers();
    hall.radius = 2;
    hall.halfExtents[0] = hall.halfExtents[2] = halfExtent;  // a footprint of radius trunc(1.5 x it)
    return hall;
}

void AddBuilding(KdfWriter& w, LONG id, const char* name, const ModelTypeFields& t, DWORD bFlags,
                 const MenuFields& menu = {}) {
    BuildingTypeFields b;
    b.bFlags = bFlags;
    w.Add(id, KIND_BUILDING, name, "", owned::BuildingRecord(t, owned::BodyModel(0), {}, b, kEveryPlayer, menu));
}

// The builder and what it builds, the teleporter, the crate, the spell and the larger hall.
void AddWorkTypes(KdfWriter& w) {
    AddUnit(w, kBuilder, "Builder", Moving(OF_WALKS, 5, 0, 0, 0));
    ModelTypeFields site = HallNumbers(1.4f);
    site.hitPoints = 100;
    site.armour = 20;
    // Both sites share the same numbers and menu, so the command centre flag is their one
    // difference in behaviour.
    const MenuFields siteMenu = fixture::SiteMenu();
    AddBuilding(w, kSite, "Site", site, 0, siteMenu);
    AddBuilding(w, kCommandSite, "CommandSite", site, BF_COMMAND_CENTRE, siteMenu);
    AddBuilding(w, kTeleporter, "Teleporter", HallNumbers(1.4f), BF_TELEPORTER);
    AddBuilding(w, kBigHall, "BigHall", HallNumbers(2.0f), 0);
    // Starts from default fields, not the unit numbers. Its extent of 0.25 gives 0.375, cut to 0,
    // which the least footprint of radius 1 replaces.
    ModelTypeFields crate;
    crate.radius = 0.5f;
    crate.halfExtents[0] = crate.halfExtents[1] = crate.halfExtents[2] = 0.25f;
    crate.hitPoints = 1;
    w.Add(kCrate, KIND_STATIC, "Crate", "", fixture::CrateRecord(crate, "", kEveryPlayer));
    ModelTypeFields small;
    small.radius = 0.5f;
    w.Add(kSpark, KIND_SPELL, "Spark", "", fixture::SparkRecord(small, kEveryPlayer));
    // The effect that a spell of the spot kind makes loads it (without frames it draws nothing).
    w.Add(kSkullEffect, KIND_DA, "DASysIODSkull", "", DARecord(DASource()));
}

}  // namespace

// Static, so that it can serve as the constructor's default argument before a world exists. A test
// may also take the result, add records and pass it in.
KdfWriter UnitWorld::Archive() {
    KdfWriter w = OwnedWorld::Archive();
    AddUnit(w, kWalker, "Walker", Moving(OF_WALKS, 5, 0, 0, 0));
    AddUnit(w, kSwimmer, "Swimmer", Moving(OF_SWIMMER, 1, 4, 0, 0));
    AddUnit(w, kAmphibian, "Amphibian", Moving(OF_WALKS | OF_SWIMMER, 4, 3, 0, 0));
    AddUnit(w, kFlyer, "Flyer", Moving(OF_FLYING_TYPE, 0, 0, 6, 10));
    AddUnit(w, kDiver, "Diver", Moving(OF_SWIMMER, 0, 3, 0, 1.5f), {}, fixture::ActionNames(UF_SUBMERGED));
    AddUnit(w, kFlyWalker, "FlyWalker", Moving(OF_FLYING_TYPE | OF_WALKS, 4, 0, 6, 10));
    AddUnit(w, kCrosser, "Crosser", Moving(OF_WALKS, 5, 0, 0, 0), {}, fixture::ActionNames(UF_CROSS_SPECIAL));
    ModelTypeFields heavy = Moving(OF_WALKS, 5, 0, 0, 0);
    heavy.radius = 2;
    heavy.sinkTime = 1;
    AddUnit(w, kHeavy, "Heavy", heavy);
    // Copied from the heavy type, so both have the same size and speeds.
    ModelTypeFields variants = heavy;
    variants.flags |= OF_VARIANTS;
    UnitTypeFields stand2 = fixture::ActionNames();
    // Action 3's name shares the stem of "Stand1" and ends in 2, which lists it as the second
    // variant of action 0. With OF_VARIANTS unset it would be ignored.
    stand2.actionNames[ACTION_MELEE] = "Stand2";
    AddUnit(w, kVariants, "Variants", variants, {}, stand2);
    PlayerObjFields spells;
    spells.docks[0] = {DOCK_SPELL, {static_cast<uint32_t>(owned::kBerserk)}};
    // Takes a body model in place of the shared action model.
    AddUnit(w, kCaster, "Caster", Moving(OF_WALKS, 5, 0, 0, 0), spells, fixture::ActionNames(), owned::BodyModel(1, true));
    AddUnit(w, kQuick, "Quick", Moving(OF_WALKS, 5, 0, 0, 0));
    w.Add(kHall, KIND_BUILDING, "Hall", "",
          owned::TypeRecord(KIND_BUILDING, HallNumbers(1.4f), owned::BodyModel(0), {}, kEveryPlayer));
    AddWorkTypes(w);
    return w;
}

UnitWorld::UnitWorld(const KdfWriter& archive) : OwnedWorld(archive) {
    // Fixes the step that frame counts in the tests rest on: at speed 5 a unit covers 0.5 a frame.
    // A test that wants another step sets it after building the world.
    g_frameTime = 0.1f;
}

// The table is left pointing into this object's own array, so the earlier pointers are saved first
// and the object must live as long as sounds are played by name.
NamedEventSounds::NamedEventSounds() {
    for (int i = 0; i < kEventSoundCount; ++i) {
        saved_[i] = g_evSounds[i];
        sounds_[i].name = QResource::CopyString(kEventSoundNames[i]);
        g_evSounds[i] = &sounds_[i];
    }
}

// Must run before the array dies, or the table would dangle. Nested objects have to go in reverse
// order, because each puts back what it found.
NamedEventSounds::~NamedEventSounds() {
    for (int i = 0; i < kEventSoundCount; ++i)
        g_evSounds[i] = saved_[i];
}

// Marks the cells at the present position, so place the building first. The flag records that the
// grid holds its footprint; setting one without the other would leave the two in disagreement.
void MarkOccupancyOf(QGameObj* b) {
    MarkOccupancy(b->vPos.x, b->vPos.y, b->vPos.z, b->def->occupancyRadius);
    b->instFlags |= OBJ_OCCUPANCY_MARKED;
}
