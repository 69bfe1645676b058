// The world of the particle tests: the terrain tests' device and texture loading, the fixture
// archive (with its "DASysParticles" and perhaps a terrain), the pools and PARTICLESYSTEM_Init,
// and a camera at the origin looking along +z with the view distance 160.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "host/crt.h"
#include "host/d3d_recorder.h"
#include "objects/frame.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "tests/fixtures/game_archive.h"
#include "tests/world/terrain_world.h"
#include "world/da.h"
#include "world/particle_system.h"

// Water at height 2 over (0, 0) to (32, 64), plain ground at 0 over (32, 0) to (64, 64).
inline TerrainSource WaterBesideGround() {
    TerrainSource t;
    AddFlatGround(t, "WATER", 0, 0, 32, 64, 2, 0x06);
    AddFlatGround(t, "land", 32, 0, 64, 64, 0, 0x0B);
    return t;
}

struct ParticleWorld : TerrainWorld {
    // The fixture archive of the options; with `terrain`, its entry loaded as g_pTerrain. The
    // device's target is size x size.
    explicit ParticleWorld(const FixtureOptions& o = {}, const TerrainSource* terrain = nullptr, int size = 4)
        : TerrainWorld(size, size) {
        g_curTexture0 = nullptr;
        const KdfWriter archive = FixtureArchive(o);
        if (terrain) {
            g_pTerrain = Load(*terrain, archive);
            opened = g_pTerrain != nullptr;
        } else {
            opened = Open(archive);
        }
        initResult = opened ? PARTICLESYSTEM_Init() : -1;
        ok = opened && initResult == 1;
        LookFrom({0, 0, 0}, {0, 0, 1});
        g_viewDistSq = 25600.0f;
        g_frameTime = 0.0f;
        g_procMan.bPaused = 0;
    }
    ~ParticleWorld() {
        ParticleSystemsClear();  // every burst freed and unlisted before the pools go
        g_daParticles = nullptr;
        g_curTexture0 = nullptr;
    }

    // The camera at `eye` looking along `forward` (a unit vector, not straight up or down), with
    // the billboard matrix of its axes.
    static void LookFrom(const D3DVECTOR& eye, const D3DVECTOR& forward) {
        g_cam.vPosition = eye;
        g_cam.vDir = forward;
        D3DVECTOR up = {0, 1, 0}, right;
        VecCross(&right, &up, &forward);
        VecNormalize(&right);
        VecCross(&up, &forward, &right);
        g_cam.vRight = right;
        g_cam.vUp = up;
        UpdateCameraView();
    }

    // A burst started through the pool, or null.
    static QParticleSystem* Start(DWORD kind, const D3DVECTOR& at, float scale = 1.0f, DWORD objFlags = 0,
                                  DWORD colour = 0xFF808080) {
        ParticleSpawn s;
        s.kind = kind;
        s.position = at;
        s.scale = scale;
        s.objFlags = objFlags;
        s.colour = colour;
        s.axisA = {1, 0, 0};
        s.axisB = {0, 1, 0};
        return g_procMan.CreateParticleSystem(&s);
    }

    // The pool indices listed under a kind.
    static std::vector<int> Listed(DWORD kind) {
        return std::vector<int>(g_particleLists[kind], g_particleLists[kind] + g_particleCounts[kind]);
    }

    // Draws every burst inside a scene of the device.
    void RenderAll() {
        device.dev->BeginScene();
        ParticlesRenderAll();
        device.dev->EndScene();
    }

    bool ok = false;
    bool opened = false;
    int initResult = 0;
};
