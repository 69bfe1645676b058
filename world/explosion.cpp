/*
 * Runs an explosion from its set-up to the return of its pool slot. InitFromType has to succeed
 * first, because Start does nothing without a type. Start fires the one-off effects and passes the
 * particle bursts to g_procMan, which holds them as objects of their own. Update then ages the
 * explosion and grows its light until the lifetime is spent. Both save forms append lightRadius to
 * the game object's own data, and loading reads it back in the same order.
 */
#include "world/explosion.h"

#include "levels/save_file.h"
#include "objects/frame.h"
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup_sound.h"
#include "world/particle_system.h"
#include "world/terrain.h"

namespace {

// From the third wave on the bursts scatter about the point.
constexpr DWORD kFirstScatteredWave = 2;
// The spread of the explosion's bursts (the kinds that scale their start table use it).
constexpr float kBurstScale = 1.0f;

}  // namespace

int QExplosion::InitFromType(QExplosionType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    SetAnimation(1, 0);
    lightRadius = def->radius * 0.5f;
    return 1;
}

void QExplosion::Remove() {
    QGameObj::Release(1);
    g_procMan.FreeExplosion(poolIndex);
}

void QExplosion::Start(const D3DVECTOR& at, QGameObj* source) {
    if (!type) return;
    if (type->daId) {
        DASpawn da;
        da.flags = DASPAWN_PLACE;
        da.defId = type->daId;
        // The DA stands at the explosion's own vPos, while the positional sound, the damage and
        // the bursts use the point passed in.
        da.position = vPos;
        g_procMan.CreateDA(da);
    }
    IDirectSoundBuffer* sound = type->sound ? type->sound->buffer : nullptr;
    if (sound && !(type->xFlags & XF_LISTENER_SOUND)) SOUND3D_StartVoice(sound, &at);
    if (type->DamageRadius() != 0)
        g_procMan.DamageInRadius(at, type->Damage(), type->DamageRadius(), type->DamageSpread(), source, 1, 0, 0, 0);
    if ((type->xFlags & XF_LISTENER_SOUND) && g_pDS && sound && (oFlags & OF_IN_VIEW))
        SOUND3D_StartVoice(sound, &g_cam.vPosition);
    Burst(at);
}

void QExplosion::Burst(const D3DVECTOR& at) {
    // The halving below drops the remainder: 5 waves become 2, and a single wave becomes none.
    // Those 2 are waves 0 and 1, so none of them scatters.
    DWORD n = type->waves;
    // A far explosion throws half its waves.
    if (oFlags & OF_FAR) n /= 2;
    for (DWORD wave = 0; wave < n; ++wave)
        for (DWORD kind : {type->kindA, type->kindB})
            if (kind) StartBurst(at, kind, wave);
}

void QExplosion::StartBurst(const D3DVECTOR& at, DWORD kind, DWORD wave) {
    ParticleSpawn spawn;
    spawn.position = at;
    if (wave >= kFirstScatteredWave) {
        // x and z are drawn separately, so the points spread over a square, not a disc. The shift
        // comes before the ground lookup so that the height is taken under the scattered point.
        spawn.position.x += RandSigned() * type->radius;
        spawn.position.z += RandSigned() * type->radius;
    }
    float ground;
    if ((type->xFlags & XF_GROUND_BURSTS) && g_pTerrain &&
        g_pTerrain->GetHeight(spawn.position, &ground, nullptr, 0, nullptr))
        spawn.position.y = ground;
    spawn.kind = kind;
    spawn.scale = kBurstScale;
    // A far explosion's bursts start with their far counts.
    spawn.objFlags = oFlags;
    g_procMan.CreateParticleSystem(&spawn);
}

void QExplosion::Update() {
    // Tested before time is taken off, so an explosion that runs out during this call stays until
    // the next one. Remove gives the slot back to the pool, hence the immediate return.
    if (lifetime <= 0.0f) {
        Remove();
        return;
    }
    const float radius = type ? type->radius : 0.0f;
    D3DVECTOR d;
    VecSub(&d, &vPos, &g_cam.vPosition);
    // All in squares, without a root. At distance 50 with radius 30 this is 2500 - 900 = 1600, so
    // a view distance of 45 (2025) still admits the explosion.
    const float dist = VecLengthSq(&d) - radius * radius;
    if (dist < g_viewDistSq)
        SetInViewAt(dist);
    else
        ClearInView();
    if (g_procMan.bPaused) return;
    lifetime -= g_frameTime;
    // With a type radius of 40 and speedAir 10, the light starts at 20 and reaches 25 after 0.5 of
    // frame time.
    lightRadius += g_frameTime * (type ? type->speedAir : 0.0f);
    QGameObj::Update();
}

void QExplosion::Render() {
    UpdatePose();
    QGameObj::Render();
}

// ---------------------------------------------------------------------------------------------
// Records

int QExplosion::SaveRaw(host::FILE* f) {
    if (QGameObj::SaveRaw(f) != 1) return 0;
    BYTE b[4];
    PutF32(b, lightRadius);
    return host::fwrite(b, sizeof b, 1, f) == 1 ? 1 : 0;
}

int QExplosion::LoadRaw(host::FILE* f) {
    if (QGameObj::LoadRaw(f) != 1) return 0;
    BYTE b[4];
    if (host::fread(b, sizeof b, 1, f) != 1) return 0;
    lightRadius = GetF32(b);
    return 1;
}

int QExplosion::SaveFields(QSaveFile* save) {
    int rc = QGameObj::SaveFields(save);
    if (rc == kSaveOk) rc = save->BeginSection(1);
    BYTE b[4];
    PutF32(b, lightRadius);
    return rc == kSaveOk ? save->WriteField("lightRadius", b, sizeof b) : rc;
}

int QExplosion::LoadFields(QSaveFile* save) {
    int rc = QGameObj::LoadFields(save);
    DWORD section = 0;
    if (rc == kSaveOk) rc = save->NextSection(&section);
    BYTE b[4];
    PutF32(b, lightRadius);  // a field that is missing leaves the value as it was
    if (rc == kSaveOk) rc = save->ReadField(section, "lightRadius", b, sizeof b);
    // Any failure leaves lightRadius untouched, though the base fields may already have been
    // loaded.
    if (rc != kSaveOk) return rc;
    lightRadius = GetF32(b);
    return kSaveOk;
}
