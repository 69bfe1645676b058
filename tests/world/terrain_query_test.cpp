// The ground queries on writer-made terrains: the ground normal, rays against map-def triangles,
// the height cache and the path distances; the vertex colours of the sky and the bake.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "levels/atmosphere.h"
#include "objects/vec_math.h"
#include "platform/surface_util.h"
#include "tests/world/terrain_world.h"
#include "world/da.h"

namespace {

// The parameters run red, blue, green, so SetSky(1, 0, 0.5) means full red, no blue and half
// green. bit_cast keeps the float's bit pattern in the DWORD slot; a plain conversion would turn
// 0.5 into 0.
void SetSky(float red, float blue, float green) {
    g_atmosphere[ATMOS_SKY_RED] = std::bit_cast<DWORD>(red);
    g_atmosphere[ATMOS_SKY_BLUE] = std::bit_cast<DWORD>(blue);
    g_atmosphere[ATMOS_SKY_GREEN] = std::bit_cast<DWORD>(green);
}

// Zeroes the global atmosphere table when the scope ends, also when a failed ASSERT returns early,
// so that one test's sky does not leak into the next.
struct ClearSky {
    ~ClearSky() { std::memset(g_atmosphere, 0, sizeof g_atmosphere); }
};

// A ground DA whose single frame's texel (x, y) holds red x and green y, so that every sample
// point gives a colour of its own.
ByteWriter CoordinateDA(int size = 256) {
    DAFrameSource f;
    f.picture.width = f.picture.height = size;
    // The bytes go in row by row as blue, green, red, so texel (3, 5) is appended as 0, 5, 3. The
    // braces build a string of exactly three chars, which keeps the zero byte. A size above 256
    // would wrap the coordinates and repeat colours.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            f.picture.bgr += std::string{'\0', static_cast<char>(y), static_cast<char>(x)};
    DASource da;
    da.frames.push_back(f);
    return DARecord(da);
}

}  // namespace

TEST(TerrainQuery, TheGroundNormalIsTheStoredNormalNegated) {
    TerrainWorld w;
    TerrainSource t = FlatTerrain();
    for (OxVertexRec& v : t.meshes[0].verts)
        v.pos[1] = 3.0f;
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    D3DVECTOR n{}, ground{};
    MapDefEntry e{};
    // The y of 99 plays no part in the result: ground keeps the x and z asked for and takes its 3
    // from the mesh. The tri in e leads to the stored normal compared below.
    ASSERT_EQ(terrain->GetGroundPointNormal({10.5f, 99, 20.25f}, &n, &ground, &e, 0), 1);
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 1.0f);
    EXPECT_EQ(n.z, 0.0f);
    EXPECT_EQ(ground.x, 10.5f);
    EXPECT_EQ(ground.y, 3.0f);
    EXPECT_EQ(ground.z, 20.25f);
    EXPECT_EQ(terrain->meshes[0]->pFaceNormals[e.tri].y, -1.0f);  // the writer's winding
    EXPECT_EQ(terrain->GetGroundPointNormal({100, 0, 100}, &n, &ground, &e, 0), 0);
}

TEST(TerrainQuery, ARayMeetsTheTrianglesOfACellListOneAfterTheOther) {
    TerrainWorld w;
    TerrainSource t = FlatTerrain();
    TerrainMeshSource water = FlatGroundMesh("water", 0, 0, 64, 64, 2, 8);
    water.alpha = 0.5f;
    AddTerrainMesh(t, water, 0x06);
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 64, 64, 30, 8, true));
    AddTerrainMesh(t, FlatGroundMesh("moon", 0, 0, 64, 64, 30, 8));
    AddTerrainMesh(t, FlatGroundMesh("foglayer", 0, 0, 64, 64, 30, 8, true));
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    // The sky, moon and fog layer are meshes 2 to 4. Triangle 0 of each is entered in the cell's
    // list by hand, which gives the walk three more entries to visit.
    for (BYTE sky = 2; sky <= 4; ++sky)
        ASSERT_EQ(terrain->AddMapDefEntry(10, 10, sky, 0), 1);
    const D3DVECTOR o = {10.5f, 10, 11.5f}, down = {0, -1, 0};
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        int hits[5] = {}, entries = 0;
        const MapDefNode* node = terrain->CellList(10.5f, 11.5f);
        ASSERT_NE(node, nullptr);
        while (node) {
            // The flag starts at 7, which neither outcome leaves in place, so a miss has to write
            // 0 to pass.
            RayHit hit{7, {}, {}, {}};
            // One call tests one entry and returns the next node whether it hit or not, so the
            // caller drives the walk and sees the result for each triangle.
            const MapDefNode* next = terrain->RayTriangle(node, &hit, o, down, terrain->meshes, mode);
            EXPECT_EQ(next, node->next);
            ++entries;
            const QMesh& m = *terrain->meshes[node->entry.mesh];
            if (hit.hit) {
                ++hits[node->entry.mesh];
                const float y = m.pVerts[0].y;
                EXPECT_EQ(hit.point.x, o.x);
                EXPECT_EQ(hit.point.y, y);
                EXPECT_EQ(hit.point.z, o.z);
                EXPECT_EQ(hit.normal.y, m.pFaceNormals[node->entry.tri].y);
                EXPECT_EQ(hit.centre.x, m.pFaceCentres[node->entry.tri].x);
            } else {
                EXPECT_EQ(hit.hit, 0);
            }
            node = next;
        }
        // Two land triangles, two water triangles and the three added by hand. The count is the
        // same in both modes: mode 1 leaves the water out of the hits, not out of the walk.
        EXPECT_EQ(entries, 2 + 2 + 3);
        EXPECT_EQ(hits[0], 1);                  // one of the square's two triangles holds the point
        EXPECT_EQ(hits[1], mode == 0 ? 1 : 0);  // the water has its own alpha
        EXPECT_EQ(hits[2] + hits[3] + hits[4], 0);
    }
    RayHit hit{};
    EXPECT_EQ(terrain->RayTriangle(nullptr, &hit, o, down, terrain->meshes, 0), nullptr);
    // A ray along the plane meets it nowhere.
    const MapDefNode* first = terrain->CellList(10.5f, 11.5f);
    terrain->RayTriangle(first, &hit, o, {1, 0, 0}, terrain->meshes, 0);
    EXPECT_EQ(hit.hit, 0);
}

TEST(TerrainQuery, TheHeightCacheHoldsTheGroundAtIntegerPoints) {
    TerrainWorld w;
    TerrainSource t;
    AddFlatGround(t, "land", 0, 0, 64, 64, 3, 0x0B);
    // The bridge lies over the land from 10 to 20, so points there have two candidate heights, and
    // the higher one, 5, is expected.
    AddFlatGround(t, "bridge", 10, 10, 20, 20, 5, 0x0B);
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    // Filled with 7, a height neither mesh has, so the zeros expected off the ground must have
    // been written by the build.
    std::vector<float> cache(512 * 512, 7.0f);
    g_heightCache = cache.data();
    BuildHeightCache(terrain);
    // The table is a local vector, so the global pointer to it is dropped at once. This also sets
    // up the later call without a table.
    g_heightCache = nullptr;
    EXPECT_EQ(cache[5 * 512 + 5], 3.0f);
    EXPECT_EQ(cache[15 * 512 + 12], 5.0f);
    EXPECT_EQ(cache[63 * 512 + 64], 3.0f);
    EXPECT_EQ(cache[100 * 512 + 100], 0.0f);  // no ground
    EXPECT_EQ(cache[5 * 512 + 65], 0.0f);
    BuildHeightCache(terrain);  // without a table: nothing
    terrain->triDist[3] = 1;
    terrain->ResetTriDist();
    for (int i = 0; i < 512 * 512; ++i)
        ASSERT_EQ(terrain->triDist[i], 0xFFFF);
}

// Each way the distance grid can have been written before a search: the search's own cells are
// put back one by one, anything else (a search too wide for the note list, the rebuild's clear,
// a new grid) clears the whole grid.
TEST(TerrainQuery, TheSearchedDistanceResetLeavesEveryDistanceUnset) {
    struct Case {
        const char* what;
        std::function<void(QTerrain&)> write;
    };
    // count is captured by value, because the returned writer runs after this call has ended. The
    // step 7919 is odd and the grid has 2^18 cells, so the first 262,144 indices are all
    // different: 0, 7919 and so on, until 34 x 7919 = 269,246 wraps to 7102.
    const auto setCells = [](DWORD count) {
        return [count](QTerrain& t) {
            for (DWORD i = 0; i < count; ++i)
                t.SetTriDist((i * 7919u) % (512u * 512u), static_cast<WORD>(i));
        };
    };
    // The counts sit on both sides of the note list's capacity: at kTriDistNotes the notes can
    // still name the written cells, one past it they cannot, and the whole grid has to be cleared.
    const std::vector<Case> cases = {
        {"a few cells of a search", setCells(40)},
        {"as many cells as the notes hold", setCells(QTerrain::kTriDistNotes)},
        {"one cell more than the notes hold", setCells(QTerrain::kTriDistNotes + 1)},
        {"the rebuild's clear after a search",
         [&](QTerrain& t) {
             setCells(10)(t);
             t.RebuildCellFlags();
         }},
    };
    TerrainWorld w;
    QTerrain* terrain = w.Load(FlatTerrain());
    ASSERT_NE(terrain, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        terrain->ResetTriDist();
        c.write(*terrain);
        terrain->ResetSearchedTriDist();
        for (int i = 0; i < 512 * 512; ++i)
            ASSERT_EQ(terrain->triDist[i], 0xFFFF) << i;
    }
    SCOPED_TRACE("a grid as made, never reset");
    QTerrain fresh;
    ASSERT_EQ(fresh.Init(), 1);
    // After Init no full reset has run, so this call cannot count on the cells outside its notes
    // being 0xFFFF already.
    fresh.ResetSearchedTriDist();
    for (int i = 0; i < 512 * 512; ++i)
        ASSERT_EQ(fresh.triDist[i], 0xFFFF) << i;
}

namespace {

// Flat ground under a sky mesh 512 wide, its vertices at x 0, 256 and 512 (f 0, 0.5 and 1).
QTerrain* LoadSkyTerrain(TerrainWorld& w) {
    // FlatTerrain supplies mesh 0, which makes the sky mesh 1. Steps of 256 over 512 give it 3 x 3
    // = 9 vertices.
    TerrainSource t = FlatTerrain();
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 512, 512, 30, 256, true));
    return w.Load(t);
}

}  // namespace

TEST(TerrainQuery, TheSkyIsColouredAcrossItsWidthInItsDrawnVertices) {
    TerrainWorld w;
    ClearSky clear;
    QTerrain* terrain = LoadSkyTerrain(w);
    ASSERT_NE(terrain, nullptr);
    SetSky(1.0f, 0.0f, 0.0f);
    terrain->ColourSky();
    const TerrainVertexList& sky = terrain->drawVerts[1];
    ASSERT_EQ(sky.count, 9u);
    // Red is 0.4 x 255 = 102 plus f x 255 under a full red sky: 102 at f 0, 229.5 cut to 229 at f
    // 0.5, and 357 held at 255 at f 1. Green and blue stay at 102.
    const D3DCOLOR expected[3] = {0xFF666666, 0xFFE56666, 0xFFFF6666};  // red 102, 229 and 255
    for (DWORD j = 0; j < sky.count; ++j) {
        EXPECT_EQ(sky.verts[j].diffuse, expected[j % 3]) << j;
        EXPECT_EQ(terrain->baseVerts[1].verts[j].diffuse, 0x00FFFFFFu);
    }
}

TEST(TerrainQuery, ASkyPercentageThatIsNotFiniteOrIsNegativeGivesNoChannelBelowZero) {
    TerrainWorld w;
    ClearSky clear;
    QTerrain* terrain = LoadSkyTerrain(w);
    ASSERT_NE(terrain, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float red;
        D3DCOLOR atHalf;  // the middle column's vertices, f = 0.5
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0xFF666666},  // taken as 0
        {inf, 0xFF666666},
        {-inf, 0xFF666666},
        {-1.0f, 0xFF006666},  // 102 - 127.5: clamped at 0, not wrapped into a bright byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.red);
        SetSky(c.red, 0.0f, 0.0f);
        terrain->ColourSky();
        EXPECT_EQ(terrain->drawVerts[1].verts[1].diffuse, c.atHalf);
        terrain->BakeVertexColours();
        // The same sky then goes through the bake. Green has no sky share here, so a red above it
        // would mean that the bad percentage had added light or wrapped round.
        const D3DCOLOR ground = terrain->drawVerts[0].verts[0].diffuse;
        EXPECT_EQ(ground >> 24, 0xFFu);
        EXPECT_LE((ground >> 16) & 0xFF, (ground >> 8) & 0xFF) << "red no brighter than green";
    }
}

TEST(TerrainQuery, TheBakeLightsTheGroundWithTheSkyAndWithoutMultiTexturingItsTexture) {
    TerrainWorld w;
    ClearSky clear;
    TerrainSource t;
    // Vertices at x and z 0, 100, ..., 600: beyond the world, to reach the limits.
    AddTerrainMesh(t, FlatGroundMesh("land", 0, 0, 600, 600, 0, 100), 0x0B);
    // The lava, fog layer, moon and glass become meshes 1 to 4, which the bake must leave alone:
    // their drawn colours are recorded first and compared afterwards.
    AddTerrainMesh(t, FlatGroundMesh("lava", 0, 0, 8, 8, 0, 8));
    TerrainMeshSource fog = FlatGroundMesh("foglayer", 0, 0, 8, 8, 9, 8, true);
    fog.alpha = 0.5f;
    AddTerrainMesh(t, fog);
    AddTerrainMesh(t, FlatGroundMesh("moon", 0, 0, 8, 8, 9, 8));
    TerrainMeshSource glass = FlatGroundMesh("glass", 0, 0, 8, 8, 1, 8);
    glass.alpha = 0.5f;
    AddTerrainMesh(t, glass);
    t.groundDA = 3;
    KdfWriter k;
    k.Add(3, KIND_DA, "DAGround", "", CoordinateDA());
    QTerrain* terrain = w.Load(t, k);
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(terrain->groundDA, nullptr);
    std::vector<D3DCOLOR> before;
    for (int i = 1; i <= 4; ++i)
        before.push_back(terrain->drawVerts[i].verts[0].diffuse);

    // With multi-texturing the colour carries only the light.
    g_sysInfo.MultiTex = 1;
    SetSky(1.0f, 0.0f, 0.5f);
    terrain->BakeVertexColours();
    // Full red passes the top and is held at 0xFF, half green gives 0xC0 = 192, and blue, without
    // a sky share, stays at the base 0.4 x 255 = 0x66. The drawn and base lists get the same
    // colour.
    EXPECT_EQ(terrain->drawVerts[0].verts[0].diffuse, 0xFFFFC066u);
    EXPECT_EQ(terrain->baseVerts[0].verts[0].diffuse, 0xFFFFC066u);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(terrain->drawVerts[i].verts[0].diffuse, before[i - 1]) << i;

    // Without it, the ground texture at the halved sample of the detail's step and limit.
    g_sysInfo.MultiTex = 0;
    SetSky(0, 0, 0);
    // A position is divided by step, capped at limit and then halved. For 600 at detail 25 that is
    // 150, capped to 127, halved to 63; at detail 100 it is 600, capped to 511, halved to 255.
    // Detail 75 samples like 100.
    struct Detail {
        LONG detail;
        int step, limit;
    } details[] = {{25, 4, 127}, {50, 2, 255}, {100, 1, 511}, {75, 1, 511}};
    const LONG saved = g_sysInfo.settings.TextureDetail;
    for (const Detail& d : details) {
        SCOPED_TRACE(d.detail);
        g_sysInfo.settings.TextureDetail = d.detail;
        terrain->BakeVertexColours();
        const TerrainVertexList& land = terrain->drawVerts[0];
        for (DWORD j = 0; j < land.count; ++j) {
            const TerrainVertex& v = land.verts[j];
            auto sample = [&](float p) {
                int s = static_cast<int>(p / static_cast<float>(d.step));
                return (s > d.limit ? d.limit : s) / 2;
            };
            // The texel as the texture holds it (its red grows with x, its green with y).
            const int px = std::min(sample(v.pos.x), 255), pz = std::min(sample(v.pos.z), 255);
            const DWORD texel = SurfGetPixelRGB(terrain->groundDA->frames[0].surface, px, pz);
            // The product is cut, not rounded: a channel of 101 gives 40.4 and so 40.
            auto channel = [texel](int shift) {
                const float c = static_cast<float>((texel >> shift) & 0xFF);
                return static_cast<DWORD>(0.4f * (c / 255.0f) * 255.0f);
            };
            const D3DCOLOR want = 0xFF000000u | (channel(16) << 16) | (channel(8) << 8) | channel(0);
            ASSERT_EQ(v.diffuse, want) << v.pos.x << ", " << v.pos.z;
            ASSERT_EQ(terrain->baseVerts[0].verts[j].diffuse, want);
        }
    }
    g_sysInfo.settings.TextureDetail = saved;
}

TEST(TerrainQuery, WithoutAGroundTextureTheBakeUsesFactorsOfOne) {
    ClearSky clear;
    // Three ways to end up without a texture: id 0 names no record, id 4 is a sound, and id 3 is a
    // DA whose frame list is empty. framed concerns record 3 alone.
    struct Case {
        const char* what;
        uint32_t groundDA;
        bool framed;
    } cases[] = {
        {"no ground DA", 0, true}, {"an id of another kind", 4, true}, {"a DA without frames", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainWorld w;
        TerrainSource t = FlatTerrain();
        t.groundDA = c.groundDA;
        KdfWriter k;
        k.Add(3, KIND_DA, "DAGround", "", c.framed ? CoordinateDA() : DARecord(DASource()));
        k.Add(4, KIND_SOUND, "NotADA", "", ByteWriter().U32(0));
        QTerrain* terrain = w.Load(t, k);
        ASSERT_NE(terrain, nullptr);
        terrain->BakeVertexColours();
        EXPECT_EQ(terrain->drawVerts[0].verts[5].diffuse, 0xFF666666u);  // 0.4 x 255 = 102
    }
}

TEST(TerrainQuery, TheBakeReadsASmallGroundTextureNoFartherThanItsLastTexel) {
    TerrainWorld w;
    ClearSky clear;
    TerrainSource t;
    AddTerrainMesh(t, FlatGroundMesh("land", 0, 0, 600, 600, 0, 300), 0x0B);
    t.groundDA = 3;
    KdfWriter k;
    k.Add(3, KIND_DA, "DAGround", "", CoordinateDA(64));
    QTerrain* terrain = w.Load(t, k);
    ASSERT_NE(terrain, nullptr);
    // At (600, 600) the halved sample is 63, 127 or 255, depending on the detail's limit, while a
    // 64 x 64 texture ends at 63. All three have to land on texel (63, 63) and not run past the
    // surface.
    terrain->BakeVertexColours();
    const IDirectDrawSurface4* s = terrain->groundDA->frames[0].surface;
    const DWORD corner = SurfGetPixelRGB(const_cast<IDirectDrawSurface4*>(s), 63, 63);
    const TerrainVertex& far = terrain->drawVerts[0].verts[8];  // (600, 600)
    ASSERT_EQ(far.pos.x, 600.0f);
    const DWORD red =
        static_cast<DWORD>(0.4f * (static_cast<float>((corner >> 16) & 0xFF) / 255.0f) * 255.0f);
    EXPECT_EQ((far.diffuse >> 16) & 0xFF, red);
    // A black corner would let the comparison pass without proving anything. A stored red of 63
    // gives 0.4 x 63 = 25.2, cut to 25.
    EXPECT_NE(red, 0u);
}
