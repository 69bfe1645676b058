// Particle systems: short bursts of small textured quads, each one object of the particle pool
// of g_procMan, started from a ParticleSpawn record that names the burst's kind (1 to 52).
//
// The kind decides everything: how many quads, how long the burst lives, where the quads start,
// how fast and where each one flies, the frame of "DASysParticles" it shows, and how it spins,
// grows and changes colour. Offsets, speeds and directions come from random tables filled once
// by PARTICLESYSTEM_Init; a burst keeps only its start points and references to the tables.
// Live bursts are listed per kind in starting order, so that they are drawn kind by kind with
// one texture change per kind. Bursts are never saved.
#pragma once

#include "host/api.h"
#include "objects/object.h"

class QDA;
struct QDAFrame;

struct ParticleSpawn {
    D3DVECTOR position = {};  // the origin of the burst
    DWORD kind = 0;
    DWORD word = 0;
    float scale = 0;     // the spread of the kinds that scale their start table
    DWORD objFlags = 0;  // the starter's oFlags; 0x8000000 starts the far count
    DWORD colour = 0;    // ARGB, kinds 31, 32 and 45
    D3DVECTOR axisA = {};
    D3DVECTOR axisB = {};
    WORD poolIndex = 0;  // filled in by QProcMan::CreateParticleSystem
};

constexpr int kParticleKinds = 53;        // kinds 0 to 52; kind 0 has no rule
constexpr int kParticleListSize = 1025;   // entries of one kind's list
constexpr int kParticleQuads = 100;       // quads of a burst at most, entries of a table
constexpr int kParticleRingQuads = 25;    // the tables of kind 19
constexpr DWORD kParticleFarFlag = 0x8000000;  // in the spawn's objFlags: start the far count

// Bits of psFlags.
constexpr DWORD PS_VISIBLE = 0x1;       // drawn this frame
constexpr DWORD PS_SPIN_FORWARD = 0x2;  // the spin grows (else it shrinks)
constexpr DWORD PS_TUMBLE = 0x4;        // the quads turn about their own axes, not facing the camera

class QParticleSystem : public QObject {
public:
    // Nothing is saved or loaded: the field writers answer 0 (no error), the raw ones 1.
    int SaveFields(QSaveFile* save) override;
    int SaveRaw(host::FILE* f) override;
    int LoadFields(QSaveFile* save) override;
    int LoadRaw(host::FILE* f) override;
    // Does nothing: a burst leaves only through ParticleRemove.
    void Release(int killed) override;

    // Starts the burst of the record (whose poolIndex names this slot) and lists it under its
    // kind; 1, or 0 for a kind without a rule (0, 6, 26, above 52), which changes nothing.
    int Emit(ParticleSpawn* spawn);
    // Per frame, unless the world is paused: visible when the origin lies within the view
    // distance and the 0.6 cone of the camera; aged by the frame time, removed past its life.
    void Update();

    QDAFrame* daFrame = nullptr;  // the frame drawn, null when "DASysParticles" lacks it
    DWORD psFlags = 0;
    float spin = 0;  // degrees
    D3DVECTOR start[kParticleQuads] = {};
    float ownSpeed[kParticleQuads] = {};
    D3DVECTOR ownDir[kParticleQuads] = {};
    DWORD count = 0;
    DWORD kind = 0;
    D3DVECTOR origin = {};
    float life = 0;
    float age = 0;
    const float* speedRef = nullptr;  // quad i flies at speedRef[i] along dirRef[i]
    const D3DVECTOR* startRef = nullptr;
    const D3DVECTOR* dirRef = nullptr;
    DWORD colour = 0;  // the starter's ARGB colour
    D3DVECTOR axisA = {};
    D3DVECTOR axisB = {};
    DWORD listSlot = 0;  // the burst's position in its kind's list
    float scale = 0;     // kept by kind 32 only
    DWORD frame = 0;     // the number of daFrame in "DASysParticles"
};

// The live bursts of each kind as pool indices, in starting order (list 0 stays empty).
extern WORD g_particleLists[kParticleKinds][kParticleListSize];
extern LONG g_particleCounts[kParticleKinds];

// The particles' system DA, "DASysParticles": its frames are the particle sprites (the building
// beacon draws frame 7). Loaded by PARTICLESYSTEM_Init.
extern QDA* g_daParticles;

// The random tables that the kinds start and fly from; the number of a table is its index
// (start[1] is table P1). P15, V13 and D13 belong to kind 19 and use 25 entries; kind 24 has
// its single values.
struct ParticleTables {
    D3DVECTOR start[26][kParticleQuads];
    float speed[21][kParticleQuads];
    D3DVECTOR dir[21][kParticleQuads];
    D3DVECTOR singleStart;
    float singleSpeed;
    D3DVECTOR singleDir;
};
extern ParticleTables g_particleTables;

// The generator's numbers as the tables and Emit take them, each from a fresh rand(): u in
// [0, 1] (rand() times 1/32767 in single precision) and r = 2u - 1 in [-1, 1].
float ParticleRandU();
float ParticleRandR();

// Fills every table from the run-time's generator, in a fixed order: for each entry i of the
// 100-entry tables P1 to P25, V1 to V20 and D1 to D20 (less P15, V13 and D13) in turn, then P15,
// V13 and D13, then kind 24's values.
void FillParticleTables();

// Frees every burst in use (when the pool exists), then empties the kind lists and counts.
void ParticleSystemsClear();
// ParticleSystemsClear, then fills the tables and loads "DASysParticles" into g_daParticles; 1,
// or 0 when the archive lacks it.
int PARTICLESYSTEM_Init();
// Takes the burst out of its kind's list (those behind it move up) and frees its pool slot.
void ParticleRemove(QParticleSystem* burst);
// Draws every visible burst, kind by kind, each kind's bursts in starting order.
void ParticlesRenderAll();
// Draws the quads of one burst, and their mirror images on water.
void ParticleRender(QParticleSystem* burst);

// How a burst looks at t = age / life: the colour (alpha 255), whether its quads are resized,
// the size, and the spin in degrees per second (0 for none; its sign comes from psFlags).
struct ParticleLook {
    D3DCOLOR colour = 0xFF000000;
    bool scaled = false;
    float size = 1.0f;
    float spinRate = 0;
};
ParticleLook ParticleLookOf(const QParticleSystem& burst, float t);
