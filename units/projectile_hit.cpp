// Whom a projectile type may be fired at, the hit check that the flying routines run every
// 0.125 s of flight, and the damage of a hit.
#include <cmath>

#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "units/player_game_obj.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace {

// Within this of its destination on x and z a carrier of a targetless spell has arrived.
constexpr float kDestinationReach = 2.0f;
// The owned-object flag of a unit whose line of fire was blocked.
constexpr DWORD kPoLineOfFireBlocked = 0x8000000;

bool AtDestination(const QProjectile* p, const QSpell* spell) {
    return std::fabs(p->vPos.x - spell->vDest.x) <= kDestinationReach &&
           std::fabs(p->vPos.z - spell->vDest.z) <= kDestinationReach;
}

// Contact with the nearest object in this frame's path: the target (or, carrying a spell, the
// target whatever lies in the way), else another object that is not a unit of the projectile's
// own player, which becomes the target.
ProjEvent PathEvent(QProjectile* p, bool carriesSpell) {
    QGameObj* obstacle = g_procMan.FindObstacle(p, p->attacker);
    if (!obstacle) return ProjEvent::None;
    // Twice the last step counts as the projectile's own extent.
    const float margin = 2.0f * g_frameTime * p->speed - p->type->radius;
    if (obstacle == p->target || carriesSpell)
        return ObjectsCollide(p, p->target, margin) ? ProjEvent::Hit : ProjEvent::None;
    if (obstacle->Kind() == KIND_UNIT && obstacle->iPlayer == p->iPlayer) return ProjEvent::None;
    if (!ObjectsCollide(p, obstacle, margin)) return ProjEvent::None;
    if (p->attacker && p->attacker->Kind() == KIND_UNIT)
        if (auto* shooter = dynamic_cast<QPlayerGameObj*>(p->attacker)) shooter->poFlags |= kPoLineOfFireBlocked;
    p->target = obstacle;
    return ProjEvent::Obstacle;
}

// The ground under the projectile at or above it: the height cache first, then the terrain.
bool OnGround(QProjectile* p) {
    float cached, h;
    if (!CachedHeight(p->vPos.x, p->vPos.z, &cached) || cached < p->vPos.y) return false;
    if (!g_pTerrain || g_pTerrain->GetHeight(p->vPos, &h, nullptr, 0, nullptr) != 1 || h < p->vPos.y) return false;
    p->groundHeight = h;
    return true;
}

}  // namespace

ProjEvent QProjectile::CheckHit() {
    checkCollideTime += g_frameTime;
    if (checkCollideTime < kHitCheckPeriod) return ProjEvent::None;
    checkCollideTime = 0;
    ++g_projHitChecks;
    const QSpell* spell = pSpellOwner;
    if (spell && !spell->target && AtDestination(this, spell)) return ProjEvent::Destination;
    if (spell && (spell->splFlags & SPL_REVIVE) && target && target->def &&
        VecDistance(&vCentre, &target->vCentre) <= target->def->radius)
        return ProjEvent::Hit;
    if ((prjFlags & PRJ_INTERCEPTOR) && target &&
        VecDistance(&vPos, &target->vPos) <= static_cast<float>(type->damageRadius))
        return ProjEvent::Hit;
    if (target) {
        const ProjEvent e = PathEvent(this, spell != nullptr);
        if (e != ProjEvent::None) return e;
    }
    return OnGround(this) ? ProjEvent::Ground : ProjEvent::None;
}

void QProjectile::DamageHit(bool marks, bool interceptor) {
    if (type->damageRadius == 0 || !target) return;
    if (interceptor && target->Kind() == KIND_PROJECTILE) {
        auto* shot = dynamic_cast<QProjectile*>(target);
        if (shot && shot->target && shot->target->Kind() == KIND_PROJECTILE)
            if (auto* chased = dynamic_cast<QProjectile*>(shot->target)) chased->prjFlags &= ~PRJ_CHASED;
        target = nullptr;
        if (shot && shot->inUse) shot->Release(1);
        return;
    }
    const DWORD f = type->prjFlags;
    if (marks && (f & PRJ_MAKES_DYING)) target->SetFlags(OF_DYING);
    if (marks && (f & PRJ_SLOWS) && target->Kind() == KIND_UNIT)
        if (auto* unit = dynamic_cast<QUnit*>(target)) unit->uFlags |= UF_SLOWED;
    LONG damage = type->damage;
    if (f & PRJ_SPEED_DAMAGE) damage = static_cast<LONG>(std::floor(static_cast<float>(type->damage) + 0.5f * speed));
    g_procMan.DamageInRadius(vPos, damage, type->damageRadius, type->damageSpread, attacker,
                             (prjFlags & PRJ_NO_KILL) ? 0 : 1, static_cast<int>(prjFlags & PRJ_ARMOUR),
                             static_cast<int>(prjFlags & PRJ_PIERCE), prjFlags);
}

int QProjectileType::CanHit(DWORD shooterFlags, const QGameObj* target) const {
    if (prjFlags & PRJ_UPWARD) return 1;
    if (!target) return 0;
    const bool flies = (shooterFlags & OF_FLYING) != 0, targetFlies = (target->oFlags & OF_FLYING) != 0;
    const DWORD layer = flies ? (targetFlies ? PRJ_AIR_AT_AIR : PRJ_AIR_AT_GROUND)
                              : (targetFlies ? PRJ_GROUND_AT_AIR : PRJ_GROUND_AT_GROUND);
    return (prjFlags & layer) ? 1 : 0;
}
