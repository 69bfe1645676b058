// What the kinds draw over their objects: a unit's status bars, a building's beacon and
// selection box, and the circle of editor placement.
#include "tests/objects/render_world.h"

#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/game_init.h"
#include "world/da.h"
#include "world/particle_system.h"

using host::D3DCall;
using host::D3DDrawRecord;
using host::D3DRecorder;

namespace {

constexpr LONG kMarkerUnitId = 900;  // a unit whose model draws nothing (a DOCK1 marker), radius 0.5
constexpr LONG kAntBuildingId = 901;  // a building: "BOX" and an "ANT" 5 high (y 2 to 7)
constexpr LONG kPlainBuildingId = 902;  // a building with a box and no ANT mesh
constexpr LONG kPlainStaticId = 903;
constexpr LONG kTowerId = 904;  // a building whose antenna is a million units high

KdfWriter Archive() {
    KdfWriter a = RenderWorld::Archive();
    ModelTypeFields small = RenderFields();
    small.radius = 0.5f;
    AddModelType(a, kMarkerUnitId, KIND_UNIT, OneFrameModel({DockMarkerMesh(1, {0, 0, 0}, {0, 0, 1}, {0, 1, 0})}), small);
    ModelTypeFields hall = RenderFields();
    hall.halfExtents[0] = 2;
    hall.halfExtents[2] = 3;
    AddModelType(a, kAntBuildingId, KIND_BUILDING,
                 OneFrameModel({BoxMesh("BOX", {4, 2, 6}, {0, 1, 0}), BoxMesh("ANT", {0.2f, 5, 0.2f}, {0, 4.5f, 0})}), hall);
    AddModelType(a, kPlainBuildingId, KIND_BUILDING, OneFrameModel({BoxMesh("BOX", {4, 2, 4}, {0, 1, 0})}), hall);
    AddModelType(a, kPlainStaticId, KIND_STATIC, OneFrameModel({BoxMesh("BOX", {1, 1, 1})}));
    AddModelType(a, kTowerId, KIND_BUILDING, OneFrameModel({BoxMesh("ANT", {0.2f, 1e6f, 0.2f})}), hall);
    return a;
}

// The device draws in clip space: identity view and projection, the viewport's clip volume -1
// to 1 on both axes, no blending arithmetic (source colour as it is).
void ClipSpace(RenderWorld& w) {
    D3DMATRIX id = g_identityMatrix;
    w.device.dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &id);
    w.device.dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &id);
    w.device.SetViewport({sizeof(D3DVIEWPORT2), 0, 0, 64, 64, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f});
    w.device.dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    w.device.dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    TSS_ModulateDiffuseAlpha();
    w.device.Fill(0);
    w.device.ClearDepth();
}

size_t Count(const D3DRecorder& rec, D3DPRIMITIVETYPE type, const char* method = "DrawPrimitive") {
    size_t n = 0;
    for (const D3DDrawRecord& d : rec.Draws())
        n += d.type == type && std::string(d.method) == method;
    return n;
}

int RowCount(RenderWorld& w, int row, uint32_t rgb) {
    int n = 0;
    for (int x = 0; x < 64; ++x)
        n += w.device.At(x, row) == rgb;
    return n;
}

D3DMATRIX World(RenderWorld& w) {
    D3DMATRIX m;
    w.device.dev->GetTransform(D3DTRANSFORMSTATE_WORLD, &m);
    return m;
}

}  // namespace

TEST(ObjOverlays, AUnitsBarsShowItsHitPointsAndArmourOverIt) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* u = w.Create(kMarkerUnitId);
    ASSERT_NE(u, nullptr);
    ClipSpace(w);
    g_sysInfo.settings.FogOn = 1;
    // The bars' facing matrix stands at vPos raised by the centre height 1: at y -0.625 the
    // health bar covers y 0 to 0.0625 (rows 30 and 31), the armour bar -0.0625 to 0 (rows 32 and
    // 33); both start at x = -r = -0.5 (column 16).
    u->vPos = {0, -1.625f, 0.5f};
    u->hitpoints = 50;  // half: r long, 16 columns
    u->armor = 50;      // full: 2r long, 32 columns
    u->oFlags |= OF_SELECTED;
    const uint32_t health = 0xB39933, armour = d3dtest::Rgb(0, 50, 100);
    D3DRecorder rec;
    u->QGameObj::Render();
    ASSERT_EQ(Count(rec, D3DPT_TRIANGLESTRIP), 2u);
    for (const D3DDrawRecord& d : rec.Draws())
        if (d.type == D3DPT_TRIANGLESTRIP) {
            EXPECT_EQ(d.alphaBlend, 1u);
            EXPECT_EQ(d.specular, 0u);
            EXPECT_EQ(d.fog, 0u);
            EXPECT_EQ(d.texture[0], nullptr);
        }
    for (int row : {30, 31}) {
        EXPECT_EQ(RowCount(w, row, health), 16) << row;
        EXPECT_EQ(w.device.At(16, row), health);
    }
    for (int row : {32, 33}) {
        EXPECT_EQ(RowCount(w, row, armour), 32) << row;
        EXPECT_EQ(w.device.At(16, row), armour);
    }
    EXPECT_EQ(RowCount(w, 29, health), 0);
    EXPECT_EQ(RowCount(w, 34, armour), 0);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_SPECULARENABLE), 1u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_FOGENABLE), 1u);
    EXPECT_EQ(World(w)._42, -0.625f);
    g_sysInfo.settings.FogOn = 0;

    struct Case {
        const char* what;
        DWORD oFlags, instFlags;
        LONG hitpoints, maxHitPoints, armor, maxArmor;
        size_t bars;
        DWORD oFlagsAfter, instFlagsAfter;
        float worldY = 0;  // of the last bar
    };
    const DWORD kMarked = 0x80000000;
    const Case cases[] = {
        {"neither selected nor highlighted", 0, 0, 50, 100, 50, 50, 0, 0, 0},
        {"highlighted", OF_HIGHLIGHTED, 0, 50, 100, 50, 50, 2, OF_HIGHLIGHTED, 0, -0.625f},
        {"the instance flag", 0, kMarked, 50, 100, 50, 50, 2, 0, kMarked, -0.625f},
        {"in liquid, not raised", OF_SELECTED | OF_IN_LIQUID, 0, 50, 100, 50, 50, 2, OF_SELECTED | OF_IN_LIQUID, 0,
         -1.625f},
        {"selected and dying", OF_SELECTED, kMarked, -1, 100, 50, 50, 0, 0, 0},
        {"marked and dying", OF_HIGHLIGHTED, kMarked, -1, 100, 50, 50, 0, OF_HIGHLIGHTED, 0},
        {"highlighted and dying: the armour only", OF_HIGHLIGHTED, 0, -1, 100, 50, 50, 1, OF_HIGHLIGHTED, 0, -0.625f},
        {"no hit points left: the armour only", OF_SELECTED, 0, 0, 100, 50, 50, 1, OF_SELECTED, 0, -0.625f},
        {"no armour: the health only", OF_SELECTED, 0, 50, 100, 0, 50, 1, OF_SELECTED, 0, -0.625f},
        // A maximum of 0 (or less) would make an endless bar: that bar is left out.
        {"no maximum hit points", OF_SELECTED, 0, 50, 0, 50, 50, 1, OF_SELECTED, 0, -0.625f},
        {"no maximum armour", OF_SELECTED, 0, 50, 100, 50, 0, 1, OF_SELECTED, 0, -0.625f},
        {"negative maxima", OF_SELECTED, 0, 50, -100, 50, -5, 0, OF_SELECTED, 0},
    };
    for (const Case& c : cases) {
        u->oFlags = c.oFlags;
        u->instFlags = c.instFlags;
        u->hitpoints = c.hitpoints;
        u->maxHitPoints = c.maxHitPoints;
        u->armor = c.armor;
        u->maxArmor = c.maxArmor;
        rec.Clear();
        u->QGameObj::Render();
        EXPECT_EQ(Count(rec, D3DPT_TRIANGLESTRIP), c.bars) << c.what;
        EXPECT_EQ(u->oFlags, c.oFlagsAfter) << c.what;
        EXPECT_EQ(u->instFlags, c.instFlagsAfter) << c.what;
        if (c.bars) {
            EXPECT_EQ(World(w)._42, c.worldY) << c.what;
        }
    }

    // The health bar's colour is the player's; a player index above 5 takes entry 5.
    for (BYTE player : {3, 7}) {
        u->oFlags = OF_SELECTED;
        u->instFlags = 0;
        u->hitpoints = u->maxHitPoints = 100;
        u->maxArmor = 0;
        u->iPlayer = player;
        ClipSpace(w);
        u->QGameObj::Render();
        EXPECT_EQ(w.device.At(16, 30), PlayerColor(player) & 0xFFFFFF) << int{player};
        EXPECT_EQ(RowCount(w, 30, PlayerColor(player) & 0xFFFFFF), 32) << int{player};
    }
}

TEST(ObjOverlays, ABuildingsAntennaCarriesBeaconQuadsTwoApartInItsColour) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* b = w.Create(kAntBuildingId);
    QGameObj* plain = w.Create(kPlainBuildingId, {110, 0, 100});
    ASSERT_TRUE(b && plain);
    ClipSpace(w);
    // The antenna's top, box max y 7 less 0.25, comes to the middle of the view; the beacon faces
    // the camera through the facing matrix.
    b->mWorld._41 = 0;
    b->mWorld._42 = -6.75f;
    b->mWorld._43 = 0.5f;
    b->oFlags |= OF_IN_VIEW;
    b->colour = 3;
    g_sysInfo.settings.DitherOn = 1;
    D3DRecorder rec;
    b->QGameObj::Render();
    ASSERT_EQ(Count(rec, D3DPT_TRIANGLEFAN), 3u);  // (5 + 1) / 2
    for (const D3DDrawRecord& d : rec.Draws())
        if (d.type == D3DPT_TRIANGLEFAN) {
            EXPECT_EQ(d.texture[0], DAFrameTexture(g_daParticles, 7));
            EXPECT_NE(d.texture[0], nullptr);
            EXPECT_EQ(d.alphaBlend, 1u);
            EXPECT_EQ(d.zWrite, 0u);
            EXPECT_EQ(d.zBias, 15u);
            EXPECT_EQ(d.colorKey, 1u);
            EXPECT_EQ(d.fog, 0u);
            EXPECT_EQ(d.cull, static_cast<DWORD>(D3DCULL_NONE));
            EXPECT_EQ(d.alphaOp[0], static_cast<DWORD>(D3DTOP_MODULATE));
            EXPECT_EQ(d.material, 0u);
        }
    // The last quad stands 4 below the first.
    EXPECT_EQ(World(w)._42, -4.0f);
    // The first one lies over the middle of the view in the colour of `colour` (the white sprite
    // of frame 7 times the vertex colour); left of the antenna's own box.
    EXPECT_EQ(w.device.At(20, 32), 0x4D9966u);
    EXPECT_EQ(w.device.At(12, 32), 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZBIAS), 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_DITHERENABLE), 1u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_COLORKEYENABLE), 0u);
    EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_CULLMODE).back(), static_cast<DWORD>(D3DCULL_CCW));
    g_sysInfo.settings.DitherOn = 0;

    // A damaged model's antenna of a million units carries no more quads than the map is high.
    QGameObj* tower = w.Create(kTowerId, {120, 0, 100});
    ASSERT_NE(tower, nullptr);
    tower->oFlags |= OF_IN_VIEW;
    rec.Clear();
    tower->QGameObj::Render();
    EXPECT_EQ(Count(rec, D3DPT_TRIANGLEFAN), 256u);

    // No ANT mesh, no beacon; nor out of view, carried or inactive.
    plain->oFlags |= OF_IN_VIEW;
    rec.Clear();
    plain->QGameObj::Render();
    EXPECT_EQ(Count(rec, D3DPT_TRIANGLEFAN), 0u);
    for (DWORD flags : {0u, OF_IN_VIEW | OF_INACTIVE}) {
        b->oFlags = flags;
        rec.Clear();
        b->QGameObj::Render();
        EXPECT_EQ(Count(rec, D3DPT_TRIANGLEFAN), 0u) << flags;
    }
}

TEST(ObjOverlays, TheSelectionBoxAndTheEditCircle) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* b = w.Create(kPlainBuildingId);
    QGameObj* s = w.Create(kPlainStaticId, {105, 0, 100});
    ASSERT_TRUE(b && s);
    struct Case {
        const char* what;
        QGameObj* obj;
        DWORD oFlags;
        LONG hitpoints;
        DWORD editPlace;
        size_t lines;
        DWORD oFlagsAfter;
    };
    const Case cases[] = {
        {"plain", b, 0, 100, 0, 0, 0},
        {"selected: the 12 edges", b, OF_SELECTED, 100, 0, 12, OF_SELECTED},
        {"highlighted", b, OF_HIGHLIGHTED, 100, 0, 12, OF_HIGHLIGHTED},
        {"editor placement: the circle of 30 steps", b, 0, 100, 1, 30, 0},
        {"selected in editor placement", b, OF_SELECTED, 100, 1, 42, OF_SELECTED},
        {"selected and dying: nothing more", b, OF_SELECTED, -1, 1, 0, 0},
        {"a static in editor placement", s, OF_SELECTED, 100, 1, 30, OF_SELECTED},
        {"a static outside it", s, OF_SELECTED, 100, 0, 0, OF_SELECTED},
    };
    for (const Case& c : cases) {
        c.obj->oFlags = c.oFlags;
        c.obj->hitpoints = c.hitpoints;
        g_bEditPlace = c.editPlace;
        D3DRecorder rec;
        c.obj->QGameObj::Render();
        EXPECT_EQ(Count(rec, D3DPT_LINELIST), c.lines) << c.what;
        EXPECT_EQ(c.obj->oFlags, c.oFlagsAfter) << c.what;
        for (const D3DDrawRecord& d : rec.Draws())
            if (d.type == D3DPT_LINELIST) {
                EXPECT_EQ(d.specular, 0u) << c.what;
                EXPECT_EQ(d.fog, 0u) << c.what;
                EXPECT_EQ(d.texture[0], nullptr) << c.what;
            }
        if (c.lines == 0) continue;
        // The circle is drawn in world space, the box in the object's world matrix.
        const D3DMATRIX m = World(w);
        if (c.editPlace)
            EXPECT_EQ(m._41, 0.0f) << c.what;
        else
            EXPECT_EQ(m._41, c.obj->mWorld._41) << c.what;
    }
    g_bEditPlace = 0;

    // The box in the player's colour, red when highlighted: lines seen from in front of it.
    ClipSpace(w);
    b->hitpoints = 100;
    b->iPlayer = 2;
    // Shrunk into the view: half extents (2, 1, 3) become (0.4, 0.2, 0.3) around z 0.5.
    b->mWorld = {0.2f, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0.5f, 1};
    b->oFlags = OF_SELECTED;
    b->QGameObj::Render();
    EXPECT_GT(w.device.Count(0x4D4D99), 0);
    b->oFlags = OF_HIGHLIGHTED | OF_SELECTED;
    b->QGameObj::Render();
    EXPECT_GT(w.device.Count(d3dtest::Rgb(200, 0, 0)), 0);
}
