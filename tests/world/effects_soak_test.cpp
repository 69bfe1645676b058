// Many effects at once: explosions, shattered models and emitters of every kind, started at random
// over a few thousand frames of fake time, fill their pools and drain again; drawn now and then.
// The sanitizers watch for faults and leaks (a wall's vertices included).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "objects/game_obj.h"
#include "tests/world/effects_world.h"
#include "units/building.h"
#include "units/unit.h"
#include "world/da_obj.h"
#include "world/debris.h"
#include "world/emitter.h"
#include "world/explosion.h"
#include "world/particle_system.h"

using namespace effects;

namespace {

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

D3DVECTOR Anywhere() {
    return {RandIn(2, 62), RandIn(0, 3), RandIn(2, 62)};
}

void StartExplosion() {
    const D3DVECTOR at = Anywhere();
    if (QExplosion* x = EffectsWorld::Explosion(kExplosionType, at)) x->Start(at, nullptr);
}

void Shatter() {
    const bool unit = host::rand() % 2 == 0;
    QGameObj* o = EffectsWorld::Placed(unit ? KIND_UNIT : KIND_BUILDING, unit ? kWreckUnit : kWreckBuilding,
                                       {RandIn(4, 60), RandIn(0, 4), RandIn(4, 60)});
    if (!o) return;
    o->recentDamage = host::rand() % 200;
    const D3DVECTOR none{0, 0, 0};
    ShatterObject(o, &none, 0);
    if (unit)
        g_procMan.FreeUnit(o->poolIndex);
    else
        g_procMan.FreeBuilding(o->poolIndex);
}

void StartEmitter(std::vector<QEmitter*>& walls) {
    EmitterSpawn e;
    e.kind = static_cast<DWORD>(1 + host::rand() % 6);
    e.start = Anywhere();
    e.end = Anywhere();
    e.generation = static_cast<DWORD>(host::rand() % 7);
    if (e.kind == 3) {
        e.linkA = EffectsWorld::Building(Anywhere());
        e.linkB = EffectsWorld::Building(Anywhere());
    }
    QEmitter* made = g_procMan.CreateEmitter(&e);
    if (made && made->kind == 3) walls.push_back(made);
}

// The frame's object pass for the effects' pools.
void Frame() {
    EffectsWorld::UpdatePool(g_procMan.explosions, 1.0f / 64);
    EffectsWorld::UpdatePool(g_procMan.daObjs, 1.0f / 64);
    EffectsWorld::UpdatePool(g_procMan.debris, 1.0f / 64);
    EffectsWorld::UpdatePool(g_procMan.emitters, 1.0f / 64);
    EffectsWorld::UpdatePool(g_procMan.particleSystems, 1.0f / 64);
}

template <typename T, int N>
void DrawAll(QPool<T, N>& pool) {
    for (LONG i = 0; i < pool.count; ++i)
        pool.objects[pool.active[i]].Render();
}

}  // namespace

// 12.5 s of new effects, then 73.4 s more: longer than a skull born last and its descendants live.
constexpr int kBusyFrames = 800;
constexpr int kFrames = 5500;

TEST(EffectsSoak, ThePoolsFillAndDrainWithoutAFault) {
    EffectsWorld w;
    ASSERT_TRUE(w.ok);
    host::srand(4711);
    std::vector<QEmitter*> walls;
    int most[3] = {0, 0, 0};
    for (int frame = 0; frame < kFrames; ++frame) {
        // A busy start, then a quiet time in which the pools drain.
        const int starts = frame < kBusyFrames ? 1 + host::rand() % 3 : 0;
        for (int i = 0; i < starts; ++i) {
            switch (host::rand() % 3) {
                case 0: StartExplosion(); break;
                case 1: Shatter(); break;
                default: StartEmitter(walls); break;
            }
        }
        // A battle of wrecks for a while: the debris pool runs full.
        if (frame >= 200 && frame < 300)
            for (int i = 0; i < 4; ++i)
                Shatter();
        // The walls' buildings free them now and then.
        if (!walls.empty() && host::rand() % 50 == 0) {
            g_procMan.FreeEmitter(walls.back()->poolIndex);
            walls.pop_back();
        }
        most[0] = std::max(most[0], static_cast<int>(g_procMan.explosions.count));
        most[1] = std::max(most[1], static_cast<int>(g_procMan.debris.count));
        most[2] = std::max(most[2], static_cast<int>(g_procMan.emitters.count));
        Frame();
        if (frame % 97 == 0) {
            g_pD3DDevice->BeginScene();
            DrawAll(g_procMan.explosions);
            DrawAll(g_procMan.debris);
            DrawAll(g_procMan.emitters);
            g_pD3DDevice->EndScene();
        }
        ASSERT_LE(g_procMan.debris.count, kDebrisPool);
        ASSERT_LE(g_procMan.emitters.count, kEmitterPool);
    }
    EXPECT_GT(most[0], 10);
    EXPECT_EQ(most[1], kDebrisPool);  // the debris pool filled up
    EXPECT_GT(most[2], 20);
    // After the quiet time only the walls are left.
    EXPECT_EQ(g_procMan.explosions.count, 0);
    EXPECT_EQ(g_procMan.debris.count, 0);
    for (LONG i = 0; i < g_procMan.emitters.count; ++i)
        EXPECT_EQ(g_procMan.emitters.objects[g_procMan.emitters.active[i]].kind, 3u);
    EXPECT_EQ(static_cast<size_t>(g_procMan.emitters.count), walls.size());
}
