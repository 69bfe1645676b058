// The events that the keys of an animation carry: sounds, melee hits, the weapons in the docks
// firing, and the release of a spell held in dock 1.
#include "objects/anim_track.h"
#include "objects/archive.h"
#include "objects/game_obj.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "shell/game_init.h"
#include "units/building_site.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/da_obj.h"
#include "world/emitter.h"
#include "world/particle_system.h"

namespace {

enum AnimEventCode : DWORD {
    EV_SOUND = 1,
    EV_MELEE = 2,
    EV_NOTHING = 3,
    EV_FIRE_DOCK0 = 4,
    EV_FIRE_DOCK1 = 5,  // also releases a spell held in dock 1
    EV_FIRE_DOCK2 = 6,
};

constexpr int kSpellDock = 1;
constexpr float kRelocateReach = 30.0f;
constexpr int kRelocateBursts = 10;
constexpr DWORD kParticleMelee = 1;
constexpr DWORD kParticleLeave = 48;
constexpr DWORD kParticleArrive = 47;
constexpr DWORD kEmitterBurst = 5;
constexpr DWORD kEmitterPillar = 6;
constexpr DWORD kPoNoStrikeBack = PO_ATTACKING | PO_CASTING;

// rand() / 32767 as the scatter of the effects takes it.
float Rand01() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

void Burst(DWORD kind, const D3DVECTOR& at, float scale) {
    ParticleSpawn s;
    s.position = at;
    s.kind = kind;
    s.scale = scale;
    g_procMan.CreateParticleSystem(&s);
}

void Emitter(DWORD kind, const D3DVECTOR& at, QGameObj* source) {
    EmitterSpawn s;
    s.start = s.end = at;
    s.kind = kind;
    s.source = source;
    g_procMan.CreateEmitter(&s);
}

void PlayAt(const QSound* sound, const D3DVECTOR& at) {
    if (sound) SOUND3D_StartVoice(sound->buffer, &at);
}

// Code 1: the sound definition of the parameter, played where the object stands.
void PlaySoundEvent(DWORD id, const D3DVECTOR& at) {
    KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, KIND_SOUND);
    if (r.ok == 1) PlayAt(dynamic_cast<QSound*>(r.object), at);
}

// Code 2: the unit's melee hit on its target, and the target's answer.
void MeleeHit(QUnit* u) {
    QGameObj* t = u->target;
    if (!t || t->iPlayer > 2) return;
    t->TakeDamage(u->attackDamage[0], u->attackVar[0], 0, 0, 0, 0);
    auto* victim = t->Kind() == KIND_UNIT ? dynamic_cast<QUnit*>(t) : nullptr;
    if (!victim || !(victim->oFlags & OF_IN_VIEW)) return;
    D3DVECTOR at = victim->vCentre;
    at.x += Rand01() - 0.5f;
    at.y += Rand01() - 0.5f;
    at.z += Rand01() - 0.5f;
    Burst(kParticleMelee, at, victim->def->radius);
    const DWORD calm = victim->iPlayer == g_sysInfo.localPlayer ? UF_NO_STRIKE_BACK_LOCAL : UF_NO_STRIKE_BACK;
    if (victim->hitpoints >= 0 && victim->target != u && victim->iPlayer != u->iPlayer &&
        !(victim->uFlags & calm) && !(victim->poFlags & kPoNoStrikeBack))
        victim->Attack(u, 0, 1);
}

// Codes 4 to 6: the weapon in the dock fires at the target.
void FireDock(QGameObj* carrier, int dock) {
    QGameObj* o = carrier->docks[dock].object;
    auto* w = o && o->Kind() == KIND_WEAPON ? dynamic_cast<QWeapon*>(o) : nullptr;
    if (w && w->MaxRange() != -1.0f && QGameObj::IsObjectActive(carrier->target)) w->Fire(carrier->target);
}

// The carrier projectile of a cast: from the spell toward its target, for the caster's player.
// False when none could be made.
bool LaunchCarrier(QGameObj* caster, QSpell* spell, DWORD carrierId) {
    SpawnInfo spawn;
    spawn.defId = carrierId;
    spawn.player = caster->iPlayer;
    QProjectile* p = g_procMan.CreateProjectile(spawn);
    if (!p) return false;
    p->owner = nullptr;
    p->mWorld = g_identityMatrix;
    p->SetPosition(spell->vPos, 0);
    p->iPlayer = caster->iPlayer;
    p->target = spell->target;
    p->attacker = caster;
    D3DVECTOR forward = caster->vF;
    if (p->target) {
        VecSub(&forward, &p->target->vCentre, &p->vPos);
        VecNormalize(&forward);
    }
    p->SetBasis(forward, caster->vU);
    p->prjFlags |= PRJ_LAUNCHED;
    p->speed = p->type->acceleration == 0.0f ? p->type->speedAir : 0.0f;
    PlayAt(p->type->launchSound, p->vPos);
    if (p->pDA) p->pDA->Update();
    p->SetInView();
    p->Update();
    p->smokeReleaseTime = 0;
    return true;
}

// Ten bursts of a kind scattered in x and z around a point.
void Scatter(DWORD kind, const D3DVECTOR& at, float radius) {
    for (int i = 0; i < kRelocateBursts; ++i) {
        D3DVECTOR p = at;
        p.x += (2.0f * Rand01() - 1.0f) * radius * 0.5f;
        p.z += (2.0f * Rand01() - 1.0f) * radius * 0.5f;
        Burst(kind, p, 0);
    }
}

}  // namespace

void QGameObj::HandleAnimEvents(QAnimKey* key) {
    if (!key || !key->pEvents) return;
    Trace("HandleAnimEvents(%u, %g)", poolIndex, key->keyTime);
    for (BYTE i = 0; i < key->nEvents; ++i) {
        const AnimEventRecord& e = key->pEvents[i];
        switch (e.code) {
            case EV_SOUND:
                PlaySoundEvent(e.param, vPos);
                break;
            case EV_MELEE:
                if (Kind() == KIND_UNIT)
                    if (auto* u = dynamic_cast<QUnit*>(this)) MeleeHit(u);
                break;
            case EV_FIRE_DOCK0:
            case EV_FIRE_DOCK1:
            case EV_FIRE_DOCK2: {
                FireDock(this, static_cast<int>(e.code - EV_FIRE_DOCK0));
                QGameObj* held = docks[kSpellDock].object;
                if (e.code == EV_FIRE_DOCK1 && held && held->Kind() == KIND_SPELL)
                    if (auto* s = dynamic_cast<QSpell*>(held)) CastDockedSpell(s);
                break;
            }
            default:  // 3 and codes without a meaning do nothing
                break;
        }
    }
}

void QGameObj::CastDockedSpell(QSpell* spell) {
    UpdateChainMatrices();
    spell->GetMatrixPosition(&spell->vPos);
    spell->mWorld = g_identityMatrix;
    spell->SetPosition(spell->vPos, 0);
    const QSpellType* t = spell->type;
    if (t) {
        PlayAt(t->castSound, vPos);
        if (t->castEffectId) {
            DASpawn da;
            da.flags = DASPAWN_PLACE;
            da.defId = t->castEffectId;
            da.position = spell->vPos;
            g_procMan.CreateDA(da);
        }
    }
    spell->bStart = 1;
    spell->attacker = this;

    const DWORD f = spell->splFlags;
    // The point the caster aims at: the spell point of units and buildings.
    auto* caster =
        Kind() == KIND_UNIT || Kind() == KIND_BUILDING ? dynamic_cast<QPlayerGameObj*>(this) : nullptr;
    const D3DVECTOR aim = caster ? caster->vSpell : vPos;
    if (f & SPL_PILLAR) {
        if (Kind() != KIND_UNIT) {
            Undock(kSpellDock, 0);
            return;
        }
        Emitter(kEmitterPillar, aim, this);
        spell->Apply(1);
    } else if (!(f & SPL_POINT) && t && t->secondProjectileId) {
        LaunchCarrier(this, spell, t->secondProjectileId);
        Undock(kSpellDock, 0);
        return;
    } else if (!(f & SPL_RELOCATE)) {
        Undock(kSpellDock, 0);
        return;
    } else {
        QGameObj* moved = target;
        oFlags &= ~OF_CONTROLLER;
        target = nullptr;
        auto* unit = moved && moved->Kind() == KIND_UNIT ? dynamic_cast<QUnit*>(moved) : nullptr;
        D3DVECTOR spot;
        if (unit && unit->IsCellPassable(aim) &&
            FindFreeSpotAt(&spot, aim.x, aim.y, aim.z, kRelocateReach, unit) > 0) {
            const D3DVECTOR from = unit->vPos;
            const float radius = unit->def->radius;
            Emitter(kEmitterBurst, from, nullptr);
            if (t) PlayAt(t->applySound, from);
            Scatter(kParticleLeave, from, radius);
            Scatter(kParticleArrive, spot, radius);
            Emitter(kEmitterBurst, spot, nullptr);
            unit->Stop();
            unit->SetPosition(spot, 1);
            unit->DropToTerrain(1);
            unit->vF.y = 0;
            VecNormalize(&unit->vF);
            D3DVECTOR forward = unit->vF;
            unit->SetBasis(forward, {0, 1, 0});
            unit->PlayIdleAnimation();
            spell->Apply(0);
        }
    }
    // A spell that released itself in Apply has left the dock already.
    Undock(kSpellDock, 1);
}
