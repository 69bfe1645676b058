// What the object renderer adds to the meshes: light spots, the objects carried in docks, fire
// and the electricity of a glowing spell.
#include "tests/objects/render_world.h"

#include "host/d3d_recorder.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "objects/proc_man.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "ui/vision_map.h"
#include "world/da.h"
#include "world/light_spot.h"
#include "world/particle_system.h"

using host::D3DCall;
using host::D3DDrawRecord;
using host::D3DRecorder;

namespace {

constexpr LONG kFaceId = 800;     // a static: one triangle facing the camera, "FACE"
constexpr LONG kCarrierId = 801;  // a unit: "HULL" (24 vertices) and DOCK1 in frame 1, "ARM" (3) in frame 2
constexpr LONG kGunId = 802;      // a weapon: "GUN" (4 vertices) and DOCK1
constexpr LONG kRoundId = 803;    // a projectile: "ROUND", a three-sided cylinder (16 vertices)
constexpr LONG kTorchId = 804;    // a static with FIRE1 (kind 12 every 0.5 s) and FIRE2 (no kind)
constexpr LONG kFaceUnitId = 805;  // a unit: one triangle facing the camera, "FACE"

KdfWriter Archive() {
    KdfWriter a = RenderWorld::Archive();
    AddModelType(a, kFaceId, KIND_STATIC, OneFrameModel({FacingTriangle("FACE")}));
    AddModelType(a, kFaceUnitId, KIND_UNIT, OneFrameModel({FacingTriangle("FACE")}));
    OxModel carrier;
    OxFrame body = FrameOf("Body", 1, 0);
    body.meshes = {BoxMesh("HULL", {2, 2, 2}), DockMarkerMesh(1, {0, 1, 0}, {0, 0, 1}, {0, 1, 0})};
    OxFrame arm = FrameOf("Arm", 2, 1);
    arm.meshes = {FacingTriangle("ARM")};
    carrier.frames = {body, arm};
    AddModelType(a, kCarrierId, KIND_UNIT, carrier);
    AddModelType(a, kGunId, KIND_WEAPON,
                 OneFrameModel({QuadMesh("GUN", 1, 1), DockMarkerMesh(1, {0, 0, 0.5f}, {0, 0, 1}, {0, 1, 0})}));
    AddModelType(a, kRoundId, KIND_PROJECTILE, OneFrameModel({CylinderMesh("ROUND", 0.1f, 0.5f, 3)}));
    ModelTypeFields torch = RenderFields();
    torch.fireKinds[0] = 12;
    torch.fireIntervals[0] = 0.5f;
    torch.fireIntervals[1] = 0.1f;
    AddModelType(a, kTorchId, KIND_STATIC,
                 OneFrameModel({BoxMesh("FIRE1", {1, 1, 1}, {0, 2, 0}), BoxMesh("FIRE2", {1, 1, 1})}), torch);
    return a;
}

void AddSpot(D3DVECTOR at, float radius, DWORD flags, D3DVECTOR colour = {255, 100, 0}) {
    LightSpot_Add(&at, &colour, radius, 0, 250, flags);
}

std::vector<DWORD> Specular(const D3DRecorder& rec) {
    return rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_SPECULARENABLE);
}

}  // namespace

TEST(ObjRenderSpot, TheFirstFittingSpotLightsTheVerticesThatFaceIt) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* s = w.Create(kFaceId);
    ASSERT_NE(s, nullptr);
    QMesh* face = s->nodes[0].meshes;
    ASSERT_FLOAT_EQ(face->boxRadius, 1.4142135f);
    s->oFlags |= OF_SPOT_LIT;
    // Passed over: radius 0, flags 1 and 4, a radius too far from the mesh's (|1.41 - 0.5| >= 0.5).
    AddSpot({100, 0, 99}, 0, 0);
    AddSpot({100, 0, 99}, 2, SPOT_NO_OBJECTS);
    AddSpot({100, 0, 99}, 2, SPOT_BLOOD);
    AddSpot({100, 0, 99}, 0.5f, 0);
    // Used: 1 in front of the triangle, radius 2, flags 8 (a ring still lights objects).
    AddSpot({100, 0, 99}, 2, SPOT_RING);
    AddSpot({100, 0, 99}, 2, 0, {0, 0, 255});
    D3DRecorder rec;
    s->QGameObj::Render();
    // Corner (0, 1): |d| = 1.414, k = 0.2929: 74, 29, 0. Corners (-1, -1), (1, -1): |d| = 1.732,
    // k = 0.134: 34, 13, 0.
    EXPECT_EQ(face->pSpecular[0], 0xFF220D00u);
    EXPECT_EQ(face->pSpecular[1], 0xFF220D00u);
    EXPECT_EQ(face->pSpecular[2], 0xFF4A1D00u);
    EXPECT_EQ(Specular(rec), (std::vector<DWORD>{1, 0}));  // on for the object, off at its end
    ASSERT_EQ(MeshDrawsOf(rec).size(), 1u);
    EXPECT_EQ(MeshDrawsOf(rec)[0].specular, 1u);
    EXPECT_EQ(MeshDrawsOf(rec)[0].indexCount, 3u);  // the face looks at the camera
    EXPECT_EQ(MeshDrawsOf(rec)[0].fvf, 0x1E2u);
    EXPECT_EQ(MeshDrawsOf(rec)[0].flags, 0x18u);
    EXPECT_TRUE(MeshDrawsOf(rec)[0].strided);
    EXPECT_EQ(MeshDrawsOf(rec)[0].type, D3DPT_TRIANGLELIST);

    // A light colour comes from a definition's record: each channel stays within its byte.
    g_nLightSpots = 0;
    AddSpot({100, 0, 99}, 2, 0, {1e20f, -5, 1000});
    s->QGameObj::Render();
    EXPECT_EQ(face->pSpecular[0], 0xFFFF0085u);  // 1000 x 0.134 = 133.97
    EXPECT_EQ(face->pSpecular[2], 0xFFFF00FFu);  // 1000 x 0.293 = 293, kept at 255

    struct Case {
        const char* what;
        D3DVECTOR at;
        float radius;
        LONG lighting;
        DWORD oFlags;
        bool used;
    };
    const Case cases[] = {
        {"behind the face: used, nothing lit", {100, 0, 101}, 2, 1, OF_SPOT_LIT, true},
        {"out of reach: used, nothing lit", {100, 0, 96}, 2, 1, OF_SPOT_LIT, true},
        {"the object lighting switched off", {100, 0, 99}, 2, 0, OF_SPOT_LIT, false},
        {"not lit this frame", {100, 0, 99}, 2, 1, 0, false},
    };
    for (const Case& c : cases) {
        g_nLightSpots = 0;
        AddSpot(c.at, c.radius, 0);
        g_sysInfo.settings.LightingOn = c.lighting;
        s->oFlags = c.oFlags;
        rec.Clear();
        s->QGameObj::Render();
        for (DWORD v = 0; v < 3; ++v)
            EXPECT_EQ(face->pSpecular[v], 0u) << c.what;
        const std::vector<DWORD> switched = c.used ? std::vector<DWORD>{1, 0} : std::vector<DWORD>{};
        EXPECT_EQ(Specular(rec), switched) << c.what;
    }
    g_sysInfo.settings.LightingOn = 1;
}

TEST(ObjRenderSpot, AUnitIsSpotLitOnlyWhileItIsDrawnAndNotDrawnWhileInactive) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* u = w.Create(kFaceUnitId);
    ASSERT_NE(u, nullptr);
    D3DRecorder rec;
    struct Case {
        const char* what;
        DWORD oFlags;
        bool spot;
        size_t draws;
        std::vector<DWORD> specular;
    } cases[] = {
        {"inactive: nothing", OF_INACTIVE, true, 0, {}},
        {"in a light spot: lit while drawn", 0, true, 1, {1, 0}},
        {"without a spot: not lit", 0, false, 1, {}},
    };
    for (const Case& c : cases) {
        g_nLightSpots = 0;
        if (c.spot) AddSpot({100, 0, 99}, 2, 0);
        u->oFlags = c.oFlags;
        rec.Clear();
        u->Render();
        EXPECT_EQ(MeshDrawsOf(rec).size(), c.draws) << c.what;
        EXPECT_EQ(Specular(rec), c.specular) << c.what;
        EXPECT_EQ(u->oFlags, c.oFlags) << c.what;  // the spot-lit mark lasts only the draw
    }
    g_nLightSpots = 0;
}

TEST(ObjRenderSpot, IsInSpotLightLooksAtTheFirstSpotWithARadiusWhateverItsFlags) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* s = w.Create(kFaceId);  // radius 1
    ASSERT_NE(s, nullptr);
    s->vCentre = {100, 1, 100};
    EXPECT_EQ(s->IsInSpotLight(), 0);  // no spot
    AddSpot({100, 1, 103}, 0, 0);
    EXPECT_EQ(s->IsInSpotLight(), 0);  // none with a radius
    AddSpot({100, 1, 103}, 2, SPOT_NO_OBJECTS | SPOT_BLOOD);  // 3 away, reach 1 + 2
    AddSpot({200, 1, 200}, 50, 0);
    EXPECT_EQ(s->IsInSpotLight(), 1);
    s->vCentre = {100, 1, 99.99f};
    EXPECT_EQ(s->IsInSpotLight(), 0);
}

TEST(ObjRenderSpot, AProjectileInFlightTakesNoSpotOneInAWeaponsDockDoes) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* gun = w.Create(kGunId);
    QGameObj* round = w.Create(kRoundId);
    QGameObj* flying = w.Create(kRoundId, {100, 0, 101});
    ASSERT_TRUE(gun && round && flying);
    ASSERT_EQ(gun->AttachDocked(0, round), 1);
    gun->UpdatePose();
    round->oFlags |= OF_SPOT_LIT;
    flying->oFlags |= OF_SPOT_LIT;
    AddSpot({100, 0, 100}, 1, 0);
    D3DRecorder rec;
    flying->QGameObj::Render();
    EXPECT_TRUE(Specular(rec).empty());
    ASSERT_EQ(MeshDrawsOf(rec).size(), 1u);
    EXPECT_EQ(MeshDrawsOf(rec)[0].specular, 0u);
    rec.Clear();
    gun->QGameObj::Render();  // the weapon itself is not lit; the round in its dock is
    EXPECT_EQ(Specular(rec), (std::vector<DWORD>{1, 0}));
    const auto draws = MeshDrawsOf(rec);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertexCount, 4u);
    EXPECT_EQ(draws[0].specular, 0u);
    EXPECT_EQ(draws[1].vertexCount, 16u);
    EXPECT_EQ(draws[1].specular, 1u);
}

TEST(ObjRenderDock, ACarriedObjectIsDrawnAfterItsCarriersNodeInTheCarriersShade) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* unit = w.Create(kCarrierId);
    QGameObj* gun = w.Create(kGunId);
    ASSERT_TRUE(unit && gun);
    ASSERT_EQ(unit->nNodes, 2);
    ASSERT_EQ(unit->AttachDocked(0, gun), 1);
    unit->UpdatePose();
    unit->shade = 0xFF123456;
    gun->shade = 0;
    D3DRecorder rec;
    unit->QGameObj::Render();
    const auto draws = MeshDrawsOf(rec);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].vertexCount, 24u);  // the hull of node 0
    EXPECT_EQ(draws[1].vertexCount, 4u);   // the gun on the hull's dock
    EXPECT_EQ(draws[2].vertexCount, 3u);   // the arm of node 1
    EXPECT_EQ(gun->shade, 0xFF123456u);
}

TEST(ObjRenderFire, AFireMeshInVisionStartsItsBurstAtTheIntervalFromItsBoxCorner) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* torch = w.Create(kTorchId);
    ASSERT_NE(torch, nullptr);
    ASSERT_EQ(torch->mWorld._41, 100.0f);
    ASSERT_EQ(torch->mWorld._43, 100.0f);
    g_frameTime = 0.25f;
    torch->QGameObj::Render();
    EXPECT_EQ(g_procMan.particleSystems.count, 0);
    EXPECT_EQ(torch->fireTime[0], 0.25f);
    EXPECT_EQ(torch->fireTime[1], 0.0f);  // FIRE2 has no particle kind
    torch->QGameObj::Render();
    ASSERT_EQ(g_procMan.particleSystems.count, 1);
    EXPECT_EQ(torch->fireTime[0], 0.0f);
    const QParticleSystem& p = g_procMan.particleSystems.objects[g_procMan.particleSystems.active[0]];
    EXPECT_EQ(p.kind, 12u);
    EXPECT_EQ(p.origin.x, 99.5f);  // the box minimum (-0.5, 1.5, -0.5) in the world
    EXPECT_EQ(p.origin.y, 1.5f);
    EXPECT_EQ(p.origin.z, 99.5f);

    // Outside the local player's vision the fire does not burn on.
    std::vector<BYTE> dark(static_cast<size_t>(kVisionMapSize) * kVisionMapSize, 0);
    BYTE* seen = g_visionCopy;
    g_visionCopy = dark.data();
    for (int i = 0; i < 3; ++i)
        torch->QGameObj::Render();
    g_visionCopy = seen;
    EXPECT_EQ(torch->fireTime[0], 0.0f);
    EXPECT_EQ(g_procMan.particleSystems.count, 1);
}

TEST(ObjRenderElectricity, AGlowingObjectGetsTheScrollingBoltsOfTheFrameAndClock) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* unit = w.Create(kCarrierId);
    ASSERT_NE(unit, nullptr);
    unit->oFlags |= OF_GLOWING;
    QMesh* hull = unit->nodes[0].meshes;
    const std::vector<float> uv1(hull->pUV1, hull->pUV1 + 2 * hull->nVerts);
    g_frameTime = 0.5f;
    struct Case {
        float clock;
        DWORD frame;
        DWORD grey;
    };
    // Rising to 250 over the first quarter second, falling after it; a frame the DA does not
    // have (it has 2) draws untextured.
    const Case cases[] = {{0.125f, 1, 125}, {0.375f, 0, 135}, {0.25f, 2, 255}, {0.0f, 7, 0}};
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        g_elecClock = c.clock;
        g_elecFrame = c.frame;
        D3DRecorder rec;
        unit->QGameObj::Render();
        const auto draws = MeshDrawsOf(rec);
        ASSERT_EQ(draws.size(), 4u);  // hull and arm, then the bolts over both
        const D3DDrawRecord& bolts = draws[2];
        EXPECT_EQ(bolts.vertexCount, 24u);
        EXPECT_EQ(bolts.indexCount, 36u);  // every triangle, not only those that face the camera
        EXPECT_EQ(bolts.texture[0], DAFrameTexture(g_daUnitElectricity, c.frame));
        EXPECT_EQ(bolts.texture[0] == nullptr, c.frame >= 2);
        EXPECT_EQ(bolts.alphaBlend, 1u);
        EXPECT_EQ(bolts.zWrite, 0u);
        EXPECT_EQ(bolts.colorKey, 1u);
        EXPECT_EQ(bolts.cull, static_cast<DWORD>(D3DCULL_CCW));
        EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_CULLMODE),
                  (std::vector<DWORD>{D3DCULL_CCW, D3DCULL_NONE}));
        const DWORD colour = 0xFA000000u | c.grey << 16 | c.grey << 8 | c.grey;
        for (DWORD v = 0; v < hull->nVerts; ++v) {
            EXPECT_EQ(hull->pColors[v], colour) << v;
            EXPECT_EQ(hull->pSpecular[v], 0u) << v;
            // The second coordinates' v scrolls by frame time x 0.125 and keeps it.
            EXPECT_EQ(hull->pUV1[2 * v], uv1[2 * v]);
            EXPECT_FLOAT_EQ(hull->pUV1[2 * v + 1], uv1[2 * v + 1] + 0.0625f * static_cast<float>(n));
        }
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZWRITEENABLE), 1u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_COLORKEYENABLE), 0u);
    }
}
