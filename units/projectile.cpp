// The projectile's life: its set-up from the type, its frame (visibility, then the flight
// routine), its explosion and its release.
#include "units/projectile.h"

#include "host/crt.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup_sound.h"
#include "units/guts.h"
#include "units/spell.h"
#include "world/da_obj.h"
#include "world/explosion.h"

DWORD g_projHitChecks;

namespace {

// The cone of the camera's forward axis in which a projectile counts as in view.
constexpr float kViewCone = 0.7f;
// The chance in thousandths that a hit plays the deflect sound.
constexpr int kDeflectChance = 250;

}  // namespace

int QProjectile::InitFromType(QProjectileType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    prjFlags = def->prjFlags;
    icbmTime = def->icbmTime;
    SetAnimation(0, 1);
    distTraveled = 0;
    attacker = target = nullptr;
    pDA = nullptr;
    damAcc = 0;
    pSpellOwner = nullptr;
    // A pool slot is used again: nothing of an earlier shot stays.
    smokeReleaseTime = checkCollideTime = launchTime = angleChange = bounceCount = groundHeight = 0;
    vBounceDir = {};
    for (auto& bolt : vElec)
        for (D3DVECTOR& p : bolt)
            p = {};
    return 1;
}

QSpell* QProjectile::ActiveSpell() const {
    return pSpellOwner && pSpellOwner->inUse ? pSpellOwner : nullptr;
}

void QProjectile::Update() {
    D3DVECTOR d;
    VecSub(&d, &vPos, &g_cam.vPosition);
    const float distSq = VecLengthSq(&d);
    D3DVECTOR dir = d;
    const bool ahead = VecNormalize(&dir) && VecDot(&dir, &g_cam.vDir) >= kViewCone;
    if (distSq < g_viewDistSq && (ahead || (prjFlags & PRJ_BEAM)))
        SetInViewAt(distSq);
    else
        ClearInView();
    if (g_procMan.bPaused) return;
    if (owner && !(prjFlags & PRJ_LAUNCHED)) return;
    if (!(prjFlags & PRJ_BEAM)) QGameObj::Update();
    if (type && type->moveFn) type->moveFn(this, type);
}

void QProjectile::Explode(const D3DVECTOR& at, DWORD explosionId) {
    if (explosionId != 0) {
        SpawnInfo s;
        s.defId = explosionId;
        s.player = iPlayer;
        s.position = at;
        if (QExplosion* x = g_procMan.CreateExplosion(s)) x->Start(at, nullptr);
    }
    if ((prjFlags & PRJ_DEFLECT_SOUND) && target && g_pDS && g_sndProjDeflect && g_sndProjDeflect->buffer)
        if (host::rand() % 1000 < kDeflectChance) SOUND3D_Play(g_sndProjDeflect->buffer, &target->vCentre);
    Release(1);
}

void QProjectile::EndBeam() {
    const LONG dock = DockIndexInOwner();
    if (owner && dock != kNoDock)
        owner->Undock(static_cast<int>(dock), 1);
    else
        Release(1);
}

void QProjectile::Release(int killed) {
    if (target) target->oFlags &= ~OF_FLICKER;
    // The effect is released only while it still follows this projectile (its slot may have
    // been taken by another one since).
    if (pDA && pDA->inUse && pDA->owner == this) pDA->Release(0);
    pDA = nullptr;
    // Still listed in a dock, it would be reached there after its slot is used again.
    if (owner) {
        const LONG dock = DockIndexInOwner();
        if (dock != kNoDock) owner->docks[dock].object = nullptr;
        owner = nullptr;
    }
    QGameObj::Release(killed);
    g_procMan.FreeProjectile(poolIndex);
}
