// The test framework first: it must see the C library's names before the host's.
#include <gtest/gtest.h>

#include "tests/units/owned_world.h"

#include <new>

#include "levels/level.h"
#include "objects/le_fields.h"
#include "platform/sysinfo.h"
#include "tests/fixtures/fixture_arms.h"
#include "tests/fixtures/unit_actions.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/ox_writer.h"
#include "tools/writers/primitives.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/weapon.h"
#include "world/terrain.h"

using namespace owned;

namespace owned {

// Writes the menu part, the model type part and then the part of the kind. Both p and u count only
// where the kind has such parts: for a projectile, say, they are ignored.
ByteWriter TypeRecord(DWORD kind, const ModelTypeFields& t, const std::string& model, const PlayerObjFields& p,
                      DWORD menuFlags, const UnitTypeFields& u) {
    ByteWriter w;
    MenuFields menu;
    menu.flags = menuFlags;
    WriteMenuPart(w, menu);
    WriteModelTypePart(w, t, model);
    // For a building the parts written so far are dropped, and BuildingRecord starts again from
    // the menu part.
    if (kind == KIND_UNIT)
        fixture::WriteUnitParts(w, p, u);
    else if (kind == KIND_BUILDING)
        return BuildingRecord(t, model, p, {}, menuFlags);
    else
        WriteDefaultKindPart(w, kind);
    return w;
}

ByteWriter BuildingRecord(const ModelTypeFields& t, const std::string& model, const PlayerObjFields& p,
                          const BuildingTypeFields& b, DWORD menuFlags, const MenuFields& menuFields) {
    ByteWriter w;
    MenuFields menu = menuFields;
    // The menuFlags argument replaces the flags inside menuFields, so flags set only there are
    // lost.
    menu.flags = menuFlags;
    WriteMenuPart(w, menu);
    WriteModelTypePart(w, t, model);
    WritePlayerObjPart(w, p);
    WriteBuildingTypePart(w, b);
    return w;
}

ModelTypeFields UnitNumbers() {
    ModelTypeFields t;
    t.radius = 1;
    t.centreHeight = 1;
    t.halfExtents[0] = t.halfExtents[2] = 0.5f;
    t.halfExtents[1] = 1;
    t.hitPoints = 100;
    t.vision = 20;
    t.landSpeed = 4;
    return t;
}

std::string BodyModel(int docks, bool actions) {
    OxModel m;
    OxFrame body;
    body.name = "Body";
    body.id = 1;
    body.baseKeys = {OxKey{}};
    body.meshes = {BoxMesh("HULL", {1, 2, 1}, {0, 1, 0})};
    // Marker numbers start at 1 while dock indices start at 0, so docks = 3 serves docks 0 to 2;
    // with 0 no marker is added.
    for (int d = 1; d <= docks; ++d)
        body.meshes.push_back(DockMarkerMesh(d, {0, 1, 0.5f}, {0, 0, 1}, {0, 1, 0}));
    // The frame is copied here, so its meshes have to be in body before this line; the action sets
    // are then added to a model that already has its frame.
    m.frames = {body};
    if (actions) fixture::AddActionSets(m);
    return WriteOx(m);
}

std::vector<std::string> LogTexts(host::testkit::Harness& h) {
    std::vector<std::string> texts;
    for (auto& line : host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT")))
        texts.push_back(line.substr(20, line.size() - 21));
    return texts;
}

std::vector<std::string> BoxTexts(host::testkit::Harness& h) {
    std::vector<std::string> texts;
    for (const auto& box : h.Null().Boxes())
        texts.push_back(box.text);
    return texts;
}

}  // namespace owned

namespace {

constexpr LONG kTypes[kPlayerCount] = {1, 2, 2, 2, 3};

ModelTypeFields Plain() {
    ModelTypeFields t;
    t.radius = 0.5f;
    return t;
}

// A weapon type of the fixture's weapon model (its DOCK1 holds the shell) loading the types.
ByteWriter WeaponRecord(std::initializer_list<uint32_t> ids) {
    ByteWriter r;
    MenuFields menu;
    WriteMenuPart(r, menu);
    WriteModelTypePart(r, Plain(), WriteOx(fixture::WeaponModel()));
    WeaponTypeFields loads;
    loads.projIds = ids;
    WriteWeaponPart(r, loads);
    return r;
}

PlayerObjFields MurroxPart() {
    PlayerObjFields p;
    p.poFlags = 0x28;
    p.attackDamage[0] = 2;
    p.attackDamage[1] = 5;
    p.attackRange[0] = 3;
    p.attackRange[1] = 6;
    p.attackVar[0] = 4;
    p.attackVar[1] = 7;
    p.docks[0] = {DOCK_WEAPON, {kGunA, kGunB}};
    p.docks[1] = {DOCK_SPELL, {kBerserk, kGlow}};
    p.docks[2] = {DOCK_TI, {kGadget}};
    p.buildIds = {kMill};
    return p;
}

}  // namespace

PlayerSetup::PlayerSetup() {
    for (int i = 0; i < kPlayerCount; ++i) {
        g_players[i].Init();
        g_players[i].index = i;
        g_players[i].type = kTypes[i];
    }
    g_sysInfo.localPlayer = 0;
    g_pCurPlayer = &g_players[0];
    g_pLevel = &g_level;
    g_rulesReleasePlayer = 0;
    g_level.humanRules.Init();
    g_level.computerRules.Init();
    // The globals point into these vectors, so the vectors must keep their size as long as the
    // setup lives.
    heights.assign(static_cast<size_t>(kHeightCacheSize) * kHeightCacheSize, 0.0f);
    g_heightCache = heights.data();
    counters.assign(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters, 0);
    pObjInfo = counters.data();
}

// The OwnedWorld destructor calls this before it resets the archive, and the PlayerSetup
// destructor calls it again; the flag turns the second call into a no-op.
void PlayerSetup::ReleaseRules() {
    if (rulesReleased_) return;
    rulesReleased_ = true;
    g_level.humanRules.Release();
    g_level.computerRules.Release();
}

PlayerSetup::~PlayerSetup() {
    ReleaseRules();
    for (QPlayer& p : g_players)
        p.Release();
    g_pCurPlayer = nullptr;
    g_pLevel = nullptr;
    // Cleared here because the vectors are freed right after this body and would leave the
    // pointers dangling.
    g_heightCache = nullptr;
    pObjInfo = nullptr;
}

// The table is flat, with kObjInfoCounters values for each type id: id 10 and index 3 give element
// 10 * kObjInfoCounters + 3. Both arguments must be in range, and a PlayerSetup must be alive.
WORD& PlayerSetup::Counter(LONG defId, int index) {
    return pObjInfo[defId * kObjInfoCounters + index];
}

KdfWriter OwnedWorld::Archive() {
    KdfWriter w;
    w.Add(kChrome, KIND_DA, "DASysChrome", "", DARecord(DASource()));
    PlayerObjFields mill;
    // Murrox builds Mill and Mill clones Murrox: the records name each other by id, so neither has
    // to be written first.
    mill.cloneIds = {kMurrox};
    ModelTypeFields hall = UnitNumbers();
    hall.radius = 3;
    hall.halfExtents[0] = hall.halfExtents[2] = 2;
    PlayerObjFields dog;
    dog.attackDamage[0] = 1;
    w.Add(kMurrox, KIND_UNIT, "Murrox", "", TypeRecord(KIND_UNIT, UnitNumbers(), BodyModel(3, true), MurroxPart()));
    w.Add(kMill, KIND_BUILDING, "Mill", "", TypeRecord(KIND_BUILDING, hall, BodyModel(2), mill));
    w.Add(kDemonDog, KIND_UNIT, "Demon Dog", "", TypeRecord(KIND_UNIT, UnitNumbers(), BodyModel(0, true), dog));
    w.Add(kRedFireball, KIND_PROJECTILE, "Red Fireball", "", TypeRecord(KIND_PROJECTILE, Plain()));
    w.Add(kShell, KIND_PROJECTILE, "Shell", "", TypeRecord(KIND_PROJECTILE, Plain()));
    w.Add(kSlug, KIND_PROJECTILE, "Slug", "", TypeRecord(KIND_PROJECTILE, Plain()));
    w.Add(kBerserk, KIND_SPELL, "Berserk", "", TypeRecord(KIND_SPELL, Plain()));
    w.Add(kGlow, KIND_SPELL, "Glow", "", TypeRecord(KIND_SPELL, Plain()));
    w.Add(kGunA, KIND_WEAPON, "GunA", "", WeaponRecord({kShell}));
    w.Add(kGunB, KIND_WEAPON, "GunB", "", WeaponRecord({kRedFireball, kSlug}));
    w.Add(kGadget, KIND_TI, "Gadget", "", TypeRecord(KIND_TI, Plain()));
    w.Add(kRock, KIND_STATIC, "Rock", "", TypeRecord(KIND_STATIC, Plain()));
    return w;
}

OwnedWorld::OwnedWorld(const KdfWriter& archive) {
    // Runs in this order and stops at the first failure, leaving ok false for the test to assert.
    // PlayerSetup has already run as the base class, so the pools start with the players and the
    // level in place.
    ok = archive.Write("owned") && g_kdf.Open("owned") == 1 && g_procMan.Init() == 1;
}

OwnedWorld::~OwnedWorld() {
    // The pools go first, while the archive with their objects' types is still open; the rules
    // follow, and the archive is reset last. The base destructor runs after this.
    g_procMan.Release();
    ReleaseRules();
    g_kdf.Reset();
}

void OwnedWorld::SetProjectiles(LONG weaponId, std::initializer_list<DWORD> ids) {
    auto* gun = Def<QWeaponType>(weaponId);
    if (!gun) return;
    // The type owns its list as an array from new[], so the old one is deleted and the count
    // changes with it. The change is made in the loaded type itself, not in one weapon.
    delete[] gun->projIds;
    gun->projIds = new DWORD[ids.size()];
    gun->nProjIds = static_cast<LONG>(ids.size());
    LONG i = 0;
    for (DWORD id : ids)
        gun->projIds[i++] = id;
}

namespace {

SpawnInfo SpawnOf(LONG defId, int player) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(defId);
    s.player = static_cast<BYTE>(player);
    return s;
}

}  // namespace

QUnit* OwnedWorld::Unit(LONG defId, const D3DVECTOR& at, int player, DWORD fromSave) {
    SpawnInfo s = SpawnOf(defId, player);
    s.param = fromSave;
    QUnit* u = g_procMan.CreateUnit(s);
    // A failed creation gives null, which the caller has to check. Placing is a separate step, as
    // SpawnOf sets no position.
    if (u) u->SetPosition(at, 1);
    return u;
}

QBuilding* OwnedWorld::Building(LONG defId, const D3DVECTOR& at, int player) {
    QBuilding* b = g_procMan.CreateBuilding(SpawnOf(defId, player));
    if (b) b->SetPosition(at, 1);
    return b;
}

QStatic* OwnedWorld::Static(LONG defId, const D3DVECTOR& at) {
    QStatic* o = g_procMan.CreateStatic(SpawnOf(defId, kPlayerNobody));
    if (o) o->SetPosition(at, 1);
    return o;
}

// A spell gets no position; the caller passes it to an owner or releases it.
QSpell* OwnedWorld::Spell(LONG defId, int player) {
    return g_procMan.CreateSpell(SpawnOf(defId, player));
}

QWeapon* OwnedWorld::Weapon(LONG defId, int player) {
    return g_procMan.CreateWeapon(SpawnOf(defId, player));
}
