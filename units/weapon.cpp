/*
 * Runs a weapon that holds one shell in its first dock. Each frame Update takes over the carrier's
 * player and colour, reloads an empty dock, recharges a loaded shell and lets an interceptor look
 * for a projectile to stop. Reloading creates the shell through SetProjectile, which also draws
 * new waiting times. Other shells leave through Fire, which launches only when the shell is
 * recharged and the target can be hit within range.
 */
#include "units/weapon.h"

#include "host/crt.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "ui/vision_map.h"
#include "units/player.h"
#include "units/projectile.h"

namespace {

// Returned as the range when there is no projectile type or nothing to fire.
constexpr float kNoRange = -1.0f;
constexpr int kVisionSide = 512;
constexpr DWORD kNotATarget = 0x800000;  // instance flag bit 23

// A time drawn between half of it and all of it.
float DrawTime(float t) {
    // A time of 4 with a fraction of 0.5 gives 4 - 1 = 3. The spread keeps weapons of one type
    // from firing in step.
    return t - RandFraction() * t * 0.5f;
}

}  // namespace

int QWeapon::InitFromType(QWeaponType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    wFlags = def->wFlags;
    SetAnimation(0, 1);
    pProjType = nullptr;
    rechargeMaxTime = rechargeTime = reloadMaxTime = reloadTime = 0;
    return 1;
}

// The pool slot is given back last, once the base has finished with the object.
void QWeapon::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeWeapon(poolIndex);
}

// Null when the weapon has no dock, when the dock is empty, or when it holds something other than
// a projectile.
QProjectile* QWeapon::Shell() const {
    QGameObj* o = nDocks > 0 ? docks[0].object : nullptr;
    return o && o->Kind() == KIND_PROJECTILE ? dynamic_cast<QProjectile*>(o) : nullptr;
}

// The old shell and type are dropped before the id is looked at, so id 0 unloads the weapon and
// counts as success. A later failure leaves pProjType null, and a caller that wants to try again
// must put the type back itself, as Reload does.
int QWeapon::SetProjectile(DWORD id) {
    if (nDocks == 0) return 0;
    pProjType = nullptr;
    Undock(0, 1);
    if (id == 0) return 1;
    SpawnInfo s;
    s.defId = id;
    s.player = iPlayer;
    QProjectile* shell = g_procMan.CreateProjectile(s);
    if (!shell) return 0;
    if (AttachDocked(0, shell) != 1) {
        // The new shell has no dock to hold it, so it is released here rather than left in the
        // pool.
        shell->Release(0);
        return 0;
    }
    shell->SetColor(colour);
    pProjType = shell->type;
    rechargeMaxTime = DrawTime(pProjType->rechargeTime);
    rechargeTime = 0;
    reloadMaxTime = DrawTime(pProjType->reloadTime);
    reloadTime = 0;
    if (owner) owner->UpdatePose();
    return 1;
}

float QWeapon::RangeOf(LONG range) const {
    if (!pProjType) return kNoRange;
    // A loaded shell counts even with no stock left, because Reload took it from the stock when
    // loading it.
    const bool canFire = (pProjType->flags & MENU_UNLIMITED) || pProjType->CountOwned(iPlayer) >= 1 || Shell();
    return canFire ? static_cast<float>(range) : kNoRange;
}

float QWeapon::MaxRange() const {
    return pProjType ? RangeOf(pProjType->maxRange) : kNoRange;
}

float QWeapon::MinRange() const {
    return pProjType ? RangeOf(pProjType->minRange) : kNoRange;
}

void QWeapon::Update() {
    if (g_procMan.bPaused) return;
    // Done before Reload, which draws on the stock of iPlayer, so a carrier that changes sides
    // takes its weapon's supply with it.
    if (owner) {
        iPlayer = owner->iPlayer;
        SetColor(owner->colour);
    }
    QGameObj::Update();
    Reload();
    // Recharging runs only with a shell docked. A shell loaded by the line above already gains
    // this frame's time.
    if (Shell()) rechargeTime += g_frameTime;
    Intercept();
}

// Waits out the reload time, then loads a shell of the type from the owner's stock (any number of
// an unlimited type); without stock it waits again from 0.
void QWeapon::Reload() {
    if (Shell() || !pProjType) return;
    if (reloadTime < reloadMaxTime) reloadTime += g_frameTime;
    if (reloadTime < reloadMaxTime) return;
    // Kept in a local because SetProjectile clears pProjType before it tries to make the shell.
    QProjectileType* round = pProjType;
    const bool unlimited = (round->flags & MENU_UNLIMITED) != 0;
    if (!unlimited && round->CountOwned(iPlayer) < 1) {
        reloadTime = 0;
        return;
    }
    if (SetProjectile(static_cast<DWORD>(round->id)) != 1) {
        // No shell could be made (the projectile pool is full): the weapon keeps its round and
        // tries again on the next frame, rather than losing its type for good.
        pProjType = round;
        return;
    }
    // In title mode the weapon loads without using up stock or counting the round. The stock is
    // charged only after a successful load, so a failed try costs nothing.
    if (g_bTitleMode) return;
    if (!unlimited) round->AddOwned(iPlayer, -1);
    round->AddToCounter(iPlayer, kCounterKilled + iPlayer, 1);
    round->AddToCounter(iPlayer, kCounterKilled2 + iPlayer, 1);
}

// An interceptor's scan on the frames of the weapon tick: one enemy projectile in flight near the
// host, picked at random, is marked and the shell launched at it.
void QWeapon::Intercept() {
    QProjectile* shell = Shell();
    if (!shell || !owner || owner->hitpoints <= 0 || !g_bWeaponTick || !(shell->prjFlags & PRJ_INTERCEPTOR) ||
        rechargeTime < rechargeMaxTime)
        return;
    auto& pool = g_procMan.projectiles;
    if (!pool.objects) return;
    // Static, so all weapons share the array. Its contents matter only within one call.
    static QProjectile* candidates[kProjectilePool];
    int count = 0;
    for (LONG i = 0; i < pool.count && count < kProjectilePool; ++i) {
        QProjectile* p = &pool.objects[pool.active[i]];
        // Passes over projectiles that another interceptor already chases, that still sit in a
        // dock, or that belong to the same player.
        if (!p->inUse || (p->prjFlags & PRJ_CHASED) || p->owner || p->iPlayer == iPlayer || p == shell) continue;
        if (VecDistance(&p->vPos, &owner->vPos) <= kInterceptorReach) candidates[count++] = p;
    }
    if (count == 0) return;
    QProjectile* chosen = candidates[static_cast<int>(host::rand() & 0xFFFF) % count];
    // The mark keeps other interceptors from choosing the same projectile.
    chosen->prjFlags |= PRJ_CHASED;
    shell->LaunchAt(chosen);
}

void QWeapon::Fire(QGameObj* t) {
    Trace("Fire(%u, %d)", poolIndex, t ? static_cast<int>(t->poolIndex) : -1);
    QGameObj* host = owner;
    QProjectile* shell = Shell();
    if (!host || !t || !shell || rechargeTime < rechargeMaxTime) return;
    const QProjectileType* round = shell->type;
    // Interceptors are launched by Intercept alone, so an order to fire leaves them docked.
    if (round->prjFlags & (PRJ_INTERCEPTOR | PRJ_NEVER_FIRED)) return;
    // The distance is the host's stored dtt and is not measured here, so it must already belong to
    // this target. Both limits are inclusive: with a range of 2 to 8, a distance of 8 passes.
    if (!round->CanHit(host->oFlags, t) || host->dtt < static_cast<float>(round->minRange) ||
        host->dtt > static_cast<float>(round->maxRange)) {
        // A target that cannot be hit now becomes the host's attacker only when the host has no
        // active one, so an existing attacker is not replaced.
        if (!IsObjectActive(host->attacker) && IsObjectActive(t) && !(t->instFlags & kNotATarget))
            host->attacker = t;
        return;
    }
    // Payment comes after the checks on recharge, target and range, so a refused shot costs
    // nothing.
    if ((round->prjFlags & PRJ_PAYS_COST) && SpendResources(round->cost, 1, iPlayer) != 1) return;
    // Firing at the local player shows that player the cell the shooter stands on. A host at x
    // 10.7, z 3.2 marks entry 3 * 512 + 10 = 1546, and the bounds test keeps the index inside the
    // map.
    if (t->iPlayer == g_sysInfo.localPlayer && g_visionMap) {
        const float x = host->vPos.x, z = host->vPos.z;
        if (x >= 0.0f && x < kVisionSide && z >= 0.0f && z < kVisionSide)
            g_visionMap[static_cast<int>(z) * kVisionSide + static_cast<int>(x)] |=
                static_cast<BYTE>(1u << t->iPlayer);
    }
    // Brings the matrices up to date before the shell's launch position is read from its own.
    host->UpdateChainMatrices();
    if (shell->prjFlags & PRJ_LOBBED) {
        D3DVECTOR dir;
        VecSub(&dir, &t->vPos, &host->vPos);
        VecNormalize(&dir);
        D3DVECTOR from;
        shell->GetMatrixPosition(&from);
        shell->LaunchArc(from, dir, t);
        // Undocked only after the launch, since the starting position is taken while the shell is
        // still docked.
        Undock(0, 0);
    } else {
        shell->LaunchAt(t);
    }
}
