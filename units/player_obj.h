// QPlayerObj: the definition part shared by unit and building types. It adds to the model type
// the templates that every new owned object copies (the owned-object flags and the attack
// values), four docks that say what an object of the type may carry (weapon, spell or TI types),
// and the id lists of the building types a unit can build and the unit types a building can
// clone, resolved to their types when the type loads.
//
// Record, after the model part (little-endian): u32 poFlags; i32 attackDamage[2], attackRange[2],
// attackVar[2]; four docks {u8 kind, u32 n, n x u32 ids}; four lists {u32 n, n x u32 ids} in the
// order A, build, clone, D. An empty part is 64 bytes.
#pragma once

#include "objects/model_type.h"

class QUnitType;
class QBuildingType;
class QPlayerGameObj;

// The kinds of a dock.
constexpr BYTE DOCK_WEAPON = 1;
constexpr BYTE DOCK_SPELL = 2;
constexpr BYTE DOCK_TI = 3;

class QPlayerObj : public Q3DObject {
public:
    // The model type's Init, then every field cleared (no lists) but the dock kinds; 1, or 0 when
    // the base fails.
    int Init() override;
    // Clears the templates, frees every list, then the model type's release.
    void Release() override;
    ~QPlayerObj() override;
    // The model part, then the player-object part; the clone ids, then the build ids, are
    // resolved (a list whose id does not load is left empty; the type still loads). 1, or 0 (with
    // "Q3DObject Load FAILED" in the error box when the model part fails).
    int Load(KdfRecord& rec) override;

    // Resolve the ids into new lists of unit (clone) or building (build) types through the
    // type's own archive: 1, also for no ids; 0 when the list cannot be made or an id does not
    // load as a type of that kind (the list then holds what was resolved, with count 0).
    int ResolveCloneList(LONG count, const DWORD* ids);
    int ResolveBuildList(LONG count, const DWORD* ids);

    DWORD poFlags = 0;  // template of the owned object's poFlags
    LONG attackDamage[2] = {};
    LONG attackRange[2] = {};
    LONG attackVar[2] = {};
    BYTE dockKind[kDockCount] = {};
    LONG dockCount[kDockCount] = {};
    DWORD* dockIds[kDockCount] = {};  // the ids each dock may hold (new[], owned)
    LONG nListA = 0;
    DWORD* listA = nullptr;  // read and kept; nothing reads it
    LONG nBuildIds = 0;
    DWORD* buildIds = nullptr;  // the building types a unit can build
    LONG nCloneIds = 0;
    DWORD* cloneIds = nullptr;  // the unit types a building can clone
    LONG nListD = 0;
    DWORD* listD = nullptr;  // read and kept; nothing reads it
    QUnitType** cloneList = nullptr;  // shared archive types (new[] array, owned)
    LONG nCloneList = 0;
    QBuildingType** buildList = nullptr;
    LONG nBuildList = 0;

private:
    void FreeLists();
};

// A new object's default dock items: each dock of the type that is not a spell dock and whose
// list is not empty gets its first listed item (spells are given when they are cast).
void CreateFirstDockItems(QPlayerGameObj* obj, const QPlayerObj* type);
// Gives the object a weapon of the dock's types that can fire the projectile, loaded with it:
// 1 when the object has no docks or such a weapon type was found (whether or not the weapon
// could be made), 0 for a dock that is not a weapon dock or when no weapon type of the dock
// carries the projectile.
int ArmDockSlot(QPlayerGameObj* obj, int dock, DWORD projId);
// The same with one of the dock's projectiles that the object's side may use (picked with
// rand() among at most 64); 0 when there is none.
int ArmDockSlotAtRandom(QPlayerGameObj* obj, int dock);
