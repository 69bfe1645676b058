// Arming a live owned object's docks: its default items, or a weapon that fires a given, or a
// random, projectile type.
#include <algorithm>

#include "objects/archive.h"
#include "platform/sysinfo.h"
#include "units/player_game_obj.h"
#include "units/player_obj.h"
#include "units/projectile.h"
#include "units/weapon.h"

namespace {

// Size of the stack array in ArmDockSlotAtRandom; projectile types past the first 64 suitable ones
// are not considered.
constexpr int kMaxCandidates = 64;

// Null when the record does not load or is of another class, so callers pass over a bad id.
QWeaponType* WeaponTypeOf(DWORD id) {
    const KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, KIND_WEAPON);
    return r.ok == 1 ? dynamic_cast<QWeaponType*>(r.object) : nullptr;
}

QProjectileType* ProjectileTypeOf(DWORD id) {
    const KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, KIND_PROJECTILE);
    return r.ok == 1 ? dynamic_cast<QProjectileType*>(r.object) : nullptr;
}

bool Carries(const QWeaponType* w, DWORD projId) {
    return w->projIds && std::find(w->projIds, w->projIds + w->nProjIds, projId) != w->projIds + w->nProjIds;
}

// The weapon dock's type ids, or false when the dock is not a weapon dock.
bool WeaponDock(const QPlayerGameObj* obj, int dock, const DWORD** ids, LONG* n) {
    const QPlayerObj* t = obj->type;
    // The range test comes before the indexing. A dock without an id list still succeeds with a
    // count of 0, so the callers' loops do not run.
    if (!t || dock < 0 || dock >= kDockCount || t->dockKind[dock] != DOCK_WEAPON) return false;
    *ids = t->dockIds[dock];
    *n = *ids ? t->dockCount[dock] : 0;
    return true;
}

}  // namespace

// Takes the first weapon type in dock order that carries the projectile. The result is 1 once such
// a type is found, whatever CreateDocked returns; an object without docks also gives 1, as there
// is nothing to arm.
int ArmDockSlot(QPlayerGameObj* obj, int dock, DWORD projId) {
    if (!obj) return 0;
    if (obj->nDocks == 0) return 1;
    const DWORD* ids;
    LONG n;
    if (!WeaponDock(obj, dock, &ids, &n)) return 0;
    if (!ProjectileTypeOf(projId)) return 0;  // only a projectile type can be carried
    for (LONG i = 0; i < n; ++i) {
        const QWeaponType* w = WeaponTypeOf(ids[i]);
        if (!w || !Carries(w, projId)) continue;
        if (obj->CreateDocked(dock, ids[i]) == 1)
            if (auto* weapon = dynamic_cast<QWeapon*>(obj->docks[dock].object)) weapon->SetProjectile(projId);
        return 1;
    }
    return 0;
}

int ArmDockSlotAtRandom(QPlayerGameObj* obj, int dock) {
    if (!obj) return 0;
    if (obj->nDocks == 0) return 1;
    const DWORD* ids;
    LONG n;
    if (!WeaponDock(obj, dock, &ids, &n)) return 0;
    // The side is judged against the local player, so every other player's objects draw from the
    // computer's projectiles.
    const DWORD sideBit = obj->iPlayer == g_sysInfo.localPlayer ? OBJ_HUMAN_ALLOWED : OBJ_COMPUTER_ALLOWED;
    DWORD candidates[kMaxCandidates];
    int count = 0;
    for (LONG i = 0; i < n && count < kMaxCandidates; ++i) {
        const QWeaponType* w = WeaponTypeOf(ids[i]);
        for (LONG k = 0; w && w->projIds && k < w->nProjIds && count < kMaxCandidates; ++k) {
            const QProjectileType* p = ProjectileTypeOf(w->projIds[k]);
            // A projectile listed by two weapon types is entered twice and is twice as likely.
            // With types A {5, 6} and B {6}, all allowed, the candidates are 5, 6, 6: 6 comes up
            // about two times in three, and ArmDockSlot then mounts it on A.
            if (p && (p->objFlags & sideBit)) candidates[count++] = w->projIds[k];
        }
    }
    if (count == 0) return 0;
    return ArmDockSlot(obj, dock, candidates[host::rand() % count]);
}

// Gives each dock the first id of its list; spell docks and empty lists are left alone. Neither
// pointer is tested for null.
void CreateFirstDockItems(QPlayerGameObj* obj, const QPlayerObj* type) {
    if (obj->nDocks <= 0) return;
    for (int i = 0; i < kDockCount; ++i)
        if (type->dockIds[i] && type->dockCount[i] > 0 && type->dockKind[i] != DOCK_SPELL)
            obj->CreateDocked(i, type->dockIds[i][0]);
}
