// The test framework first: it must see the C library's names before the host's.
#include <gtest/gtest.h>

#include "tests/units/unit_world.h"

#include "shell/frame.h"
#include "tests/fixtures/unit_actions.h"
#include "tools/writers/ox_writer.h"

using namespace units;

namespace {

constexpr DWORD kEveryPlayer = 0x1Fu << 24;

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
             const UnitTypeFields& u = fixture::ActionNames()) {
    static const std::string model = WriteOx(fixture::ActionModel());
    w.Add(id, KIND_UNIT, name, "", owned::TypeRecord(KIND_UNIT, t, model, p, kEveryPlayer, u));
}

}  // namespace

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
    ModelTypeFields variants = heavy;
    variants.flags |= OF_VARIANTS;
    UnitTypeFields stand2 = fixture::ActionNames();
    stand2.actionNames[ACTION_MELEE] = "Stand2";
    AddUnit(w, kVariants, "Variants", variants, {}, stand2);
    PlayerObjFields spells;
    spells.docks[0] = {DOCK_SPELL, {static_cast<uint32_t>(owned::kBerserk)}};
    AddUnit(w, kCaster, "Caster", Moving(OF_WALKS, 5, 0, 0, 0), spells);
    AddUnit(w, kQuick, "Quick", Moving(OF_WALKS, 5, 0, 0, 0));
    ModelTypeFields hall = owned::UnitNumbers();
    hall.radius = 2;
    hall.halfExtents[0] = hall.halfExtents[2] = 1.4f;  // a footprint of radius trunc(1.5 x 1.4) = 2
    w.Add(kHall, KIND_BUILDING, "Hall", "", owned::TypeRecord(KIND_BUILDING, hall, owned::BodyModel(0), {}, kEveryPlayer));
    return w;
}

UnitWorld::UnitWorld(const KdfWriter& archive) : OwnedWorld(archive) {
    g_frameTime = 0.1f;
}
