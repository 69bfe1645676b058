// The terrain view on the game's device: Init, the liquid phase, the fog of war, the animated
// liquids and the rebuild of its batches.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "objects/mesh.h"
#include "platform/sysinfo.h"
#include "tests/world/terrain_view_world.h"
#include "ui/vision_map.h"

namespace {

// Placing the camera and running the frame's camera step belong together. Callers set
// g_bViewChanged after this call, so they decide whether the next Update rebuilds.
void Look(const D3DVECTOR& at, const D3DVECTOR& forward) {
    TerrainScene::PlaceCamera(at, forward);
    FrameCameraStep();
}

// One update of the view that rebuilds its batches.
void Rebuild() {
    // A frame time of 0 keeps the liquid phase where it is, so a rebuild does not move the liquids
    // on.
    g_frameTime = 0;
    g_bViewChanged = 1;
    g_terrainView.Update();
}

// Looks at the first g_nTerrainBatches entries, since those past the count belong to no current
// batch. With a count of 0 the answer is false and the array is not read.
bool Batched(LONG mesh) {
    for (int i = 0; i < g_nTerrainBatches; ++i)
        if (g_terrainView.batches[i].meshIndex == static_cast<DWORD>(mesh)) return true;
    return false;
}

}  // namespace

TEST(TerrainView, InitFillsTheHeightCacheBakesAndASecondTerrainStartsWithoutBatches) {
    ViewWorld w;
    TerrainSource a, b;
    AddFlatGround(a, "land", 0, 0, 64, 64, 3, 0x0B);
    AddFlatGround(b, "land", 0, 0, 64, 64, 7, 0x0B);
    KdfWriter k;
    // The second terrain is stored beside the first under id 11, with its ground at 7 instead of
    // 3, so a height left over from the first would show.
    k.Add(11, KIND_TERRAIN, "Other", "", TerrainRecord(b));
    QTerrain* t = w.Load(a, k);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(g_terrainView.terrain, t);
    EXPECT_EQ(g_terrainView.liquidPhase, 0.0f);
    EXPECT_STREQ(g_terrainView.name, "TERRTest");
    EXPECT_EQ(g_heightCache[10 * 512 + 10], 3.0f);
    EXPECT_EQ(t->drawVerts[0].verts[0].diffuse, 0xFF666666u);  // the cleared sky: 0.4 x 255
    EXPECT_EQ(g_nTerrainBatches, 0);
    Look({32, 20, -10}, {0, -0.5f, 1});
    Rebuild();
    EXPECT_EQ(g_nTerrainBatches, 1);

    auto* other = dynamic_cast<QTerrain*>(g_kdf.LoadObject(11, 1));
    ASSERT_NE(other, nullptr);
    // Init runs while the first terrain still has a batch. The count must fall to 0, because those
    // triangle ids refer to the old meshes, and the height cache must be filled afresh.
    ASSERT_EQ(g_terrainView.Init(other), 1);
    EXPECT_NE(g_terrainView.batches, nullptr);
    EXPECT_EQ(g_nTerrainBatches, 0);
    EXPECT_EQ(g_heightCache[10 * 512 + 10], 7.0f);
    EXPECT_EQ(other->drawVerts[0].verts[0].diffuse, 0xFF666666u);
    // Released, the terrain leaves the view without a terrain and without batches.
    Rebuild();
    EXPECT_EQ(g_nTerrainBatches, 1);
    // Releasing the object is enough to detach it from the view; the test makes no call on the
    // view for that.
    g_kdf.Release(11);
    EXPECT_EQ(g_terrainView.terrain, nullptr);
    EXPECT_EQ(g_nTerrainBatches, 0);
    // Starts at 1 so that the zero written by the failed pick can be told from a point left alone.
    D3DVECTOR p{1, 1, 1};
    EXPECT_EQ(g_terrainView.PickGround(32, 24, &p, 0, nullptr), 0);
    EXPECT_EQ(p.x, 0.0f);
    g_terrainView.Update();  // nothing without a terrain
}

TEST(TerrainView, TheLiquidPhaseAdvancesWithFrameTimeAndRestartsAtZero) {
    ViewWorld w;
    ASSERT_NE(w.Load([] {
        TerrainSource t;
        AddFlatGround(t, "land", 0, 0, 16, 16, 0, 0x0B);
        return t;
    }()),
              nullptr);
    g_bViewChanged = 0;
    // The phase gains pi/4 a second and goes back to exactly 0 once past 2 pi = 6.2832. From 6.2,
    // 0.2 s leads to 6.357 and so to 0, not to the remainder 0.074; 0.1 s leads to 6.2785, still
    // below.
    struct Case {
        float phase, frameTime, after;
    } cases[] = {{0, 1.0f, 0.7853981f}, {6.2f, 0.2f, 0.0f}, {6.2f, 0.1f, 6.2f + 0.1f * 0.7853981f}, {1, 0, 1}};
    for (const Case& c : cases) {
        g_terrainView.liquidPhase = c.phase;
        g_frameTime = c.frameTime;
        g_terrainView.Update();
        EXPECT_EQ(g_terrainView.liquidPhase, c.after) << c.phase << " + " << c.frameTime;
    }
}

TEST(TerrainView, TheFogOfWarRecoloursFromTheLitColoursEveryVisionRefresh) {
    ViewWorld w;
    TerrainSource t;
    AddTerrainMesh(t, FlatGroundMesh("land", 0, 0, 60, 60, 0, 10), 0x0B);
    TerrainMeshSource fog = FlatGroundMesh("foglayer", 0, 0, 60, 60, 20, 10, true);
    fog.alpha = 0.5f;
    AddTerrainMesh(t, fog);
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 60, 60, 30, 10, true));
    AddTerrainMesh(t, FlatGroundMesh("moon", 0, 0, 60, 60, 25, 10));
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    g_visionMap[10 * 512 + 10] = 1;    // seen
    g_exploredMap[10 * 512 + 10] = 1;
    g_exploredMap[30 * 512 + 30] = 1;  // explored only
    // Finds a drawn vertex by its x and z and falls back to vertex 0, so the positions asked for
    // must be grid points: multiples of 10 up to 60.
    auto vertexAt = [&](LONG mesh, float x, float z) -> TerrainVertex& {
        TerrainVertexList& l = terrain->drawVerts[mesh];
        for (DWORD j = 0; j < l.count; ++j)
            if (l.verts[j].pos.x == x && l.verts[j].pos.z == z) return l.verts[j];
        return l.verts[0];
    };
    // The two lists run parallel, so the found vertex's distance from the start of the drawn list
    // is also its index in the base list. This needs vertexAt to return a reference, not a copy.
    auto baseAt = [&](LONG mesh, float x, float z) {
        const TerrainVertex& d = vertexAt(mesh, x, z);
        return terrain->baseVerts[mesh].verts[&d - terrain->drawVerts[mesh].verts].diffuse;
    };
    // Recolouring needs the refresh flag set and title mode off. The flag is cleared in all three
    // cases, so a refresh met in title mode is dropped, not kept for later.
    struct Case {
        DWORD refresh, title;
        bool recolours;
    } cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "refresh " << c.refresh << ", title " << c.title);
        for (LONG m = 0; m < 4; ++m)
            for (DWORD j = 0; j < terrain->drawVerts[m].count; ++j)
                terrain->drawVerts[m].verts[j].diffuse = 0x12345678;
        g_bVisionRefresh = c.refresh;
        g_bTitleMode = c.title;
        g_bViewChanged = 0;
        g_terrainView.Update();
        EXPECT_EQ(g_bVisionRefresh, 0u);
        const D3DCOLOR marked = 0x12345678;
        EXPECT_EQ(vertexAt(0, 10, 10).diffuse, c.recolours ? baseAt(0, 10, 10) : marked);
        // Explored ground out of sight keeps its alpha and takes 0x60 in each colour byte;
        // unexplored ground becomes 0, alpha included.
        EXPECT_EQ(vertexAt(0, 30, 30).diffuse, c.recolours ? (baseAt(0, 30, 30) & 0xFF000000u) | 0x606060u : marked);
        EXPECT_EQ(vertexAt(0, 50, 50).diffuse, c.recolours ? 0u : marked);
        EXPECT_EQ(vertexAt(1, 10, 10).diffuse, c.recolours ? baseAt(1, 10, 10) : marked);
        EXPECT_EQ(vertexAt(1, 30, 30).diffuse, c.recolours ? 0u : marked);  // a fog layer turns black
        EXPECT_EQ(vertexAt(2, 30, 30).diffuse, marked);                      // sky and moon never
        EXPECT_EQ(vertexAt(3, 50, 50).diffuse, marked);
    }
    g_bTitleMode = 1;
}

TEST(TerrainView, LiquidsAndTheSkyMoveTheirTextureCoordinates) {
    ViewWorld w;
    TerrainSource t;
    TerrainMeshSource water = FlatGroundMesh("water", 0, 0, 20, 20, 2, 10);
    water.alpha = 0.5f;
    AddTerrainMesh(t, water, 0x06);
    AddTerrainMesh(t, FlatGroundMesh("lava", 20, 0, 40, 20, 1, 10));
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 40, 40, 30, 20, true));
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    g_bViewChanged = 0;
    g_frameTime = 0;
    const float phase = 1.0f, s = std::sin(phase), c = std::cos(phase);
    // One (a, b) pair for each vertex index modulo 4. At phase 1, s is 0.841 and c is 0.540, so a
    // is +0.841 for vertex 0 and -0.841 for vertex 1: neighbours shift against each other instead
    // of the whole surface sliding.
    const float turn[4][2] = {{s, c}, {-s, -c}, {s, -c}, {-s, c}};
    for (LONG animate : {0, 1})
        for (LONG multiTex : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "animate " << animate << ", multi-texturing " << multiTex);
            // Loaded anew for each combination, because Update overwrites the drawn coordinates.
            // The phase is set after the load, since Init puts it back to 0.
            ASSERT_NE(w.Load(t), nullptr);
            terrain = g_pTerrain;
            g_bViewChanged = 0;
            g_sysInfo.settings.AnimateLiquids = animate;
            g_sysInfo.MultiTex = multiTex;
            g_terrainView.liquidPhase = phase;
            g_terrainView.Update();
            for (DWORD j = 0; j < 4; ++j) {
                const TerrainVertex& v = terrain->drawVerts[0].verts[j];
                const TerrainVertex& base = terrain->baseVerts[0].verts[j];
                const float a = turn[j % 4][0], b = turn[j % 4][1];
                // 0.0625 is 1/16, so the texture repeats every 16 units. With x 10 and a 0.841 the
                // first set gives 10.841 / 16 = 0.678; the second, at half scale and shifted the
                // other way, gives 4.159 / 16 = 0.260.
                EXPECT_EQ(v.tv, animate ? (a + v.pos.x) * 0.0625f : base.tv);
                EXPECT_EQ(v.tu, animate ? (b + v.pos.z) * 0.0625f : base.tu);
                EXPECT_EQ(v.tv2, animate ? (0.5f * v.pos.x - a) * 0.0625f : base.tv2);
                EXPECT_EQ(v.tu2, animate ? (0.5f * v.pos.z - b) * 0.0625f : base.tu2);
                const TerrainVertex& l = terrain->drawVerts[1].verts[j];
                EXPECT_EQ(l.tv, animate ? (a + l.pos.x) * 0.0625f : terrain->baseVerts[1].verts[j].tv);
                EXPECT_EQ(l.tu2, terrain->baseVerts[1].verts[j].tu2);  // lava keeps its second set
                const TerrainVertex& sky = terrain->drawVerts[2].verts[j];
                // The sky needs both settings. Its shift is phase / (2 pi), 0.159 at phase 1, and
                // reaches 1 at 2 pi, so the phase's restart falls on a whole repeat of the
                // texture.
                const bool scrolls = animate && multiTex;
                // Scrolling takes x into the second v and z into the second u.
                EXPECT_EQ(sky.tv2, scrolls ? sky.pos.x * 0.00005f + phase * 0.15915495f : sky.pos.z * 0.00005f);
                EXPECT_EQ(sky.tu2, scrolls ? sky.pos.z * 0.00005f : sky.pos.x * 0.00005f);
            }
        }
    g_sysInfo.settings.AnimateLiquids = 1;
    g_sysInfo.MultiTex = 0;
}

TEST(TerrainView, TheBatchesAreRebuiltOnlyWhenTheViewChanged) {
    ViewWorld w;
    TerrainSource t;
    AddFlatGround(t, "near", 0, 0, 40, 40, 0, 0x0B, 10);      // 0: around the camera
    AddFlatGround(t, "behind", 0, -60, 10, -50, 0, 0x0B, 10);  // 1: behind, its circle far
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 40, 40, 30, 10, true));
    AddTerrainMesh(t, FlatGroundMesh("moon", 0, 0, 40, 40, 25, 10));
    AddFlatGround(t, "far", 300, 300, 310, 310, 0, 0x0B, 10);  // 4: beyond the terrain distance
    AddTerrainMesh(t, FlatGroundMesh("underside", 10, 40, 20, 50, 0, 10, true), 0x0B);  // 5: faces away
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    // The camera inside the near mesh's circle, its centre behind.
    Look({35, 5, 35}, {1, -0.2f, 1});
    Rebuild();
    EXPECT_TRUE(Batched(0));
    for (LONG m : {1, 2, 3, 4, 5})
        EXPECT_FALSE(Batched(m)) << m;
    const int count = g_nTerrainBatches;
    // Mesh 0 is the one mesh batched here, so entry 0 is its batch.
    const LONG kept = g_terrainView.batches[0].count;
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, static_cast<LONG>(terrain->meshes[0]->nFaces));  // the ones behind the camera are out
    // The camera turns, the view does not change: the batches stay.
    Look({5, 5, 5}, {-1, -0.2f, -1});
    // Cleared after Look, so the update meets a new camera but no request to rebuild.
    g_bViewChanged = 0;
    g_terrainView.Update();
    EXPECT_EQ(g_nTerrainBatches, count);
    EXPECT_EQ(g_terrainView.batches[0].count, kept);
}

TEST(TerrainView, AtMostFiveThousandTrianglesAMeshAndSixteenMeshesAreBatched) {
    ViewWorld w;
    TerrainSource t;
    // 6,400 triangles in front of the camera, then 17 meshes of two triangles each.
    AddFlatGround(t, "big", 0, 0, 80, 40, 0, 0x0B, 1);
    // These become meshes 1 to 17, raised 0.5 above the big one. Together with mesh 0 that makes
    // 18 candidates for 16 batches, so 0 to 15 fit and the last two are left out.
    for (int i = 0; i < 17; ++i)
        AddFlatGround(t, "m" + std::to_string(i), 2.0f * i, 20, 2.0f * i + 2, 22, 0.5f, 0x0B, 2);
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    Look({20, 60, -40}, {0, -0.9f, 1});
    Rebuild();
    ASSERT_EQ(g_nTerrainBatches, 16);
    EXPECT_EQ(g_terrainView.batches[0].meshIndex, 0u);
    EXPECT_LE(g_terrainView.batches[0].count, 5000);
    // Collecting stops at 5,000 triangles: none after them is kept, though triangle 5000 lies at
    // the centre of the view.
    EXPECT_GT(g_terrainView.batches[0].count, 0);
    for (LONG k = 0; k < g_terrainView.batches[0].count; ++k)
        ASSERT_LT(g_terrainView.batches[0].triIds[k], 5000) << k;
    EXPECT_TRUE(Batched(15));
    EXPECT_FALSE(Batched(16));  // the 17th mesh with visible triangles
    EXPECT_FALSE(Batched(17));
    // A failed sphere test ends the rebuild with the batches made so far.
    host::ArmFault("IDirect3DDevice3::ComputeSphereVisibility", 3);
    Rebuild();
    host::DisarmFaults();
    EXPECT_EQ(g_nTerrainBatches, 3);
}
