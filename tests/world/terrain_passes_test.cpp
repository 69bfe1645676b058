// The terrain view's passes as the device's call recorder sees them, and the ground point under
// a screen point.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "objects/mesh.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/startup.h"
#include "units/projectile_draw.h"
#include "tests/world/terrain_view_world.h"
#include "world/da.h"
#include "world/light_spot.h"

using host::D3DCall;
using host::D3DDrawRecord;
using host::D3DRecorder;

namespace {

// Sky, moon, land, water, lava and a fog layer above the camera, every one with a texture; the
// water, the lava and the fog layer with an alpha of their own.
TerrainSource Surfaces(bool withSky = true) {
    // With the sky the meshes are 0 sky, 1 moon, 2 land, 3 water, 4 lava, 5 fog layer, and each
    // uses the texture of its own number. Without the sky every mesh number drops by one while the
    // texture numbers stay, so tests that index meshes directly need the sky.
    TerrainSource t;
    // Each texture is a flat grey of its own, from 0x20 for the first to 0xC0 for the sixth, with
    // 4 x 4 x 3 = 48 bytes.
    for (int i = 0; i < 6; ++i)
        t.textures.push_back({4, 4, std::string(48, static_cast<char>(0x20 + 0x20 * i))});
    auto add = [&t](TerrainMeshSource m, uint16_t texture, float alpha, uint32_t cls, uint32_t bump = 0) {
        m.texture = texture;
        m.alpha = alpha;
        AddTerrainMesh(t, m, cls, bump);
    };
    if (withSky) add(FlatGroundMesh("sky", 0, 0, 64, 64, 30, 16, true), 0, 0, 0, 4);
    add(UprightQuadMesh("moon", {32, 15, 60}, 8, 0, -1), 1, 0, 0);
    add(FlatGroundMesh("land", 0, 0, 64, 64, 0, 8), 2, 0, 0x0B);
    add(FlatGroundMesh("water", 16, 16, 32, 32, 1, 8), 3, 0.5f, 0x06, 4);
    add(FlatGroundMesh("lava", 40, 16, 56, 32, 0.5f, 8), 4, 0.5f, 0);
    add(FlatGroundMesh("foglayer", 0, 0, 64, 64, 20, 16, true), 5, 0.5f, 0);
    return t;
}

// Id 4 is the bump that the sky and the water name; id 5 is the ground texture, used only by a
// test that sets groundDA to 5. The remaining records serve the light spots.
KdfWriter Archive() {
    KdfWriter k;
    AddSpotDAs(k);
    k.Add(4, KIND_DA, "DABump", "", ColourDA({{90, 90, 90}}));
    k.Add(5, KIND_DA, "DAGround", "", ColourDA({{200, 200, 200}}));
    return k;
}

// Entry i of the list belongs to draw i of the recorder. The index lets a test ask which value a
// state had just before that draw, for states that the draw record itself does not carry.
struct Pass {
    D3DRecorder rec;
    std::vector<size_t> at;  // the call index of each draw
};

void RunPass(int pass, Pass* p) {
    g_terrainView.Render(pass);
    p->at = DrawCalls(p->rec);
}

// Names are stored in capitals, so callers must ask in capitals. An unknown name gives null, which
// would equal the texture of an untextured draw.
IDirect3DTexture2* MeshTexture(const QTerrain& t, const char* name) {
    for (LONG i = 0; i < t.meshCount; ++i)
        if (std::string(t.meshes[i]->name) == name) return t.meshes[i]->ppStageTex[0];
    return nullptr;
}

// Direct3D takes the float light states as a DWORD holding the same bits, not as a converted
// number: 60.0f is passed as 0x42700000.
DWORD Bits(float v) {
    return std::bit_cast<DWORD>(v);
}

}  // namespace

TEST(TerrainPasses, TheFirstPassDrawsSkyMoonsAndOpaqueGroundTheSecondTheTranslucent) {
    ViewWorld w;
    g_sysInfo.settings.FogOn = 1;
    g_sysInfo.settings.DitherOn = 1;
    QTerrain* t = w.Load(Surfaces(), Archive());
    ASSERT_NE(t, nullptr);
    // The camera stands in front of the terrain and looks along +z, slightly down, so that all six
    // surfaces are in view. The batches are rebuilt for this view and have to exist before a pass
    // is rendered.
    LookAndRebuild({32, 10, -10}, {0, -0.3f, 1});
    // Land, water, lava and the fog layer go through batches; the sky and the moon are drawn from
    // the terrain's slots instead.
    ASSERT_GE(g_nTerrainBatches, 4);
    ASSERT_NE(t->meshes[4]->meshFlags & MESH_OWN_ALPHA, 0u);  // lava with an alpha of its own
    RS_SetDither(1);  // so that the moons must switch it off
    BeginFrameScene();
    Pass zero;
    RunPass(0, &zero);
    const auto& d = zero.rec.Draws();
    // The lava counts as opaque here although it has an alpha of its own; the water and the fog
    // layer wait for the second pass.
    ASSERT_EQ(d.size(), 2u + 2u);  // sky, moon, land and lava
    // The sky: slot 0 in the sky viewport, no depth, no blending, the second fog colour and range.
    const D3DDrawRecord& sky = d[0];
    EXPECT_STREQ(sky.method, "DrawIndexedPrimitive");
    EXPECT_EQ(sky.fvf, kTerrainVertexFvf);
    EXPECT_EQ(sky.vertexCount, t->drawVerts[0].count);
    EXPECT_EQ(sky.indexCount, t->drawVerts[0].triCount * 3);
    EXPECT_EQ(sky.texture[0], MeshTexture(*t, "SKY"));
    EXPECT_EQ(sky.texture[1], nullptr);
    EXPECT_EQ(sky.zEnable, 0u);
    EXPECT_EQ(sky.zWrite, 0u);
    EXPECT_EQ(sky.alphaBlend, 0u);
    EXPECT_EQ(sky.material, 0u);
    EXPECT_EQ(ViewportBefore(zero.rec, zero.at[0]), g_pViewport2);
    EXPECT_EQ(ValueBefore(zero.rec, zero.at[0], D3DCall::SetRenderState, D3DRENDERSTATE_FOGCOLOR), t->fogColour2);
    EXPECT_EQ(ValueBefore(zero.rec, zero.at[0], D3DCall::SetLightState, D3DLIGHTSTATE_FOGSTART), Bits(g_fogStart2));
    EXPECT_EQ(ValueBefore(zero.rec, zero.at[0], D3DCall::SetLightState, D3DLIGHTSTATE_FOGEND), Bits(g_fogEnd2));
    // The sky's fog range must not leak into later draws: by the time the moon is drawn the first
    // range is back.
    EXPECT_EQ(ValueBefore(zero.rec, zero.at[1], D3DCall::SetLightState, D3DLIGHTSTATE_FOGSTART), Bits(g_fogStart));
    EXPECT_EQ(ValueBefore(zero.rec, zero.at[1], D3DCall::SetLightState, D3DLIGHTSTATE_FOGEND), Bits(g_fogEnd));
    // The moon from its own pre-lit arrays: fog off, colour key on, dither off, blending on.
    const D3DDrawRecord& moon = d[1];
    EXPECT_STREQ(moon.method, "DrawIndexedPrimitiveStrided");
    EXPECT_EQ(moon.fvf, D3DFVF_LVERTEX);
    EXPECT_EQ(moon.texture[0], MeshTexture(*t, "MOON"));
    EXPECT_EQ(moon.fog, 0u);
    EXPECT_EQ(moon.colorKey, 1u);
    EXPECT_EQ(moon.alphaBlend, 1u);
    EXPECT_EQ(ValueBefore(zero.rec, zero.at[1], D3DCall::SetRenderState, D3DRENDERSTATE_DITHERENABLE), 0u);
    EXPECT_EQ(moon.Vertex<D3DLVERTEX>(0).color >> 24, 0xFFu);  // the mesh colour, opaque
    // The opaque batches in the main viewport with depth, no culling, the first fog colour.
    for (size_t i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ViewportBefore(zero.rec, zero.at[i]), g_pViewport);
        EXPECT_EQ(d[i].zEnable, 1u);
        EXPECT_EQ(d[i].zWrite, 1u);
        EXPECT_EQ(d[i].alphaBlend, 0u);
        EXPECT_EQ(d[i].cull, static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(d[i].colorKey, 0u);
        EXPECT_EQ(d[i].fog, 1u);
        EXPECT_EQ(d[i].flags, static_cast<DWORD>(D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT));
        EXPECT_EQ(ValueBefore(zero.rec, zero.at[i], D3DCall::SetRenderState, D3DRENDERSTATE_FOGCOLOR), t->fogColour);
    }
    EXPECT_EQ(d[2].texture[0], MeshTexture(*t, "LAND"));
    EXPECT_EQ(d[3].texture[0], MeshTexture(*t, "LAVA"));
    // What the first pass leaves.
    IDirect3DTexture2* stage1 = reinterpret_cast<IDirect3DTexture2*>(1);
    g_pD3DDevice->GetTexture(1, &stage1);
    EXPECT_EQ(stage1, nullptr);
    DWORD v = 0;
    g_pD3DDevice->GetRenderState(D3DRENDERSTATE_CULLMODE, &v);
    // The ground was drawn without culling, so the pass has to restore the usual counter-clockwise
    // mode for whatever is drawn next.
    EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_DITHERENABLE), 1u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_FOGENABLE), 1u);

    // The second pass: the water and the fog layer, without depth writing, blended; no fog on
    // the fog layer.
    Pass one;
    // A second recorder keeps the draws of the two passes apart; the device states simply carry
    // over from the first pass.
    RunPass(1, &one);
    const auto& e = one.rec.Draws();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].texture[0], MeshTexture(*t, "WATER"));
    EXPECT_EQ(e[1].texture[0], MeshTexture(*t, "FOGLAYER"));
    for (const D3DDrawRecord& r : e) {
        EXPECT_EQ(r.zWrite, 0u);
        EXPECT_EQ(r.alphaBlend, 1u);
        EXPECT_EQ(r.cull, static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(r.material, 0u);
    }
    // The fog setting is per batch: it is on for the water, off for the fog layer, and on again
    // once the pass is over.
    EXPECT_EQ(e[0].fog, 1u);
    EXPECT_EQ(e[1].fog, 0u);
    g_pD3DDevice->GetRenderState(D3DRENDERSTATE_CULLMODE, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_FOGENABLE), 1u);
    EndFrameScene();
}

TEST(TerrainPasses, WithoutASkyNoMoonIsDrawnAndWithoutATerrainOnlyTheSpotsGo) {
    ViewWorld w;
    // The moon is still in this terrain; only the sky is missing. That shows the moons depend on a
    // sky being present.
    ASSERT_NE(w.Load(Surfaces(false), Archive()), nullptr);
    LookAndRebuild({32, 10, -10}, {0, -0.3f, 1});
    BeginFrameScene();
    {
        Pass zero;
        RunPass(0, &zero);
        // Of the terrain's draws only the moon uses the strided call, so its method name is enough
        // to recognise it.
        for (const D3DDrawRecord& r : zero.rec.Draws())
            EXPECT_STRNE(r.method, "DrawIndexedPrimitiveStrided");
        EXPECT_EQ(zero.rec.Draws().size(), 2u);  // land and lava
    }
    g_kdf.Reset();  // the terrain is released: the view forgets it
    EXPECT_EQ(g_terrainView.terrain, nullptr);
    const D3DVECTOR at = {1, 1, 1}, colour = {255, 255, 255};
    // A spot is left waiting before the pass. With no terrain nothing is drawn for it, but the
    // list must still be emptied, or the spot would turn up in a later frame.
    LightSpot_Add(&at, &colour, 5, 0, 0, 0);
    // Blending is switched on beforehand so that the final check can tell that the pass turned it
    // off.
    RS_SetAlphaBlend(1);
    Pass zero;
    RunPass(0, &zero);
    EXPECT_TRUE(zero.rec.Draws().empty());
    EXPECT_EQ(g_nLightSpots, 0);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EndFrameScene();
}

TEST(TerrainPasses, MultiTexturingPutsTheGroundBumpsAndSkyBumpIntoStageOne) {
    ViewWorld w;
    // This has to be set before Load, since bumps are loaded only under multi-texturing, and
    // without them the sky would have nothing for stage one.
    g_sysInfo.MultiTex = 1;
    TerrainSource s = Surfaces();
    s.groundDA = 5;
    QTerrain* t = w.Load(s, Archive());
    ASSERT_NE(t, nullptr);
    LookAndRebuild({32, 10, -10}, {0, -0.3f, 1});
    const auto* ground = dynamic_cast<const QDA*>(g_kdf.Slot(5).object);
    ASSERT_NE(ground, nullptr);
    IDirect3DTexture2* groundTexture = ground->frames[0].texture;
    ASSERT_NE(t->skyBump[0], nullptr);
    BeginFrameScene();
    Pass zero;
    RunPass(0, &zero);
    const auto& d = zero.rec.Draws();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].texture[1], t->skyBump[0]);
    EXPECT_NE(d[0].colorOp[1], static_cast<DWORD>(D3DTOP_DISABLE));
    // Land and lava both get the ground texture: it belongs to the terrain as a whole and not to a
    // single mesh.
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(d[i].texture[1], groundTexture);
        EXPECT_NE(d[i].colorOp[1], static_cast<DWORD>(D3DTOP_DISABLE));
    }
    IDirect3DTexture2* stage1 = nullptr;
    g_pD3DDevice->GetTexture(1, &stage1);
    EXPECT_EQ(stage1, nullptr);  // emptied after the ground
    Pass one;
    RunPass(1, &one);
    ASSERT_EQ(one.rec.Draws().size(), 2u);
    // In the second pass stage one comes from the mesh's own bump, here mesh 3, and no longer from
    // the shared ground texture.
    EXPECT_EQ(one.rec.Draws()[0].texture[1], t->BumpOf(3));  // the water's bump
    EXPECT_NE(one.rec.Draws()[0].texture[1], nullptr);
    EXPECT_EQ(one.rec.Draws()[1].texture[1], nullptr);  // the fog layer has none
    EndFrameScene();
    g_sysInfo.MultiTex = 0;

    // Without multi-texturing the one-texture preset comes back only where the two-texture one
    // is in force.
    for (bool twoInForce : {true, false}) {
        // Each round first puts a known preset in force, because the pass decides by the current
        // preset whether it has anything to change.
        SCOPED_TRACE(twoInForce);
        if (twoInForce)
            TSS_TwoTextureModulate();
        else
            TSS_ModulateDiffuseAlpha();
        BeginFrameScene();
        Pass p;
        RunPass(0, &p);
        // The loop below ends at the first draw's call index, which exists only if something was
        // drawn.
        ASSERT_FALSE(p.at.empty());
        int stageCalls = 0;
        // Only calls before the first draw count. With the one-texture preset already in force
        // there must be none; otherwise the pass has to set the stages before the sky is drawn.
        for (size_t i = 0; i < p.at[0]; ++i)
            stageCalls += p.rec.Calls()[i].call == D3DCall::SetTextureStageState;
        EXPECT_EQ(stageCalls > 0, twoInForce);
        EXPECT_EQ(p.rec.Draws()[0].colorOp[1], static_cast<DWORD>(D3DTOP_DISABLE));
        EndFrameScene();
    }
}

TEST(TerrainPasses, TheLightSpotsAreDrawnBetweenTheGroundAndTheObjectsWithTheirOwnStates) {
    ViewWorld w;
    g_sysInfo.settings.FogOn = 1;
    g_sysInfo.settings.ColorKeyDecals = 1;
    QTerrain* t = w.Load(Surfaces(), Archive());
    ASSERT_NE(t, nullptr);
    LookAndRebuild({32, 10, -10}, {0, -0.3f, 1});
    // The first round has one spot, the second has none. The second shows that an empty list costs
    // no draw and no change of texture addressing, and that nothing is left over from the round
    // before.
    for (bool spot : {true, false}) {
        SCOPED_TRACE(spot);
        if (spot) {
            const D3DVECTOR at = {8, 2, 8}, colour = {255, 128, 0};
            LightSpot_Add(&at, &colour, 10, 0, 0, 0);
        }
        BeginFrameScene();
        Pass zero;
        RunPass(0, &zero);
        const auto& d = zero.rec.Draws();
        size_t clamps = 0;
        // Counts how often a stage is switched to clamped addressing. One spot needs exactly one
        // switch, and without spots there must be none.
        for (const auto& c : zero.rec.Calls())
            clamps += c.call == D3DCall::SetTextureStageState && c.state == D3DTSS_ADDRESS &&
                      c.value == D3DTADDRESS_CLAMP;
        EXPECT_EQ(clamps, spot ? 1u : 0u);
        EXPECT_EQ(d.size(), spot ? 5u : 4u);
        if (spot) {
            const D3DDrawRecord& s = d.back();
            EXPECT_STREQ(s.method, "DrawPrimitive");
            EXPECT_EQ(s.fvf, D3DFVF_LVERTEX);
            EXPECT_EQ(s.type, D3DPT_TRIANGLELIST);
            EXPECT_EQ(s.alphaBlend, 1u);
            EXPECT_EQ(s.zWrite, 0u);
            // The bias makes the spot win the depth test against the ground it lies on; without it
            // the two surfaces would flicker through each other.
            EXPECT_EQ(s.zBias, 15u);
            EXPECT_EQ(s.fog, 0u);
            EXPECT_EQ(s.colorKey, 1u);
            EXPECT_EQ(s.alphaOp[0], static_cast<DWORD>(D3DTOP_SELECTARG1));
            EXPECT_EQ(s.texture[0], g_daSpotLight->frames[0].texture);
            EXPECT_EQ(ValueBefore(zero.rec, zero.at.back(), D3DCall::SetTextureStageState, D3DTSS_ADDRESS),
                      static_cast<DWORD>(D3DTADDRESS_CLAMP));
            // Looking back from the end of all calls gives the last value set: addressing must be
            // back at wrap, because ground textures repeat.
            EXPECT_EQ(ValueBefore(zero.rec, zero.rec.Calls().size(), D3DCall::SetTextureStageState, D3DTSS_ADDRESS),
                      static_cast<DWORD>(D3DTADDRESS_WRAP));
        }
        EXPECT_EQ(g_nLightSpots, 0);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_COLORKEYENABLE), 0u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZBIAS), 0u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZWRITEENABLE), 1u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_FOGENABLE), 1u);
        EndFrameScene();
    }
    // The settings are global, so the decal switch is put back for the tests that follow.
    g_sysInfo.settings.ColorKeyDecals = 0;
}

namespace {

// The ray factors of a screen point, as the pick makes them.
void Factors(int x, int y, float* kx, float* ky) {
    // Example for a 64 x 48 screen at field of view 60: x = 63 gives 0.75 x (31 / 32) x 0.08 =
    // 0.058125. The screen centre gives 0 for both factors. The y factors are negative because
    // rows count downwards while the camera's up vector points up, so the top row gives +0.0444.
    const float w = static_cast<float>(g_screenW), h = static_cast<float>(g_screenH);
    // There are just two sets of factors: 60 selects the wide one, and every other field of view
    // falls to the narrow one.
    const bool wide = g_fov == 60.0f;
    *kx = (h / w) * ((static_cast<float>(x) - w / 2) / (w / 2)) * (wide ? 0.08f : 0.055555556f);
    *ky = ((static_cast<float>(y) - h / 2) / (h / 2)) * (wide ? -0.044444446f : -0.0308642f);
}

}  // namespace

TEST(TerrainPick, StraightDownTheRayFollowsTheScreenPointAtEitherFieldOfView) {
    for (float fov : {60.0f, 45.0f}) {
        SCOPED_TRACE(fov);
        TerrainSceneOptions o = ViewWorld::SmallScreen();
        o.fov = fov;
        ViewWorld w(o);
        TerrainSource t;
        AddFlatGround(t, "land", 0, 0, 64, 64, 0, 0x0B, 4);
        ASSERT_NE(w.Load(t), nullptr);
        const float h = 12;
        LookAndRebuild({32, h, 32}, {0, -1, 0});
        const D3DVECTOR& R = g_cam.vRight;
        const D3DVECTOR& U = g_cam.vUp;
        // Looking straight down, screen right is +x and screen up is +z. The position formula
        // below rests on this, so it is checked first.
        EXPECT_EQ(R.x, 1.0f);
        EXPECT_EQ(U.z, 1.0f);
        // The centre, two opposite corners and one point in between, so that a wrong sign or a
        // swapped axis cannot pass.
        for (const auto& [sx, sy] : {std::pair{32, 24}, std::pair{0, 0}, std::pair{63, 47}, std::pair{10, 40}}) {
            D3DVECTOR p{};
            MapDefEntry e{};
            ASSERT_EQ(g_terrainView.PickGround(sx, sy, &p, 0, &e), 1) << sx << ", " << sy;
            float kx, ky;
            Factors(sx, sy, &kx, &ky);
            // The ray moves sideways by ten times its factor for each unit of depth. From height
            // 12, x = 63 at field of view 60 lands 12 x 10 x 0.058125 = 6.975 to the right, at
            // 38.975.
            EXPECT_NEAR(p.x, 32 + h * 10 * (kx * R.x + ky * U.x), 1e-4);
            EXPECT_NEAR(p.z, 32 + h * 10 * (kx * R.z + ky * U.z), 1e-4);
            EXPECT_NEAR(p.y, 0.0f, 1e-5);
            EXPECT_EQ(e.mesh, 0);
            // The entry names the triangle under the point.
            float height;
            MapDefEntry under{};
            // GetHeight finds the triangle from the position alone, without the ray, and so serves
            // as an independent check of the entry.
            ASSERT_EQ(g_pTerrain->GetHeight(p, &height, &under, 0, nullptr), 1);
            EXPECT_EQ(e.tri, under.tri);
        }
        D3DVECTOR centre{};
        g_terrainView.PickGround(32, 24, &centre, 0, nullptr);
        // Both factors are exactly 0 at the centre, so the hit lies straight below the eye and
        // plain equality is enough.
        EXPECT_EQ(centre.x, 32.0f);
        EXPECT_EQ(centre.z, 32.0f);
        // Ground beyond the terrain distance is not kept: nothing is picked.
        LookAndRebuild({32, 200, 32}, {0, -1, 0});
        // Starting from ones shows that a miss clears the point to zero and does not leave the
        // caller's old values.
        D3DVECTOR far{1, 1, 1};
        EXPECT_EQ(g_terrainView.PickGround(32, 24, &far, 0, nullptr), 0);
        EXPECT_EQ(far.x, 0.0f);
        EXPECT_EQ(far.y, 0.0f);
        EXPECT_EQ(far.z, 0.0f);
    }
}

TEST(TerrainPick, SteepWallsAreHitInTheCoordinatesOfTheirAxis) {
    ViewWorld w;
    TerrainSource t;
    AddTerrainMesh(t, UprightQuadMesh("wallx", {40, 5, 32}, 10, -1, 0));  // faces -x: axis x
    AddTerrainMesh(t, UprightQuadMesh("wallz", {20, 5, 60}, 10, 0, -1));  // faces -z: axis z
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    // The low three bits of a triangle's flags name the axis it faces most, and the pick chooses
    // the two coordinates for its inside test by it.
    EXPECT_EQ(terrain->meshes[0]->pTriFlags[0] & 7, TRI_AXIS_X);
    EXPECT_EQ(terrain->meshes[1]->pTriFlags[0] & 7, TRI_AXIS_Z);
    struct Case {
        D3DVECTOR eye, forward, hit;
        // Each eye is 20 units from its wall at the height of the wall's centre, so the middle of
        // the screen must hit that centre exactly.
        int mesh;
    } cases[] = {{{20, 5, 32}, {1, 0, 0}, {40, 5, 32}, 0}, {{20, 5, 40}, {0, 0, 1}, {20, 5, 60}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        LookAndRebuild(c.eye, c.forward);
        D3DVECTOR p{};
        MapDefEntry e{};
        ASSERT_EQ(g_terrainView.PickGround(32, 24, &p, 0, &e), 1);
        EXPECT_NEAR(p.x, c.hit.x, 1e-4);
        EXPECT_NEAR(p.y, c.hit.y, 1e-4);
        EXPECT_NEAR(p.z, c.hit.z, 1e-4);
        EXPECT_EQ(e.mesh, c.mesh);
        // Just beside the wall's edge the ray misses it.
        EXPECT_EQ(g_terrainView.PickGround(63, 24, &p, 0, &e), 0);
        EXPECT_EQ(g_terrainView.PickGround(32, 0, &p, 0, &e), 0);
    }
}

TEST(TerrainPick, TheLaterOfTwoEqualHitsWinsAndModeOnePassesOverOwnAlpha) {
    ViewWorld w;
    // Two grounds at the same height give two hits at one distance, and the water two units above
    // them gives a nearer one that mode 1 has to ignore.
    TerrainSource t;
    AddFlatGround(t, "first", 0, 0, 64, 64, 0, 0x0B, 8);
    AddFlatGround(t, "second", 0, 0, 64, 64, 0, 0x0B, 8);
    TerrainMeshSource water = FlatGroundMesh("water", 0, 0, 64, 64, 2, 8);
    water.alpha = 0.5f;
    AddTerrainMesh(t, water, 0x06);
    ASSERT_NE(w.Load(t), nullptr);
    LookAndRebuild({30, 10, 30}, {0, -1, 0});
    // One batch for each mesh, in mesh order. The tie between the two grounds is settled by this
    // order.
    ASSERT_EQ(g_nTerrainBatches, 3);
    D3DVECTOR p{};
    MapDefEntry e{};
    ASSERT_EQ(g_terrainView.PickGround(32, 24, &p, 0, &e), 1);
    EXPECT_EQ(e.mesh, 2);  // the water lies nearer
    EXPECT_EQ(p.y, 2.0f);
    ASSERT_EQ(g_terrainView.PickGround(32, 24, &p, 1, &e), 1);
    EXPECT_EQ(e.mesh, 1);  // of the two grounds at one distance, the later batch
    EXPECT_EQ(p.y, 0.0f);
    // The entry is optional: a caller that wants only the point may pass null.
    ASSERT_EQ(g_terrainView.PickGround(32, 24, &p, 1, nullptr), 1);
}

TEST(TerrainPasses, WithoutAGroundTextureStageOneStaysEmptyUnderMultiTexturing) {
    ViewWorld w;
    g_sysInfo.MultiTex = 1;
    TerrainSource s = Surfaces();
    // With id 0 there is no ground texture at all, although multi-texturing is on.
    s.groundDA = 0;
    ASSERT_NE(w.Load(s, Archive()), nullptr);
    LookAndRebuild({32, 10, -10}, {0, -0.3f, 1});
    BeginFrameScene();
    Pass zero;
    RunPass(0, &zero);
    ASSERT_EQ(zero.rec.Draws().size(), 4u);
    // Draws 2 and 3 are the land and the lava. The sky drawn earlier in this pass put its bump
    // into stage one, so the stage must have been emptied and disabled before them.
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(zero.rec.Draws()[i].texture[1], nullptr);
        EXPECT_EQ(zero.rec.Draws()[i].colorOp[1], static_cast<DWORD>(D3DTOP_DISABLE));
    }
    EndFrameScene();
    g_sysInfo.MultiTex = 0;
}
