/*
 * Sets up the timed effects and advances them. Init drops the slot's old wall, copies the common
 * fields and branches on kind; Update counts life down for the kinds that have one, frees the slot
 * when it falls below zero and otherwise runs that kind's step. The wave and the skull both deal
 * their damage through Strike. Setup and update leave vertices, colours, points and flags in the
 * object for the render methods to read. g_daForceField is shared by the walls and reassigned by
 * InitWall, while g_skullFrames is kept once found.
 */
#include "world/emitter.h"

#include <cmath>
#include <new>

#include "objects/archive.h"
#include "objects/game_obj.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/lightning.h"
#include "ui/minimap.h"
#include "world/da.h"
#include "world/light_spot.h"
#include "world/particle_system.h"
#include "world/terrain.h"

QDA* g_daForceField;
QDAFrame* g_skullFrames;

namespace {

constexpr float kLongLife = 60.0f;
constexpr float kBurstLife = 0.5f;
constexpr float kPillarLife = 5.0f;
// Paces the wave's advance, the wall's phase change and the skull's strikes alike, at no more than
// 8 a second.
constexpr float kStepPeriod = 0.125f;
constexpr float kSkullTurnPeriod = 2.0f;
constexpr float kSkullSpeed = 2.5f;
constexpr float kSkullHeight = 1.0f;
constexpr float kWallSegment = 2.0f;
constexpr float kWallHeight = 2.0f;
constexpr D3DCOLOR kWallColour = 0xFAC8C8C8;
constexpr float kWaveTailLag = 10.0f;
constexpr int kWavePoints = 10;
constexpr DWORD kWaveKind = 42;
constexpr float kWaveScale = 4.0f;
constexpr DWORD kSkullKind = 23;
constexpr float kBoltLength = 2.5f;
constexpr DWORD kRevealRadius = 20;

float RandUnit() {
    return static_cast<float>(host::rand()) * 0.000030518509f;
}

float DistanceXZ(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

D3DLVERTEX WallVertex(const D3DVECTOR& p, float tu, float tv) {
    return {p.x, p.y, p.z, 0, kWallColour, 0, tu, tv};
}

// The height is meaningful only when this returns true; a missing terrain counts as no ground.
bool GroundAt(const D3DVECTOR& p, float* h, int mode) {
    return g_pTerrain && g_pTerrain->GetHeight(p, h, nullptr, mode, nullptr);
}

}  // namespace

QEmitter::~QEmitter() {
    FreeWall();
}

// Pointer and count are cleared together, so a second call does nothing and RenderWall finds no
// vertices to draw.
void QEmitter::FreeWall() {
    delete[] wallVertices;
    wallVertices = nullptr;
    wallVertexCount = 0;
}

// The slot may go to another emitter after this, so the callers return at once. A wall's vertices
// stay allocated until the next Init or the destructor.
void QEmitter::Free() {
    g_procMan.FreeEmitter(poolIndex);
}

int QEmitter::Init(EmitterSpawn* spawn, QResource* def) {
    // FreeEmitter calls nothing on the object: a former wall's vertices go here.
    FreeWall();
    // This bound ends the chain of skulls, since a skull's children carry its generation plus 1
    // and plus 2. A skull of generation 5, 4, 3, 2, 1 or 0 leads to at most 1, 2, 4, 7, 12 or 20
    // skulls, itself included.
    if (spawn->kind == 4 && spawn->generation >= kMaxSkullGeneration) return 0;
    definition = def;
    kind = spawn->kind;
    start = spawn->start;
    attached = spawn->attached;
    source = spawn->source;
    player = source ? source->iPlayer : 4;
    generation = spawn->generation;
    emFlags = 0;
    switch (kind) {
        case 1:
            life = kLongLife;
            return 1;
        case 2:
            life = kLongLife;
            timerA = 0;
            goal = spawn->end;
            front = spawn->start;
            return 1;
        case 3: return InitWall(spawn);
        case 4: return InitSkull();
        case 5: InitBurst(); return 1;
        case 6:
            life = kPillarLife;
            timerA = 0;
            // The pillar stands at the record's start, kept in goal because UpdatePillar and
            // RenderPillar read it there.
            goal = spawn->start;
            return 1;
        default: return 0;
    }
}

int QEmitter::InitWall(EmitterSpawn* spawn) {
    timerA = 0;
    linkA = spawn->linkA;
    linkB = spawn->linkB;
    wallFrame = nullptr;
    g_daForceField = LoadSystemResource<QDA>("DASysFF");
    // The wall shows the effect's two phases: with fewer frames it would read one it lacks.
    if (!g_daForceField || g_daForceField->frameCount < 2 || !linkA || !linkB) return 0;
    const D3DVECTOR& a = linkA->vPos;
    const D3DVECTOR& b = linkB->vPos;
    // Length and direction are taken on the ground plane; the heights come from the terrain at
    // each segment's edges.
    D3DVECTOR u{b.x - a.x, 0, b.z - a.z};
    const float length = std::sqrt(u.x * u.x + u.z * u.z);
    // Buildings less than 2 units apart give 0 segments: the wall is still accepted, but has no
    // vertices.
    const DWORD segments = static_cast<DWORD>(length * 0.5f);
    if (segments > 0) {
        wallVertices = new (std::nothrow) D3DLVERTEX[12 * segments];
        if (!wallVertices) return 0;
        wallVertexCount = 12 * segments;
    }
    VecNormalize(&u);
    D3DVECTOR p = a;
    for (DWORD i = 0; i < segments; ++i) {
        // The last segment takes up the remainder: a length of 7 gives 3 segments of 2, 2 and 3.
        const float step = i + 1 < segments ? kWallSegment : length - kWallSegment * static_cast<float>(i);
        const D3DVECTOR q{p.x + u.x * step, p.y, p.z + u.z * step};
        float h0, h1;
        if (!GroundAt(p, &h0, 0) || !GroundAt(q, &h1, 0)) {
            FreeWall();
            return 0;
        }
        const D3DLVERTEX c0 = WallVertex({p.x, h0, p.z}, 1, 0);
        const D3DLVERTEX c1 = WallVertex({q.x, h1, q.z}, 0, 0);
        const D3DLVERTEX c2 = WallVertex({q.x, h1 + kWallHeight, q.z}, 0, 1);
        const D3DLVERTEX c3 = WallVertex({p.x, h0 + kWallHeight, p.z}, 1, 1);
        // Both faces: (c0, c1, c2), (c3, c0, c2), then the same turned the other way.
        const D3DLVERTEX tris[12] = {c0, c1, c2, c3, c0, c2, c0, c2, c1, c3, c2, c0};
        for (int k = 0; k < 12; ++k)
            wallVertices[12 * i + static_cast<DWORD>(k)] = tris[k];
        // The next segment samples its first height at this same point, so neighbouring segments
        // meet without a step.
        p = q;
    }
    // RenderWall draws nothing while this is set; UpdateWall clears it at the first clear line.
    emFlags |= EMF_WALL_WAITING;
    return 1;
}

// The direction stays level, with y at 0; the skull's height comes from the ground in UpdateSkull.
void QEmitter::NewDirection() {
    direction = {RandUnit() * 2.0f - 1.0f, 0, 0};
    direction.z = RandUnit() * 2.0f - 1.0f;
    VecNormalize(&direction);
}

int QEmitter::InitSkull() {
    life = kLongLife;
    timerA = timerB = 0;
    point = {start.x, start.y + kSkullHeight, start.z};
    // A failed lookup leaves the pointer null, so the next skull tries again.
    if (!g_skullFrames) {
        QDA* skull = LoadSystemResource<QDA>("DASysIODSkull");
        if (!skull) return 0;
        g_skullFrames = skull->frames;
    }
    NewDirection();
    return 1;
}

void QEmitter::InitBurst() {
    life = lifeStart = kBurstLife;
    float h;
    // Where no ground is found, the height given in the record stands.
    if (GroundAt(start, &h, 1)) start.y = h;
    point = start;
    D3DVECTOR from = point;
    // Each bolt starts where the one before it ended, so the 20 form one unbroken path up from the
    // start point's place.
    for (auto& bolt : bolts) {
        D3DVECTOR end;
        LIGHTNING_BuildBolt(&end, &from, kBoltLength, bolt);
        from = end;
    }
    for (auto& bolt : bolts)
        for (D3DLVERTEX& v : bolt)
            v.color = 0xFFFFFFFF;
    // Without game initialisation there is no thunder to play.
    if (g_sndThunder) SOUND3D_StartVoice(g_sndThunder->buffer, &start);
}

// ---------------------------------------------------------------------------------------------
// Update

void QEmitter::Update() {
    if (g_procMan.bPaused) return;
    if (kind != 3) {
        // Life is tested before the kind's step, so the steps below never see a negative life;
        // UpdateBurst and the pillar's light scale by it.
        life -= g_frameTime;
        if (life < 0.0f) {
            Free();
            return;
        }
    }
    switch (kind) {
        case 2: UpdateWave(); break;
        case 3: UpdateWall(); break;
        case 4: UpdateSkull(); break;
        case 5: UpdateBurst(); break;
        case 6: UpdatePillar(); break;
        default: break;
    }
}

void QEmitter::Strike(const D3DVECTOR& at, DWORD particleKind, float scale) {
    ParticleSpawn spawn;
    spawn.position = at;
    spawn.kind = particleKind;
    spawn.scale = scale;
    g_procMan.CreateParticleSystem(&spawn);
    g_procMan.DamageInRadius(at, 100, 2, 10, source, 0, 0, 0, 0);
}

void QEmitter::UpdateWave() {
    timerA += g_frameTime;
    if (timerA < kStepPeriod) return;
    timerA = 0;
    const float d1 = DistanceXZ(start, front);
    const float d2 = DistanceXZ(start, goal);
    D3DVECTOR u;
    VecSub(&u, &goal, &start);
    VecNormalize(&u);
    // The wave is over once its front is as far from the tail as the goal is. With start and goal
    // at one place, this holds at the first step.
    if (d1 >= d2) {
        Free();
        return;
    }
    VecAdd(&front, &front, &u);
    // On a level path the gap settles at 11: at a distance of 10 the front moves on alone, and
    // from then on both ends advance by 1.
    if (d1 > kWaveTailLag) VecAdd(&start, &start, &u);
    for (int i = 0; i < kWavePoints; ++i) {
        // The points spread at random from the tail over the distance d1; at the first step d1 is
        // 0 and all ten fall on the start.
        const float t = RandUnit() * d1;
        D3DVECTOR q{start.x + t * u.x, start.y + t * u.y, start.z + t * u.z};
        // Only where the ground is bare: no water, sky, moon or fog layer passed over.
        const MapDefEntry none{0xFF, 0xFFFF};
        MapDefEntry skipped = none;
        float h;
        if (!g_pTerrain || !g_pTerrain->GetHeight(q, &h, nullptr, 1, &skipped)) continue;
        if (skipped.mesh != none.mesh || skipped.tri != none.tri) continue;
        q.y = h;
        Strike(q, kWaveKind, kWaveScale);
    }
}

void QEmitter::UpdateWall() {
    timerA += g_frameTime;
    if (!(timerA > kStepPeriod)) return;
    timerA = 0;
    emFlags ^= EMF_WALL_PHASE;
    if (linkA && linkB) {
        const D3DVECTOR& a = linkA->vPos;
        D3DVECTOR dir;
        VecSub(&dir, &linkB->vPos, &a);
        const float length = std::sqrt(VecLengthSq(&dir));
        VecNormalize(&dir);
        bool blocked = false;
        // Samples the line every 2 units from linkA. The nearest object at a sample blocks the
        // wall unless it is one of the two linked buildings.
        for (float walked = 0.0f; walked <= length && !blocked; walked += kWallSegment) {
            const D3DVECTOR p{a.x + dir.x * walked, a.y + dir.y * walked, a.z + dir.z * walked};
            QGameObj* o = g_procMan.FindNearestInArea(p, 2);
            blocked = o && o != linkA && o != linkB;
        }
        // The flag is not set again here, so an object that enters the line later does not hide
        // the wall.
        if (!blocked) emFlags &= ~EMF_WALL_WAITING;
    }
    // The frame count is tested again because a later InitWall may have replaced the shared
    // effect. The phase bit starts clear and flips before this, so frame 0 comes first.
    if (!(emFlags & EMF_WALL_WAITING) && g_daForceField && g_daForceField->frameCount >= 2)
        wallFrame = &g_daForceField->frames[(emFlags & EMF_WALL_PHASE) ? 0 : 1];
}

void QEmitter::UpdateSkull() {
    timerA += g_frameTime;
    if (timerA > kStepPeriod) {
        timerA = 0;
        Strike(point, kSkullKind, 1.0f);
    }
    timerB += g_frameTime;
    if (timerB > kSkullTurnPeriod) {
        timerB = 0;
        NewDirection();
        // The children appear once, at the first turn after more than 2 s, and inherit the source
        // so that their damage is credited alike.
        if (!(emFlags & EMF_SKULL_SPAWNED)) {
            for (DWORD g : {generation + 1, generation + 2}) {
                EmitterSpawn child;
                child.start = child.end = point;
                child.kind = 4;
                child.source = source;
                child.generation = g;
                g_procMan.CreateEmitter(&child);
            }
            emFlags |= EMF_SKULL_SPAWNED;
        }
    }
    const float step = kSkullSpeed * g_frameTime;
    const D3DVECTOR p{point.x + direction.x * step, point.y + direction.y * step, point.z + direction.z * step};
    const float width = g_pTerrain ? g_pTerrain->width : 0.0f;
    const float depth = g_pTerrain ? g_pTerrain->depth : 0.0f;
    // Coming within 1 unit of the map's edge ends the skull. Without a terrain both sizes are 0,
    // no position passes, and it ends too.
    if (!(p.x > 1.0f && p.x < width - 1.0f && p.z > 1.0f && p.z < depth - 1.0f)) {
        Free();
        return;
    }
    float h;
    // With no ground at the new place the skull stays where it was, still striking, until a later
    // step or turn finds some.
    if (GroundAt(p, &h, 0)) point = {p.x, h + kSkullHeight, p.z};
}

void QEmitter::UpdateBurst() {
    // Fades from white to dark grey: life 0.5 gives 255, 0.25 gives 155 and 0 gives 55. Alpha
    // stays at 255.
    float grey = life * 200.0f / lifeStart + 55.0f;
    const DWORD g = grey >= 255.0f ? 255u : static_cast<DWORD>(grey);
    const D3DCOLOR colour = 0xFF000000u | (g << 16) | (g << 8) | g;
    for (auto& bolt : bolts)
        for (D3DLVERTEX& v : bolt)
            v.color = colour;
}

void QEmitter::UpdatePillar() {
    const bool local = player == static_cast<DWORD>(g_sysInfo.localPlayer);
    // The counter only grows; its phase (1, 2, 3, 0) is what the pool index meets, as for units.
    if (g_bHalfSecondTick && g_halfSecondCount % 4u == poolIndex % 3u && local && !g_bTestMode)
        miniMapMan.Reveal(static_cast<int>(player), kRevealRadius, static_cast<int>(goal.x),
                          static_cast<int>(goal.z));
    const D3DVECTOR colour{150, 160, 250};
    // The light shrinks with the pillar, its third argument going from 60 at 5 s to 0 at the end.
    LightSpot_Add(&goal, &colour, life * 12.0f, 0, 240, 0);
}
