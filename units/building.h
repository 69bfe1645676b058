// Buildings: the building type (archive kind 13) and the building, made in the building pool of
// g_procMan.
//
// A building type adds to the player-object type the template of the building's flags, what its
// slaves mine and how fast, the projectiles it produces, the projectiles and spells its slaves may
// research, the animation sets of its actions 0 to 3 (0 stand, 1 die, 2 attack) and 32 points on
// its model where damage smoke rises.
//
// Record, after the player-object part (little-endian): u32 bFlags; i32 gatherRange; f32
// mineTime; i32 resValues[5]; i32 mineAmount[5]; three lists {u32 count, count x u32 ids} of the
// production, research-projectile and research-spell types; four zero-terminated names of the
// animation sets of actions 0 to 3 (each under 256 characters). An empty part is 68 bytes.
//
// A building holds slaves of its owner that mine the resource statics in range and produce
// projectiles, clones units, repairs up to five passengers, grows while a constructor unit
// builds it, fires its docked weapons, smokes when badly hit and explodes when its hit points
// fall below zero. Its update runs in units/building_update.cpp, its orders in
// units/building_orders.cpp, its records in units/building_record.cpp.
//
// Raw record in the level file, after the owned object's (448 bytes), 420 + 8 n bytes for n
// passengers, then its controller's 40: u32 bFlags; f32 cloneTime, maxCloneTime, blinkTime; i32
// bBlinkOn, nSlaves; f32 prodTime, maxProdTime; i32 res[5]; u8 nProdProjSlaves[16],
// nResProjSlaves[16], nResSpellSlaves[16]; i32 nProdProjSlavesAcc[16], nResProjSlavesAcc[16],
// nResSpellSlavesAcc[16]; i32 nSlavesWorking; f32 workTime; i32 nWorkUnits; f32 armAcc, hpAcc;
// f32 resTravelTime[5]; i32 iMinedRes; f32 repairTime; u32 spare; the ObjHandles of
// pUnitToClone, pConstructor and pResSource[5]; i32 nPassengers and their ObjHandles; the
// ObjHandles of pLink and pLinkedFrom.
#pragma once

#include "units/player_game_obj.h"
#include "units/player_obj.h"

class QBuildingAI;
class QEmitter;
class QPlayer;
class QProjectileType;
class QSpellType;
class QStatic;
class QUnit;

// Building flags (bFlags). Some bits have a second name by what reads them.
constexpr DWORD BF_NO_CAPTION = 0x10;      // the command panel's lists show no caption quad
constexpr DWORD BF_SLAVE_MARKET = 0x10;    // slaves are bought and sold here
constexpr DWORD BF_ALTAR = 0x20;           // a sacrifice altar: red sparks
constexpr DWORD BF_TELEPORTER = 0x40;      // units walk to it and are set down elsewhere
constexpr DWORD BF_PICKABLE = 0x80;        // a target of the panel commands that filter for it
constexpr DWORD BF_FORCE_FIELD = 0x80;     // a force-field post
constexpr DWORD BF_COMMAND_CENTRE = 0x100;  // reveals the map to its local owner
constexpr DWORD BF_LOW_RESOURCES = 0x2000;  // the computer found its sources running low
constexpr DWORD BF_RENDERED = 0x400000;     // cleared after every drawing
constexpr DWORD BF_SIX_PACK = 0x800000;     // the clone in progress comes out six times

// oFlags: the type takes no orders (and a building of it does nothing after its first steps).
constexpr DWORD OF_NO_ORDERS = 0x2000000;
// poFlags: the target was given by an order and no automatic choice replaces it.
constexpr DWORD PO_FORCED_TARGET = 0x10000000;

// The building's actions: the index of each in the type's action table.
constexpr int BUILDING_ACTION_STAND = 0;
constexpr int BUILDING_ACTION_DIE = 1;
constexpr int BUILDING_ACTION_ATTACK = 2;
constexpr int kBuildingActions = 4;
constexpr int kBuildingActionNameSize = 256;  // a name of the record with its terminator

constexpr int kSmokePoints = 32;
constexpr int kSlaveTable = 16;  // the entries of each list that slaves can be assigned to
constexpr int kMaxPassengers = 5;
constexpr int kBuildingRawSize = 420;  // after the owned object's, without passengers and controller

class QBuildingType : public QPlayerObj {
public:
    static constexpr DWORD kKind = KIND_BUILDING;

    ~QBuildingType() override;
    // The player-object type's Init, then the building's fields cleared and its lists empty; 1,
    // or 0 when the base fails.
    int Init() override;
    // Logs "Release BUILDING : <name>", frees the three id lists and the resolved lists, then the
    // player-object type's release.
    void Release() override;
    // The player-object part ("QPlayerObj Load FAILED" in the error box when it fails), then the
    // building part, each list resolved as it is read and each name bound to its action; then
    // the mined resources and the smoke points (drawn from the seeded generator). 1, or 0 at the
    // first short read, failed allocation or a name of 256 characters or more.
    int Load(KdfRecord& rec) override;

    // Resolve the ids into new lists of projectile or spell types through the type's own
    // archive, as the clone list is: an id that does not load as that kind leaves the list with
    // count 0 (the type still loads). 1, or 0 then.
    int ResolveProdList(LONG count, const DWORD* ids);
    int ResolveResProjList(LONG count, const DWORD* ids);
    int ResolveResSpellList(LONG count, const DWORD* ids);

    DWORD bFlags = 0;  // template of the building's bFlags
    LONG resValues[5] = {};
    LONG mineAmount[5] = {};  // what one idle slave mines of each resource in one cycle
    float mineTime = 0;       // seconds of one mining cycle
    LONG gatherRange = 0;     // x and z distance within which the building mines
    DWORD* prodIds = nullptr;  // owned (new[])
    LONG nProdIds = 0;
    QProjectileType** prodList = nullptr;  // shared archive types (new[] array, owned)
    LONG nProdList = 0;
    DWORD* resProjIds = nullptr;
    LONG nResProjIds = 0;
    DWORD* resSpellIds = nullptr;
    LONG nResSpellIds = 0;
    QProjectileType** resProjList = nullptr;
    LONG nResProjList = 0;
    QSpellType** resSpellList = nullptr;
    LONG nResSpellList = 0;
    LONG minedRes[5] = {};  // the resources with a positive mineAmount, in resource order
    LONG nMinedRes = 0;
    D3DVECTOR smokePoints[kSmokePoints] = {};  // in model space

private:
    void FreeLists();
    void ClearFields();
    int ReadBuildingPart(QFile& f);
    void FindMinedResources();
    // 32 vertex points of the model's meshes that may smoke, each mesh and point drawn at random.
    void DrawSmokePoints();
};

class QBuilding : public QPlayerGameObj {
public:
    // A new controller for the building (none when it cannot be allocated).
    QBuilding();
    // Deletes the controller.
    ~QBuilding() override;
    QBuilding(const QBuilding&) = delete;
    QBuilding& operator=(const QBuilding&) = delete;

    using QGameObj::Init;
    // Sets the building up from its type: the templates, every field of its own cleared, the
    // standing animation, the first item of each dock that is not a spell dock (not with fromSave
    // 1, when the level file fills the docks), and the controller attached. 1, or 0 when the owned
    // object's part fails.
    int Init(QBuildingType* def, DWORD fromSave);
    // The building's steps of this frame (units/building_update.cpp).
    void Update() override;
    // Nothing while inactive; else blinking green while it is being built, spot-lit in a light
    // spot, the owned object's drawing (units/pooled_render.cpp).
    void Render() override;
    // A released dying building; the attack animation again while the target is in range.
    void OnAnimationEnd() override;
    // Leaves the world: the command centre's reveal ends, the link goes, the slaves inside die,
    // the constructor, the passengers and the clone in progress are released, the building leaves
    // its city, the slot goes back to the pool and the footprint is unmarked.
    void Release(int killed) override;

    // The records (units/building_record.cpp). LoadRaw takes the clone, the constructor and the
    // passengers only from the unit pool and the sources only from the static pool, and refuses
    // more than five passengers and a mined-resource index outside 0 to 4.
    int SaveRaw(host::FILE* f) override;
    int LoadRaw(host::FILE* f) override;
    // A nested section after the owned object's: "bFlags", "cloneTime", "maxCloneTime",
    // "blinkTime", "bBlinkOn", "nSlaves", "prodTime", "maxProdTime", "res", the three slave tables
    // and their work ("nProdProjSlaves" ... "nResSpellSlavesAcc"), "nSlavesWorking", "workTime",
    // "nWorkUnits", "hpAcc", "armAcc", "pidUTC" and "pidConstructor" (unit pool indices, 65535
    // none). The container's first error code.
    int SaveFields(QSaveFile* save) override;
    int LoadFields(QSaveFile* save) override;

    // --- Orders (units/building_orders.cpp)
    // Attacks the target unless an order's target or a nearer one holds (slot 15): 1, or 0 when
    // the target chosen is not active.
    int Attack(QGameObj* target, int forced, int fromAI) override;
    // The same for a target given by its kind (12, 13 or 14) and pool index; 1 for another kind.
    int AttackByIndex(int kind, int index);
    // Starts cloning the unit (created inactive by the caller) in `time` seconds, paying the cost
    // (five amounts, or none); a clone in progress gives way.
    void BeginClone(QUnit* unit, float time, const LONG* cost);
    // Releases the clone in progress and ends the six-pack.
    void CancelClone();
    // Creates a unit of the type for the owner, inactive, and begins cloning it for the type's
    // build time and cost: 1, or 0 when no unit could be made.
    int StartClone(DWORD unitTypeId);
    // Sets the passengers down next to the building (releasing those without a free spot) and
    // refreshes the panel; a dead building of a human player keeps them.
    void EjectUnits();
    // Sets every passenger down next to the building, no longer carried nor invulnerable
    // (releasing those without a free spot); the count becomes 0.
    void SetDownPassengers();
    // Sends the unit to be sacrificed here.
    void OrderSacrifice(QUnit* unit);
    // Sends the unit to the nearest teleporter of its owner, which sets it down here: 1, or 0
    // when the owner has none (the unit then stands).
    int TeleportHere(QUnit* unit, int attackMove);
    // A force field from this building to the other, replacing the link it had.
    void LinkForceField(QBuilding* other);
    void UnlinkForceField();

    // --- Slaves
    // Places n of the owner's free slaves in the building: 1, or 0 changing nothing when the
    // owner has fewer free.
    int TakeSlaves(LONG n);
    // Gives n idle slaves back to the owner: 1, or 0 changing nothing when fewer are idle.
    int GiveBackSlaves(LONG n);
    // Clears the three assignment tables and gives every slave back to the owner.
    void ReleaseSlaves();
    // Assign n more slaves to the entry of the type's list that holds the definition (the
    // counter saturates at 255): 1, or 0 when no slave is idle or the id is not among the list's
    // first 16 entries.
    int AddProdProjSlaves(DWORD defId, LONG n);
    int AddResProjSlaves(DWORD defId, LONG n);
    int AddResSpellSlaves(DWORD defId, LONG n);
    // Take up to n slaves off that entry: 1 when any were, else 0.
    int RemoveProdProjSlaves(DWORD defId, LONG n);
    int RemoveResProjSlaves(DWORD defId, LONG n);
    int RemoveResSpellSlaves(DWORD defId, LONG n);
    // Take every slave off the table.
    void ClearProdProjSlaves();
    void ClearResProjSlaves();
    void ClearResSpellSlaves();
    // Slaves placed here without an assignment.
    LONG IdleSlaves() const { return nSlaves - nSlavesWorking; }

    // Gives back the slaves, sets the passengers down, pays the owner half the type's costs and
    // leaves the world as killed.
    void Sell();
    // 1 when the clone list holds a unit type allowed for the owner's side.
    int CanCloneAny() const;
    // The remaining amounts of every live resource static within gatherRange (in x and z), in
    // resource order.
    void SumResourcesInRange(LONG out[5]) const;
    // Keeps each mined resource's source while it is active and holds some, else takes the
    // nearest live one in range (its travel time 0.2 x the distance): 1 when any source is kept
    // or found.
    int FindResourceSources();
    // The nearest obstacle within 20.0 of the building, or null.
    QGameObj* FindNearestObject() const;

    // The type (the owned object's type as a building type), or null.
    QBuildingType* BuildingType() const;
    // 1 when the building's current animation is the action's set.
    int IsCurrentAction(int action) const;
    // The owner's player record, or null for a number that names no player.
    QPlayer* Owner() const;

    DWORD bFlags = 0;
    QUnit* pUnitToClone = nullptr;
    QUnit* pConstructor = nullptr;  // the unit that raises the building on its site, or none
    float cloneTime = 0;
    float maxCloneTime = 0;
    float blinkTime = 0;
    LONG bBlinkOn = 0;
    LONG nSlaves = 0;
    float prodTime = 0;
    float maxProdTime = 0;
    LONG res[5] = {};
    BYTE nProdProjSlaves[kSlaveTable] = {};
    BYTE nResProjSlaves[kSlaveTable] = {};
    BYTE nResSpellSlaves[kSlaveTable] = {};
    LONG nProdProjSlavesAcc[kSlaveTable] = {};
    LONG nResProjSlavesAcc[kSlaveTable] = {};
    LONG nResSpellSlavesAcc[kSlaveTable] = {};
    LONG nSlavesWorking = 0;  // slaves with a production or research assignment
    float workTime = 0;
    LONG nWorkUnits = 0;
    float hpAcc = 0;
    float armAcc = 0;
    QStatic* pResSource[5] = {};
    float resTravelTime[5] = {};
    LONG iMinedRes = 0;  // index into the type's minedRes of the current cycle's resource
    QUnit* pPassengers[kMaxPassengers] = {};
    LONG nPassengers = 0;
    float repairTime = 0;
    float smokeTime = 0;
    DWORD spare = 0;
    float autoTargetTime = 0;
    QBuildingAI* pAI = nullptr;  // owned
    QEmitter* pLink = nullptr;   // the force field this building links from
    QBuilding* pLinkedFrom = nullptr;

private:
    // The update's steps (units/building_update.cpp).
    void TargetSearchStep();
    void CloneStep();
    void RevealStep();
    void RepairStep();
    void ConstructionStep();
    void EffectsStep();
    void MiningStep();
    void LinkStep();
    void ProductionStep();
    // 1 when the update ends at the dropped target.
    int TargetStep();
    void AttackStep();
    void Destruction();
    // 1 when the attack may go on: a weapon, an active attacked target, dtt within the ranges.
    int TargetInRange();
    // Sets the new unit down next to the building as a clone comes out: 1, or 0 when it was
    // released for want of a free spot.
    int SetDownClone(QUnit* unit);
};

// A copy of the unit for its owner: the name, the flag words, speeds, hit points, armour and
// attack pairs, and its docked weapons; null when none can be made.
QUnit* CloneUnit(QUnit* unit);
// The source's docked weapons in the same docks of the copy, each loaded as the source's is.
void CopyDockedWeapons(QUnit* copy, QUnit* source);
// Sets a unit that leaves a building down next to it (placed, dropped, in view, stopped): 1, or
// 0 when no spot is free (the unit is then released).
int SetDownNextTo(QBuilding* building, QUnit* unit);

