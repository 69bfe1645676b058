// The launches of a projectile: at an object, lobbed in an arc, toward a point and along a
// direction, with their shared start and end, the aim, the launch particle line and the bolts
// of a beam.
#include <cmath>

#include "objects/obj_render.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/game_init.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "units/projectile.h"
#include "world/da_obj.h"
#include "world/explosion.h"
#include "world/particle_system.h"
#include "world/terrain.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kBoltStep = 0.2f;     // each bolt point goes this share of the way to the target
constexpr float kArcSpread = 0.15f;   // an arcing shot's aim spread per unit of distance
constexpr float kLobSpeedDraw = 0.75f;
constexpr float kLobPitchDraw = 0.5f;

D3DVECTOR Minus(const D3DVECTOR& a, const D3DVECTOR& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Length(const D3DVECTOR& v) {
    return std::sqrt(VecLengthSq(&v));
}

// The rate at which a shot pitched up by `pitch` bends down to arrive after `distance` at
// `speed`: 2 x pitch / (distance / speed). A shot that has no way to go, or a rate that is not a
// finite number, does not bend.
float BendRate(float pitch, float distance, float speed) {
    if (!(distance > 0.0f)) return 0.0f;
    const float rate = 2.0f * pitch / (distance / speed);
    return std::isfinite(rate) ? rate : 0.0f;
}

// Pitches the shot up; a pitch that is not a finite number (a damaged record) leaves it as it is,
// since turning by it would fill the basis with values that are not numbers.
void PitchUp(QProjectile* p, float pitch) {
    if (std::isfinite(pitch)) p->Pitch(pitch);
}

// Faces the direction with the current up vector; a zero direction keeps the forward vector.
void Face(QProjectile* p, D3DVECTOR dir) {
    if (!VecNormalize(&dir)) return;
    const D3DVECTOR up = p->vU;
    p->SetBasis(dir, up);
}

// The start every launch shares: launched, the attached effect (not for a beam) made to follow.
void StartLaunch(QProjectile* p) {
    p->prjFlags |= PRJ_LAUNCHED;
    const QProjectileType* t = p->type;
    if (t->attachedDAId != 0 && !(p->prjFlags & PRJ_BEAM)) {
        if (p->pDA && p->pDA->inUse && p->pDA->owner == p) p->pDA->Release(0);
        DASpawn s;
        s.defId = t->attachedDAId;
        p->pDA = g_procMan.CreateDA(s);
        if (p->pDA) p->pDA->owner = p;
    }
    p->launchTime = 0;
}

// The end of LaunchAt, LaunchToward and LaunchAlong: the speed, the launch sound, the effect's
// first step and the clocks.
void EndLaunch(QProjectile* p) {
    const QProjectileType* t = p->type;
    p->speed = t->acceleration != 0.0f ? 0.0f : t->speedAir;
    if (t->launchSound && t->launchSound->buffer) SOUND3D_StartVoice(t->launchSound->buffer, &p->vPos);
    if (p->pDA) p->pDA->Update();
    p->smokeReleaseTime = 0;
    p->checkCollideTime = 0;
}

// The particle line of flag 0x200000 from the position toward the point: a spawn of kind A every
// smoke period of distance while the distance stepped is at most the whole, at least one. A
// period that is not a positive number lays the one spawn at the position; the line also ends
// when the particle pool takes no more.
void LayParticleLine(QProjectile* p, const D3DVECTOR& to) {
    const QProjectileType* t = p->type;
    if (t->particleKindA == 0) return;
    D3DVECTOR u = Minus(to, p->vPos);
    const float d = Length(u);
    VecNormalize(&u);
    const float step = t->smokePeriod;
    for (float s = 0.0f; s == 0.0f || s <= d; s += step) {
        ParticleSpawn spawn;
        spawn.position = {p->vPos.x + u.x * s, p->vPos.y + u.y * s, p->vPos.z + u.z * s};
        spawn.kind = t->particleKindA;
        spawn.scale = 1.0f;
        spawn.objFlags = 0;
        spawn.colour = PlayerColor(p->iPlayer);
        spawn.axisA = u;
        if (!g_procMan.CreateParticleSystem(&spawn) || !(step > 0.0f)) break;
    }
}

void StartExplosion(DWORD id, BYTE player, const D3DVECTOR& at) {
    SpawnInfo s;
    s.defId = id;
    s.player = player;
    s.position = at;
    if (QExplosion* x = g_procMan.CreateExplosion(s)) x->Start(at, nullptr);
}

// The aim of LaunchAt at its target, by the first flag that matches.
void AimAt(QProjectile* p, QGameObj* t) {
    const QProjectileType* type = p->type;
    const float pitch = type->pitchAngle * kDegToRad;
    if (p->prjFlags & PRJ_INSTANT) {
        D3DVECTOR level = Minus(t->vPos, p->vPos);
        level.y = 0;
        const D3DVECTOR up = {0, 1, 0};
        if (VecNormalize(&level)) {
            VecRotateAxis(&level, &up, -kQuarterTurn);
            p->SetBasis(level, up);
        } else {
            const D3DVECTOR forward = p->vF;
            p->SetBasis(forward, up);
        }
    } else if (p->prjFlags & PRJ_UPWARD) {
        p->SetBasis({0, 1, 0}, {1, 0, 0});
    } else if (p->prjFlags & PRJ_ARC) {
        const float reach = Length(Minus(t->vPos, p->vPos));
        const float s = (2.0f * RandFraction() - 1.0f) * reach * kArcSpread;
        const D3DVECTOR aim = {t->vCentre.x + s, t->vCentre.y + s, t->vCentre.z + s};
        const D3DVECTOR toAim = Minus(aim, p->vPos);
        p->angleChange = BendRate(pitch, Length(toAim), type->speedAir);
        Face(p, toAim);
        PitchUp(p, pitch);
    } else {
        D3DVECTOR dir = Minus(t->vCentre, p->vPos);
        if (type->pitchAngle > 0.0f) dir.y = p->vF.y;
        Face(p, dir);
        if (type->pitchAngle > 0.0f) PitchUp(p, pitch);
    }
}

}  // namespace

void QProjectile::BuildBolts() {
    if (!target) return;
    D3DVECTOR step = Minus(target->vCentre, vCentre);
    const float d = Length(step);
    VecNormalize(&step);
    step = {step.x * d * kBoltStep, step.y * d * kBoltStep, step.z * d * kBoltStep};
    const float jitter = type->boltJitter;
    for (LONG b = 0; b < type->boltCount && b < kMaxBolts; ++b) {
        vElec[b][0] = vPos;
        for (int i = 1; i < kBoltPoints; ++i) {
            const D3DVECTOR& prev = vElec[b][i - 1];
            D3DVECTOR& pt = vElec[b][i];
            pt = {prev.x + step.x, prev.y + step.y, prev.z + step.z};
            pt.x += (2.0f * RandFraction() - 1.0f) * jitter;
            pt.y += (2.0f * RandFraction() - 1.0f) * jitter;
            pt.z += (2.0f * RandFraction() - 1.0f) * jitter;
        }
    }
}

void QProjectile::AimLob(const D3DVECTOR& landing, float atSpeed) {
    const float pitch = type->pitchAngle * (1.0f + kLobPitchDraw * RandFraction()) * kDegToRad;
    const D3DVECTOR v = Minus(landing, vPos);
    angleChange = BendRate(pitch, Length(v), atSpeed);
    Face(this, v);
    PitchUp(this, pitch);
}

void QProjectile::LaunchAt(QGameObj* t) {
    Trace("LaunchAt(%u, %d)", poolIndex, t ? static_cast<int>(t->poolIndex) : -1);
    if (!t) return;
    QGameObj* previous = target;
    target = t;
    if (!attacker && owner) attacker = owner->owner;
    D3DVECTOR at;
    GetMatrixPosition(&at);
    mWorld = g_identityMatrix;
    SetPosition(at, 0);
    if (prjFlags & PRJ_PARTICLE_LINE) LayParticleLine(this, t->vCentre);
    AimAt(this, t);
    if (!(prjFlags & PRJ_BEAM)) {
        const LONG dock = DockIndexInOwner();
        if (dock != kNoDock) owner->Undock(static_cast<int>(dock), 0);
    } else {
        BuildBolts();
        if (type->hitExplosionId != 0) {
            StartExplosion(type->hitExplosionId, iPlayer, t->vCentre);
            StartExplosion(type->hitExplosionId, iPlayer, vPos);
        }
    }
    if (previous) previous->oFlags &= ~OF_FLICKER;
    StartLaunch(this);
    EndLaunch(this);
}

void QProjectile::LaunchArc(const D3DVECTOR& from, const D3DVECTOR& dir, QGameObj* t) {
    StartLaunch(this);
    mWorld = g_identityMatrix;
    SetPosition(from, 0);
    float f = 1.0f;
    if (t && type->maxRange > 0) f = Length(Minus(from, t->vPos)) / static_cast<float>(type->maxRange);
    speed = f * type->speedAir * (1.0f - kLobSpeedDraw * RandFraction());
    D3DVECTOR landing = {from.x + speed * dir.x, from.y + speed * dir.y, from.z + speed * dir.z};
    float ground = 0.0f;
    if (!g_pTerrain || g_pTerrain->GetHeight(landing, &ground, nullptr, 0, nullptr) != 1) {
        Release(1);
        return;
    }
    AimLob({landing.x, ground, landing.z}, speed);
    if (pDA) pDA->Update();
    smokeReleaseTime = 0;
    checkCollideTime = 0;
    bounceCount = 2.0f;
    D3DVECTOR level = {dir.x, 0, dir.z};
    if (VecNormalize(&level)) vBounceDir = level;
    target = t;
}

void QProjectile::LaunchToward(const D3DVECTOR& point) {
    StartLaunch(this);
    Face(this, Minus(point, vPos));
    EndLaunch(this);
}

void QProjectile::LaunchAlong(const D3DVECTOR& dir) {
    StartLaunch(this);
    Face(this, dir);
    EndLaunch(this);
}
