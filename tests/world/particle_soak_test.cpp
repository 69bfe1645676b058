// Bursts of random kinds over a few thousand frames: started until the pool is full, then aged,
// drawn (with their mirror images over water) and removed, the kind lists right after every frame.
#include <string>

#include "tests/world/particle_render.h"

namespace {

// Each kind's count against the bursts of that kind in use, and each listed burst's place.
std::string ListProblems() {
    const auto& pool = g_procMan.particleSystems;
    LONG inUse[kParticleKinds] = {};
    for (int i = 0; i < kParticlePool; ++i)
        if (pool.objects[i].inUse) inUse[pool.objects[i].kind] += 1;
    std::string out;
    for (int k = 0; k < kParticleKinds; ++k) {
        if (inUse[k] != g_particleCounts[k]) out += "kind " + std::to_string(k) + " count; ";
        for (LONG i = 0; i < g_particleCounts[k]; ++i) {
            const QParticleSystem& p = pool.objects[g_particleLists[k][i]];
            if (!p.inUse || p.kind != static_cast<DWORD>(k) || p.listSlot != static_cast<DWORD>(i))
                out += "kind " + std::to_string(k) + " entry " + std::to_string(i) + "; ";
        }
    }
    return out;
}

float Rand(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

}  // namespace

TEST(ParticleSoak, RandomBurstsFillThePoolAgeAndLeaveWithTheListsRight) {
    const TerrainSource terrain = WaterBesideGround();
    ParticleWorld w({}, &terrain);
    ASSERT_TRUE(w.ok);
    host::srand(2024);
    ParticleWorld::LookFrom({32, 8, -60}, {0, 0, 1});
    auto& pool = g_procMan.particleSystems;
    bool filling = true;
    int fills = 0, refusedWhenFull = 0;
    size_t draws = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        if (filling) {
            for (int n = 0; n < 60; ++n) {
                const LONG before = pool.count;
                const DWORD kind = static_cast<DWORD>(host::rand() % 54);  // with the kinds without a rule
                // Most far and wide (the draws stay few), some over the water in view.
                const bool near = host::rand() % 16 == 0;
                const D3DVECTOR at = near ? D3DVECTOR{Rand(0, 32), Rand(0, 10), Rand(0, 64)}
                                          : D3DVECTOR{Rand(-200, 700), Rand(0, 10), Rand(-200, 700)};
                const DWORD flags = host::rand() % 4 == 0 ? kParticleFarFlag : 0;
                QParticleSystem* p = ParticleWorld::Start(kind, at, Rand(0, 3), flags, 0xFF000000u | host::rand());
                const bool ruled = kind >= 1 && kind <= 52 && kind != 6 && kind != 26;
                if (before == kParticlePool) {
                    ASSERT_EQ(p, nullptr);  // a full pool: the starter goes on without it
                    ASSERT_EQ(pool.count, kParticlePool);
                    ++refusedWhenFull;
                } else {
                    ASSERT_EQ(p != nullptr, ruled) << kind;
                }
            }
            if (pool.count == kParticlePool) {
                filling = false;
                ++fills;
            }
        } else if (pool.count == 0) {
            filling = true;
        }
        g_frameTime = host::rand() % 8 == 0 ? 0.25f : 0.05f;
        for (int i = 0; i < pool.count; ++i) {  // the frame's pool walk
            QParticleSystem* p = &pool.objects[pool.active[i]];
            p->Update();
            if (!p->inUse) --i;
        }
        if (frame % 50 == 0) {  // now and then, what reached the device
            host::D3DRecorder rec;
            w.RenderAll();
            draws += rec.Draws().size();
        } else {
            w.RenderAll();
        }
        ASSERT_EQ(ListProblems(), "") << "after frame " << frame;
    }
    EXPECT_GE(fills, 5);
    EXPECT_GT(refusedWhenFull, 0);
    EXPECT_GT(draws, 0u);
}
