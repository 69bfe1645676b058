#include "world/particle_system.h"

#include <array>

#include "host/crt.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "objects/frame.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "world/da.h"

WORD g_particleLists[kParticleKinds][kParticleListSize];
LONG g_particleCounts[kParticleKinds];
QDA* g_daParticles;

namespace {

constexpr float kConeCosine = 0.6f;
constexpr int kWindowSpan = 100;  // the window start is (rand() mod 100) div 2

// Where the quads of a kind start.
enum class StartMode : BYTE {
    Origin,  // every quad at the origin
    Fixed,   // quad i at entry i
    Window,  // quad i at entry w + i, w from 0 to 49
    Each,    // every quad at an entry of its own drawing
};

// The speed and direction tables of a rule: a table number, or one of these.
constexpr int kNone = 0;     // all zeros: the quads stay where they start
constexpr int kOwn = -1;     // the burst's own arrays (kind 9)
constexpr int kSingle = -2;  // kind 24's single values

// One row of the emission table.
struct EmitRule {
    bool valid = false;
    int count = 0;
    int farCount = 0;     // 0: the kind has none
    int randomCount = 0;  // not 0: the count is rand() mod this
    float life = 0;
    DWORD frame = 0;
    int startTable = 0;
    StartMode mode = StartMode::Origin;
    float startScale = 0;  // the spawn scale times this multiplies the entries; 0 for none
    int speedTable = kNone;
    int dirTable = kNone;
};

struct EmitRow {
    std::array<int, 4> kinds;  // 0 pads
    EmitRule rule;
};

constexpr float S = 1.0f, S2 = 0.5f;
using M = StartMode;

const EmitRow kEmitRows[] = {
    {{1}, {true, 20, 10, 0, 0.5f, 6, 1, M::Fixed, S, 1, 1}},
    {{2}, {true, 3, 1, 0, 0.5f, 6, 2, M::Window, 0, kNone, kNone}},
    {{3}, {true, 4, 2, 0, 0.25f, 1, 3, M::Window, S2, 2, 2}},
    {{4}, {true, 15, 7, 0, 0.75f, 3, 4, M::Window, S, 3, 3}},
    {{5}, {true, 100, 0, 0, 1.0f, 0, 5, M::Each, S, 4, 4}},
    {{7, 8, 37, 41}, {true, 20, 0, 0, 0.25f, 4, 6, M::Window, 0, 5, 5}},
    {{9}, {true, 3, 0, 0, 1.0f, 0, 0, M::Origin, 0, kOwn, kOwn}},
    {{10, 20, 21, 22}, {true, 3, 1, 0, 0.5f, 1, 7, M::Window, 0, 6, 6}},
    {{11}, {true, 5, 2, 0, 0.5f, 1, 8, M::Window, 0, 7, 7}},
    {{12}, {true, 10, 5, 0, 2.0f, 2, 9, M::Fixed, S, 8, 8}},
    {{13}, {true, 100, 50, 0, 1.0f, 1, 10, M::Fixed, 0, 9, 9}},
    {{14}, {true, 3, 1, 0, 0.5f, 1, 11, M::Window, 0, 10, 10}},
    {{15}, {true, 10, 5, 0, 1.0f, 0, 12, M::Window, 0, 11, 11}},
    {{16}, {true, 20, 10, 0, 1.5f, 0, 13, M::Window, 0, 12, 12}},
    {{17}, {true, 2, 1, 0, 1.0f, 2, 14, M::Window, 0, kNone, kNone}},
    {{18}, {true, 6, 3, 0, 1.0f, 3, 3, M::Window, S, 2, 2}},
    {{19}, {true, 25, 0, 0, 0.4f, 4, 15, M::Fixed, 0, 13, 13}},
    {{23}, {true, 3, 1, 0, 3.0f, 1, 16, M::Window, 0, kNone, kNone}},
    {{24}, {true, 1, 0, 0, 1.0f, 4, 0, M::Origin, 0, kSingle, kSingle}},
    {{25}, {true, 3, 1, 0, 1.0f, 2, 17, M::Window, 0, 14, 14}},
    {{27}, {true, 0, 0, 3, 2.0f, 13, 18, M::Window, 0, kNone, kNone}},
    {{28}, {true, 0, 0, 3, 2.0f, 13, 16, M::Window, 0, kNone, kNone}},
    {{29}, {true, 0, 0, 5, 2.0f, 0, 19, M::Window, 0, 15, 15}},
    {{30}, {true, 20, 0, 0, 1.0f, 8, 20, M::Window, 0, 16, 16}},
    {{31}, {true, 1, 0, 0, 1.0f, 9, 0, M::Origin, 0, kNone, kNone}},
    {{32}, {true, 1, 0, 0, 1.5f, 2, 21, M::Window, 0, kNone, kNone}},
    {{33}, {true, 1, 0, 0, 0.25f, 14, 0, M::Origin, 0, kNone, kNone}},
    {{34}, {true, 1, 0, 0, 0.25f, 15, 0, M::Origin, 0, kNone, kNone}},
    {{35}, {true, 1, 0, 0, 0.25f, 16, 0, M::Origin, 0, kNone, kNone}},
    {{36}, {true, 1, 0, 0, 0.25f, 17, 0, M::Origin, 0, kNone, kNone}},
    {{38}, {true, 2, 1, 0, 1.0f, 21, 14, M::Window, 0, kNone, kNone}},
    {{39}, {true, 3, 1, 0, 1.0f, 3, 17, M::Window, 0, 14, 14}},
    {{40}, {true, 6, 3, 0, 0.5f, 2, 3, M::Window, S, 2, 2}},
    {{42}, {true, 6, 3, 0, 1.0f, 3, 3, M::Window, S, 2, 2}},
    {{43, 44}, {true, 3, 1, 0, 2.5f, 3, 22, M::Window, S, 17, 17}},
    {{45}, {true, 2, 0, 0, 2.0f, 7, 0, M::Origin, 0, kNone, kNone}},
    {{46, 47, 48, 49}, {true, 6, 3, 0, 0.5f, 3, 3, M::Window, S, 2, 2}},
    {{50}, {true, 40, 20, 0, 2.0f, 25, 23, M::Window, 0, 18, 18}},
    {{51}, {true, 25, 0, 0, 5.0f, 0, 24, M::Fixed, 0, 19, 19}},
    {{52}, {true, 50, 0, 0, 2.0f, 0, 25, M::Fixed, 0, 20, 20}},
};

// The rules indexed by kind; kinds 0, 6 and 26 stay invalid.
std::array<EmitRule, kParticleKinds> MakeRules() {
    std::array<EmitRule, kParticleKinds> rules{};
    for (const EmitRow& row : kEmitRows)
        for (int k : row.kinds)
            if (k > 0) rules[static_cast<size_t>(k)] = row.rule;
    return rules;
}
const std::array<EmitRule, kParticleKinds> kRules = MakeRules();

// The speeds and directions of the kinds without any: zeros.
const float kNoSpeeds[kParticleQuads] = {};
const D3DVECTOR kNoDirs[kParticleQuads] = {};

// The kinds whose spin sign is drawn at the start, and those that tumble.
bool DrawsSpinSign(DWORD k) {
    return k == 3 || k == 7 || k == 8 || k == 17 || k == 18 || (k >= 27 && k <= 38) || (k >= 40 && k <= 49);
}
bool Tumbles(DWORD k) {
    return k == 31 || (k >= 33 && k <= 36);
}

int CountOf(const EmitRule& rule, const ParticleSpawn& spawn) {
    if (rule.randomCount) return host::rand() % rule.randomCount;
    if (rule.farCount && (spawn.objFlags & kParticleFarFlag)) return rule.farCount;
    return rule.count;
}

D3DVECTOR Offset(const D3DVECTOR& origin, const D3DVECTOR& entry, float k) {
    return {origin.x + entry.x * k, origin.y + entry.y * k, origin.z + entry.z * k};
}

void PlaceStarts(QParticleSystem& p, const EmitRule& rule, const ParticleSpawn& spawn) {
    if (rule.mode == StartMode::Origin) {
        for (DWORD i = 0; i < p.count; ++i)
            p.start[i] = p.origin;
        return;
    }
    const D3DVECTOR* table = g_particleTables.start[rule.startTable];
    const float k = rule.startScale ? spawn.scale * rule.startScale : 1.0f;
    const int window = rule.mode == StartMode::Window ? (host::rand() % kWindowSpan) / 2 : 0;
    for (DWORD i = 0; i < p.count; ++i) {
        const int entry = rule.mode == StartMode::Each ? host::rand() % kParticleQuads : window + static_cast<int>(i);
        p.start[i] = Offset(p.origin, table[entry], k);
    }
}

const float* SpeedsOf(QParticleSystem& p, int table) {
    if (table == kOwn) return p.ownSpeed;
    if (table == kSingle) return &g_particleTables.singleSpeed;
    return table == kNone ? kNoSpeeds : g_particleTables.speed[table];
}

const D3DVECTOR* DirsOf(QParticleSystem& p, int table) {
    if (table == kOwn) return p.ownDir;
    if (table == kSingle) return &g_particleTables.singleDir;
    return table == kNone ? kNoDirs : g_particleTables.dir[table];
}

// Kind 9's own quads: a speed u and a direction unit(0.25r, 1, 0.25r) each.
void MakeOwnFlight(QParticleSystem& p) {
    for (DWORD i = 0; i < p.count; ++i) {
        p.ownSpeed[i] = ParticleRandU();
        D3DVECTOR d;
        d.x = 0.25f * ParticleRandR();
        d.y = 1.0f;
        d.z = 0.25f * ParticleRandR();
        VecNormalize(&d);
        p.ownDir[i] = d;
    }
}

D3DVECTOR RandomAxis() {
    D3DVECTOR a;
    a.x = ParticleRandR();
    a.y = ParticleRandR();
    a.z = ParticleRandR();
    VecNormalize(&a);
    return a;
}

// The frame of "DASysParticles", or null when the DA or the frame is missing.
QDAFrame* ParticleFrame(DWORD frame) {
    if (!g_daParticles || !g_daParticles->frames || frame >= g_daParticles->frameCount) return nullptr;
    return &g_daParticles->frames[frame];
}

// Frees every burst in use, so that none stays in use once the lists are emptied.
void FreeLiveBursts() {
    auto& pool = g_procMan.particleSystems;
    if (!pool.objects) return;
    for (int i = 0; i < kParticlePool; ++i)
        if (pool.objects[i].inUse) g_procMan.FreeParticleSystem(static_cast<DWORD>(i));
}

}  // namespace

void ParticleSystemsClear() {
    FreeLiveBursts();
    for (auto& list : g_particleLists)
        for (WORD& entry : list)
            entry = 0;
    for (LONG& n : g_particleCounts)
        n = 0;
}

int PARTICLESYSTEM_Init() {
    ParticleSystemsClear();
    FillParticleTables();
    g_daParticles = LoadSystemResource<QDA>("DASysParticles");
    return g_daParticles ? 1 : 0;
}

int QParticleSystem::Emit(ParticleSpawn* spawn) {
    if (spawn->kind >= static_cast<DWORD>(kParticleKinds) || !kRules[spawn->kind].valid) return 0;
    // A full list can only come of bursts freed without ParticleRemove; refused like a full pool.
    if (g_particleCounts[spawn->kind] >= kParticleListSize) return 0;
    const EmitRule& rule = kRules[spawn->kind];
    kind = spawn->kind;
    origin = spawn->position;
    name[0] = '\0';
    psFlags = 0;
    age = 0;
    spin = 0;
    colour = spawn->colour;
    listSlot = static_cast<DWORD>(g_particleCounts[kind]);
    g_particleLists[kind][listSlot] = spawn->poolIndex;
    g_particleCounts[kind] += 1;

    count = static_cast<DWORD>(CountOf(rule, *spawn));
    life = rule.life;
    frame = rule.frame;
    daFrame = ParticleFrame(frame);
    startRef = start;
    PlaceStarts(*this, rule, *spawn);
    speedRef = SpeedsOf(*this, rule.speedTable);
    dirRef = DirsOf(*this, rule.dirTable);
    if (rule.speedTable == kOwn) MakeOwnFlight(*this);

    if (DrawsSpinSign(kind) && (host::rand() & 1)) psFlags |= PS_SPIN_FORWARD;
    if (Tumbles(kind)) {
        psFlags |= PS_TUMBLE;
        if (kind == 31) {
            axisA = spawn->axisA;
            axisB = spawn->axisB;
        } else {
            axisA = RandomAxis();
            axisB = RandomAxis();
        }
    }
    if (kind == 32) scale = spawn->scale;
    return 1;
}

void QParticleSystem::Update() {
    if (g_procMan.bPaused || !inUse) return;
    D3DVECTOR d;
    VecSub(&d, &origin, &g_cam.vPosition);
    if (VecDot(&d, &d) >= g_viewDistSq) {
        psFlags &= ~PS_VISIBLE;
    } else {
        VecNormalize(&d);
        if (VecDot(&g_cam.vDir, &d) >= kConeCosine)
            psFlags |= PS_VISIBLE;
        else
            psFlags &= ~PS_VISIBLE;
    }
    age += g_frameTime;
    if (age > life) ParticleRemove(this);
}

void ParticleRemove(QParticleSystem* burst) {
    auto& pool = g_procMan.particleSystems;
    const DWORD k = burst->kind;
    if (k < static_cast<DWORD>(kParticleKinds) && g_particleCounts[k] > 0) {
        LONG& n = g_particleCounts[k];
        n -= 1;
        for (LONG j = static_cast<LONG>(burst->listSlot); j >= 0 && j < n && j + 1 < kParticleListSize; ++j) {
            const WORD moved = g_particleLists[k][j + 1];
            g_particleLists[k][j] = moved;
            if (pool.objects && moved < kParticlePool) pool.objects[moved].listSlot -= 1;
        }
    }
    g_procMan.FreeParticleSystem(burst->poolIndex);
}

int QParticleSystem::SaveFields(QSaveFile*) {
    return 0;
}

int QParticleSystem::SaveRaw(host::FILE*) {
    return 1;
}

int QParticleSystem::LoadFields(QSaveFile*) {
    return 0;
}

int QParticleSystem::LoadRaw(host::FILE*) {
    return 1;
}

void QParticleSystem::Release(int) {}
