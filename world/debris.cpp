/*
 * Breaks a model into chunks and moves them until their slots go back to the pool. ShatterObject
 * fills a DebrisSpawn per eligible mesh, gets a chunk from g_procMan and then sets the fields the
 * record lacks: ownerKind, size and tint. Update chooses Fly or Rest by DEBRIS_RESTING; a step
 * that leaves the chunk in the same state finishes with RebuildMatrix, whose mWorld Render hands
 * to the device. The field timer counts ground contacts in flight and seconds at rest, so Fly
 * zeroes it at the change.
 */
#include "world/debris.h"

#include <cmath>

#include "objects/frame_math.h"
#include "objects/game_obj.h"
#include "objects/mesh.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "world/particle_system.h"
#include "world/terrain.h"

namespace {

constexpr float kDegToRad = 3.1415927f * 0.0055555557f;
constexpr DWORD kNoDebrisMeshes = MESH_DOCK1 | MESH_DOCK2 | MESH_DOCK3 | MESH_DOCK4 | MESH_BASE;
constexpr float kPuffPeriod = 0.125f;
constexpr DWORD kPuffKind = 2;
constexpr float kSinkSpeed = 0.25f;
constexpr float kRestContacts = 3.0f;

// u in [0, 1] from the run-time's generator.
float RandUnit() {
    return static_cast<float>(host::rand()) * 0.000030518509f;
}

// Three turns of up to 360 degrees either way, in radians: r x 360, r' x 360, u x 720 - 360.
D3DVECTOR RandomTurn() {
    const float x = RandSigned() * 360.0f;
    const float y = RandSigned() * 360.0f;
    const float z = RandUnit() * 720.0f - 360.0f;
    return {x * kDegToRad, y * kDegToRad, z * kDegToRad};
}

}  // namespace

int QDebris::Init(DebrisSpawn* spawn) {
    mWorld = g_identityMatrix;
    debrisFlags = spawn->flags;
    vPos = spawn->position;
    vAngles = spawn->angles;
    vVelocity = spawn->velocity;
    mesh = spawn->mesh;
    gravity = -1.0f;
    vSpin = RandomTurn();
    timer = 0;
    return 1;
}

void QDebris::Kill() {
    g_procMan.FreeDebris(poolIndex);
}

void QDebris::Update() {
    if (g_procMan.bPaused) return;
    if (debrisFlags & DEBRIS_RESTING)
        Rest();
    else
        Fly();
}

void QDebris::Rest() {
    timer += g_frameTime;
    // The limit fits the sinking speed: 4 x size seconds at 0.25 units a second lowers the chunk
    // by its own box radius. A size of 2 gives 8 s and 2 units.
    if (timer > 4.0f * size) {
        Kill();
        return;
    }
    vPos.y -= kSinkSpeed * g_frameTime;
    RebuildMatrix();
}

void QDebris::Puff() {
    puffTime += g_frameTime;
    if (puffTime < kPuffPeriod) return;
    // The excess over the period is dropped, so a long frame still yields a single puff.
    puffTime = 0;
    const float s = size * 0.5f;
    ParticleSpawn spawn;
    spawn.position = vPos;
    spawn.position.x += RandSigned() * s;
    spawn.position.y += RandSigned() * s;
    spawn.position.z += RandSigned() * s;
    spawn.kind = kPuffKind;
    spawn.scale = 1.0f;
    spawn.objFlags = 0;
    g_procMan.CreateParticleSystem(&spawn);
}

void QDebris::Fly() {
    const bool unitPart = ownerKind == KIND_UNIT;
    if (unitPart) Puff();
    // The new speed waits in a local because the test for the top of the flight needs the old one
    // as well.
    const float vy = vVelocity.y + 2.0f * g_frameTime * gravity;
    // Past the top of the flight the pull starts again from -2.
    if (vVelocity.y > 0.0f && vy <= 0.0f) gravity = -2.0f;
    vVelocity.y = vy;
    vPos.x += vVelocity.x * g_frameTime;
    vPos.y += vVelocity.y * g_frameTime;
    vPos.z += vVelocity.z * g_frameTime;
    // Chunks pass through water onto the ground under it.
    float ground;
    if (!g_pTerrain || !g_pTerrain->GetHeight(vPos, &ground, nullptr, 1, nullptr)) {
        Kill();
        return;
    }
    // The pull grows by a share of itself: at -2, a frame of 0.05 s takes it to -2.2.
    gravity -= 2.0f * std::fabs(gravity) * g_frameTime;
    if (vPos.y < ground) {
        if (!unitPart) {
            Kill();
            return;
        }
        // Contacts one and two bounce; the third hands over to Rest, which rebuilds the matrix
        // from the next step on.
        timer += 1.0f;
        if (timer >= kRestContacts) {
            timer = 0;
            debrisFlags |= DEBRIS_RESTING;
            return;
        }
        vPos.y = ground;
        // Half the speed survives a bounce: a fall at -6 leaves the ground at 3.
        vVelocity.y = -0.5f * vVelocity.y;
        vSpin = {-vSpin.x / 2, -vSpin.y / 2, -vSpin.z / 2};
    }
    const float turn = unitPart ? g_frameTime : g_frameTime * 0.5f;
    vAngles.x += vSpin.x * turn;
    vAngles.y += vSpin.y * turn;
    vAngles.z += vSpin.z * turn;
    RebuildMatrix();
}

void QDebris::RebuildMatrix() {
    D3DMATRIX turn = g_identityMatrix;
    MatRotateEuler(&turn, &vAngles);
    // Bringing the box centre to the origin first makes the chunk turn about its own middle, not
    // about the model's origin.
    D3DMATRIX centre = g_identityMatrix;
    if (mesh) {
        centre._41 = -mesh->vBoxCentre.x;
        centre._42 = -mesh->vBoxCentre.y;
        centre._43 = -mesh->vBoxCentre.z;
    }
    MatMultiply(&mWorld, &centre, &turn);
    MatTranslate(&mWorld, &vPos);
}

void ShatterObject(QGameObj* obj, const D3DVECTOR* direction, DWORD) {
    float k = 0.0f;
    D3DVECTOR push = *direction;
    if (QGameObj::IsObjectActive(obj->attacker)) {
        const D3DVECTOR& a = obj->attacker->vCentre;
        // The fixed 1 tilts the push upward, more steeply the nearer the attacker: offsets of 3
        // and 4 give (3, 1, 4) divided by about 5.1.
        push = {obj->vCentre.x - a.x, 1.0f, obj->vCentre.z - a.z};
        VecNormalize(&push);
        // Without a maximum the damage gives no measure of the blow.
        if (obj->maxHitPoints != 0)
            k = 2.0f * static_cast<float>(obj->recentDamage) / static_cast<float>(obj->maxHitPoints);
    }
    const float radius = obj->def ? obj->def->radius : 0.0f;
    for (LONG i = 0; i < obj->nNodes; ++i)
        for (QMesh* m = obj->nodes[i].meshes; m; m = m->pNext) {
            if (m->meshFlags & kNoDebrisMeshes) continue;
            const float jitter = static_cast<float>(1 + host::rand() % 2);
            const float e = RandSigned() * radius;
            DebrisSpawn spawn;
            // One e serves all three axes, so the chunks start on a diagonal through the object's
            // centre.
            spawn.position = {obj->vCentre.x + e, obj->vCentre.y + e, obj->vCentre.z + e};
            spawn.angles = RandomTurn();
            spawn.velocity.x = push.x * k + RandSigned() * jitter;
            // The absolute value keeps the random part from throwing a chunk downward.
            spawn.velocity.y = push.y * k + std::fabs(RandSigned() * jitter);
            spawn.velocity.z = push.z * k + RandSigned() * jitter;
            spawn.mesh = m;
            QDebris* d = g_procMan.CreateDebris(&spawn);
            if (!d) return;
            d->ownerKind = obj->Kind();
            d->size = std::sqrt(m->boxRadiusSq);
            d->tint = obj->colour;
        }
}
