// The world of the terrain view's tests: the data builder's terrain scene (the game's display,
// view set-up and frame steps) on a small screen, with terrains that the writer library built,
// and helpers to read what the call recorder saw.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/d3d_recorder.h"
#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "tools/mrxdata/terrain_scene.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/kdf_writer.h"
#include "tools/writers/terrain_writer.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

struct ViewWorld {
    host::testkit::Harness h;
    std::unique_ptr<TerrainScene> scene;

    explicit ViewWorld(TerrainSceneOptions options = SmallScreen()) : scene(std::make_unique<TerrainScene>(options)) {
        EXPECT_TRUE(scene->Ready());
    }
    ~ViewWorld() { scene.reset(); }

    static TerrainSceneOptions SmallScreen() {
        TerrainSceneOptions o;
        o.width = 64;
        o.height = 48;
        return o;
    }

    // Writes the archive with the entry as "TERRTest" (id 10) beside what it holds and loads it
    // through the scene; the terrain, or null.
    QTerrain* Load(const TerrainSource& t, KdfWriter archive = KdfWriter()) {
        archive.Add(10, KIND_TERRAIN, "TERRTest", "", TerrainRecord(t));
        std::string why;
        if (!archive.Write("view") || !scene->Load("view", "TERRTest", &why)) {
            ADD_FAILURE() << why;
            return nullptr;
        }
        return scene->Terrain();
    }
};

// The camera placed and the view rebuilt for it, as a frame's camera step and terrain update do.
inline void LookAndRebuild(const D3DVECTOR& at, const D3DVECTOR& forward) {
    TerrainScene::PlaceCamera(at, forward);
    FrameCameraStep();
    g_frameTime = 0;
    g_bViewChanged = 1;
    g_terrainView.Update();
}

// The frames of a DA: one of `size` pixels a side per colour.
inline ByteWriter ColourDA(std::vector<Rgb> colours, int32_t alphaMode = 0, int size = 4) {
    DASource da;
    da.texFormat = alphaMode;
    for (Rgb c : colours)
        da.frames.push_back(SolidFrame(1, 1, size, size, c));
    return DARecord(da);
}

// The three DAs of the projectile initialisation, the light spots' textures among them.
inline void AddSpotDAs(KdfWriter& k, int spotFrames = 2) {
    k.Add(1, KIND_DA, "DASysElectricityTex", "", ColourDA({{10, 20, 30}}));
    std::vector<Rgb> spot = {{255, 255, 255}, {0, 255, 0}};
    spot.resize(static_cast<size_t>(spotFrames));
    k.Add(2, KIND_DA, "DASysSpotLight", "", ColourDA(spot));
    k.Add(3, KIND_DA, "DASysBloodPool", "", ColourDA({{200, 0, 0}}));
}

// The last value a call of the kind set for the state before the call at `until` (or `fallback`).
inline DWORD ValueBefore(const host::D3DRecorder& rec, size_t until, host::D3DCall call, DWORD state,
                         DWORD fallback = 0xFFFFFFFFu, DWORD stage = 0) {
    DWORD v = fallback;
    const auto& calls = rec.Calls();
    for (size_t i = 0; i < until && i < calls.size(); ++i)
        if (calls[i].call == call && calls[i].state == state &&
            (call != host::D3DCall::SetTextureStageState || calls[i].stage == stage))
            v = calls[i].value;
    return v;
}

// The index in Calls() of each draw.
inline std::vector<size_t> DrawCalls(const host::D3DRecorder& rec) {
    std::vector<size_t> out;
    for (size_t i = 0; i < rec.Calls().size(); ++i)
        if (rec.Calls()[i].call == host::D3DCall::Draw) out.push_back(i);
    return out;
}

// The viewport made current last before the call at `until`.
inline const void* ViewportBefore(const host::D3DRecorder& rec, size_t until) {
    const void* v = nullptr;
    for (size_t i = 0; i < until && i < rec.Calls().size(); ++i)
        if (rec.Calls()[i].call == host::D3DCall::SetCurrentViewport) v = rec.Calls()[i].object;
    return v;
}
