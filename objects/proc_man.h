// QProcMan (the global g_procMan): the twelve fixed pools that every object of the world lives
// in, the object handles by which saved objects refer to one another, the cell grid with its
// area queries, and the world pause flag.
//
// A pool is an array of ready-constructed objects of one class, allocated once per game by Init,
// with an active list of the slots in use in the order of their creation. Creating an object
// takes a free slot (the pool's free hint first where it keeps one), binds the object to its
// definition and lists it; freeing it takes it out of the list, the entries behind it moving
// forward so that the order stays.
#pragma once

#include "host/api.h"
#include "objects/cell_grid.h"
#include "objects/obj_handle.h"
#include "objects/resource.h"

class QObject;
class QGameObj;
class QStatic;
class QUnit;
class QProjectile;
class QDAObj;
class QBuilding;
class QSpell;
class QWeapon;
class QTI;
class QExplosion;
class QParticleSystem;
class QEmitter;
class QDebris;
struct ParticleSpawn;
struct EmitterSpawn;
struct DebrisSpawn;

// The spawn record of the pools with a definition: the definition's resource id, the player
// (0..4), and for units the parameter handed to the unit's Init, for explosions the position.
struct SpawnInfo {
    DWORD defId = 0;
    BYTE player = 0;
    DWORD param = 0;
    D3DVECTOR position = {};

    // Clears the unit parameter.
    void Reset() { param = 0; }
};

// The spawn record of the DA pool.
constexpr DWORD DASPAWN_PLACE = 0x1;  // put the DA at the position
struct DASpawn {
    DWORD flags = 0;
    DWORD defId = 0;
    D3DVECTOR position = {};
};

// One pool: the objects, the active list (one entry per slot) and the entries of it in use.
template <typename T, int N>
struct QPool {
    static constexpr int kCapacity = N;
    T* objects = nullptr;
    WORD* active = nullptr;
    LONG count = 0;
};

// The capacities of the pools.
constexpr int kStaticPool = 1024;
constexpr int kUnitPool = 512;
constexpr int kProjectilePool = 1024;
constexpr int kDAPool = 512;
constexpr int kBuildingPool = 256;
constexpr int kSpellPool = 128;
constexpr int kWeaponPool = 3072;
constexpr int kTIPool = 256;
constexpr int kExplosionPool = 256;
constexpr int kParticlePool = 1024;
constexpr int kEmitterPool = 256;
constexpr int kDebrisPool = 1024;

// The kind masks of CollectInArea.
constexpr DWORD COLLECT_UNITS = 0x1;
constexpr DWORD COLLECT_BUILDINGS = 0x2;
constexpr DWORD COLLECT_STATICS = 0x4;

class QProcMan : public QResource {
public:
    QProcMan() = default;
    ~QProcMan() override;

    // Clears the pause flag, allocates the cell grid and the pools. 1, or 0 at the first failed
    // allocation: what was allocated stays for Release.
    int Init() override;
    // Frees the grid and every pool (each object's destructor runs, no Release slot).
    void Release() override;

    // Stores the world pause flag and returns it.
    DWORD SetPaused(DWORD flag);

    // Creating: the object, or null when the pool is full, the definition cannot be loaded (or
    // is of another kind than the pool's) or the object refuses it.
    QStatic* CreateStatic(const SpawnInfo& spawn);
    QUnit* CreateUnit(const SpawnInfo& spawn);
    QProjectile* CreateProjectile(const SpawnInfo& spawn);
    QDAObj* CreateDA(const DASpawn& spawn);
    QBuilding* CreateBuilding(const SpawnInfo& spawn);
    QSpell* CreateSpell(const SpawnInfo& spawn);
    QWeapon* CreateWeapon(const SpawnInfo& spawn);
    QTI* CreateTI(const SpawnInfo& spawn);
    QExplosion* CreateExplosion(const SpawnInfo& spawn);
    // Writes the chosen slot into the record before the burst starts.
    QParticleSystem* CreateParticleSystem(ParticleSpawn* spawn);
    QEmitter* CreateEmitter(EmitterSpawn* spawn);
    QDebris* CreateDebris(DebrisSpawn* spawn);

    // Freeing by pool index (its low 16 bits); nothing for a slot that is not in use or an index
    // at or above the pool's capacity.
    void FreeStatic(DWORD index);
    void FreeUnit(DWORD index);
    void FreeProjectile(DWORD index);
    void FreeDA(DWORD index);
    void FreeBuilding(DWORD index);
    void FreeSpell(DWORD index);
    void FreeWeapon(DWORD index);
    void FreeTI(DWORD index);
    void FreeExplosion(DWORD index);
    void FreeParticleSystem(DWORD index);
    void FreeEmitter(DWORD index);
    void FreeDebris(DWORD index);

    // The handle of an object: its pool index and its definition's kind; index 0xFFFF and kind 0
    // for null.
    static ObjHandle ObjectToHandle(const QObject* obj);
    // The object of a handle, or null: by kind 5, 7, 8, 9, 10, 12, 13, 14 or 30 the element at the
    // index when it is below the pool's capacity, whether its slot is in use or not (the level
    // loader resolves handles of slots it has not filled yet). Any other kind gives null.
    QObject* HandleToObject(const ObjHandle& h);

    // The pool index at position i of the unit pool's active list, and the unit at a pool index.
    WORD GetUnitIndex(int i) const { return units.active[i]; }
    QUnit* GetUnit(int index);

    // The cell grid.
    // Links the footprint of a unit, building or static into the cells it covers.
    void AddToGrid(QGameObj* obj);
    // Unlinks the whole footprint.
    void RemoveFromGrid(QGameObj* obj);
    // 1 when a building without an owner other than `exclude` stands in the square of `size`.
    int IsBuildingInArea(const D3DVECTOR& pos, LONG size, QGameObj* exclude);
    // 1 when an obstacle other than `exclude` stands in the square.
    int IsAreaOccupied(const D3DVECTOR& pos, LONG size, QGameObj* exclude);
    // 1 when an obstacle other than the two excluded stands in the square; with skipCollectables
    // the objects that give resources when collected do not count.
    int IsAreaBlocked(const D3DVECTOR& pos, LONG size, QGameObj* exclude1, QGameObj* exclude2,
                      int skipCollectables);
    // The objects of a player in the square (-2 any player, -1 the human players), statics
    // excepted, each once, at most `maximum`.
    void CollectPlayerObjects(LONG player, const D3DVECTOR& pos, LONG size, LONG maximum, QGameObj** out,
                              LONG* count);
    // The objects in use in the square whose kind the mask chooses, each once, at most `maximum`.
    void CollectInArea(const D3DVECTOR& pos, LONG size, LONG maximum, QGameObj** out, LONG* count,
                       DWORD kindMask);
    // The obstacle that the object reaches in this frame (a unit only what lies ahead), or null.
    QGameObj* FindObstacle(QGameObj* obj, QGameObj* exclude);
    // The obstacle whose surface lies nearest to the position within size + 1, or null.
    QGameObj* FindNearestInArea(const D3DVECTOR& pos, LONG size);
    // Hits every object in use within radius + its own radius + 0.5 of the position once (the
    // source excepted), the nearer the harder, and lets each answer the source.
    void DamageInRadius(const D3DVECTOR& pos, LONG damage, LONG radius, LONG spread, QGameObj* source,
                        int kill, int armourMode, int pierce, DWORD damageFlags);

    FootprintNode* cellGrid = nullptr;  // kGridCellCount heads
    // One bit a cell, row by row: set when a node is linked into its list, cleared when the last
    // one leaves it. The area queries skip the empty cells a word of 64 at a time.
    uint64_t cellBits[kGridCellCount / 64] = {};
    DWORD queryStamp = 0;

    QPool<QStatic, kStaticPool> statics;
    QPool<QUnit, kUnitPool> units;
    QPool<QProjectile, kProjectilePool> projectiles;
    QPool<QDAObj, kDAPool> daObjs;
    QPool<QBuilding, kBuildingPool> buildings;
    QPool<QSpell, kSpellPool> spells;
    QPool<QWeapon, kWeaponPool> weapons;
    QPool<QTI, kTIPool> tis;
    QPool<QExplosion, kExplosionPool> explosions;
    QPool<QParticleSystem, kParticlePool> particleSystems;
    QPool<QEmitter, kEmitterPool> emitters;
    QPool<QDebris, kDebrisPool> debris;

    // The slot freed last in the pools that keep one, kNoPoolIndex for none.
    WORD freeUnit = kNoPoolIndex;
    WORD freeProjectile = kNoPoolIndex;
    WORD freeDA = kNoPoolIndex;
    WORD freeExplosion = kNoPoolIndex;
    WORD freeParticleSystem = kNoPoolIndex;
    WORD freeEmitter = kNoPoolIndex;
    WORD freeDebris = kNoPoolIndex;

    DWORD bPaused = 0;  // while set, no object updates

private:
    void FreePools();
    void ResetHints();
    // A freed unit, building or static: no longer targetable, its occupancy square unmarked when
    // asked, its footprint out of the grid.
    void LeaveGrid(QGameObj* obj, bool unmark);
};

// The shared definition of the emitters: it has no archive record; Init gives it kind 30 so
// that emitters carry that kind in their handles.
extern QResource g_emitterDef;

extern QProcMan g_procMan;
