// The object-file fixture first: it brings in the test framework before the host's names.
#include "tests/objects/ox_fixture.h"

#include "tests/objects/game_obj_world.h"

#include "objects/archive.h"
#include "objects/mesh.h"
#include "tests/fixtures/unit_actions.h"
#include "tests/world/flat_ground.h"
#include "tools/writers/definition_writer.h"
#include "ui/vision_map.h"
#include "units/building.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/unit.h"
#include "units/weapon.h"

namespace {

// Keys 0 to n - 1: key k at x = k, turned 10k degrees about y, scaled 1 + k / 2.
std::vector<OxKey> Keys(uint32_t n) {
    // Frame keys are spaced one apart from 0 and every value grows with k, so a wrong or badly
    // blended key shows in the numbers. Key 2, for example, lies at x = 2, turned 20 degrees and
    // scaled 2.
    std::vector<OxKey> keys;
    for (uint32_t k = 0; k < n; ++k) {
        OxKey key = Key(k, static_cast<float>(k));
        key.rot[1] = 10.0f * static_cast<float>(k);
        key.scale[0] = key.scale[1] = key.scale[2] = 1.0f + 0.5f * static_cast<float>(k);
        keys.push_back(key);
    }
    return keys;
}

OxModel Walker() {
    OxModel m;
    OxFrame body;
    body.name = "Body";
    body.id = 1;
    body.pivot[1] = 1.0f;
    body.baseKeys = Keys(4);
    // The markers carry dock numbers 1 and 3, which become dock records 0 and 2. The gap is
    // deliberate test data: the unit counts two docks, yet record 1 has no node.
    body.meshes = {BoxMesh("HULL", {2, 2, 2}), DockMarkerMesh(1, {0, 2, 0}, {0, 0, 1}, {0, 1, 0})};
    OxFrame arm;
    arm.name = "Arm";
    arm.id = 2;
    arm.parent = 1;
    arm.pivot[0] = 1.0f;
    // One base key here against the body's four, so set 0 gives the two frames tracks of different
    // lengths.
    arm.baseKeys = {Key(0)};
    arm.meshes = {DockMarkerMesh(3, {1, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    m.frames = {body, arm};
    // Each set holds one key list per frame, in the order of m.frames: body, then arm. The base
    // keys are set 0 and these follow as 1 and 2, so kSetWalk and kSetDie depend on the order of
    // this list.
    m.sets = {{"AS_WALK", {Keys(5), Keys(5)}}, {"AS_DIE", {Keys(3), Keys(3)}}};
    return m;
}

OxModel Tree() {
    OxModel m;
    // FrameOf takes name, id and parent id. Left is listed before Right, and since a new child
    // goes in front of its siblings, the node order comes out as 0, 3, 1, 4.
    m.frames = {FrameOf("Top", 1, 0), FrameOf("Left", 2, 1), FrameOf("Beside", 3, 0), FrameOf("Right", 4, 1),
                FrameOf("Hand", 5, 2)};
    return m;
}

// The walker with sets of its own for the unit actions its model has none for: action 0 stands on
// the base keys, 1 dies with AS_DIE, 5 walks with AS_WALK, the others have sets 3 to 8.
OxModel WalkerUnit() {
    OxModel m = Walker();
    fixture::AddActionSets(m, {"Expire", "Melee", "Fire", "Fly", "Swim", "Cast"});
    return m;
}

// The index in the array is the action number, so kActionDie and kActionWalk rely on places 1 and
// 5. The names must match those of the sets in Walker and WalkerUnit.
UnitTypeFields WalkerActions() {
    UnitTypeFields u;
    const char* const names[9] = {"", "AS_DIE", "Expire", "Melee", "Fire", "AS_WALK", "Fly", "Swim", "Cast"};
    for (int a = 0; a < 9; ++a)
        u.actionNames[a] = names[a];
    return u;
}

// The other walker-like types copy these fields and change a few, so a new value here reaches the
// unit, flyer, fighter and hall alike, and the numbers the tests expect.
ModelTypeFields WalkerFields() {
    ModelTypeFields t;
    t.flags = OF_WALKS;
    t.radius = 1.0f;
    t.centreHeight = 1.0f;
    t.halfExtents[0] = t.halfExtents[1] = t.halfExtents[2] = 1.0f;
    // With the armour below this gives the 520 that the strength test expects for hit points and
    // armour.
    t.hitPoints = 500;
    t.armour = 20;
    // Speed 3 in the air and speed 2 on land are both half of their maximum, so either one halves
    // the animation step, from 0.5 to 0.25 of a key.
    t.airSpeed = 6.0f;
    t.landSpeed = 4.0f;
    t.liquidSpeed = 0.0f;  // cannot swim: its animation is not scaled in water
    t.vision = 12;
    t.airAttack = 1;
    t.airDefend = 2;
    t.grndAttack = 3;
    t.importance = 4;
    // Set 0 has no events; set 1: a step sound on key 1, nothing (code 3) and the sound on key
    // 2, an unknown code on key 3, and the sound on the last key 4, which never runs.
    const uint32_t sound = static_cast<uint32_t>(kStepSoundId);
    // The outer list is indexed by set; an event is its key, its code and an argument, here the
    // sound's id.
    t.events = {{}, {{1, 1, sound}, {2, 3, 0}, {2, 1, sound}, {3, 7, 0}, {4, 1, sound}}};
    return t;
}

}  // namespace

// The menu part has to come before the model part. The writer is returned open, so that the caller
// can append what the kind needs after them.
ByteWriter ModelRecord(const ModelTypeFields& t, const std::string& model, DWORD menuFlags) {
    ByteWriter w;
    MenuFields menu;
    menu.flags = menuFlags;
    WriteMenuPart(w, menu);
    WriteModelTypePart(w, t, model);
    return w;
}

// The record is taken by value: the kind's part is appended to a copy, and the caller's writer
// stays as it was.
void AddType(KdfWriter& w, LONG id, DWORD kind, const std::string& name, ByteWriter record) {
    WriteDefaultKindPart(record, kind);
    w.Add(id, kind, name, "", record);
}

namespace {

// A unit type of the walker's actions.
void AddWalkerUnit(KdfWriter& w, LONG id, const std::string& name, ByteWriter record) {
    // Written in place of the default kind part of AddType, because these units need their action
    // names in the record.
    fixture::WriteUnitParts(record, PlayerObjFields(), WalkerActions());
    w.Add(id, KIND_UNIT, name, "", record);
}

}  // namespace

// Static because the constructor calls it for the base class's argument, before any member exists.
// It extends the pools' archive, so the types of PoolWorld stay available beside these.
KdfWriter GameObjWorld::Archive() {
    KdfWriter w = PoolWorld::Archive();
    const std::string walker = WriteOx(Walker()), walkerUnit = WriteOx(WalkerUnit());
    AddWalkerUnit(w, kWalkerId, "Walker", ModelRecord(WalkerFields(), walkerUnit));
    AddType(w, kTreeId, KIND_UNIT, "Tree", ModelRecord(ModelTypeFields{}, WriteOx(Tree())));
    ByteWriter gun = ModelRecord(ModelTypeFields{}, walker);
    WeaponTypeFields loads;
    loads.projIds = {static_cast<uint32_t>(kRoundId)};
    // A weapon made by CreateDocked starts with this round as its projectile type.
    loads.idDefaultProj = static_cast<uint32_t>(kRoundId);
    WriteWeaponPart(gun, loads);
    w.Add(kDockWeaponId, KIND_WEAPON, "Gun", "", gun);
    AddType(w, kRoundId, KIND_PROJECTILE, "Round", ModelRecord(ModelTypeFields{}, ""));
    // Menu flags of 0 allow no player, which is why a weapon's CreateDocked refuses this round.
    AddType(w, kForbiddenRoundId, KIND_PROJECTILE, "Forbidden", ModelRecord(ModelTypeFields{}, "", 0));
    AddType(w, kDockTIId, KIND_TI, "Gadget", ModelRecord(ModelTypeFields{}, ""));
    w.Add(kStepSoundId, KIND_SOUND, "SNDStep", "", ByteWriter().U32(7));
    AddWalkerUnit(w, kUnlimitedId, "Unlimited", ModelRecord(WalkerFields(), walkerUnit, kEveryPlayer | MENU_UNLIMITED));
    ModelTypeFields hall = WalkerFields();
    // The copied walk events are dropped, so the hall has the walker's model but plays no step
    // sounds.
    hall.events.clear();
    AddType(w, kWalkerBuildingId, KIND_BUILDING, "Hall", ModelRecord(hall, walker));
    ModelTypeFields flyer = WalkerFields();
    // Assigned, not added: the flyer loses OF_WALKS.
    flyer.flags = OF_FLYING_TYPE;
    flyer.flyHeight = 3.0f;
    AddWalkerUnit(w, kFlyerId, "Flyer", ModelRecord(flyer, walkerUnit));
    ModelTypeFields box;
    // The radius exceeds the box's own reach, the root of 4 + 0.25 + 0.25 or about 2.1, so a point
    // can lie within the radius and still be outside the box.
    box.radius = 3.0f;
    box.halfExtents[0] = 2.0f;
    box.halfExtents[1] = box.halfExtents[2] = 0.5f;
    AddType(w, kLongBoxId, KIND_BUILDING, "LongBox", ModelRecord(box, ""));
    ModelTypeFields fighter = WalkerFields();
    fighter.events = {{}, {{1, 2, 0}, {2, 4, 0}, {3, 2, 0}}};  // melee, fire dock 0, melee
    AddWalkerUnit(w, kFighterId, "Fighter", ModelRecord(fighter, walkerUnit));
    AddType(w, kOtherSpellId, KIND_SPELL, "OtherSpell", ModelRecord(ModelTypeFields{}, ""));
    AddWalkerUnit(w, kNobodysUnitId, "Beast", ModelRecord(WalkerFields(), walkerUnit, kEveryPlayer | 0x10));
    return w;
}

namespace {

// A flat square of ground whose four corners have the colour.
constexpr WORD kLandCell = 0x0B00;
constexpr WORD kWaterCell = 0x0600;

void AddGround(QTerrain& t, DWORD flags, float x0, float z0, float x1, float z1, float y, D3DCOLOR colour) {
    const int index = AddFlatSquare(t, flags, x0, z0, x1, z1, y);
    // A negative index means no square was added, so there is no vertex record to fill.
    if (index < 0) return;
    // Value-initialised, so that plain fields other than the colour start at zero. The terrain's
    // record holds the array from here on.
    t.baseVerts[index].verts = new TerrainVertex[4]();
    t.baseVerts[index].count = 4;
    for (int i = 0; i < 4; ++i)
        t.baseVerts[index].verts[i].diffuse = colour;
}

}  // namespace

GameObjWorld::GameObjWorld() : PoolWorld(Archive()) {
    counters.assign(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters, 0);
    // The global points into the vector's storage, so counters must not be resized while the world
    // lives. The same holds for vision and g_visionCopy.
    pObjInfo = counters.data();
    vision.assign(static_cast<size_t>(kVisionMapSize) * kVisionMapSize, 0);
    g_visionCopy = vision.data();
    terrain.Init();
    AddGround(terrain, 0, 0, 0, 64, 64, 0.0f, 0xFF306090);
    // Lies above the land square, which continues beneath it. The cells from 20 to 27 on both axes
    // are marked as water below; 28 is land again.
    AddGround(terrain, MESH_WATER, 20, 20, 28, 28, kWaterHeight, 0xFF102030);
    // The cells of the ground: land, and liquid under the water, with their edges.
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x)
            terrain.cellFlags[z * kTerrainCells + x] =
                x >= 20 && x < 28 && z >= 20 && z < 28 ? kWaterCell : kLandCell;
    // Must follow the loop: it works from the finished cells, and the loop's plain assignments
    // would wipe out marks made earlier.
    terrain.MarkEdges();
    terrain.width = terrain.depth = 64.0f;
    g_pTerrain = &terrain;
}

// The globals are cleared first, because the members are destroyed right after this body and
// before PoolWorld's destructor runs. Code called from there then finds null, not pointers into
// freed storage.
GameObjWorld::~GameObjWorld() {
    g_pTerrain = nullptr;
    g_visionCopy = nullptr;
    pObjInfo = nullptr;
}

namespace {

SpawnInfo SpawnOf(LONG defId, int player) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(defId);
    s.player = static_cast<BYTE>(player);
    return s;
}

// Passes a null object through, so a failed create reaches the test as a null result instead of
// crashing here.
template <typename T>
T* Placed(T* obj, float x, float z) {
    if (obj) obj->SetPosition({x, 0, z}, 1);
    return obj;
}

}  // namespace

QUnit* GameObjWorld::Unit(LONG defId, float x, float z, int player) {
    return Placed(g_procMan.CreateUnit(SpawnOf(defId, player)), x, z);
}

QGameObj* GameObjWorld::Building(LONG defId, float x, float z, int player) {
    return Placed(g_procMan.CreateBuilding(SpawnOf(defId, player)), x, z);
}

// Not placed on the ground, since the tests put weapons into docks.
QWeapon* GameObjWorld::Weapon(LONG defId, int player) {
    return g_procMan.CreateWeapon(SpawnOf(defId, player));
}

// The player comes first here, unlike in the other helpers, so that the spell type can be left to
// its default.
QSpell* GameObjWorld::Spell(int player, LONG defId) {
    return g_procMan.CreateSpell(SpawnOf(defId, player));
}

// The table holds kObjInfoCounters values in a row for each definition id. It exists only while a
// GameObjWorld does, and both arguments must lie within its bounds.
int GameObjWorld::Counter(LONG defId, int index) {
    return pObjInfo[defId * kObjInfoCounters + index];
}

// Keeps the trace's order, not that of the prefixes. The search is limited to position 0, so text
// further along a line does not match.
std::vector<std::string> TraceOf(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : host::TraceLines())
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                // A line that fits several prefixes is listed once.
                break;
            }
    return out;
}
