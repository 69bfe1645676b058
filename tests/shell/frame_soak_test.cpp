// A soak of the frame: hundreds of objects of every pooled kind placed, culled, updated, drawn and
// removed over thousands of frames of fake time, with the camera moving over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "objects/frame.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "tests/shell/game_world.h"
#include "ui/vision_map.h"
#include "units/projectile.h"
#include "world/da_obj.h"
#include "world/debris.h"
#include "world/emitter.h"
#include "world/particle_system.h"

namespace {

float Coord() {
    // Mostly inside the field, now and then beyond its edge.
    return static_cast<float>(host::rand() % 540) - 10.0f;
}

D3DVECTOR Somewhere() {
    return {Coord(), 0, Coord()};
}

// One object of a kind chosen at random, somewhere.
void Spawn() {
    const D3DVECTOR at = Somewhere();
    const BYTE player = static_cast<BYTE>(host::rand() % 5);
    switch (host::rand() % 8) {
        case 0:
            GameWorld::Static(host::rand() & 1 ? fixture::kStaticBox : fixture::kStaticEffects, at);
            break;
        case 1:
            if (QUnit* u = GameWorld::Unit(host::rand() & 1 ? fixture::kUnitBox : fixture::kUnitEffects, player, at)) {
                u->oFlags |= host::rand() % 4 == 0 ? OF_SELECTED : 0;
                u->CreateDocked(0, fixture::kWeaponDock);
            }
            break;
        case 2:
            GameWorld::Building(fixture::kBuildingAnt, player, at);
            break;
        case 3: {
            SpawnInfo s;
            s.defId = fixture::kProjectileLight;
            if (QProjectile* p = g_procMan.CreateProjectile(s)) {
                p->SetPosition(at, 0);
                p->oFlags |= OF_LIGHT_SPOT;
            }
            break;
        }
        case 4: {
            DASpawn d;
            d.flags = DASPAWN_PLACE;
            d.defId = fixture::kUnitElectricity;
            d.position = at;
            g_procMan.CreateDA(d);
            break;
        }
        case 5: {
            DebrisSpawn d;
            d.position = at;
            g_procMan.CreateDebris(&d);
            break;
        }
        case 6: {
            EmitterSpawn e;
            e.kind = static_cast<DWORD>(1 + host::rand() % 6);
            e.start = e.end = at;
            g_procMan.CreateEmitter(&e);
            break;
        }
        default: {
            ParticleSpawn p;
            p.kind = static_cast<DWORD>(1 + host::rand() % 52);
            p.position = at;
            g_procMan.CreateParticleSystem(&p);
            break;
        }
    }
}

// Pushes a random unit somewhere (off the field now and then) and damages another.
void Disturb() {
    auto& units = g_procMan.units;
    if (units.count == 0) return;
    QUnit* u = g_procMan.GetUnit(g_procMan.GetUnitIndex(host::rand() % units.count));
    u->SetPosition(Somewhere(), 1);
    QUnit* v = g_procMan.GetUnit(g_procMan.GetUnitIndex(host::rand() % units.count));
    v->target = u;
    if (host::rand() % 3 == 0) v->hitpoints -= 30;
}

}  // namespace

TEST(FrameSoak, HundredsOfObjectsLiveThroughThousandsOfFrames) {
    GameWorld w(DisplayOptions{160, 120, 16, true, true});
    ASSERT_TRUE(w.ok);
    g_bTitleMode = 0;
    g_sysInfo.settings.LightMapsOn = 1;
    g_sysInfo.settings.ShadowsOn = 1;
    g_sysInfo.settings.UnitLineOfSight = 1;
    w.FlatGround(0.0f);
    std::fill(g_visionMap, g_visionMap + kVisionMapSize * kVisionMapSize, 1);
    host::srand(7);
    for (int i = 0; i < 600; ++i) Spawn();
    int most = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        const float t = static_cast<float>(frame) * 0.01f;
        g_cam.vPosition = {256.0f + 200.0f * std::sin(t), 20.0f, 256.0f + 200.0f * std::cos(t)};
        // Down onto the objects every other frame, else over them toward the sky.
        g_cam.vDir = {-std::sin(t), frame % 2 == 0 ? -0.3f : 0.8f, -std::cos(t)};
        VecNormalize(&g_cam.vDir);
        g_cam.vUp = {0, 1, 0};
        VecCross(&g_cam.vRight, &g_cam.vUp, &g_cam.vDir);
        VecNormalize(&g_cam.vRight);
        VecCross(&g_cam.vUp, &g_cam.vDir, &g_cam.vRight);
        if (frame % 4 == 0) Spawn();
        if (frame % 3 == 0) Disturb();
        if (frame % 50 == 0) host::ClearTrace();
        GameWorld::Frame(1.0 / 32);
        const int alive = g_procMan.statics.count + g_procMan.units.count + g_procMan.buildings.count +
                          g_procMan.projectiles.count + g_procMan.daObjs.count;
        most = std::max(most, alive);
    }
    EXPECT_GT(most, 300);
    // The field keeps only what lies inside it.
    for (int i = 0; i < g_procMan.units.count; ++i) {
        const QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
        if (u.owner || (u.oFlags & OF_INACTIVE)) continue;
        EXPECT_TRUE(u.vPos.x >= 5.0f && u.vPos.x <= 507.0f && u.vPos.z >= 5.0f && u.vPos.z <= 507.0f);
    }
}
