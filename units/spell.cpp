// The spell in the world: its start, its application, the duration it is held for, the rain,
// the lightning and the channel of its periods, its release, and the ground height it aims at.
#include "units/spell.h"

#include <algorithm>
#include <cmath>

#include "objects/mesh.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "shell/frame.h"
#include "units/building_site.h"
#include "units/player_game_obj.h"
#include "units/projectile.h"
#include "units/unit.h"
#include "world/emitter.h"
#include "world/explosion.h"
#include "world/particle_system.h"
#include "world/terrain.h"

namespace {

constexpr float kHealPeriod = 6.0f;       // a held heal adds its hit points this often
constexpr int kApplyBursts = 10;
constexpr DWORD kApplyParticle = 46;      // 46 to 49
constexpr float kSummonReach = 20.0f;     // summoned units stand this near the point
constexpr float kRainHeight = 50.0f;      // drops start this far above the ground
constexpr float kRainFloor = -1000.0f;    // and fall toward this height
constexpr DWORD kStrikeEmitter = 5;
constexpr LONG kStrikeDamage = 4000;
constexpr LONG kStrikeSpread = 1000;
constexpr int kMaxChainLinks = kChainHits;

float Rand01() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

// A random offset in [-spread, spread].
float Scatter(float spread) {
    return (2.0f * Rand01() - 1.0f) * spread;
}

void PlayAt(const QSound* sound, const D3DVECTOR& at) {
    if (sound && sound->buffer) SOUND3D_StartVoice(sound->buffer, &at);
}

bool IsHolder(const QGameObj* o, const QSpell* s) {
    return o && std::find(o->spells, o->spells + kSpellSlots, s) != o->spells + kSpellSlots;
}

QUnit* AsUnit(QGameObj* o) {
    return o && o->Kind() == KIND_UNIT ? dynamic_cast<QUnit*>(o) : nullptr;
}

// Ten particle systems of the kinds 46 to 49 scattered up to `reach` on x and z about the point.
void Sparkle(const D3DVECTOR& at, float reach, float scale) {
    for (int i = 0; i < kApplyBursts; ++i) {
        ParticleSpawn s;
        s.position = {at.x + Scatter(reach), at.y, at.z + Scatter(reach)};
        s.kind = kApplyParticle + static_cast<DWORD>(host::rand() & 3);
        s.scale = scale;
        g_procMan.CreateParticleSystem(&s);
    }
}

}  // namespace

int QSpell::InitFromType(QSpellType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    splFlags = def->spellFlags;
    appliedTime = 0;
    appliedTimeMax = def->appliedTime;
    castingTime = 0;
    castingTimeMax = def->castingTime;
    bStart = 0;
    clusterTime = 0;
    lifetime = 0;
    return 1;
}

void QSpell::Release(int killed) {
    if (!inUse) return;
    // A holder gives back what the spell added, as at the end of its duration.
    if (IsHolder(target, this)) target->RemoveSpell(this);
    // Its caster no longer keeps it in a dock or as the spell to cast.
    if (QGameObj* o = owner) {
        const LONG dock = DockIndexInOwner();
        if (dock != kNoDock) o->Undock(static_cast<int>(dock), 0);
        if (o->Kind() == KIND_UNIT || o->Kind() == KIND_BUILDING)
            if (auto* po = dynamic_cast<QPlayerGameObj*>(o); po && po->pSpellToCast == this) po->pSpellToCast = nullptr;
        owner = nullptr;
    }
    // A carrier still in flight carries no spell any more.
    auto& carriers = g_procMan.projectiles;
    for (LONG i = 0; carriers.objects && i < carriers.count; ++i) {
        QProjectile& p = carriers.objects[carriers.active[i]];
        if (p.pSpellOwner == this) p.pSpellOwner = nullptr;
    }
    QGameObj::Release(killed);
    g_procMan.FreeSpell(poolIndex);
}

// ---------------------------------------------------------------------------------------------
// Update

void QSpell::Update() {
    if (g_procMan.bPaused || bStart != 1 || !type) return;
    if (!(splFlags & (SPL_STARTED | SPL_APPLIED))) {
        Start();
        return;
    }
    if (DurationStep()) return;
    if (splFlags & SPL_CHANNEL) {
        if (!IsObjectActive(attacker) || !IsObjectActive(target)) {
            Release(0);
            return;
        }
        ChannelStep();
    } else if ((splFlags & SPL_APPLIED) && (splFlags & SPL_LIGHTNING) && (splFlags & SPL_POINT)) {
        LightningStep();
    } else if ((splFlags & SPL_APPLIED) && (splFlags & SPL_POINT) && type->secondProjectileId) {
        RainStep();
    }
}

void QSpell::Start() {
    splFlags |= SPL_STARTED;
    if (splFlags & SPL_CHANNEL) return;
    if (target && target == attacker) {
        Apply(0);
        return;
    }
    const D3DVECTOR aim = {vDest.x, vDest.y + type->aimHeight, vDest.z};
    QProjectile* p = type->carrierId ? MakeCarrier(vPos, attacker) : nullptr;
    if (!p) {
        Release(0);
        return;
    }
    p->pSpellOwner = this;
    if (target)
        p->LaunchAt(target);
    else
        p->LaunchToward(aim);
}

QProjectile* QSpell::MakeCarrier(const D3DVECTOR& at, QGameObj* shooter) {
    SpawnInfo spawn;
    spawn.defId = type->carrierId;
    spawn.player = iPlayer;
    QProjectile* p = g_procMan.CreateProjectile(spawn);
    if (!p) return nullptr;
    p->owner = nullptr;
    p->SetPosition(at, 0);
    p->iPlayer = iPlayer;
    p->attacker = shooter;
    return p;
}

bool QSpell::PeriodDue(float threshold) {
    clusterTime += g_frameTime;
    if (clusterTime < threshold) return false;
    clusterTime = 0;
    return true;
}

bool QSpell::DurationStep() {
    const float duration = type->lifetime;
    if (duration == 0.0f) return false;
    lifetime += g_frameTime;
    if (lifetime >= duration) {
        if (!(splFlags & SPL_CHANNEL) && target) target->RemoveSpell(this);
        Release(0);
        return true;
    }
    // A held heal adds its hit points every few seconds (not while its carrier flies).
    if ((splFlags & SPL_HEAL) && IsObjectActive(target) && IsHolder(target, this) && PeriodDue(kHealPeriod))
        target->hitpoints = std::min(target->hitpoints + type->splHitPoints, target->maxHitPoints);
    return false;
}

void QSpell::ChannelStep() {
    const DWORD k = target->Kind();
    if ((k != KIND_UNIT && k != KIND_BUILDING) || !type->carrierId || !PeriodDue(type->period)) return;
    if (QProjectile* p = MakeCarrier(vCentre, this)) p->LaunchAt(target);
    // The chain behind the target grows by a link for every whole second of channelling.
    g_chainHitCount = 0;
    g_chainDepthLimit = std::clamp(static_cast<int>(lifetime), 0, kMaxChainLinks);
    SpawnChainProjectile(target, 0, type->carrierId);
}

void QSpell::LightningStep() {
    if (!PeriodDue(type->period)) return;
    D3DVECTOR q = {vDest.x + Scatter(type->spreadX), 0, vDest.z + Scatter(type->spreadZ)};
    float ground;
    if (!GroundHeightAt(q, &ground)) return;
    q.y = ground;
    // The burst stands at its start point: the strike is at q, sent by the caster.
    EmitterSpawn e;
    e.kind = kStrikeEmitter;
    e.start = e.end = q;
    e.source = attacker;
    if (g_procMan.CreateEmitter(&e))
        g_procMan.DamageInRadius(q, kStrikeDamage, 1, kStrikeSpread, attacker, 1, 1, 1, 0);
}

void QSpell::RainStep() {
    if (!PeriodDue(type->period)) return;
    SpawnInfo spawn;
    spawn.defId = type->secondProjectileId;
    spawn.player = iPlayer;
    QProjectile* p = g_procMan.CreateProjectile(spawn);
    if (!p) return;
    float ground;
    if (!GroundHeightAt(vDest, &ground)) {
        p->Release(0);
        return;
    }
    p->owner = nullptr;
    p->iPlayer = iPlayer;
    p->SetPosition({vDest.x + Scatter(type->spreadX), ground + kRainHeight, vDest.z + Scatter(type->spreadZ)}, 0);
    p->LaunchToward({vDest.x, kRainFloor, vDest.z});
}

// ---------------------------------------------------------------------------------------------
// Apply

QGameObj* QSpell::Apply(int force) {
    QGameObj* t = target;
    if (!IsObjectActive(t) && !force && !(splFlags & SPL_REVIVE)) {
        Release(0);
        return nullptr;
    }
    if (splFlags & SPL_APPLIED) return t;
    if (IsObjectActive(t)) t->oFlags &= ~OF_CONTROLLER;
    splFlags |= SPL_APPLIED | SPL_APPLIED_MARK;
    const D3DVECTOR p = t ? t->vCentre : vDest;
    if (type) PlayAt(type->applySound, p);
    if (t) MarkTarget(t);
    ShowEffects(p);
    Summon(t, p);
    HoldOrEnd(t);
    return t;
}

void QSpell::MarkTarget(QGameObj* t) {
    if (splFlags & SPL_NO_TARGET) t->oFlags |= OF_NO_TARGET;
    if (splFlags & SPL_INVULNERABLE) t->oFlags |= OF_INVULNERABLE;
    if (splFlags & SPL_DYING) t->oFlags |= OF_DYING;
    if (QUnit* u = AsUnit(t)) {
        if (splFlags & SPL_HEAL) u->uFlags &= ~UF_SLOWED;
        if (splFlags & SPL_SLOW) u->uFlags |= UF_SLOWED;
        if ((splFlags & SPL_REVIVE) && u->def) {
            u->maxHitPoints = u->def->hitPoints;
            u->hitpoints = u->def->hitPoints / 4;
            u->maxArmor = u->def->armour;
            u->armor = u->def->armour / 4;
        }
    }
    const float radius = t->def ? t->def->radius : 0.0f;
    Sparkle(t->vCentre, radius, radius);
}

void QSpell::ShowEffects(const D3DVECTOR& at) {
    if (!type) return;
    if (type->applyEffectId) {
        DASpawn da;
        da.flags = DASPAWN_PLACE;
        da.defId = type->applyEffectId;
        da.position = at;
        g_procMan.CreateDA(da);
    }
    if (type->explosionId) {
        SpawnInfo spawn;
        spawn.defId = type->explosionId;
        spawn.player = iPlayer;
        spawn.position = at;
        if (QExplosion* x = g_procMan.CreateExplosion(spawn)) x->Start(at, nullptr);
    }
}

void QSpell::Summon(QGameObj* t, const D3DVECTOR& at) {
    if (!type) return;
    for (DWORD i = 0; i < type->nSummons; ++i)
        for (LONG n = 0; n < type->summonsPerId; ++n) {
            SpawnInfo spawn;
            spawn.defId = type->summonIds[i];
            spawn.player = iPlayer;
            QUnit* u = g_procMan.CreateUnit(spawn);
            if (!u) continue;
            D3DVECTOR spot;
            if (FindFreeSpotAt(&spot, at.x, at.y, at.z, kSummonReach, u) <= 0) {
                u->Release(0);
                continue;
            }
            u->SetInView();
            u->Update();
            u->SetPosition(spot, 1);
            u->Yaw(RandomHeading());
            u->DropToTerrain(1);
            if (t) u->Attack(t, 1, 0);
            const float radius = u->def ? u->def->radius * 0.5f : 0.0f;
            Sparkle(u->vCentre, radius, radius);
        }
}

void QSpell::HoldOrEnd(QGameObj* t) {
    const bool lasts = type && type->lifetime != 0.0f;
    if (lasts && !t) return;  // stands at its point until the duration ends
    // Held only when the target took it into a slot: a refusal, or a turning spell whose target
    // was replaced, leaves no one holding it.
    if (lasts && t->CanReceiveSpell(this) && t->ApplySpell(this) && IsHolder(t, this)) return;
    Release(0);
}

// ---------------------------------------------------------------------------------------------
// Ground

int GroundHeightAt(const D3DVECTOR& point, float* height) {
    const QTerrain* terrain = g_pTerrain;
    if (!terrain || !(point.x >= 0.0f) || !(point.z >= 0.0f)) return 0;
    const int cx = static_cast<int>(std::floor(point.x / 2.0f)), cz = static_cast<int>(std::floor(point.z / 2.0f));
    if (cx >= kMapDefCells || cz >= kMapDefCells) return 0;
    const MapDefNode* node = terrain->mapDef[cz * kMapDefCells + cx];
    if (!node) return 0;
    const D3DVECTOR origin = {point.x, 1000.0f, point.z};
    float best = 1e8f, bestY = 0.0f;
    bool found = false;
    for (; node; node = node->next) {
        const MapDefEntry& e = node->entry;
        const QMesh* mesh = e.mesh < terrain->meshCount ? terrain->meshes[e.mesh] : nullptr;
        if (!mesh || e.tri >= mesh->nFaces || !mesh->pFaceCentres || !mesh->pFaceNormals || !mesh->pFaces) continue;
        const D3DVECTOR& c = mesh->pFaceCentres[e.tri];
        const D3DVECTOR& n = mesh->pFaceNormals[e.tri];
        if (n.y == 0.0f) continue;  // a vertical plane meets the ray nowhere
        // The plane n . (x - c) = 0 at (point.x, y, point.z).
        const float y = c.y - (n.x * (point.x - c.x) + n.z * (point.z - c.z)) / n.y;
        const D3DVECTOR hit = {point.x, y, point.z};
        const WORD* f = &mesh->pFaces[e.tri * 3];
        const D3DVECTOR corners[3] = {mesh->pVerts[f[0]], mesh->pVerts[f[1]], mesh->pVerts[f[2]]};
        if (!SegmentMissesTriangle2D(c, hit, corners)) continue;
        const float d = (y - origin.y) * (y - origin.y);
        if (d < best) {
            best = d;
            bestY = y;
            found = true;
        }
    }
    if (!found) return 0;
    *height = bestY;
    return 1;
}
