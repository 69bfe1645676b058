/*
 * Scatters points about a centre and asks g_procMan for one particle system per call.
 */
#include "world/burst.h"

#include "objects/proc_man.h"
#include "world/particle_system.h"

namespace {

// A rand() of 0 gives -1 and 32767 gives 1, so a spread of 5 moves an axis by up to 5 either way.
float RandSpread() {
    return 2.0f * (static_cast<float>(host::rand()) / 32767.0f) - 1.0f;
}

}  // namespace

D3DVECTOR ScatteredPoint(const D3DVECTOR& at, float spread) {
    D3DVECTOR p = at;
    p.x += RandSpread() * spread;
    p.y += RandSpread() * spread;
    p.z += RandSpread() * spread;
    return p;
}

void SpawnParticles(const D3DVECTOR& at, DWORD kind, float scale, DWORD objFlags) {
    ParticleSpawn s;
    s.position = at;
    s.kind = kind;
    s.scale = scale;
    s.objFlags = objFlags;
    g_procMan.CreateParticleSystem(&s);
}
