#include "world/particle_system.h"

#include "objects/archive.h"
#include "world/da.h"

QDA* g_daParticles;

int PARTICLESYSTEM_Init() {
    Trace("PARTICLESYSTEM_Init()");
    g_daParticles = LoadSystemResource<QDA>("DASysParticles");
    return g_daParticles ? 1 : 0;
}

void ParticlesRenderAll() {}

void QParticleSystem::Update() {}

int QParticleSystem::Emit(ParticleSpawn* spawn) {
    name[0] = '\0';
    kind = spawn->kind;
    origin = spawn->position;
    return 1;
}
