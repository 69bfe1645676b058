#include "world/particle_system.h"

QDA* g_daParticles;

int QParticleSystem::Emit(ParticleSpawn* spawn) {
    name[0] = '\0';
    kind = spawn->kind;
    origin = spawn->position;
    return 1;
}
