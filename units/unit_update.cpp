// The unit's frame: its steps in their fixed order, from falling and dying to movement, and the
// end of its played-once animations.
#include <cmath>

#include "levels/batch_man.h"
#include "levels/unit_ai.h"
#include "objects/game_obj_node.h"
#include "objects/mesh.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "ui/command_panel.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit.h"
#include "units/vision_reveal.h"
#include "world/debris.h"
#include "world/particle_system.h"
#include "world/terrain.h"

namespace {

constexpr float kFallSpeed = 4.0f;       // units a second
constexpr float kFallTurn = 360.0f;      // degrees a second about each of two axes
constexpr float kTouchHeight = 0.25f;    // a falling flyer lands below this over the ground
constexpr LONG kCrashHitPoints = -10000;
constexpr float kExpiredLifetime = 10000.0f;  // lifetime of a unit that has run out of it
constexpr DWORD kParticleKind = 18;
constexpr float kParticleScale = 3.0f;
constexpr int kRevealPlayers = 3;  // players 0 to 2 count their dying units
constexpr DWORD kMeshLayers = MESH_SKY | MESH_MOON | MESH_FOGLAYER;
constexpr WORD kNoLayer = 0xFFFF;

bool IsLocal(const QGameObj* obj) {
    return obj->iPlayer == g_sysInfo.localPlayer;
}

float Rand01() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

// 1 when the query reported a sky, moon or fog layer over the point.
bool LayerReported(const MapDefEntry& layer) {
    if (layer.mesh == 0xFF && layer.tri == kNoLayer) return false;
    const QMesh* mesh = layer.mesh < g_pTerrain->meshCount ? g_pTerrain->meshes[layer.mesh] : nullptr;
    return mesh && (mesh->meshFlags & kMeshLayers);
}

}  // namespace

void QUnit::Update() {
    if (g_procMan.bPaused || (oFlags & OF_INACTIVE)) return;
    if ((uFlags & UF_BOUND) && !IsObjectActive(target)) {
        Release(0);
        return;
    }
    if ((oFlags & OF_DYING) && Flying() && hitpoints >= 0 && Fall()) return;
    if (hitpoints < 0 && !IsCurrentAction(ACTION_DIE) && !IsCurrentAction(ACTION_EXPIRE)) {
        BeginDeath();
        return;
    }
    if (ExpireStep()) return;
    if (hitpoints >= 0 && IsCurrentAction(ACTION_DIE)) {
        // Raised: the sinking's elapsed time would otherwise be read as a life running out, and
        // the model would stay shrunk by it.
        lifetime = 0;
        shrink = 1.0f;
        SetAnimation(ACTION_IDLE, 1);
        DropToTerrain(1);
        return;
    }
    if (StepEnter() || StepCapture() || StepCollect() || StepRescue()) return;
    EmitParticles();
    if (hitpoints >= 0 && (StepSite() || StepCast())) return;
    if ((oFlags & OF_DYING) && !IsCurrentAction(ACTION_EXPIRE)) return;
    QPlayerGameObj::Update();
    if (!inUse) return;  // the end of an animation released it
    if (!owner && pAI) pAI->Update();
    const bool untargetable = (oFlags & (OF_INACTIVE | OF_NO_TARGET)) != 0;
    oFlags |= OF_TARGETABLE;
    if (untargetable || owner) oFlags &= ~OF_TARGETABLE;
    if (hitpoints < 0) {
        Sink();
        return;
    }
    RevealStep();
    if (IsCurrentAction(ACTION_CAST)) return;
    SpeedStep();
    DropInvalidTarget();
    if (PortalGoneStep()) return;
    CombatStep();
    if ((uFlags & UF_TELEPORT_TRIP) && hitpoints >= 0 && !owner && IsObjectActive(pPortal) && StepTeleport(1.5f))
        return;
    const DWORD liquidBefore = oFlags & OF_IN_LIQUID;
    Move();
    if (inUse) LiquidTransition(liquidBefore);
}

int QUnit::Fall() {
    const float t = g_frameTime;
    SetPosition({vPos.x, vPos.y - kFallSpeed * t, vPos.z}, 1);
    Roll(t * kFallTurn * kDegToRad);
    Pitch(t * kFallTurn * kDegToRad);
    if (oFlags & OF_IN_VIEW) UpdateChainMatrices();
    float ground;
    MapDefEntry layer = {0xFF, kNoLayer};
    if (!g_pTerrain || g_pTerrain->GetHeight(vPos, &ground, nullptr, 0, &layer) != 1) {
        Release(1);
        return 1;
    }
    if (vPos.y >= ground + kTouchHeight) return 1;
    if (LayerReported(layer)) {
        Release(1);
        return 1;
    }
    hitpoints = kCrashHitPoints;
    oFlags |= OF_DEAD;
    return 0;
}

void QUnit::BeginDeath() {
    const int player = iPlayer;
    const bool local = IsLocal(this);
    Stop();
    if (player < kRevealPlayers) (local ? g_nOwnUnitDeaths : g_nOtherUnitDeaths) += 1;
    if (!inUse) return;  // a constructor went with its site
    if (oFlags & (OF_DYING | OF_DEAD)) {
        const D3DVECTOR still = {0, 0, 0};
        ShatterObject(this, &still, 0);
        Release(1);
    } else if (Flying() || InLiquid()) {
        Release(1);
    } else {
        SetAnimation(ACTION_DIE, 0);
        lifetime = 0;
    }
}

// A unit whose lifetime runs out expires: 1 when it did in this frame.
int QUnit::ExpireStep() {
    if (!(lifetime > 0) || IsCurrentAction(ACTION_DIE) || IsCurrentAction(ACTION_EXPIRE)) return 0;
    lifetime -= g_frameTime;
    if (lifetime > 0) return 0;
    hitpoints = -1;
    lifetime = kExpiredLifetime;
    SetAnimation(ACTION_EXPIRE, 1);
    return 1;
}

void QUnit::EmitParticles() {
    if (!(uFlags & UF_PARTICLES) || hitpoints < 0 || !IsInVision()) return;
    if ((host::rand() & 0xFFFF) % 10 != 5) return;
    const float spread = def->radius * 0.5f;
    ParticleSpawn s;
    s.position = vCentre;
    s.position.x += (2.0f * Rand01() - 1.0f) * spread;
    s.position.z += (2.0f * Rand01() - 1.0f) * spread;
    s.kind = kParticleKind;
    s.scale = kParticleScale;
    g_procMan.CreateParticleSystem(&s);
}

// A dead unit sinks by its radius over its type's sink time while its dying animation plays, and
// is released once that time has passed (at once when the sink time is not above 0).
void QUnit::Sink() {
    oFlags &= ~OF_TARGETABLE;
    if (!IsCurrentAction(ACTION_DIE)) return;
    lifetime += g_frameTime;
    const float sinkTime = def->sinkTime;
    if (!(lifetime < sinkTime)) {
        Release(1);
        return;
    }
    shrink = 1.0f - lifetime / sinkTime;
    SetPosition({vPos.x, vPos.y - g_frameTime * def->radius / sinkTime, vPos.z}, 1);
}

void QUnit::RevealStep() {
    RevealOnTick(this, vision);
}

void QUnit::SpeedStep() {
    float s = 0;
    if (fstr) {
        s = Flying() ? speedAir : InLiquid() ? speedLiquid : speedLand;
        if (uFlags & UF_SLOWED) s *= 0.5f;
        const float limit = std::log10(s);
        steerLimit = limit > 0.0f ? limit : 0.05f;
    }
    speed = s;
    moveSpeed = s;
}

// A teleporter that is gone or dying leaves its traveller where it stands: 1 when it did.
int QUnit::PortalGoneStep() {
    if (!pPortal || (pPortal->inUse && pPortal->hitpoints >= 0)) return 0;
    ClearMovement();
    PlayIdleAnimation();
    if (!(uFlags & UF_KEEP_SLOPE) || Flying()) LevelForward();
    uFlags &= ~UF_TELEPORT_TRIP;
    pPortal = nullptr;
    if (groupID != 0 && iPlayer < kPlayerCount && g_players[iPlayer].type == 1) batchMan.ContinueAfterPortal(this, 1);
    return 1;
}

// A swimmer that went into or out of liquid in this frame's move swims or walks.
void QUnit::LiquidTransition(DWORD liquidBefore) {
    if (!(oFlags & OF_SWIMMER) || Submerged() || (oFlags & OF_IN_LIQUID) == liquidBefore) return;
    const int action = InLiquid() ? ACTION_SWIM : ACTION_WALK;
    if (!IsCurrentAction(action)) SetAnimation(action, 1);
    uiMan.Refresh(this, 0);
    reserved1 = 0;
    speed = 0;
}

void QUnit::OnAnimationEnd() {
    QPlayerGameObj::OnAnimationEnd();
    if (hitpoints < 0 && (IsCurrentAction(ACTION_DIE) || IsCurrentAction(ACTION_EXPIRE))) {
        if (!(lifetime < def->sinkTime)) Release(1);
        return;
    }
    const bool wasIdle = IsCurrentAction(ACTION_IDLE), wasMelee = IsCurrentAction(ACTION_MELEE);
    if (IsCurrentAction(ACTION_CAST)) {
        Stop();
        if (!((uFlags & UF_KEEP_SLOPE) && !Flying() && !Submerged())) LevelForward();
    }
    DropInvalidTarget();
    if (!IsObjectActive(target)) {
        if ((oFlags & OF_VARIANTS) && wasIdle) SetAnimation(ACTION_IDLE, 1);
        return;
    }
    AttackOrChase();
    if ((oFlags & OF_VARIANTS) && wasMelee) SetAnimation(ACTION_MELEE, 1);
}
