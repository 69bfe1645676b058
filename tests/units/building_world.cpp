// The test framework first: it must see the C library's names before the host's.
#include <gtest/gtest.h>

#include "tests/units/building_world.h"

#include "objects/proc_man.h"
#include "tests/fixtures/fixture_arms.h"
#include "tests/fixtures/unit_actions.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/ox_writer.h"
#include "tools/writers/primitives.h"
#include "units/static_obj.h"
#include "world/emitter.h"
#include "world/particle_system.h"

using namespace buildings;

namespace {

// Builds the archive that the building tests run on: the unit world's own records, then three
// buildings, two projectiles, an ore static and a two-frame effect. Small helpers fill the field
// structs with shared numbers, and Archive adjusts their copies and turns them into records. The
// archive is complete before the base class is constructed from it; the constructor and
// destructors then keep the global particle pointers in step with it. The constant below sets bits
// 24 to 28 (0x1F000000) for the records' menu flags.
constexpr DWORD kEveryPlayer = 0x1Fu << 24;

std::string HallModel(bool dock) {
    std::vector<OxMesh> meshes = {BoxMesh("HULL", {2.8f, 2, 2.8f}, {0, 1, 0})};
    if (dock) meshes.push_back(DockMarkerMesh(1, {0, 2, 0}, {0, 0, 1}, {0, 1, 0}));
    OxModel m = fixture::OneFrameModel(std::move(meshes));
    fixture::AddActionSets(m);
    return WriteOx(m);
}

// The half extents are half of HallModel's box, 2.8 / 2 = 1.4 and 2 / 2 = 1, and the centre lies 1
// above the ground, so a change to the box needs the same change here.
ModelTypeFields HallNumbers() {
    ModelTypeFields t;
    t.radius = 2;
    t.centreHeight = 1;
    t.halfExtents[0] = t.halfExtents[2] = 1.4f;
    t.halfExtents[1] = 1;
    t.hitPoints = 100;
    t.armour = 50;
    t.vision = 15;
    return t;
}

BuildingTypeFields Actions() {
    BuildingTypeFields b;
    b.actionNames[0] = "Stand1";
    b.actionNames[1] = "Die";
    b.actionNames[2] = "Fire";
    return b;
}

MenuFields HallMenu() {
    MenuFields m;
    m.buildTime = 10.0f;
    return m;
}

// The parts must be written in this order: menu, model type, kind. The work cost goes to value3
// and the pack to value2, so Projectile(5, 3) stores 5 in value3 and 3 in value2.
ByteWriter Projectile(uint32_t workCost, uint32_t pack) {
    ByteWriter w;
    MenuFields m;
    m.flags = kEveryPlayer;
    m.value2 = pack;
    m.value3 = workCost;
    WriteMenuPart(w, m);
    ModelTypeFields t;
    t.radius = 0.5f;
    WriteModelTypePart(w, t, "");
    WriteDefaultKindPart(w, KIND_PROJECTILE);
    return w;
}

}  // namespace

KdfWriter BuildingWorld::Archive() {
    KdfWriter w = UnitWorld::Archive();
    BuildingTypeFields mine = Actions();
    mine.gatherRange = 30;
    mine.mineTime = 3.0f;
    // Index 2 is the resource that the ore below holds in its own cost[2].
    mine.mineAmount[2] = 5;
    mine.prodIds = {static_cast<uint32_t>(kBolt), static_cast<uint32_t>(kDud)};
    MenuFields mineMenu = HallMenu();
    mineMenu.cost[0] = 25;
    mineMenu.cost[2] = 7;
    w.Add(kMine, KIND_BUILDING, "Mine", "", owned::BuildingRecord(HallNumbers(), HallModel(false), {}, mine, kEveryPlayer, mineMenu));
    PlayerObjFields hatchery;
    hatchery.cloneIds = {static_cast<uint32_t>(units::kWalker), static_cast<uint32_t>(owned::kMurrox)};
    w.Add(kHatchery, KIND_BUILDING, "Hatchery", "",
          owned::BuildingRecord(HallNumbers(), HallModel(false), hatchery, Actions(), kEveryPlayer, HallMenu()));
    PlayerObjFields tower;
    tower.poFlags = 0x400;
    // Docks count from 0 but markers from 1, so dock 0 goes with HallModel's marker 1, and this
    // building needs the model built with true.
    tower.docks[0] = {DOCK_WEAPON, {static_cast<uint32_t>(owned::kGunA)}};
    w.Add(kTower, KIND_BUILDING, "Tower", "",
          owned::BuildingRecord(HallNumbers(), HallModel(true), tower, Actions(), kEveryPlayer, HallMenu()));
    w.Add(kBolt, KIND_PROJECTILE, "Bolt", "", Projectile(5, 3));
    w.Add(kDud, KIND_PROJECTILE, "Dud", "", Projectile(0, 1));
    ByteWriter ore;
    MenuFields oreMenu;
    oreMenu.flags = kEveryPlayer | MENU_RESOURCE_SOURCE;
    oreMenu.cost[2] = 500;
    WriteMenuPart(ore, oreMenu);
    ModelTypeFields oreNumbers;
    oreNumbers.radius = 1;
    oreNumbers.hitPoints = 10;
    oreNumbers.halfExtents[0] = oreNumbers.halfExtents[1] = oreNumbers.halfExtents[2] = 0.5f;
    WriteModelTypePart(ore, oreNumbers, "");
    WriteDefaultKindPart(ore, KIND_STATIC);
    w.Add(kOre, KIND_STATIC, "Ore", "", ore);
    DASource ff;
    ff.frames = {DAFrameSource{1.0f, 1.0f, 0, 0, GlowPicture(4, 4, {120, 220, 255})},
                 DAFrameSource{1.0f, 1.0f, 0, 0, GlowPicture(4, 4, {60, 110, 255})}};
    w.Add(kForceField, KIND_DA, "DASysFF", "", DARecord(ff));
    return w;
}

BuildingWorld::BuildingWorld() : UnitWorld(Archive()) {
    g_daParticles = nullptr;  // none of an archive that is gone
    ground.Finish();
}

// This body runs before UnitWorld's destructor, so the particle lists are emptied while the base
// world still stands.
BuildingWorld::~BuildingWorld() {
    ParticleSystemsClear();
    g_daParticles = nullptr;
}

QStatic* BuildingWorld::Ore(const D3DVECTOR& at) {
    return Static(kOre, at);
}

// The body runs before the member devices are destroyed, so the effect is released while its
// textures and render device still exist.
ForceFieldDevices::~ForceFieldDevices() {
    g_kdf.Release(kForceField);
    g_daForceField = nullptr;
}
