// The two routines that do not fly: the electric beam held by its weapon, which damages its
// target eight times a second while its lifetime lasts, and the instant hit, which lands when
// its flash runs out.
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "units/projectile.h"
#include "units/retaliate.h"
#include "units/unit.h"

namespace {

constexpr float kBeamTick = 0.125f;
constexpr float kInstantScatter = 0.5f;  // of the target's radius, on each axis

// The damage of a beam tick or an instant hit: spread 0, the kill, armour and pierce bits of
// the flags.
void Strike(QProjectile* p, const QProjectileType* t) {
    p->target->TakeDamage(t->damage, 0, (p->prjFlags & PRJ_NO_KILL) ? 0 : 1, static_cast<int>(p->prjFlags & PRJ_ARMOUR),
                          static_cast<int>(p->prjFlags & PRJ_PIERCE), p->prjFlags);
}

}  // namespace

void PROJ_MoveBeam(QProjectile* p, QProjectileType* t) {
    QGameObj* target = p->target;
    if (!QGameObj::IsObjectActive(target)) {
        if (target) target->oFlags &= ~OF_FLICKER;
        p->EndBeam();
        return;
    }
    if ((t->prjFlags & PRJ_SLOWS) && target->Kind() == KIND_UNIT)
        if (auto* unit = dynamic_cast<QUnit*>(target)) unit->uFlags |= UF_SLOWED;
    const bool marks = !(t->prjFlags & PRJ_PARTICLE_LINE);
    if (marks) target->oFlags |= OF_FLICKER;
    p->damAcc += g_frameTime;
    if (p->damAcc >= kBeamTick) {
        Strike(p, t);
        p->damAcc = 0;
        Retaliate(target, p->attacker);
        p->BuildBolts();
    }
    p->lifetime -= g_frameTime;
    D3DVECTOR at;
    p->GetMatrixPosition(&at);
    p->SetPosition(at, 0);
    if (p->lifetime > 0.0f) return;
    if (marks) target->oFlags &= ~OF_FLICKER;
    p->EndBeam();
}

void PROJ_MoveInstant(QProjectile* p, QProjectileType* t) {
    QGameObj* target = p->target;
    if (!QGameObj::IsObjectActive(target)) {
        p->Release(1);
        return;
    }
    p->lifetime -= g_frameTime;
    if (p->lifetime > 0.0f) return;
    if (t->prjFlags & PRJ_MAKES_DYING) target->SetFlags(OF_DYING);
    Strike(p, t);
    const float scatter = kInstantScatter * (target->def ? target->def->radius : 0.0f);
    D3DVECTOR at = target->vCentre;
    at.x += (2.0f * RandFraction() - 1.0f) * scatter;
    at.y += (2.0f * RandFraction() - 1.0f) * scatter;
    at.z += (2.0f * RandFraction() - 1.0f) * scatter;
    Retaliate(target, p->attacker);
    p->Explode(at, t->hitExplosionId);
}
