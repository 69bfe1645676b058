// The object renderer: the dispatch by kind, the tints, face selection, chrome, the mesh states,
// the translucent branch, light spots on objects, carried objects and fire.
#include "tests/objects/render_world.h"

#include <cmath>

#include "host/d3d_recorder.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "objects/proc_man.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "ui/vision_map.h"
#include "units/player_game_obj.h"
#include "units/unit.h"
#include "world/da.h"
#include "world/light_spot.h"
#include "world/particle_system.h"

using host::D3DCall;
using host::D3DDrawRecord;
using host::D3DRecorder;

namespace {

// The ids of the tests' model types.
constexpr LONG kCubeBase = 600;  // a 2 x 2 x 2 cube "HULL" for each kind: 600 + the kind
constexpr LONG kBareUnitId = 700;  // a unit type without a model
constexpr LONG kTriangleId = 701;  // a static: one triangle facing the camera, "FACE"

KdfWriter Archive() {
    KdfWriter a = RenderWorld::Archive();
    for (DWORD kind = KIND_EXPLOSION; kind <= KIND_STATIC; ++kind)
        if (kind != 11) AddModelType(a, kCubeBase + static_cast<LONG>(kind), kind, OneFrameModel({BoxMesh("HULL", {2, 2, 2})}));
    ByteWriter bare;
    WriteMenuPart(bare, MenuFields());
    WriteModelTypePart(bare, RenderFields(), "");
    WriteDefaultKindPart(bare, KIND_UNIT);
    a.Add(kBareUnitId, KIND_UNIT, "Bare", "", bare);
    AddModelType(a, kTriangleId, KIND_STATIC, OneFrameModel({FacingTriangle("FACE")}));
    return a;
}

}  // namespace

TEST(ObjRender, EachKindDrawsThroughItsRendererAndOthersNotAtAll) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    D3DRecorder rec;
    struct Case {
        DWORD kind;
        bool draws;
    };
    for (Case c : {Case{KIND_EXPLOSION, false}, Case{KIND_PROJECTILE, true}, Case{KIND_WEAPON, true},
                   Case{KIND_SPELL, true}, Case{KIND_TI, true}, Case{KIND_UNIT, true}, Case{KIND_BUILDING, true},
                   Case{KIND_STATIC, true}}) {
        QGameObj* obj = w.Create(kCubeBase + static_cast<LONG>(c.kind));
        ASSERT_NE(obj, nullptr) << c.kind;
        ASSERT_GT(obj->nNodes, 0);
        rec.Clear();
        // The game object's own dispatch; the pooled kinds' Render (a spell draws nothing) comes
        // on top of it.
        obj->QGameObj::Render();
        EXPECT_EQ(MeshDrawsOf(rec).size(), c.draws ? 1u : 0u) << c.kind;
        EXPECT_EQ(rec.Count(D3DCall::SetTransform, D3DTRANSFORMSTATE_WORLD), c.draws ? 1 : 0) << c.kind;
    }
    // Without a model there are no nodes and nothing is drawn.
    QGameObj* bare = w.Create(kBareUnitId);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->nNodes, 0);
    rec.Clear();
    bare->QGameObj::Render();
    EXPECT_TRUE(rec.Calls().empty());
}

TEST(ObjRender, TheTintFirstMatchFirst) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    auto* unit = dynamic_cast<QUnit*>(w.Create(kCubeBase + KIND_UNIT));
    auto* building = dynamic_cast<QPlayerGameObj*>(w.Create(kCubeBase + KIND_BUILDING));
    QGameObj* statik = w.Create(kCubeBase + KIND_STATIC);
    ASSERT_TRUE(unit && building && statik);
    struct Case {
        const char* what;
        QGameObj* obj;
        DWORD oFlags, poFlags, uFlags;
        BYTE player;
        DWORD expect;
    };
    const DWORD kShade = 0x11223344;
    const Case cases[] = {
        {"plain", unit, 0, 0, 0, 0, 0xFFFFFFFF},
        {"shaded unit", unit, OF_HIGHLIGHTED, PO_SHADED, UF_SLOWED, 0, kShade},
        {"shaded building", building, OF_HIGHLIGHTED, PO_SHADED, 0, 0, kShade},
        {"highlighted", unit, OF_HIGHLIGHTED | OF_INVULNERABLE, 0, UF_SLOWED, 0, 0xFFC80000},
        {"highlighted static", statik, OF_HIGHLIGHTED, 0, 0, 0, 0xFFC80000},
        {"slowed", unit, OF_INVULNERABLE | OF_DYING, 0, UF_SLOWED, 0, 0xFF64FF64},
        {"invulnerable 0", unit, OF_INVULNERABLE, 0, 0, 0, 0xFF8080FF},
        {"invulnerable 1", unit, OF_INVULNERABLE, 0, 0, 1, 0xFF80FF80},
        {"invulnerable 2", unit, OF_INVULNERABLE, 0, 0, 2, 0xFFFF8080},
        {"invulnerable 3", unit, OF_INVULNERABLE, 0, 0, 3, 0xFFFFFF80},
        {"invulnerable 4", unit, OF_INVULNERABLE, 0, 0, 4, 0xFFFFFFFF},
        {"invulnerable 5", unit, OF_INVULNERABLE, 0, 0, 5, 0xFFFFFFFF},
        {"invulnerable 9", unit, OF_INVULNERABLE, 0, 0, 9, 0xFFFFFFFF},
        {"dying", unit, OF_DYING | OF_INVULNERABLE, 0, 0, 0, 0x8000C8C8},
        {"a static's shade does not count", statik, 0, 0, 0, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        c.obj->oFlags = c.oFlags;
        c.obj->shade = kShade;
        c.obj->iPlayer = c.player;
        if (auto* po = dynamic_cast<QPlayerGameObj*>(c.obj)) po->poFlags = c.poFlags;
        unit->uFlags = c.uFlags;
        EXPECT_EQ(c.obj->GetTintColor(), c.expect) << c.what;
    }

    // Flicker takes n = rand() mod 255 from each channel of the colour so far; below 0 a channel
    // sets every bit above it (a dying object has red 0).
    for (DWORD flags : {OF_FLICKER, OF_FLICKER | OF_DYING}) {
        host::srand(77);
        const DWORD n = static_cast<DWORD>(host::rand() & 0xFFFF) % 255;
        const DWORD base = flags & OF_DYING ? 0x8000C8C8 : 0xFFFFFFFF;
        const DWORD r = (base >> 16) & 0xFF, g = (base >> 8) & 0xFF, b = base & 0xFF;
        const DWORD want = (r - n) << 16 | (g - n) << 8 | (b - n) | 0xFF000000u;
        host::srand(77);
        unit->oFlags = flags;
        unit->uFlags = 0;
        unit->poFlags = 0;
        EXPECT_EQ(unit->GetTintColor(), want) << flags;
    }
}

TEST(ObjRender, CullFacesKeepsTheTrianglesWhoseNormalPointsAwayFromTheCamera) {
    // Three triangles seen from (0, 0, -10): at z = 0 with face normals +z (kept) and -z (not
    // kept), and one in the plane y = 0, edge-on (kept: the product is 0).
    host::testkit::Harness h;
    g_cam.Init();
    const D3DVECTOR eye = {0, 0, -10};
    g_cam.SetPosition(&eye);
    g_invWorldMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QMesh m;
    m.Init();
    const OxVertex v[6] = {{{0, 0, 0}, {0, 0, -1}, 0, 0}, {{1, 0, 0}, {0, 0, -1}, 0, 0},
                           {{0, 1, 0}, {0, 0, -1}, 0, 0}, {{0, 0, 0}, {0, 1, 0}, 0, 0},
                           {{1, 0, 0}, {0, 1, 0}, 0, 0}, {{0, 0, 1}, {0, 1, 0}, 0, 0}};
    const WORD faces[9] = {0, 2, 1, 0, 1, 2, 3, 5, 4};
    ASSERT_EQ(m.SetGeometry(v, 6, faces, 3), 1);
    ASSERT_EQ(m.ComputeFaceCentres(), 1);
    ASSERT_EQ(m.ComputeFaceNormals(), 1);
    CullFaces(&m);
    ASSERT_EQ(g_nKeptTriangles, 2u);
    const WORD want[6] = {0, 2, 1, 3, 5, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(KeptIndices()[i], want[i]) << i;

    // The camera goes into model space through the inverse world matrix: moved behind the
    // triangles, the other one of the pair is kept.
    g_invWorldMatrix._43 = 20;
    CullFaces(&m);
    ASSERT_EQ(g_nKeptTriangles, 2u);
    const WORD behind[6] = {0, 1, 2, 3, 5, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(KeptIndices()[i], behind[i]) << i;
    m.Release();
}

TEST(ObjRender, AWriterMadeCubeSeenFromTheFrontKeepsItsTwoFrontTriangles) {
    RenderWorld w(Archive());
    ASSERT_TRUE(w.ok);
    QGameObj* s = w.Create(kCubeBase + KIND_STATIC);  // 10 in front of the camera, straight ahead
    ASSERT_NE(s, nullptr);
    QMesh* hull = s->nodes[0].meshes;
    ASSERT_EQ(hull->nFaces, 12u);
    D3DRecorder rec;
    s->QGameObj::Render();
    const auto draws = MeshDrawsOf(rec);
    ASSERT_EQ(draws.size(), 1u);
    const D3DDrawRecord& d = draws[0];
    EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(d.fvf, 0x1E2u);
    EXPECT_TRUE(d.strided);
    EXPECT_EQ(d.vertexCount, 24u);
    EXPECT_EQ(d.indexCount, 6u);
    EXPECT_EQ(d.flags, 0x18u);
    ASSERT_EQ(g_nKeptTriangles, 2u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(hull->pVerts[KeptIndices()[i]].z, -1.0f) << i;  // the face toward the camera
    EXPECT_GT(d.pixels, 0u);

    // Seen from behind, the back face.
    w.Look({100, 0, 110}, {0, 0, -1});
    s->QGameObj::Render();
    ASSERT_EQ(g_nKeptTriangles, 2u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(hull->pVerts[KeptIndices()[i]].z, 1.0f) << i;
}

TEST(ObjRender, ChromeCoordinatesFromTheNormalsAndTheViewTimesWorld) {
    KdfWriter a = Archive();
    AddModelType(a, 702, KIND_UNIT, OneFrameModel({BoxMesh("CHROME", {2, 2, 2}), BoxMesh("HULL", {1, 1, 1})}));
    RenderWorld w(a);
    ASSERT_TRUE(w.ok);
    // A turned view, so that the matrix is not the identity.
    w.Look({95, 3, 92}, {0.4472136f, -0.1f, 0.8944272f});
    QGameObj* u = w.Create(702);
    ASSERT_NE(u, nullptr);
    QMesh* chrome = u->nodes[0].meshes;
    QMesh* hull = chrome->pNext;
    const std::vector<float> hullUv(hull->pUV0, hull->pUV0 + 2 * hull->nVerts);
    D3DRecorder rec;
    u->QGameObj::Render();
    const D3DMATRIX m = w.ChromeMatrix(*u);
    for (DWORD v = 0; v < chrome->nVerts; ++v) {
        const D3DVECTOR& n = chrome->pNormals[v];
        EXPECT_FLOAT_EQ(chrome->pUV0[2 * v], (n.x * m._11 + n.y * m._21 + n.z * m._31 + 1.0f) * 0.5f) << v;
        EXPECT_FLOAT_EQ(chrome->pUV0[2 * v + 1], (1.0f - (n.x * m._12 + n.y * m._22 + n.z * m._32)) * 0.5f) << v;
        EXPECT_EQ(chrome->pColors[v] >> 24, 200u) << v;
    }
    IDirect3DTexture2* chromeTexture = DAFrameTexture(g_daSysChrome, 0);
    ASSERT_NE(chromeTexture, nullptr);
    ASSERT_EQ(rec.Draws().size(), 2u);
    EXPECT_EQ(rec.Draws()[0].texture[0], chromeTexture);
    EXPECT_EQ(rec.Draws()[1].texture[0], nullptr);  // the hull has no texture of its own
    // The alpha 200 stays in the shared mesh: the next lighting takes it from the first vertex.
    u->QGameObj::Render();
    for (DWORD v = 0; v < chrome->nVerts; ++v)
        EXPECT_EQ(chrome->pColors[v] >> 24, 200u) << v;

    // An invulnerable object lays chrome over every opaque mesh, blended; the hull gets its
    // own coordinates back, the CHROME mesh keeps the chrome ones. The highlight tint does not
    // stop it.
    for (DWORD flags : {OF_INVULNERABLE, OF_INVULNERABLE | OF_HIGHLIGHTED}) {
        u->oFlags |= flags;
        rec.Clear();
        u->QGameObj::Render();
        const auto draws = MeshDrawsOf(rec);  // a highlighted unit adds its status bars
        ASSERT_EQ(draws.size(), 4u);
        for (int i : {1, 3}) {
            EXPECT_EQ(draws[i].texture[0], chromeTexture) << i;
            EXPECT_EQ(draws[i].alphaBlend, 1u) << i;
            EXPECT_EQ(draws[i].indexCount, draws[i - 1].indexCount) << i;
        }
        EXPECT_EQ(draws[2].alphaBlend, 0u);
        EXPECT_EQ(std::vector<float>(hull->pUV0, hull->pUV0 + 2 * hull->nVerts), hullUv);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
        u->oFlags &= ~flags;
    }
    u->oFlags |= OF_INVULNERABLE | OF_HIGHLIGHTED;
    EXPECT_EQ(u->GetTintColor(), 0xFFC80000u);
}

TEST(ObjRender, TheMeshFlagsChooseTheStatesOfTheirDraw) {
    KdfWriter a = Archive();
    OxMesh glass = FacingTriangle("GLASS", 0.5f);  // an alpha mesh, listed first
    OxMesh decal = FacingTriangle("DECAL", 1.0f);  // colour-keyed (0x80)
    OxMesh leaf = FacingTriangle("LEAF");
    leaf.texture = 0;  // "ALPHA" in the texture's path
    OxMesh hull = BoxMesh("HULL", {1, 1, 1});
    AddModelType(a, 703, KIND_STATIC,
                 OneFrameModel({glass, decal, leaf, hull}, {Texture("tex/ALPHA_LEAF.BMP", 2, 2, '\x60')}));
    RenderWorld w(a);
    ASSERT_TRUE(w.ok);
    QGameObj* s = w.Create(703);
    ASSERT_NE(s, nullptr);
    QMesh* m = s->nodes[0].meshes;
    ASSERT_TRUE(m->meshFlags & MESH_OWN_ALPHA);
    ASSERT_TRUE(m->pNext->meshFlags & MESH_HIGH_ALPHA);
    ASSERT_TRUE(m->pNext->pNext->meshFlags & MESH_ALPHA_TEXTURE);

    for (LONG key : {1, 0}) {
        g_sysInfo.settings.ColorKeyDecals = key;
        D3DRecorder rec;
        s->QGameObj::Render();
        // Decal, leaf and hull in the opaque steps, then the glass.
        ASSERT_EQ(rec.Draws().size(), 4u);
        const D3DDrawRecord& d = rec.Draws()[0];
        const D3DDrawRecord& l = rec.Draws()[1];
        const D3DDrawRecord& h = rec.Draws()[2];
        const D3DDrawRecord& g = rec.Draws()[3];
        EXPECT_EQ(d.colorKey, static_cast<DWORD>(key));
        EXPECT_EQ(d.alphaBlend, 0u);
        EXPECT_EQ(d.zWrite, 1u);
        EXPECT_EQ(l.alphaBlend, 1u);
        EXPECT_EQ(l.alphaTest, 1u);
        EXPECT_EQ(l.alphaOp[0], static_cast<DWORD>(D3DTOP_SELECTARG1));  // alpha from the texture
        EXPECT_NE(l.texture[0], nullptr);
        EXPECT_EQ(l.colorKey, 0u);
        EXPECT_EQ(h.alphaBlend, 0u);
        EXPECT_EQ(h.alphaTest, 0u);
        EXPECT_EQ(h.alphaOp[0], static_cast<DWORD>(D3DTOP_SELECTARG2));
        EXPECT_EQ(h.vertexCount, 24u);
        EXPECT_EQ(g.alphaBlend, 1u);
        EXPECT_EQ(g.zWrite, 0u);
        // After the glass the depth test becomes less-or-equal, and the pass ends opaque.
        const auto& calls = rec.Calls();
        size_t lastDraw = 0, zfunc = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].call == D3DCall::Draw) lastDraw = i;
            if (calls[i].call == D3DCall::SetRenderState && calls[i].state == D3DRENDERSTATE_ZFUNC) zfunc = i;
        }
        EXPECT_GT(zfunc, lastDraw);
        EXPECT_EQ(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_ZFUNC),
                  std::vector<DWORD>{static_cast<DWORD>(D3DCMP_LESSEQUAL)});
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZWRITEENABLE), 1u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_COLORKEYENABLE), 0u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHATESTENABLE), 0u);
    }
}

TEST(ObjRender, TranslucentObjectsDrawEveryMeshInOnePassAndStayBlended) {
    KdfWriter a = Archive();
    AddModelType(a, 704, KIND_UNIT,
                 OneFrameModel({FacingTriangle("GLASS", 0.5f), BoxMesh("HULL", {1, 1, 1}), FacingTriangle("DECAL", 1.0f)}));
    RenderWorld w(a);
    ASSERT_TRUE(w.ok);
    QGameObj* u = w.Create(704);
    ASSERT_NE(u, nullptr);
    IDirect3DTexture2* chromeTexture = DAFrameTexture(g_daSysChrome, 0);
    struct Case {
        DWORD flags;
        size_t draws;  // a dying object lays chrome over every mesh
    };
    for (Case c : {Case{OF_NO_TARGET, 3}, Case{OF_DYING, 6}, Case{OF_DYING | OF_INVULNERABLE, 6}}) {
        u->oFlags = c.flags;
        D3DRecorder rec;
        u->QGameObj::Render();
        ASSERT_EQ(rec.Draws().size(), c.draws) << c.flags;
        for (const D3DDrawRecord& d : rec.Draws()) {
            EXPECT_EQ(d.alphaBlend, 1u);
            EXPECT_EQ(d.zWrite, 0u);
        }
        // The meshes in list order, the glass first.
        EXPECT_EQ(rec.Draws()[0].vertexCount, 3u);
        EXPECT_EQ(rec.Draws()[c.draws == 6 ? 2 : 1].vertexCount, 24u);
        if (c.draws == 6) {
            for (int i : {1, 3, 5})
                EXPECT_EQ(rec.Draws()[i].texture[0], chromeTexture) << i;
        }
        EXPECT_TRUE(rec.Values(D3DCall::SetRenderState, D3DRENDERSTATE_ZFUNC).empty());
        // Blending stays on and depth writes off; the next opaque object sets them again.
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZWRITEENABLE), 0u);
    }
    u->oFlags = 0;
    D3DRecorder rec;
    u->QGameObj::Render();
    EXPECT_EQ(rec.Draws().at(0).alphaBlend, 0u);
    EXPECT_EQ(rec.Draws().at(0).zWrite, 1u);
}
