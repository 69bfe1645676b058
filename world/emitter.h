// Effect emitters: timed effects in the world, each one object of the emitter pool of g_procMan.
// All of them share the emitter definition of g_procMan, so their handles carry kind 30.
//
//   1 a particle stream of 60 s (a spell's); it only runs out
//   2 a wave that runs along the ground from start to end, leaving bursts and damage behind
//   3 a force-field wall 2 units high between two buildings, until its building frees it
//   4 a skull that wanders over the ground for 60 s, damages around itself and spawns two more
//   5 a burst of 20 chained lightning bolts with thunder and light, 0.5 s
//   6 a shrinking, turning pillar of light that reveals the map around its point, 5 s
//
// Emitters are never saved. Every one but a wall frees its own slot when its life runs out.
#pragma once

#include "host/api.h"
#include "objects/object.h"

class QDA;
struct QDAFrame;
class QGameObj;

struct EmitterSpawn {
    D3DVECTOR start = {};
    D3DVECTOR end = {};
    DWORD kind = 0;  // 1 to 6
    QObject* attached = nullptr;
    QGameObj* source = nullptr;
    QGameObj* linkA = nullptr;
    QGameObj* linkB = nullptr;
    DWORD generation = 0;
};

// emFlags.
constexpr DWORD EMF_WALL_WAITING = 0x1;     // the wall waits for a clear line
constexpr DWORD EMF_SKULL_SPAWNED = 0x2;    // the skull has made its two children
constexpr DWORD EMF_WALL_PHASE = 0x4;       // the wall's animation phase

constexpr int kEmitterBolts = 20;
constexpr int kBoltVertexCount = 8;
constexpr DWORD kMaxSkullGeneration = 6;  // a skull of this generation or more is refused

class QEmitter : public QObject {
public:
    ~QEmitter() override;

    // Sets the emitter up from the record with the shared definition; 1, or 0 when refused. The
    // slot's former wall vertices are freed first, whatever kind this one is.
    int Init(EmitterSpawn* spawn, QResource* def);
    // Runs the emitter for the frame; nothing while the world is paused.
    void Update();
    // Draws a wall, a burst or a pillar (the other kinds show nothing of their own).
    void Render();
    // The pillar's half width at its foot: life x 2.5, at least 0.1.
    float PillarSize() const { return life * 2.5f < 0.1f ? 0.1f : life * 2.5f; }

    DWORD kind = 0;
    DWORD emFlags = 0;
    float life = 0;       // seconds left
    float lifeStart = 0;  // the burst's first life
    float timerA = 0;
    float timerB = 0;
    QDAFrame* wallFrame = nullptr;  // the frame of "DASysFF" the wall shows
    D3DVECTOR start = {};           // the wave's tail, the burst's foot
    D3DVECTOR front = {};           // the wave's front
    D3DVECTOR goal = {};            // the wave's end, the pillar's point
    D3DVECTOR point = {};           // the skull, the burst
    D3DVECTOR direction = {};       // the skull's
    QObject* attached = nullptr;
    QGameObj* source = nullptr;
    DWORD player = 4;  // the source's player, 4 without one
    DWORD generation = 0;
    QGameObj* linkA = nullptr;
    QGameObj* linkB = nullptr;
    DWORD wallVertexCount = 0;
    D3DLVERTEX* wallVertices = nullptr;  // owned
    D3DLVERTEX bolts[kEmitterBolts][kBoltVertexCount] = {};

private:
    void Free();
    void FreeWall();
    int InitWall(EmitterSpawn* spawn);
    int InitSkull();
    void InitBurst();
    void NewDirection();
    void UpdateWave();
    void UpdateWall();
    void UpdateSkull();
    void UpdateBurst();
    void UpdatePillar();
    // A burst of the kind at the point (scale as given, nothing else set) and the emitters' damage.
    void Strike(const D3DVECTOR& at, DWORD particleKind, float scale);
    void RenderWall();
    void RenderBurst();
    void RenderPillar();
};

// "DASysFF", looked up again by every wall; and the frames of "DASysIODSkull", looked up by the
// first skull and kept for the run.
extern QDA* g_daForceField;
extern QDAFrame* g_skullFrames;
