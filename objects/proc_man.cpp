#include "objects/proc_man.h"

#include <cstring>
#include <new>

#include "objects/archive.h"
#include "objects/game_obj.h"
#include "units/building.h"
#include "units/occupancy.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/static_type.h"
#include "units/ti.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/da.h"
#include "world/da_obj.h"
#include "world/debris.h"
#include "world/emitter.h"
#include "world/explosion.h"
#include "world/particle_system.h"

QProcMan g_procMan;
QResource g_emitterDef;

namespace {

// Allocates the objects and the active list of a pool. The fault point names the pool
// ("QProcMan::Init:units"); a failure leaves what was allocated for Release.
template <typename T, int N>
bool AllocatePool(QPool<T, N>& pool, const char* fault) {
    if (Fault(fault)) return false;
    pool.objects = new (std::nothrow) T[N];
    if (!pool.objects) return false;
    pool.active = new (std::nothrow) WORD[N];
    if (!pool.active) return false;
    pool.count = 0;
    return true;
}

template <typename T, int N>
void DestroyPool(QPool<T, N>& pool) {
    delete[] pool.objects;
    delete[] pool.active;
    pool = {};
}

// The slot for a new object, or -1: the pool's free hint when it keeps one and it is set (the
// hint is used up), else the first slot from 0 up that is not in use.
template <typename T, int N>
int TakeSlot(QPool<T, N>& pool, WORD* hint) {
    if (!pool.objects || pool.count >= N) return -1;
    if (hint && *hint != kNoPoolIndex) {
        int slot = *hint;
        *hint = kNoPoolIndex;
        if (slot < N && !pool.objects[slot].inUse) return slot;
    }
    for (int i = 0; i < N; ++i)
        if (!pool.objects[i].inUse) return i;
    return -1;
}

// Lists the bound object of a slot and puts it in use.
template <typename T, int N>
T* Commit(QPool<T, N>& pool, int slot) {
    T* obj = &pool.objects[slot];
    pool.active[pool.count] = static_cast<WORD>(slot);
    obj->poolIndex = static_cast<WORD>(slot);
    obj->inUse = 1;
    pool.count += 1;
    return obj;
}

// The definition of a spawn: loaded through the archive, and of the pool's kind.
template <typename Def>
Def* LoadDefinition(DWORD defId, DWORD kind) {
    KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(defId), 1, static_cast<LONG>(kind));
    return r.ok == 1 ? dynamic_cast<Def*>(r.object) : nullptr;
}

// The common steps of the pools with a definition: a slot, the definition, the binding. The
// object, not yet listed, or null; the slot stays free on every failure.
template <typename Def, typename T, int N, typename Bind>
T* BindNew(QPool<T, N>& pool, WORD* hint, DWORD defId, DWORD kind, Bind bind, int* slotOut) {
    int slot = TakeSlot(pool, hint);
    if (slot < 0) return nullptr;
    Def* def = LoadDefinition<Def>(defId, kind);
    if (!def) return nullptr;
    T* obj = &pool.objects[slot];
    if (bind(obj, def) != 1) return nullptr;
    *slotOut = slot;
    return obj;
}

// The binding of most kinds: the object's InitFromType.
struct FromType {
    template <typename T, typename Def>
    int operator()(T* obj, Def* def) const {
        return obj->InitFromType(def);
    }
};

// The pools whose objects belong to a player: bound, given the spawn's player, listed.
template <typename Def, typename T, int N, typename Bind = FromType>
T* CreateForPlayer(QPool<T, N>& pool, WORD* hint, const SpawnInfo& spawn, DWORD kind, Bind bind = {}) {
    int slot;
    T* obj = BindNew<Def>(pool, hint, spawn.defId, kind, bind, &slot);
    if (!obj) return nullptr;
    obj->SetPlayer(spawn.player);
    return Commit(pool, slot);
}

// Takes a slot out of use and out of the active list; the object, or null when the index names
// no slot in use (indexes at or above the capacity are ignored).
template <typename T, int N>
T* ReleaseSlot(QPool<T, N>& pool, DWORD index, WORD* hint) {
    index &= 0xFFFF;
    if (!pool.objects || index >= static_cast<DWORD>(N)) return nullptr;
    T* obj = &pool.objects[index];
    if (!obj->inUse) return nullptr;
    obj->inUse = 0;
    if (hint) *hint = static_cast<WORD>(index);
    for (LONG i = 0; i < pool.count; ++i) {
        if (pool.active[i] != index) continue;
        std::memmove(&pool.active[i], &pool.active[i + 1], (pool.count - i - 1) * sizeof(WORD));
        pool.count -= 1;
        break;
    }
    return obj;
}

template <typename T, int N>
QObject* ElementAt(QPool<T, N>& pool, WORD index) {
    return pool.objects && index < N ? &pool.objects[index] : nullptr;
}

// Units and buildings stand apart until their creator places them and cannot be targeted before
// their first update.
void StandAside(QGameObj* obj) {
    obj->vPos = {256.0f, 20.0f, 256.0f};
    obj->instFlags |= OBJ_NOT_TARGET;
}

}  // namespace

QProcMan::~QProcMan() {
    FreePools();
}

void QProcMan::FreePools() {
    delete[] cellGrid;
    cellGrid = nullptr;
    DestroyPool(statics);
    DestroyPool(units);
    DestroyPool(projectiles);
    DestroyPool(daObjs);
    DestroyPool(buildings);
    DestroyPool(spells);
    DestroyPool(weapons);
    DestroyPool(tis);
    DestroyPool(explosions);
    DestroyPool(particleSystems);
    DestroyPool(emitters);
    DestroyPool(debris);
}

void QProcMan::ResetHints() {
    freeUnit = freeProjectile = freeDA = freeExplosion = kNoPoolIndex;
    freeParticleSystem = freeEmitter = freeDebris = kNoPoolIndex;
}

int QProcMan::Init() {
    if (cellGrid || statics.objects) Release();  // a second Init without Release leaks nothing
    QResource::Init();
    bPaused = 0;
    if (Fault("QProcMan::Init:grid")) return 0;
    cellGrid = new (std::nothrow) FootprintNode[kGridCellCount];
    if (!cellGrid) return 0;
    std::memset(cellGrid, 0, sizeof(FootprintNode) * kGridCellCount);
    std::memset(cellBits, 0, sizeof cellBits);
    queryStamp = 0;
    ResetHints();
    g_emitterDef.kind = KIND_EMITTER;
    return AllocatePool(statics, "QProcMan::Init:statics") && AllocatePool(units, "QProcMan::Init:units") &&
           AllocatePool(projectiles, "QProcMan::Init:projectiles") &&
           AllocatePool(daObjs, "QProcMan::Init:daObjs") &&
           AllocatePool(buildings, "QProcMan::Init:buildings") &&
           AllocatePool(spells, "QProcMan::Init:spells") && AllocatePool(weapons, "QProcMan::Init:weapons") &&
           AllocatePool(particleSystems, "QProcMan::Init:particleSystems") &&
           AllocatePool(emitters, "QProcMan::Init:emitters") && AllocatePool(tis, "QProcMan::Init:tis") &&
           AllocatePool(explosions, "QProcMan::Init:explosions") &&
           AllocatePool(debris, "QProcMan::Init:debris");
}

void QProcMan::Release() {
    FreePools();  // in the order of the fields; the objects' destructors run, no Release slot
    ResetHints();
    QResource::Release();
}

DWORD QProcMan::SetPaused(DWORD flag) {
    Trace("SetPaused(%u)", flag);
    bPaused = flag;
    return bPaused;
}

// ---------------------------------------------------------------------------------------------
// Creating

QStatic* QProcMan::CreateStatic(const SpawnInfo& spawn) {
    return CreateForPlayer<QStaticType>(statics, nullptr, spawn, KIND_STATIC);
}

QUnit* QProcMan::CreateUnit(const SpawnInfo& spawn) {
    auto bind = [&spawn](QUnit* o, QUnitType* d) { return o->Init(d, spawn.param); };
    QUnit* obj = CreateForPlayer<QUnitType>(units, &freeUnit, spawn, KIND_UNIT, bind);
    if (obj) StandAside(obj);
    return obj;
}

QProjectile* QProcMan::CreateProjectile(const SpawnInfo& spawn) {
    return CreateForPlayer<QProjectileType>(projectiles, &freeProjectile, spawn, KIND_PROJECTILE);
}

QDAObj* QProcMan::CreateDA(const DASpawn& spawn) {
    int slot;
    // A definition without frames would be shown from a frame it does not have: refused.
    auto bind = [](QDAObj* o, QDA* d) { return d->frameCount ? o->InitFromType(d) : 0; };
    QDAObj* obj = BindNew<QDA>(daObjs, &freeDA, spawn.defId, KIND_DA, bind, &slot);
    if (!obj) return nullptr;
    if (spawn.flags & DASPAWN_PLACE) obj->PlaceAt(spawn.position);
    return Commit(daObjs, slot);
}

QBuilding* QProcMan::CreateBuilding(const SpawnInfo& spawn) {
    auto bind = [&spawn](QBuilding* o, QBuildingType* d) { return o->Init(d, spawn.param); };
    QBuilding* obj = CreateForPlayer<QBuildingType>(buildings, nullptr, spawn, KIND_BUILDING, bind);
    if (obj) StandAside(obj);
    return obj;
}

QSpell* QProcMan::CreateSpell(const SpawnInfo& spawn) {
    return CreateForPlayer<QSpellType>(spells, nullptr, spawn, KIND_SPELL);
}

QWeapon* QProcMan::CreateWeapon(const SpawnInfo& spawn) {
    return CreateForPlayer<QWeaponType>(weapons, nullptr, spawn, KIND_WEAPON);
}

QTI* QProcMan::CreateTI(const SpawnInfo& spawn) {
    return CreateForPlayer<QTIType>(tis, nullptr, spawn, KIND_TI);
}

QExplosion* QProcMan::CreateExplosion(const SpawnInfo& spawn) {
    int slot;
    auto bind = [](QExplosion* o, QExplosionType* d) { return o->InitFromType(d); };
    QExplosion* obj =
        BindNew<QExplosionType>(explosions, &freeExplosion, spawn.defId, KIND_EXPLOSION, bind, &slot);
    if (!obj) return nullptr;
    obj->SetPosition(spawn.position, 1);
    obj->SetInView();
    obj->iPlayer = spawn.player;
    return Commit(explosions, slot);
}

QParticleSystem* QProcMan::CreateParticleSystem(ParticleSpawn* spawn) {
    int slot = TakeSlot(particleSystems, &freeParticleSystem);
    if (slot < 0) return nullptr;
    spawn->poolIndex = static_cast<WORD>(slot);
    if (particleSystems.objects[slot].Emit(spawn) != 1) return nullptr;
    return Commit(particleSystems, slot);
}

QEmitter* QProcMan::CreateEmitter(EmitterSpawn* spawn) {
    int slot = TakeSlot(emitters, &freeEmitter);
    if (slot < 0) return nullptr;
    if (emitters.objects[slot].Init(spawn, &g_emitterDef) <= 0) return nullptr;
    return Commit(emitters, slot);
}

QDebris* QProcMan::CreateDebris(DebrisSpawn* spawn) {
    int slot = TakeSlot(debris, &freeDebris);
    if (slot < 0) return nullptr;
    if (debris.objects[slot].Init(spawn) != 1) return nullptr;
    return Commit(debris, slot);
}

// ---------------------------------------------------------------------------------------------
// Freeing

void QProcMan::LeaveGrid(QGameObj* obj, bool unmark) {
    obj->oFlags &= ~OF_TARGETABLE;
    if (unmark) UnmarkOccupancy(obj->vPos.x, obj->vPos.y, obj->vPos.z, obj->def->occupancyRadius);
    RemoveFromGrid(obj);
    obj->instFlags &= ~OBJ_OCCUPANCY_MARKED;
}

void QProcMan::FreeStatic(DWORD index) {
    QStatic* obj = ReleaseSlot(statics, index, nullptr);
    // A static placed flat marked no square.
    if (obj) LeaveGrid(obj, (obj->instFlags & OBJ_OCCUPANCY_MARKED) && !(obj->instFlags & OBJ_FLAT_STATIC));
}

void QProcMan::FreeUnit(DWORD index) {
    QUnit* obj = ReleaseSlot(units, index, &freeUnit);
    if (obj) LeaveGrid(obj, false);  // a unit's standing marks no square
}

void QProcMan::FreeProjectile(DWORD index) {
    ReleaseSlot(projectiles, index, &freeProjectile);
}

void QProcMan::FreeDA(DWORD index) {
    ReleaseSlot(daObjs, index, &freeDA);
}

void QProcMan::FreeBuilding(DWORD index) {
    QBuilding* obj = ReleaseSlot(buildings, index, nullptr);
    if (obj) LeaveGrid(obj, obj->instFlags & OBJ_OCCUPANCY_MARKED);
}

void QProcMan::FreeSpell(DWORD index) {
    ReleaseSlot(spells, index, nullptr);
}

void QProcMan::FreeWeapon(DWORD index) {
    ReleaseSlot(weapons, index, nullptr);
}

void QProcMan::FreeTI(DWORD index) {
    ReleaseSlot(tis, index, nullptr);
}

void QProcMan::FreeExplosion(DWORD index) {
    ReleaseSlot(explosions, index, &freeExplosion);
}

void QProcMan::FreeParticleSystem(DWORD index) {
    ReleaseSlot(particleSystems, index, &freeParticleSystem);
}

void QProcMan::FreeEmitter(DWORD index) {
    ReleaseSlot(emitters, index, &freeEmitter);
}

void QProcMan::FreeDebris(DWORD index) {
    ReleaseSlot(debris, index, &freeDebris);
}

QUnit* QProcMan::GetUnit(int index) {
    return &units.objects[index];
}

// ---------------------------------------------------------------------------------------------
// Handles

ObjHandle QProcMan::ObjectToHandle(const QObject* obj) {
    ObjHandle h;
    if (!obj) return h;
    h.index = obj->poolIndex;
    h.kind = obj->definition ? obj->definition->kind : 0;
    return h;
}

QObject* QProcMan::HandleToObject(const ObjHandle& h) {
    if (h.index == kNoPoolIndex || h.kind == 0) return nullptr;
    switch (h.kind) {
        case KIND_DA:
            return ElementAt(daObjs, h.index);
        case KIND_PROJECTILE:
            return ElementAt(projectiles, h.index);
        case KIND_WEAPON:
            return ElementAt(weapons, h.index);
        case KIND_SPELL:
            return ElementAt(spells, h.index);
        case KIND_TI:
            return ElementAt(tis, h.index);
        case KIND_UNIT:
            return ElementAt(units, h.index);
        case KIND_BUILDING:
            return ElementAt(buildings, h.index);
        case KIND_STATIC:
            return ElementAt(statics, h.index);
        case KIND_EMITTER:
            return ElementAt(emitters, h.index);
        default:
            return nullptr;
    }
}
