// The renderer's lighting: the lit colour of a vertex, the colour product, the player colours,
// the tints, and the light spots on objects.
#include "tests/objects/render_world.h"

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "host/d3d_recorder.h"
#include "levels/atmosphere.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "shell/game_init.h"
#include "units/unit.h"
#include "world/light_spot.h"

namespace {

constexpr DWORD kWhite = 255 * 255;  // the product of two white channels

void SetLightFactors(float red, float green, float blue) {
    g_atmosphere[ATMOS_SKY_RED] = std::bit_cast<DWORD>(red);
    g_atmosphere[ATMOS_SKY_GREEN] = std::bit_cast<DWORD>(green);
    g_atmosphere[ATMOS_SKY_BLUE] = std::bit_cast<DWORD>(blue);
}

// One triangle in the x-y plane whose three vertex normals are `normal`.
OxMesh FlatTriangle(const std::string& name, Vec3 normal) {
    OxMesh m;
    m.name = name;
    for (Vec3 p : {Vec3{-1, -1, 0}, Vec3{1, -1, 0}, Vec3{0, 1, 0}})
        m.verts.push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, 0, 0});
    m.faces = {0, 2, 1};
    return m;
}

constexpr Vec3 kToLight = {-0.70710677f, 0.70710677f, 0};
constexpr Vec3 kAway = {0.70710677f, -0.70710677f, 0};

}  // namespace

TEST(ObjLight, LightVertexColorFromTheAmbientBaseAndTheAtmosphere) {
    host::testkit::Harness h;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float red, green, blue, intensity;
        DWORD rp, gp, bp, alpha, expect;
    };
    const Case cases[] = {
        // Unlit: base 102, (102 x 65025) >> 16 = 101, whatever the factors.
        {0, 0, 0, -1.0f, kWhite, kWhite, kWhite, 0xFF, 0xFF656565},
        {1, 1, 1, 0.0f, kWhite, kWhite, kWhite, 0x80, 0x80656565},
        {1, 1, 1, nan, kWhite, kWhite, kWhite, 0x80, 0x80656565},
        // Full light with factors 1.0: base 357 clips to 255.
        {1, 1, 1, 1.0f, kWhite, kWhite, kWhite, 0xC8, 0xC8FFFFFF},
        // Factors 0.5, 0.25, 0: bases 229.5, 165.75, 102 cut to 229, 165, 102.
        {0.5f, 0.25f, 0, 1.0f, kWhite, kWhite, kWhite, 0xFF, 0xFF000000u | 227u << 16 | 163u << 8 | 101u},
        // Darker products scale down; a product of 0 stays 0.
        {0, 0, 0, 1.0f, 255 * 128, 0, 255 * 64, 0xFF, 0xFF000000u | 50u << 16 | 0u << 8 | 25u},
        // A level file's factors can be anything: very large caps at 255, negative or not a
        // number gives 0, and nothing spills into the next channel.
        {1e30f, -1e30f, nan, 1.0f, kWhite, kWhite, kWhite, 0x12, 0x12FF0000},
        {std::numeric_limits<float>::infinity(), 1, 1, 1e30f, kWhite, kWhite, kWhite, 0, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        SetLightFactors(c.red, c.green, c.blue);
        EXPECT_EQ(LightVertexColor(c.rp, c.gp, c.bp, c.intensity, c.alpha), c.expect)
            << c.red << " " << c.green << " " << c.blue << " " << c.intensity;
    }
    SetLightFactors(0, 0, 0);
}

// A whole mesh gives every vertex the colour that vertex alone gets from LightVertexColor with
// its normal through the normal matrix, whatever the vertex count and the normals (long,
// reversed, zero, not a number), and clears the specular colours.
TEST(ObjLight, EveryVertexOfAMeshIsLitAsItWouldBeAlone) {
    host::testkit::Harness h;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const D3DVECTOR normals[] = {{0, 1, 0},         {-0.70710677f, 0.70710677f, 0}, {0.3f, -0.9f, 0.1f},
                                 {0, 0, 0},         {1e20f, 1e20f, 0},             {nan, 1, 0},
                                 {0.2f, 0.5f, 0.8f}, {-1, 0.001f, 0},              {0.577f, 0.577f, 0.577f},
                                 {0.1f, 0.9f, -0.4f}, {-1e20f, -1e20f, 0},         {0.25f, 0.3f, 0.35f}};
    const D3DMATRIX kept = g_normalMatrix;
    const D3DVECTOR keptLight = g_lightDir;
    g_lightDir = {-0.70710677f, 0.70710677f, 0.1f};
    g_normalMatrix = {0.8f, 0.1f, -0.6f, 0, 0.2f, 1.1f, 0.3f, 0, 0.6f, -0.2f, 0.75f, 0, 0.01f, 0.02f, -0.03f, 1};
    SetLightFactors(0.9f, 0.45f, 1.7f);
    for (DWORD count : {1u, 3u, 4u, 7u, 12u}) {
        std::vector<OxVertex> verts;
        for (DWORD v = 0; v < count; ++v)
            verts.push_back({{static_cast<float>(v), 0, 0}, normals[v], 0, 0});
        QMesh mesh;
        ASSERT_EQ(mesh.SetGeometry(verts.data(), count, nullptr, 0), 1);
        mesh.meshColor = 0xFFC08040;
        mesh.pColors[0] = 0x7F000000;
        for (DWORD v = 0; v < count; ++v)
            mesh.pSpecular[v] = 0x12345678;
        const DWORD tint = 0xFFFFE0A0;
        LightMeshVertices(&mesh, tint);
        for (DWORD v = 0; v < count; ++v) {
            D3DVECTOR n;
            TransformPoint(&n, &normals[v], &g_normalMatrix);
            const DWORD alone =
                LightVertexColor(0xC0 * 0xFF, 0x80 * 0xE0, 0x40 * 0xA0, VecDot(&g_lightDir, &n), 0x7F);
            EXPECT_EQ(mesh.pColors[v], alone) << count << " vertices, vertex " << v;
            EXPECT_EQ(mesh.pSpecular[v], 0u);
        }
    }
    g_normalMatrix = kept;
    g_lightDir = keptLight;
    SetLightFactors(0, 0, 0);
}

TEST(ObjLight, ModulateColorAndThePlayerColours) {
    EXPECT_EQ(ModulateColor(0xFFFFFFFF, 0xFFB39933), 0xFEB29832u);
    EXPECT_EQ(ModulateColor(0xFFFFFFFF, 0), 0u);
    EXPECT_EQ(ModulateColor(0x80FF0000, 0xFF808080), 0x7F7F0000u);
    const DWORD expected[] = {0xFFB39933, 0xFFB34D4D, 0xFF4D4D99, 0xFF4D9966, 0xFF4D4D4D, 0xFFFFFFFF};
    for (DWORD i = 0; i < 6; ++i)
        EXPECT_EQ(PlayerColor(i), expected[i]);
    // Colour indexes come from level files, saves and the console: above 5 they take entry 5.
    for (DWORD i : {6u, 9u, 255u, 0xFFFFFFFFu})
        EXPECT_EQ(PlayerColor(i), 0xFFFFFFFFu);
}

TEST(ObjLight, MeshesAreLitFromTheirNormalsWithTheTintOrThePlayerColour) {
    KdfWriter a = RenderWorld::Archive();
    AddModelType(a, 100, KIND_UNIT,
                 OneFrameModel({FlatTriangle("AWAY", kAway), FlatTriangle("LIT", kToLight),
                                FlatTriangle("PLAYER", kAway)}));
    RenderWorld w(a);
    ASSERT_TRUE(w.ok);
    QGameObj* u = w.Create(100);
    ASSERT_NE(u, nullptr);
    QMesh* away = u->nodes[0].meshes;
    QMesh* lit = away->pNext;
    QMesh* player = lit->pNext;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(g_lightDir.x, -0.70710677f);
    EXPECT_EQ(g_lightDir.y, 0.70710677f);
    EXPECT_EQ(g_lightDir.z, 0.0f);

    SetLightFactors(1, 1, 1);
    away->pSpecular[0] = 0x12345678;
    u->QGameObj::Render();
    // The alpha byte is the mesh's own (0x80); white mesh, white tint.
    for (DWORD v = 0; v < 3; ++v) {
        EXPECT_EQ(away->pColors[v], 0x80656565u) << v;
        EXPECT_EQ(lit->pColors[v], 0x80FFFFFFu) << v;
        EXPECT_EQ(away->pSpecular[v], 0u) << v;
    }
    // The PLAYER mesh takes the tint times the colour of `colour`, an index above 5 entry 5.
    // Colour 2: 0xFF4D4D99 modulated by white is 76, 76, 152; at base 102 that gives 30, 30, 60.
    // Colour 9 takes entry 5, white: 254 each, giving 100.
    struct Case {
        BYTE colour;
        DWORD expect;
    };
    for (Case c : {Case{2, 0x801E1E3C}, Case{9, 0x80646464}}) {
        u->colour = c.colour;
        u->QGameObj::Render();
        EXPECT_EQ(player->pColors[0], c.expect) << int{c.colour};
        EXPECT_EQ(away->pColors[0], 0x80656565u);  // the other meshes keep the tint
    }
    SetLightFactors(0, 0, 0);
}
