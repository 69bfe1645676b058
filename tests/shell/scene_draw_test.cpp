// The scene's objects drawn into a 32-bit back buffer that the test filled, on the software
// device; the draw list, its light spots, the effect lists, the ghost and the blended effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "objects/frame.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/object_pass.h"
#include "shell/scene_draw.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "ui/vision_map.h"
#include "units/projectile.h"
#include "world/da_obj.h"
#include "world/debris.h"
#include "world/emitter.h"
#include "world/explosion.h"
#include "world/light_spot.h"
#include "world/particle_system.h"
#include "world/terrain_view.h"

namespace {

// This colour is neither the black of a cleared scene nor the grey 0x656565 of a drawn box, so a
// pixel read after a frame tells whether the fill survived, the scene was cleared or an object was
// drawn.
constexpr DWORD kFilled = 0x00102030;

// Every test gets its own world on a 640 x 480, 32-bit display. Fog, light maps and shadows start
// off so that they cannot alter pixels or queue light spots; a test that needs them switches them
// on itself.
struct SceneTest : ::testing::Test {
    GameWorld w{DisplayOptions{640, 480, 32, false}};

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a world
        // that did not come up.
        ASSERT_TRUE(w.ok);
        g_bTitleMode = 0;
        g_sysInfo.settings.FogOn = 0;
        g_sysInfo.settings.LightMapsOn = 0;
        g_sysInfo.settings.ShadowsOn = 0;
        LookFrom({100, 2, 90});
        SeeAll(1);
    }
    // The view runs along +z. From the usual place at z 90, an object at z 100 is in front and one
    // at z 80 is behind.
    static void LookFrom(const D3DVECTOR& p) { GameWorld::PlaceCamera(p, {0, 0, 1}); }
    // Sets the whole copy at once: 1 makes every cell seen, and 0 hides objects that the camera
    // itself could see.
    static void SeeAll(BYTE v) { std::fill(g_visionCopy, g_visionCopy + kVisionMapSize * kVisionMapSize, v); }
    // Fills the back buffer and runs one frame.
    static void FilledFrame() {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = kFilled;
        g_pBackSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        // The minimap refresh would copy the empty vision map over the test's copy.
        g_bMiniMapRefresh = 0;
        GameWorld::Frame(0.25);
    }
    // The middle of the 640 x 480 picture, where a box straight ahead of the camera appears. The
    // mask drops the top byte, so the comparison is on red, green and blue alone.
    static DWORD Centre() { return ReadPixel(g_pBackSurf->Pixels(), 320, 240) & 0xFFFFFF; }
    // The search stops at g_nDrawList; what the array holds beyond that count does not belong to
    // the current list.
    static bool Listed(const QGameObj* o) {
        for (int i = 0; i < g_nDrawList; ++i)
            if (g_drawList[i].obj == o) return true;
        return false;
    }
};

}  // namespace

TEST_F(SceneTest, AStaticIsDrawnOnlyWhereTheCameraCanSeeIt) {
    struct Case {
        const char* what;
        D3DVECTOR at;
        std::function<void()> arrange;
        bool inView, listed;
    };
    // Two results are kept apart: the view flag and the place in the draw list. The last case
    // shows why, as a box outside the vision is flagged in view yet not listed. For the hill, the
    // height row at z 95 is raised to 50, between the camera at z 90, height 2, and the box at z
    // 100.
    const Case cases[] = {
        {"in front", {100, 0, 100}, [] {}, true, true},
        {"beyond the view distance", {100, 0, 200}, [] {}, false, false},
        {"behind a hill", {100, 0, 100},
         [] { std::fill(g_heightCache + 95 * kHeightCacheSize, g_heightCache + 96 * kHeightCacheSize, 50.0f); },
         false, false},
        {"behind the camera", {100, 0, 80}, [] {}, false, false},
        {"outside the vision", {100, 0, 100}, [] { SeeAll(0); }, true, false},
    };
    for (const Case& c : cases) {
        QStatic* s = GameWorld::Static(fixture::kStaticBox, c.at);
        ASSERT_NE(s, nullptr);
        c.arrange();
        FilledFrame();
        EXPECT_EQ((s->oFlags & OF_IN_VIEW) != 0, c.inView) << c.what;
        EXPECT_EQ(Listed(s), c.listed) << c.what;
        // 101 in each channel where drawn; else the scene's cleared black, not the filled colour
        EXPECT_EQ(Centre(), c.listed ? 0x656565u : 0u) << c.what;
        // The cases share one world. A box left over from the first case would still cover the
        // centre pixel, and a hill or a blank vision map would hide the boxes of the cases after
        // it.
        g_procMan.FreeStatic(s->poolIndex);
        std::fill(g_heightCache, g_heightCache + kHeightCacheSize * kHeightCacheSize, 0.0f);
        SeeAll(1);
    }
}

TEST_F(SceneTest, SomeObjectsAreSeenWithoutAClearLine) {
    // The ridge runs across the full width at z 95, so it stands between the camera at z 90 and
    // all five objects at z 100. What is still seen owes that to its flag and not to its place.
    std::fill(g_heightCache + 95 * kHeightCacheSize, g_heightCache + 96 * kHeightCacheSize, 50.0f);
    QStatic* flat = GameWorld::Static(fixture::kStaticBox, {100, 0, 100});
    QStatic* marked = GameWorld::Static(fixture::kStaticBox, {104, 0, 100});
    QStatic* plain = GameWorld::Static(fixture::kStaticBox, {96, 0, 100});
    QUnit* submerged = GameWorld::Unit(fixture::kUnitBox, 0, {102, 0, 100});
    QUnit* unit = GameWorld::Unit(fixture::kUnitBox, 0, {98, 0, 100});
    ASSERT_TRUE(flat && marked && plain && submerged && unit);
    flat->instFlags |= OBJ_FLAT_STATIC;
    marked->oFlags |= OF_ALWAYS_VISIBLE;
    submerged->uFlags |= UF_SUBMERGED;
    // The camera step and the object pass run directly here, without GameWorld::Frame, so the
    // frame time is set by hand. The camera step goes first because the pass judges objects
    // against the current camera.
    g_frameTime = 0.25f;
    FrameCameraStep();
    ObjectPass();
    EXPECT_NE(flat->oFlags & OF_IN_VIEW, 0u);
    EXPECT_NE(marked->oFlags & OF_IN_VIEW, 0u);
    EXPECT_NE(submerged->oFlags & OF_IN_VIEW, 0u);
    // The plain static and the plain unit are the counterparts: same row and same ridge, but no
    // exempting flag, so they show that the ridge does block the view.
    EXPECT_EQ(plain->oFlags & OF_IN_VIEW, 0u);
    EXPECT_EQ(unit->oFlags & OF_IN_VIEW, 0u);
}

TEST_F(SceneTest, BuildingsAreNotCulledByDistanceAndAFailedSphereTestKeepsTheFlags) {
    // Beyond the view distance, but its sphere still reaches into the view volume.
    QBuilding* far = GameWorld::Building(fixture::kBuildingAnt, 0, {100, 0, 191});
    QStatic* s = GameWorld::Static(fixture::kStaticBox, {100, 0, 100});
    ASSERT_TRUE(far && s);
    g_frameTime = 0.25f;
    FrameCameraStep();
    ObjectPass();
    EXPECT_NE(far->oFlags & OF_IN_VIEW, 0u);
    EXPECT_NE(s->oFlags & OF_IN_VIEW, 0u);
    // A failing test keeps the flags either way: in view stays in view, out of view stays out.
    host::ArmFault("IDirect3DDevice3::ComputeSphereVisibility", 0, -1);
    // A working test would now clear the static's flag, since it lies 50 units behind the camera.
    // The flag staying set therefore shows that the failed test was ignored.
    LookFrom({100, 2, 150});  // the static now lies behind the camera, within the view distance
    FrameCameraStep();
    ObjectPass();
    EXPECT_NE(s->oFlags & OF_IN_VIEW, 0u);
    // The same scene with the test working again: the flag goes, which proves that the failure
    // alone had kept it.
    host::DisarmFaults();
    ObjectPass();
    EXPECT_EQ(s->oFlags & OF_IN_VIEW, 0u);  // the test itself clears it
    LookFrom({100, 2, 90});
    FrameCameraStep();
    // The opposite start: both objects are in front again but their flags are cleared by hand. A
    // working test would set them, so flags that stay clear show that a failure does not count as
    // seen.
    s->ClearInView();
    far->ClearInView();
    host::ArmFault("IDirect3DDevice3::ComputeSphereVisibility", 0, 3);
    ObjectPass();
    EXPECT_EQ(s->oFlags & OF_IN_VIEW, 0u);
    EXPECT_EQ(far->oFlags & OF_IN_VIEW, 0u);
}

TEST_F(SceneTest, TheDrawListTakesBuildingsStaticsAndUnitsRaisedByTheirCentres) {
    QUnit* wading = GameWorld::Unit(fixture::kUnitBox, 0, {96, 0, 110});
    QUnit* unit = GameWorld::Unit(fixture::kUnitBox, 0, {98, 0, 110});
    QStatic* s = GameWorld::Static(fixture::kStaticBox, {100, 0, 110});
    QBuilding* b = GameWorld::Building(fixture::kBuildingAnt, 0, {104, 0, 110});
    ASSERT_TRUE(wading && unit && s && b);
    wading->oFlags |= OF_IN_LIQUID;
    // The view flags are set by hand so that BuildDrawLists is tested alone, without the object
    // pass. The units also get PO_SEEN_LOCAL, which the static and the building go without.
    for (QGameObj* o : std::vector<QGameObj*>{wading, unit, s, b}) o->SetInView();
    for (QUnit* u : {wading, unit}) u->poFlags |= PO_SEEN_LOCAL;
    BuildDrawLists();
    ASSERT_EQ(g_nDrawList, 4);
    // The objects were created units first and building last, yet the list runs building, static,
    // units. The order thus comes from the kind, and within the units from creation.
    EXPECT_EQ(g_drawList[0].obj, b);
    EXPECT_EQ(g_drawList[1].obj, s);
    EXPECT_EQ(g_drawList[2].obj, wading);
    EXPECT_EQ(g_drawList[3].obj, unit);
    // The listed point is the object's position raised to its centre. The building takes the
    // height from its definition; the static and the dry unit stand at y 0 and come out at 1.
    EXPECT_EQ(g_drawList[0].point.y, b->vPos.y + b->def->centreHeight);
    EXPECT_EQ(g_drawList[1].point.y, 1.0f);
    EXPECT_EQ(g_drawList[2].point.y, 0.0f);  // in liquid: not raised
    EXPECT_EQ(g_drawList[3].point.y, 1.0f);
}

// Each kind is created in number and put in view, then a single BuildDrawLists has to stop at each
// list's limit and not write past its array.
TEST_F(SceneTest, TheListsStopAtTheirLimits) {
    // A grid of 16 to a row, 8 units apart, keeps the buildings from standing on one spot: number
    // 17 goes to x 18, z 18.
    for (int i = 0; i < kBuildingPool; ++i)
        ASSERT_NE(GameWorld::Building(fixture::kBuildingAnt, 0, {10.0f + (i % 16) * 8, 0, 10.0f + (i / 16) * 8}),
                  nullptr);
    // Twenty rows of 40, three units apart and away from the buildings: number 41 stands at x 203,
    // z 203.
    for (int i = 0; i < 800; ++i)
        ASSERT_NE(GameWorld::Static(fixture::kStaticBox, {200.0f + (i % 40) * 3, 0, 200.0f + (i / 40) * 3}), nullptr);
    for (int i = 0; i < 300; ++i) {
        SpawnInfo p;
        p.defId = fixture::kProjectileLight;
        QProjectile* shot = g_procMan.CreateProjectile(p);
        ASSERT_NE(shot, nullptr);
        shot->SetPosition({100, 2, 100}, 0);
        shot->SetInView();
    }
    for (int i = 0; i < 600; ++i) {
        DebrisSpawn d;
        d.position = {100, 2, 100.0f + (i % 50) * 0.1f};
        ASSERT_NE(g_procMan.CreateDebris(&d), nullptr);
    }
    for (int i = 0; i < 300; ++i) {
        DASpawn d;
        d.flags = DASPAWN_PLACE;
        d.defId = fixture::kUnitElectricity;
        d.position = {100, 2, 110};
        ASSERT_NE(g_procMan.CreateDA(d), nullptr);
    }
    for (int i = 0; i < 100; ++i) {
        EmitterSpawn e;
        e.kind = 6;  // a pillar: listed like a wall, and it needs no buildings
        ASSERT_NE(g_procMan.CreateEmitter(&e), nullptr);
    }
    // The explosions' pool holds as many as their list: a full pool in view fills the list.
    for (int i = 0; i <= kExplosionPool; ++i) {
        SpawnInfo x;
        x.defId = fixture::kExplosionFireball;
        x.position = {100, 2, 100};
        QExplosion* boom = g_procMan.CreateExplosion(x);
        ASSERT_EQ(boom != nullptr, i < kExplosionPool) << i;
    }
    // The active array holds slot numbers, so objects are reached through active[i] and not by i
    // itself.
    for (int i = 0; i < g_procMan.buildings.count; ++i) g_procMan.buildings.objects[g_procMan.buildings.active[i]].SetInView();
    for (int i = 0; i < g_procMan.statics.count; ++i) g_procMan.statics.objects[g_procMan.statics.active[i]].SetInView();
    BuildDrawLists();
    EXPECT_EQ(g_nDrawList, kMaxDrawn);
    // The last building is followed directly by a static: the whole building pool is listed first,
    // and the statics share what room is left up to kMaxDrawn.
    EXPECT_EQ(g_drawList[kBuildingPool - 1].obj->Kind(), KIND_BUILDING);
    EXPECT_EQ(g_drawList[kBuildingPool].obj->Kind(), KIND_STATIC);
    EXPECT_EQ(g_nVisProjectiles, kMaxVisProjectiles);
    EXPECT_EQ(kMaxVisExplosions, 256);
    EXPECT_EQ(g_nVisExplosions, kMaxVisExplosions);
    EXPECT_EQ(g_nVisDebris, kMaxVisDebris);
    EXPECT_EQ(g_nVisDAs, kMaxVisDAs);
    EXPECT_EQ(g_nVisEmitters, kMaxVisEmitters);
}

TEST_F(SceneTest, TheListIsSortedByDepthAndDrawnFarthestFirstWithoutCulling) {
    std::vector<QStatic*> statics;
    // The depths are out of order and one occurs twice, so both the sorting and the handling of
    // ties show. The expected order of indices is 1, 3, 2, 0.
    for (float z : {120.0f, 100.0f, 110.0f, 100.0f}) statics.push_back(GameWorld::Static(fixture::kStaticBox, {100, 0, z}));
    for (QStatic* s : statics) ASSERT_NE(s, nullptr);
    // The recorder has to exist before the frame runs, because the checks below read the device
    // calls made during it.
    D3DRecorder rec;
    FilledFrame();
    ASSERT_EQ(g_nDraw, 4);
    // The arrays run from near to far, with equal depths allowed; the drawing then goes through
    // them from the end.
    for (int i = 0; i + 1 < g_nDraw; ++i) EXPECT_LE(g_drawScreen[i].hz, g_drawScreen[i + 1].hz);
    // Equal depths keep their order.
    EXPECT_EQ(g_drawObjs[0], statics[1]);
    EXPECT_EQ(g_drawObjs[1], statics[3]);
    EXPECT_EQ(g_drawObjs[3], statics[0]);
    // The objects draw without culling (the interface quads are screen quads of their own).
    std::vector<D3DDrawRecord> objects;
    for (const auto& d : rec.Draws())
        if (d.fvf != D3DFVF_TLVERTEX) objects.push_back(d);
    for (const auto& d : objects) EXPECT_EQ(d.cull, static_cast<DWORD>(D3DCULL_NONE));
    // The device gets the farthest first: each nearer box covers more and hides none of its
    // pixels behind one drawn before it.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_GT(objects[0].pixels, 0u);
    for (size_t i = 0; i + 1 < objects.size(); ++i) EXPECT_LE(objects[i].pixels, objects[i + 1].pixels) << i;
    // The loop above would also accept four equal counts. This check demands a real difference
    // between the farthest box at z 120 and a nearest one at z 100.
    EXPECT_LT(objects[0].pixels, objects[3].pixels);
    // Culling goes off for them and back to counter-clockwise after them.
    const auto cull = rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_CULLMODE);
    // The first switch to no culling has to be followed at once by counter-clockwise, so nothing
    // else changes the state in between, and the frame has to end on counter-clockwise too.
    const auto off = std::find(cull.begin(), cull.end(), static_cast<DWORD>(D3DCULL_NONE));
    ASSERT_NE(off, cull.end());
    ASSERT_NE(off + 1, cull.end());
    EXPECT_EQ(off[1], static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(cull.back(), static_cast<DWORD>(D3DCULL_CCW));
}

TEST_F(SceneTest, TheUnitsAndProjectilesQueueTheirLightSpots) {
    QSettings& s = g_sysInfo.settings;
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 1, {100, 0, 110});
    // The unit belongs to side 1, whose colour is the (100, 32, 0) expected when it is selected.
    ASSERT_NE(u, nullptr);
    u->poFlags |= PO_SEEN_LOCAL;
    u->SetInView();
    struct Case {
        const char* what;
        LONG shadows, lightMaps;
        DWORD oFlags;
        LONG hp;
        std::vector<LightSpot> spots;
    };
    // The unit's shrink is 0.5 in every case, but it counts only when dying: the dying spot has
    // radius 1, half the living shadow's 2, while the selected ring keeps its 3. A dying unit gets
    // its spot with either setting on. A flying one gets none, even when selected with both on.
    const std::vector<Case> cases = {
        {"shadow", 1, 0, 0, 10, {{{}, {0, 0, 0}, 2.0f, 0, 190, 0}}},
        {"dying with shadows", 1, 0, 0, -1, {{{}, {100, 0, 0}, 1.0f, 0, 240, 4}}},
        {"dying with light maps", 0, 1, 0, -1, {{{}, {100, 0, 0}, 1.0f, 0, 240, 4}}},
        {"glow", 1, 1, OF_INVULNERABLE, 10, {{{}, {255, 0, 0}, 2.0f, 0, 250, 0}}},
        {"selected", 0, 1, OF_SELECTED, 10, {{{}, {100, 32, 0}, 3.0f, 0, 250, 9}}},
        {"flying", 1, 1, OF_FLYING | OF_SELECTED, 10, {}},
        {"nothing on", 0, 0, OF_SELECTED, 10, {}},
    };
    for (const Case& c : cases) {
        s.ShadowsOn = c.shadows;
        s.LightMapsOn = c.lightMaps;
        // Clears just the three flags under test before adding the case's own, so the view flag
        // set earlier survives and no flag carries over from the case before.
        u->oFlags = (u->oFlags & ~(OF_INVULNERABLE | OF_SELECTED | OF_FLYING)) | c.oFlags;
        u->hitpoints = c.hp;
        u->shrink = 0.5f;
        // BuildDrawLists adds to the queue, and the terrain pass that empties it does not run in
        // this loop. Without the reset, spots of earlier cases would be counted again.
        g_nLightSpots = 0;
        BuildDrawLists();
        ASSERT_EQ(g_nLightSpots, static_cast<int>(c.spots.size())) << c.what;
        for (size_t i = 0; i < c.spots.size(); ++i) {
            const LightSpot& got = g_lightSpots[i];
            const LightSpot& want = c.spots[i];
            EXPECT_EQ(got.position.x, u->vPos.x) << c.what;
            EXPECT_EQ(got.colour.x, want.colour.x) << c.what;
            EXPECT_EQ(got.colour.y, want.colour.y) << c.what;
            EXPECT_EQ(got.colour.z, want.colour.z) << c.what;
            EXPECT_EQ(got.radius, want.radius) << c.what;
            EXPECT_EQ(got.value1, 0u) << c.what;
            EXPECT_EQ(got.value2, want.value2) << c.what;
            EXPECT_EQ(got.flags, want.flags) << c.what;
        }
    }
    // The projectile checks below expect exactly one spot, so the unit has to be gone before light
    // maps are switched on again.
    g_procMan.FreeUnit(u->poolIndex);
    // A lit projectile: the type's colour, or with 0x200 the side colour of its colour index
    // (an index beyond the table takes its last entry).
    SpawnInfo p;
    p.defId = fixture::kProjectileLight;
    QProjectile* shot = g_procMan.CreateProjectile(p);
    ASSERT_NE(shot, nullptr);
    shot->SetPosition({100, 2, 100}, 0);
    shot->SetInView();
    shot->oFlags |= OF_LIGHT_SPOT;
    s.LightMapsOn = 1;
    struct Tint {
        DWORD flag;
        BYTE colour;
        D3DVECTOR expect;
    };
    // The first row has no tint flag and takes the type's colour although its index is 0. Index 2
    // picks that side's colour, and index 9 ends on the table's last entry.
    for (Tint t : {Tint{0, 0, {255, 128, 0}}, Tint{OF_TINT, 2, {0, 0, 100}}, Tint{OF_TINT, 9, {100, 100, 100}}}) {
        shot->oFlags = (shot->oFlags & ~OF_TINT) | t.flag;
        shot->colour = t.colour;
        g_nLightSpots = 0;
        BuildDrawLists();
        ASSERT_EQ(g_nLightSpots, 1);
        EXPECT_EQ(g_lightSpots[0].colour.x, t.expect.x);
        EXPECT_EQ(g_lightSpots[0].colour.y, t.expect.y);
        EXPECT_EQ(g_lightSpots[0].colour.z, t.expect.z);
        EXPECT_EQ(g_lightSpots[0].radius, 0.5f);
        EXPECT_EQ(g_lightSpots[0].value2, 250u);
    }
    // The next terrain pass 0 empties the queue.
    g_terrainView.Render(0);
    EXPECT_EQ(g_nLightSpots, 0);
}

TEST_F(SceneTest, AnExplosionInViewIsListedWithTheLightSpotOfItsGrowingRadius) {
    QSettings& s = g_sysInfo.settings;
    SpawnInfo x;
    x.defId = fixture::kExplosionFireball;
    x.position = {100, 2, 100};
    QExplosion* boom = g_procMan.CreateExplosion(x);
    ASSERT_NE(boom, nullptr);
    ASSERT_TRUE(boom->oFlags & OF_IN_VIEW);  // just created
    // The light colour lives in the type's definition and not in this explosion, so it is
    // remembered here and put back at the end of the test.
    const D3DVECTOR typeColour = boom->def->vLightColor;
    boom->def->vLightColor = {200, 150, 50};
    boom->lightRadius = 2.75f;
    boom->colour = 1;
    QUnit* carrier = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 110});
    ASSERT_NE(carrier, nullptr);
    struct Case {
        const char* what;
        LONG lightMaps;
        DWORD oFlags;
        bool docked, listed, spot;
        D3DVECTOR colour;
    };
    // Listing and lighting are separate: with light maps off, or without the light flag, the
    // explosion is still listed but queues no spot. Having an owner, the "docked" case, removes it
    // from both even though its view flag is set. The tinted case takes side colour 1 in place of
    // (200, 150, 50).
    const Case cases[] = {
        {"lit", 1, OF_IN_VIEW | OF_LIGHT_SPOT, false, true, true, {200, 150, 50}},
        {"lit and tinted", 1, OF_IN_VIEW | OF_LIGHT_SPOT | OF_TINT, false, true, true, {100, 32, 0}},
        {"light maps off", 0, OF_IN_VIEW | OF_LIGHT_SPOT, false, true, false, {}},
        {"not lit", 1, OF_IN_VIEW, false, true, false, {}},
        {"out of view", 1, OF_LIGHT_SPOT, false, false, false, {}},
        {"docked", 1, OF_IN_VIEW | OF_LIGHT_SPOT, true, false, false, {}},
    };
    // Taken once before the loop, so each case starts from the same remaining flags and sets the
    // three under test itself.
    const DWORD others = boom->oFlags & ~(OF_IN_VIEW | OF_LIGHT_SPOT | OF_TINT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.LightMapsOn = c.lightMaps;
        boom->oFlags = others | c.oFlags;
        boom->owner = c.docked ? carrier : nullptr;
        g_nLightSpots = 0;
        BuildDrawLists();
        ASSERT_EQ(g_nVisExplosions, c.listed ? 1 : 0);
        if (c.listed) {
            EXPECT_EQ(g_visExplosions[0], boom);
        }
        ASSERT_EQ(g_nLightSpots, c.spot ? 1 : 0);
        if (!c.spot) continue;
        const LightSpot& got = g_lightSpots[0];
        EXPECT_EQ(got.position.x, boom->vPos.x);
        EXPECT_EQ(got.position.z, boom->vPos.z);
        EXPECT_EQ(got.colour.x, c.colour.x);
        EXPECT_EQ(got.colour.y, c.colour.y);
        EXPECT_EQ(got.colour.z, c.colour.z);
        EXPECT_EQ(got.radius, 2.75f);  // the explosion's current light radius, not its type's
        EXPECT_EQ(got.value1, 0u);
        EXPECT_EQ(got.value2, 250u);
        EXPECT_EQ(got.flags, 0u);
    }
    boom->owner = nullptr;
    boom->def->vLightColor = typeColour;
}

TEST_F(SceneTest, TheBuildingGhostIsTintedByWhetherItMayStand) {
    // Ground whose cells may carry a building, seen from straight above the cursor's point.
    ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainFlat), nullptr);
    QBuilding* ghost = GameWorld::Building(fixture::kBuildingAnt, 0, {20, 0, 20});
    ASSERT_NE(ghost, nullptr);
    // A recognisable shade that has to be unchanged after the frame: the green or red tint lasts
    // for the drawing and is then taken back, along with PO_SHADED.
    ghost->shade = 0xFF123456;
    g_pPlacing = ghost;
    SetCursorPos(320, 240);
    // The camera hangs at height 10 over (32, 32) and looks straight down, so the cursor at the
    // screen's centre points at that spot. The ghost, created at (20, 20), has to move there.
    const auto above = [] { GameWorld::PlaceCamera({32, 10, 32}, {0, -1, 0}); };
    above();
    FilledFrame();
    EXPECT_EQ(ghost->vPos.x, 32.0f);
    EXPECT_EQ(ghost->vPos.z, 32.0f);
    EXPECT_EQ(ghost->shade, 0xFF123456u);
    EXPECT_EQ(ghost->poFlags & PO_SHADED, 0u);
    // Beside the software cursor, which stands at the centre.
    const auto roof = [] { return ReadPixel(g_pBackSurf->Pixels(), 300, 220) & 0xFFFFFF; };
    DWORD free = roof();
    // Green sits in bits 8 to 15 and red in bits 16 to 23. Comparing the two tests the tint
    // without fixing an exact shade.
    EXPECT_GT((free >> 8) & 0xFF, (free >> 16) & 0xFF) << std::hex << free;  // green
    // Something in the area: red.
    ASSERT_NE(GameWorld::Static(fixture::kStaticBox, {33, 0, 33}), nullptr);
    above();
    FilledFrame();
    DWORD blocked = roof();
    EXPECT_GT((blocked >> 16) & 0xFF, (blocked >> 8) & 0xFF) << std::hex << blocked;
    // The pointer is global and would outlast this test's world, so it is cleared before the ghost
    // goes.
    g_pPlacing = nullptr;
}

TEST_F(SceneTest, TheBlendedEffectsRunOnlyWithSomethingToBlend) {
    D3DRecorder rec;
    FilledFrame();
    // Only the interface quads set the depth bias, and take it back.
    EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_ZBIAS), (std::vector<DWORD>{15, 0}));
    // A listed emitter alone, or a particle system alone, is enough.
    EmitterSpawn e;
    e.kind = 6;  // a pillar: always listed, and it needs no buildings
    QEmitter* emitter = g_procMan.CreateEmitter(&e);
    ParticleSpawn ps;
    ps.kind = 12;
    QParticleSystem* burst = g_procMan.CreateParticleSystem(&ps);
    ASSERT_TRUE(emitter && burst);
    // The burst is removed before the frame, so the second pair of depth bias changes can come
    // from the emitter alone.
    ParticleRemove(burst);
    rec.Clear();
    FilledFrame();
    EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_ZBIAS), (std::vector<DWORD>{15, 0, 15, 0}));
    // Now the other way round: the emitter goes and a new burst comes, and the emitter count of 0
    // below confirms that the burst is by itself.
    g_procMan.FreeEmitter(emitter->poolIndex);
    burst = g_procMan.CreateParticleSystem(&ps);
    ASSERT_NE(burst, nullptr);
    rec.Clear();
    FilledFrame();
    EXPECT_EQ(g_nVisEmitters, 0);
    EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_ZBIAS), (std::vector<DWORD>{15, 0, 15, 0}));
    ParticleRemove(burst);
    DASpawn near, far;
    near.flags = far.flags = DASPAWN_PLACE;
    near.defId = far.defId = fixture::kUnitElectricity;
    // Seen from z 90, these lie 10 and 30 units away and are created nearest first, so finding the
    // far one first in the list shows sorting and not creation order.
    near.position = {100, 2, 100};
    far.position = {100, 2, 120};
    QDAObj* a = g_procMan.CreateDA(near);
    QDAObj* b = g_procMan.CreateDA(far);
    ASSERT_TRUE(a && b);
    rec.Clear();
    FilledFrame();
    EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_ZBIAS), (std::vector<DWORD>{15, 0, 15, 0}));
    ASSERT_EQ(g_nVisDAs, 2);
    EXPECT_EQ(g_visDAs[0], b);  // farthest first
    EXPECT_EQ(g_visDAs[1], a);
    // Texture perspective goes off for the explosions after the ghost and the objects.
    const auto tp = rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_TEXTUREPERSPECTIVE);
    // The size is checked first because the index below subtracts 2 from an unsigned count, which
    // would wrap round on a shorter list.
    ASSERT_GE(tp.size(), 2u);
    EXPECT_EQ(tp[tp.size() - 2], 0u);
    EXPECT_EQ(tp.back(), 1u);  // back on for the emitters
}
