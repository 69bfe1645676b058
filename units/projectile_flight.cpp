// The flying routines: straight flight with homing, acceleration, a limited flight and a
// cluster (default); a pitched shot that bends down (arc); a lobbed round that bounces and rests
// (bounce); and the smoke and particle trail they leave.
#include <algorithm>
#include <cmath>

#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "world/da_obj.h"
#include "world/particle_system.h"
#include "world/terrain.h"

namespace {

constexpr float kFallRate = -0.34906584f;  // radians per second, nose down
constexpr float kNoseDownLimit = -0.95f;   // the forward vector's y a falling shot stops at
constexpr float kFullTurn = 6.2831855f;
constexpr float kBounceSpeed = 0.5f;
constexpr float kRestSpeed = 0.25f;
constexpr float kBounceDivisorStep = 2.0f;
constexpr DWORD kTrailFlameKind = 32;   // fades with the flight and carries a colour
constexpr DWORD kTrailGrowKind = 4;     // its first spawn grows with the distance flown
constexpr DWORD kTrailFlameColour = 0xFA640000;
constexpr float kTrailFlameShade = 75.0f;
constexpr float kTrailGrowth = 0.05f;

// Outside the terrain's width and depth: nothing to fly over. Without a terrain there is no edge.
bool OutOfBounds(const QProjectile* p) {
    const QTerrain* t = g_pTerrain;
    if (!t) return false;
    return p->vPos.x < 0.0f || p->vPos.z < 0.0f || p->vPos.x >= t->width || p->vPos.z >= t->depth;
}

bool HasTrail(const QProjectileType* t) {
    return t->smokeDAId != 0 || t->particleKindA != 0 || t->particleKindB != 0;
}

bool TargetDead(const QGameObj* t) {
    return t && t->hitpoints < 0;
}

// The hit on the target of the arc and bounce routines (Hit and Obstacle alike) and of the
// default routine's Hit: the damage, the carried spell applied (its target's centre becomes the
// point of impact), then the explosion.
void HitTarget(QProjectile* p, QProjectileType* t, bool interceptor) {
    p->DamageHit(true, interceptor);
    D3DVECTOR at = p->vPos;
    if (QSpell* spell = p->pSpellOwner)
        if (QGameObj* hit = spell->Apply(0)) at = hit->vCentre;
    p->Explode(at, t->hitExplosionId);
}

void ArriveAtDestination(QProjectile* p, QProjectileType* t) {
    if (p->pSpellOwner) p->pSpellOwner->Apply(1);
    p->Explode(p->vPos, t->hitExplosionId);
}

// The speed of an accelerating shot, up to the type's.
void Accelerate(QProjectile* p, const QProjectileType* t) {
    if (t->acceleration != 0.0f && p->speed < t->speedAir)
        p->speed = std::min(p->launchTime * t->acceleration + p->speed, t->speedAir);
}

// One step along the forward vector that counts toward the distance flown.
void Advance(QProjectile* p) {
    const float step = g_frameTime * p->speed;
    p->MoveForward(step, 0);
    p->distTraveled += step;
    if (p->pDA) p->pDA->Update();
}

// Bends down at the rate while the nose is above the limit.
void BendDown(QProjectile* p, float rate) {
    if (p->vF.y > kNoseDownLimit) p->Pitch(g_frameTime * -rate);
}

// The powered flight's clock: 1 when the shot starts falling in this frame.
bool StartsFalling(QProjectile* p, const QProjectileType* t) {
    if (p->launchTime >= t->flightTime) return false;
    p->launchTime += g_frameTime;
    if (p->launchTime < t->flightTime) return false;
    p->prjFlags |= PRJ_FALLING;
    p->launchTime = 0;
    if (p->vU.y < 0.0f) p->vU = {-p->vU.x, -p->vU.y, -p->vU.z};
    return true;
}

// A falling shot noses down at 20 degrees a second and flies on; it ends on the ground.
void Fall(QProjectile* p) {
    BendDown(p, -kFallRate);
    p->MoveForward(g_frameTime * p->speed, 0);
}

// The cluster opens near the target: count bomblets on a cone about the forward axis, then the
// carrier goes without an explosion. True when it opened.
bool OpenCluster(QProjectile* p, const QProjectileType* t) {
    if (t->clusterId == 0 || t->clusterCount <= 0 || !p->target) return false;
    const QGameObj* target = p->target;
    const float reach = VecDistance(&p->vPos, &target->vCentre) - (target->def ? target->def->radius : 0.0f);
    if (reach > t->clusterDistance) return false;
    D3DVECTOR d = p->vF;
    const D3DVECTOR right = p->vR, forward = p->vF;
    VecRotateAxis(&d, &right, t->clusterAngle * kDegToRad);
    for (LONG i = 0; i < t->clusterCount; ++i) {
        SpawnInfo s;
        s.defId = t->clusterId;
        s.player = p->iPlayer;
        if (QProjectile* b = g_procMan.CreateProjectile(s)) {
            b->target = p->target;
            b->mWorld = g_identityMatrix;
            b->SetPosition(p->vPos, 0);
            b->attacker = p->attacker;
            if (b->prjFlags & PRJ_LOBBED)
                b->LaunchArc(b->vPos, d, nullptr);
            else
                b->LaunchAlong(d);
        }
        VecRotateAxis(&d, &forward, kFullTurn / static_cast<float>(t->clusterCount));
    }
    p->Release(1);
    return true;
}

// Homing: a quarter of the way toward the target's centre each frame, whatever its length.
void Home(QProjectile* p) {
    D3DVECTOR u;
    VecSub(&u, &p->target->vCentre, &p->vPos);
    if (!VecNormalize(&u)) return;
    const D3DVECTOR& f = p->vF;
    D3DVECTOR half = {(u.x + f.x) * 0.5f, (u.y + f.y) * 0.5f, (u.z + f.z) * 0.5f};
    D3DVECTOR blend = {(half.x + f.x) * 0.5f, (half.y + f.y) * 0.5f, (half.z + f.z) * 0.5f};
    if (!VecNormalize(&blend)) return;
    const D3DVECTOR up = p->vU;
    p->SetBasis(blend, up);
}

// The powered flight of the default routine.
void FlyDefault(QProjectile* p, QProjectileType* t) {
    if (HasTrail(t)) PROJ_EmitTrail(p, t);
    const QSpell* spell = p->pSpellOwner;
    const bool keepsTarget = spell && (spell->splFlags & SPL_REVIVE);
    if (p->target && !keepsTarget && (p->target->hitpoints < 0 || !p->target->inUse)) p->target = nullptr;
    if (OpenCluster(p, t)) return;
    if ((p->prjFlags & PRJ_HOMING) && p->target && p->launchTime >= t->homingDelay) Home(p);
    Accelerate(p, t);
    Advance(p);
}

// The bounce at the ground: the next landing point a shorter hop along vBounceDir, the pitch and
// rate for it, half the speed; below the rest speed the round rests. False when the next landing
// point has no ground (the round is gone).
bool Bounce(QProjectile* p) {
    const float v = p->speed;
    const D3DVECTOR next = {p->vPos.x + p->vBounceDir.x * v / p->bounceCount,
                            p->vPos.y + p->vBounceDir.y * v / p->bounceCount,
                            p->vPos.z + p->vBounceDir.z * v / p->bounceCount};
    D3DVECTOR at = p->vPos;
    at.y = p->groundHeight;
    p->SetPosition(at, 0);
    float ground = 0.0f;
    if (!g_pTerrain || g_pTerrain->GetHeight(next, &ground, nullptr, 0, nullptr) != 1) {
        p->Release(1);
        return false;
    }
    p->AimLob({next.x, ground, next.z}, v);
    p->bounceCount += kBounceDivisorStep;
    p->speed = v * kBounceSpeed;
    if (p->speed < kRestSpeed) p->prjFlags |= PRJ_FALLING;
    return true;
}

}  // namespace

void PROJ_MoveDefault(QProjectile* p, QProjectileType* t) {
    if (OutOfBounds(p)) {
        p->Release(1);
        return;
    }
    switch (p->CheckHit()) {
        case ProjEvent::Hit: HitTarget(p, t, true); return;
        case ProjEvent::Obstacle:
            p->DamageHit(false, true);
            p->Explode(p->vPos, t->hitExplosionId);
            return;
        case ProjEvent::Ground:
            if (!p->ActiveSpell()) {
                p->Explode(p->vPos, t->groundExplosionId);
                return;
            }
            // A spell carrier slides along the ground: held at the ground's height, it flies on
            // until it reaches its destination or its flight time ends. Were its frame to end here,
            // a carrier whose target died on the way would lie there for ever, keeping its spell.
            p->SetPosition({p->vPos.x, p->groundHeight, p->vPos.z}, 0);
            break;
        case ProjEvent::Destination: ArriveAtDestination(p, t); return;
        case ProjEvent::None: break;
    }
    if ((p->prjFlags & PRJ_INTERCEPTOR) && !QGameObj::IsObjectActive(p->target)) {
        p->Release(1);
        return;
    }
    const bool falling = (p->prjFlags & PRJ_FALLING) || StartsFalling(p, t);
    if (!falling) {
        FlyDefault(p, t);
        return;
    }
    if (QSpell* spell = p->ActiveSpell()) {
        spell->Release(0);
        p->Release(1);
        return;
    }
    Fall(p);
}

void PROJ_MoveArc(QProjectile* p, QProjectileType* t) {
    if (OutOfBounds(p)) {
        p->Release(1);
        return;
    }
    switch (p->CheckHit()) {
        case ProjEvent::Hit:
        case ProjEvent::Obstacle: HitTarget(p, t, false); return;
        case ProjEvent::Ground: p->Explode(p->vPos, t->groundExplosionId); return;
        case ProjEvent::Destination: ArriveAtDestination(p, t); return;
        case ProjEvent::None: break;
    }
    const bool falling = (p->prjFlags & PRJ_FALLING) || StartsFalling(p, t);
    if (falling) {
        Fall(p);
        return;
    }
    PROJ_EmitTrail(p, t);
    if (TargetDead(p->target)) p->target = nullptr;
    BendDown(p, p->angleChange);
    Accelerate(p, t);
    Advance(p);
}

void PROJ_MoveBounce(QProjectile* p, QProjectileType* t) {
    if (OutOfBounds(p)) {
        p->Release(1);
        return;
    }
    if (!(p->prjFlags & PRJ_FALLING)) {
        switch (p->CheckHit()) {
            case ProjEvent::Hit:
            case ProjEvent::Obstacle: HitTarget(p, t, false); return;
            case ProjEvent::Destination: ArriveAtDestination(p, t); return;
            case ProjEvent::Ground:
                if (!Bounce(p)) return;
                break;
            case ProjEvent::None: break;
        }
    }
    const bool resting = (p->prjFlags & PRJ_FALLING) != 0;
    if (resting) {
        p->launchTime += g_frameTime;
        if (p->launchTime >= t->lifetime) {
            p->Explode(p->vPos, t->groundExplosionId);
            return;
        }
    }
    if ((!resting || (p->prjFlags & PRJ_SMOKE_AT_REST)) && HasTrail(t)) PROJ_EmitTrail(p, t);
    if (resting) return;
    if (TargetDead(p->target)) p->target = nullptr;
    BendDown(p, p->angleChange);
    Accelerate(p, t);
    Advance(p);
}

void PROJ_EmitTrail(QProjectile* p, QProjectileType* t) {
    p->smokeReleaseTime += g_frameTime;
    const float period = t->smokePeriod;
    // A period that is not a positive number would never end the batch: no trail.
    if (!(period > 0.0f)) {
        p->smokeReleaseTime = 0;
        return;
    }
    if (p->smokeReleaseTime < period) return;
    const float n = p->smokeReleaseTime / period;
    p->smokeReleaseTime = 0;
    if (!(p->oFlags & OF_IN_VIEW)) return;
    const float spacing = p->speed * period;
    float o = 0.0f;
    for (int i = 0; static_cast<float>(i) < n; ++i, o += spacing) {
        const float back = o + t->smokeOffset;
        const D3DVECTOR at = {p->vPos.x - p->vF.x * back, p->vPos.y - p->vF.y * back, p->vPos.z - p->vF.z * back};
        const float growth = p->distTraveled * p->distTraveled * kTrailGrowth;
        bool made = false;
        if (t->particleKindA != 0) {
            ParticleSpawn s;
            s.position = at;
            s.kind = t->particleKindA;
            s.scale = 1.0f;
            s.objFlags = p->oFlags;
            if (t->particleKindA == kTrailFlameKind) {
                s.scale = std::max(0.0f, 1.0f - p->launchTime / t->lifetime);
                s.colour = kTrailFlameColour | (static_cast<DWORD>(std::floor(kTrailFlameShade * s.scale)) << 8);
            }
            if (t->particleKindA == kTrailGrowKind && i == 0) s.scale += growth;
            made = g_procMan.CreateParticleSystem(&s) != nullptr || made;
        }
        if (t->particleKindB != 0) {
            ParticleSpawn s;
            s.position = at;
            s.kind = t->particleKindB;
            s.scale = t->particleKindB == kTrailGrowKind && i == 0 ? growth + 1.0f : 1.0f;
            s.objFlags = p->oFlags;
            made = g_procMan.CreateParticleSystem(&s) != nullptr || made;
        }
        if (t->smokeDAId != 0) {
            DASpawn s;
            s.flags = DASPAWN_PLACE;
            s.defId = t->smokeDAId;
            s.position = at;
            made = g_procMan.CreateDA(s) != nullptr || made;
        }
        // Once the pools take nothing more the batch ends.
        if (!made) break;
    }
}
