// Particle systems: short bursts of small textured quads, each one object of the particle pool
// of g_procMan, started from a ParticleSpawn record that names the burst's kind (1 to 52).
#pragma once

#include "host/api.h"
#include "objects/object.h"

class QDA;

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

class QParticleSystem : public QObject {
public:
    // Starts the burst of the record; 1 when it started.
    int Emit(ParticleSpawn* spawn);
    // Moves the burst on by the frame time; this form keeps it as it is (in use).
    void Update();

    DWORD kind = 0;
    D3DVECTOR origin = {};
};

// The particles' system DA, "DASysParticles": its frames are the particle sprites (the building
// beacon draws frame 7). Loaded by PARTICLESYSTEM_Init.
extern QDA* g_daParticles;

// Loads the particles' system DA into g_daParticles; 1, or 0 when it is missing.
int PARTICLESYSTEM_Init();
// Draws every burst of the particle pool.
void ParticlesRenderAll();
