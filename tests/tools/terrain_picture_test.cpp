// The picture of the test terrain drawn by the game's own code through the terrain scene: every
// colour of the ground, the water, the sky, the moon and a light spot worked out from the game's
// rules (the vertex colours, the texture stages, the blend, the fog of war) and the 32-bit target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/crt.h"
#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/mesh.h"
#include "platform/surface_util.h"
#include "platform/sysinfo.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "tests/tools/run_tool.h"
#include "tools/mrxdata/terrain_scene.h"
#include "world/da.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

using host::testkit::Harness;

namespace {

const std::string kTerrains = MURROX_TEST_TERRAINS;
constexpr int kW = 160, kH = 120;
const D3DVECTOR kEye = {140, 12, 60}, kForward = {-0.35f, -0.1f, 1};
const D3DVECTOR kSpot = {134, 5, 92};
constexpr float kSpotRadius = 26;  // 1 above the ground: q = 25
const D3DVECTOR kSpotColour = {255, 200, 100};

uint32_t Ch(uint32_t c, int shift) {
    return (c >> shift) & 0xFF;
}
// The rasterizer's MODULATE: (a x b + 127) / 255 per channel.
uint32_t Mod(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}
uint32_t ModRgb(uint32_t x, uint32_t y) {
    return (Mod(Ch(x, 16), Ch(y, 16)) << 16) | (Mod(Ch(x, 8), Ch(y, 8)) << 8) | Mod(Ch(x, 0), Ch(y, 0));
}

// One drawn picture of the test terrain and what it was drawn from.
struct Picture {
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * kW + x]; }
};

class PictureScene {
public:
    PictureScene(const std::string& base, LONG multiTex, bool spot) {
        TerrainSceneOptions o;
        o.width = kW;
        o.height = kH;
        scene_ = std::make_unique<TerrainScene>(o);
        g_sysInfo.settings.FogOn = 0;
        g_sysInfo.MultiTex = multiTex;
        host::srand(1);  // the water's alphas alike in every picture
        std::string why;
        ok = scene_->Load(base, "TERRTest", &why);
        EXPECT_TRUE(ok) << why;
        if (!ok) return;
        TerrainScene::PlaceCamera(kEye, kForward);
        scene_->SetVision({110, 100, 30, 42});
        if (spot) scene_->spots.push_back({kSpot, kSpotColour, kSpotRadius, 0, 0, 0});
        scene_->Frame(1.0f / 30);
        scene_->Frame(1.0f / 30);
        picture.pixels.resize(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                picture.pixels[static_cast<size_t>(y) * kW + x] = SurfGetPixelRGB(g_pBackSurf, x, y) & 0xFFFFFF;
    }

    // The picked triangle's vertex colour when the pixel and its eight neighbours all pick
    // triangles of meshes named so whose vertices share one colour (mode 0, or 1 under alpha).
    bool Uniform(int x, int y, int mode, const char* prefix, D3DCOLOR* colour, bool rgbOnly = false) const {
        bool first = true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                D3DVECTOR p;
                MapDefEntry e;
                if (g_terrainView.PickGround(x + dx, y + dy, &p, mode, &e) != 1) return false;
                const QTerrain& t = *g_pTerrain;
                if (std::string(t.meshes[e.mesh]->name).rfind(prefix, 0) != 0) return false;
                const TerrainVertexList& l = t.drawVerts[e.mesh];
                for (int k = 0; k < 3; ++k) {
                    D3DCOLOR c = l.verts[l.tris[e.tri * 3 + k]].diffuse;
                    if (rgbOnly) c &= 0xFFFFFF;
                    if (first) *colour = c, first = false;
                    if (c != *colour) return false;
                }
            }
        return true;
    }

    static IDirectDrawSurface4* MeshSurface(const char* prefix) {
        for (LONG i = 0; i < g_pTerrain->meshCount; ++i)
            if (std::string(g_pTerrain->meshes[i]->name).rfind(prefix, 0) == 0) return g_pTerrain->meshes[i]->ppStageSurf[0];
        return nullptr;
    }
    // The one colour of a mesh's texture as the texture holds it.
    static uint32_t Texel(const char* prefix) { return SurfGetPixelRGB(MeshSurface(prefix), 0, 0) & 0xFFFFFF; }

    bool ok = false;
    Picture picture;

private:
    std::unique_ptr<TerrainScene> scene_;
};

std::string BuildArchive(Harness& h) {
    const ToolResult built = RunTool({"kdf", kTerrains + "/manifest.txt", h.Path("TEST")});
    EXPECT_EQ(built.status, 0) << built.err;
    return h.Path("TEST");
}

// The direction of the ray of a screen point, as the ground pick makes it.
D3DVECTOR Ray(int x, int y) {
    const float w = kW, h = kH;
    const float kx = (h / w) * ((static_cast<float>(x) - w / 2) / (w / 2)) * 0.055555556f;
    const float ky = ((static_cast<float>(y) - h / 2) / (h / 2)) * -0.0308642f;
    const D3DVECTOR &f = g_cam.vDir, &r = g_cam.vRight, &u = g_cam.vUp;
    return {f.x + 10 * (kx * r.x + ky * u.x), f.y + 10 * (kx * r.y + ky * u.y), f.z + 10 * (kx * r.z + ky * u.z)};
}

}  // namespace

TEST(TerrainPicture, TheGroundShowsItsTextureTimesItsColourUnderTheFogOfWar) {
    Harness h;
    const std::string base = BuildArchive(h);
    PictureScene s(base, 0, false);
    ASSERT_TRUE(s.ok);
    const uint32_t grass = PictureScene::Texel("LAND");
    EXPECT_EQ(grass, 0x30A040u);  // written as blue, green, red: the bytes read back in their place
    // Flat ground lit under a cleared sky with the ground texture's colour: 0.4 x texel.
    const uint32_t groundTexel = SurfGetPixelRGB(g_pTerrain->groundDA->frames[0].surface, 0, 0) & 0xFFFFFF;
    auto bake = [](uint32_t t) { return static_cast<uint32_t>(0.4f * (static_cast<float>(t) / 255.0f) * 255.0f); };
    const D3DCOLOR lit = 0xFF000000u | (bake(Ch(groundTexel, 16)) << 16) | (bake(Ch(groundTexel, 8)) << 8) |
                         bake(Ch(groundTexel, 0));
    int seen = 0, explored = 0, dark = 0;
    for (int y = 1; y < kH - 1; ++y)
        for (int x = 1; x < kW - 1; ++x) {
            D3DCOLOR c;
            if (!s.Uniform(x, y, 0, "LAND", &c)) continue;
            if (c == 0)
                ++dark;
            else if (c == 0xFF606060u)
                ++explored;
            else if (c == lit)
                ++seen;
            else
                continue;
            ASSERT_EQ(s.picture.At(x, y), ModRgb(grass, c & 0xFFFFFF)) << x << ", " << y << " colour " << std::hex << c;
        }
    EXPECT_GT(seen, 50);
    EXPECT_GT(explored, 50);
    EXPECT_GT(dark, 20);
}

TEST(TerrainPicture, WaterAddsItsGreyTextureToItsAlphaOfTheRiverBottom) {
    Harness h;
    PictureScene s(BuildArchive(h), 0, false);
    ASSERT_TRUE(s.ok);
    const uint32_t water = PictureScene::Texel("WATER"), bed = PictureScene::Texel("RIVERBOTTOM");
    int checked = 0;
    for (int y = 1; y < kH - 1; ++y)
        for (int x = 1; x < kW - 1; ++x) {
            D3DCOLOR surface, bottom;
            if (!s.Uniform(x, y, 0, "WATER", &surface, true) || surface != 0x808080) continue;
            if (!s.Uniform(x, y, 1, "RIVERBOTTOM", &bottom)) continue;
            const uint32_t src = ModRgb(water, 0x808080), dst = ModRgb(bed, bottom & 0xFFFFFF), got = s.picture.At(x, y);
            for (int shift : {16, 8, 0}) {
                const uint32_t lo = std::min(255u, Ch(src, shift) + Mod(Ch(dst, shift), 64));
                const uint32_t hi = std::min(255u, Ch(src, shift) + Mod(Ch(dst, shift), 128));
                ASSERT_GE(Ch(got, shift) + 1, lo) << x << ", " << y;
                ASSERT_LE(Ch(got, shift), hi + 1) << x << ", " << y;
            }
            ++checked;
        }
    EXPECT_GT(checked, 30);
}

TEST(TerrainPicture, TheTopRowsShowTheSkyAndTheMoonAddsToIt) {
    Harness h;
    PictureScene s(BuildArchive(h), 0, false);
    ASSERT_TRUE(s.ok);
    const uint32_t sky = ModRgb(PictureScene::Texel("SKY"), 0x666666);  // the cleared sky's grey, 102
    const uint32_t moonTexel = PictureScene::Texel("MOON");
    const QMesh* moon = g_pTerrain->moonMesh[0];
    ASSERT_NE(moon, nullptr);
    int skies = 0, moons = 0;
    for (int y = 0; y < kH / 3; ++y)
        for (int x = 0; x < kW; ++x) {
            const D3DVECTOR d = Ray(x, y);
            if (d.y <= 0) continue;
            const float t = (24.0f - kEye.y) / d.y;  // to the sky's plane
            const float dist = t * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (dist > 90.0f) continue;
            // Not through the fog layer (its plane at 18 over 128..152, 44..76).
            const float tf = (18.0f - kEye.y) / d.y;
            const float fx = kEye.x + tf * d.x, fz = kEye.z + tf * d.z;
            if (fx > 126 && fx < 154 && fz > 42 && fz < 78) continue;
            // Through the moon's plane (z = 130) inside or well outside its square.
            const float tm = (moon->vBoxMin.z - kEye.z) / d.z;
            const float mx = kEye.x + tm * d.x, my = kEye.y + tm * d.y;
            const bool inMoon = mx > moon->vBoxMin.x + 0.5f && mx < moon->vBoxMax.x - 0.5f &&
                                my > moon->vBoxMin.y + 0.5f && my < moon->vBoxMax.y - 0.5f;
            const bool nearMoon = mx > moon->vBoxMin.x - 1 && mx < moon->vBoxMax.x + 1 && my > moon->vBoxMin.y - 1 &&
                                  my < moon->vBoxMax.y + 1;
            if (!inMoon && nearMoon) continue;
            uint32_t want = sky;
            if (inMoon) {
                want = 0;
                for (int shift : {16, 8, 0})
                    want |= std::min(255u, Ch(moonTexel, shift) + Ch(sky, shift)) << shift;
                ++moons;
            } else {
                ++skies;
            }
            ASSERT_EQ(s.picture.At(x, y), want) << x << ", " << y;
        }
    EXPECT_GT(skies, 100);
    EXPECT_GT(moons, 4);
}

TEST(TerrainPicture, ALightSpotShowsItsColourAtItsCentreAndNothingBeyondItsSquare) {
    Harness h;
    const std::string base = BuildArchive(h);
    Picture without;
    {
        PictureScene plain(base, 0, false);
        ASSERT_TRUE(plain.ok);
        without = plain.picture;
    }
    PictureScene s(base, 0, true);
    ASSERT_TRUE(s.ok);
    float ground;
    ASSERT_EQ(g_pTerrain->GetHeight(kSpot, &ground, nullptr, 0, nullptr), 1);
    const float q = kSpotRadius - (kSpot.y - ground) * (kSpot.y - ground);
    ASSERT_GT(q, 0);
    int outside = 0, changed = 0;
    int centreX = -1, centreY = -1;
    float best = 1e9f;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            D3DVECTOR p;
            const bool hit = g_terrainView.PickGround(x, y, &p, 0, nullptr) == 1;
            changed += s.picture.At(x, y) != without.At(x, y);
            if (hit) {
                const float dx = p.x - kSpot.x, dz = p.z - kSpot.z;
                if (dx * dx + dz * dz < best) best = dx * dx + dz * dz, centreX = x, centreY = y;
            }
            if (hit && std::fabs(p.x - kSpot.x) < q / 2 + 0.5f && std::fabs(p.z - kSpot.z) < q / 2 + 0.5f) continue;
            ++outside;
            ASSERT_EQ(s.picture.At(x, y), without.At(x, y)) << x << ", " << y << " at " << p.x << ", " << p.z << " hit " << hit;
        }
    EXPECT_GT(outside, kW * kH / 2);
    EXPECT_GT(changed, 10);
    ASSERT_GE(centreX, 0);
    // Near the centre the spot's colour replaces the ground (the texture is white there, its alpha
    // the inverse of that): the pixel nearest it, a pixel's depth of ground away at this angle,
    // within a tenth of the colour.
    const uint32_t c = s.picture.At(centreX, centreY);
    const float want[3] = {kSpotColour.x, kSpotColour.y, kSpotColour.z};
    for (int i = 0; i < 3; ++i) {
        const float got = static_cast<float>(Ch(c, 16 - 8 * i));
        EXPECT_GE(got, want[i] * 0.88f) << i;
        EXPECT_LE(got, want[i] + 1) << i;
    }
}

TEST(TerrainPicture, WithMultiTexturingTheGroundTextureMultipliesInTheSecondStage) {
    Harness h;
    PictureScene s(BuildArchive(h), 1, false);
    ASSERT_TRUE(s.ok);
    const uint32_t grass = PictureScene::Texel("LAND");
    const QDA* da = g_pTerrain->groundDA;
    ASSERT_NE(da, nullptr);
    const uint32_t ground = SurfGetPixelRGB(da->frames[0].surface, 0, 0) & 0xFFFFFF;
    int checked = 0;
    for (int y = 1; y < kH - 1; ++y)
        for (int x = 1; x < kW - 1; ++x) {
            D3DCOLOR c;
            if (!s.Uniform(x, y, 0, "LAND", &c) || c != 0xFF666666u) continue;  // seen, lit only
            ASSERT_EQ(s.picture.At(x, y), ModRgb(ModRgb(ground, grass), 0x666666)) << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, 50);
}
