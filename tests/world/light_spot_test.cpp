// The light spots: the queue, and the spots laid on the terrain view's batches in their three
// textured batches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "host/testkit/testkit.h"
#include "objects/mesh.h"
#include "platform/texture_stages.h"
#include "tests/world/terrain_view_world.h"
#include "units/projectile_draw.h"
#include "world/da.h"
#include "world/light_spot.h"

using host::D3DRecorder;
using host::testkit::Harness;

TEST(LightSpot, TheQueueKeepsEverySpotInOrderUpToItsLimit) {
    Harness h;
    g_nLightSpots = 5;
    EXPECT_EQ(LightSpot_Init(), 1);
    EXPECT_EQ(g_nLightSpots, 0);

    const D3DVECTOR at = {10, 2, 30}, colour = {100, 32, 0};
    LightSpot_Add(&at, &colour, 3.5f, 0, 250, SPOT_NO_OBJECTS | SPOT_RING);
    ASSERT_EQ(g_nLightSpots, 1);
    const LightSpot& s = g_lightSpots[0];
    EXPECT_EQ(s.position.x, 10.0f);
    EXPECT_EQ(s.position.y, 2.0f);
    EXPECT_EQ(s.position.z, 30.0f);
    EXPECT_EQ(s.colour.x, 100.0f);
    EXPECT_EQ(s.colour.y, 32.0f);
    EXPECT_EQ(s.colour.z, 0.0f);
    EXPECT_EQ(s.radius, 3.5f);
    EXPECT_EQ(s.value1, 0u);
    EXPECT_EQ(s.value2, 250u);
    EXPECT_EQ(s.flags, 9u);

    // The queue fills in order; the 129th spot is dropped and the first 128 stay as they came.
    for (int i = 1; i < kMaxLightSpots + 1; ++i) {
        const D3DVECTOR p = {static_cast<float>(i), 0, 0};
        LightSpot_Add(&p, &colour, 1.0f, 1, 240, 0);
    }
    EXPECT_EQ(g_nLightSpots, kMaxLightSpots);
    EXPECT_EQ(g_lightSpots[0].radius, 3.5f);
    EXPECT_EQ(g_lightSpots[kMaxLightSpots - 1].position.x, static_cast<float>(kMaxLightSpots - 1));

    EXPECT_EQ(LightSpot_Init(), 1);
    EXPECT_EQ(g_nLightSpots, 0);
}

namespace {

const TerrainBatch* BatchOf(const char* mesh) {
    for (int i = 0; i < g_nTerrainBatches; ++i)
        if (std::string(g_terrainView.batches[i].mesh->name) == mesh) return &g_terrainView.batches[i];
    return nullptr;
}

// Lays the queue on one batch into emptied spot batches.
void Lay(const TerrainBatch* b) {
    LightSpot_EmptyBatches();
    ASSERT_NE(b, nullptr);
    LightSpot_Render(b->mesh, b->indices, b->triIds, b->count);
}

void Queue(D3DVECTOR at, float radius, DWORD flags = 0, D3DVECTOR colour = {255, 128, 64}) {
    g_nLightSpots = 0;
    LightSpot_Add(&at, &colour, radius, 0, 0, flags);
}

// Ground of class 0x0B, a river bottom under water, on writer-made flat surfaces.
TerrainSource SpotGround(float landStep = 1) {
    TerrainSource t;
    AddFlatGround(t, "land", 0, 0, 20, 40, 0, 0x0B, landStep);
    AddTerrainMesh(t, FlatGroundMesh("riverbottom", 20, 0, 40, 40, 0, 2), 0x06);
    TerrainMeshSource water = FlatGroundMesh("water", 20, 0, 40, 40, 2, 2);
    water.alpha = 0.5f;
    AddTerrainMesh(t, water, 0x06);
    return t;
}

KdfWriter SpotArchive(int spotFrames = 2) {
    KdfWriter k;
    AddSpotDAs(k, spotFrames);
    return k;
}

}  // namespace

TEST(LightSpot, ASpotIsLaidWithItsTextureCoveringQAroundIt) {
    ViewWorld w;
    // Triangles of 4 units: the one under the spot lies within q + its radius of it.
    ASSERT_NE(w.Load(SpotGround(4), SpotArchive()), nullptr);
    LookAndRebuild({10, 15, -5}, {0, -0.8f, 1});
    const TerrainBatch* land = BatchOf("LAND");
    const SpotBatch& light = g_spotBatches[SPOTBATCH_LIGHT];
    // 3 above the ground with radius 10: q = 1, so s = 1 and the texture spans the spot +- 0.5.
    Queue({10.25f, 3, 10.5f}, 10, 0, {255.9f, 128.5f, 3});
    Lay(land);
    ASSERT_GT(light.count, 0);
    EXPECT_EQ(light.count % 3, 0);
    for (int i = 0; i < light.count; ++i) {
        const D3DLVERTEX& v = light.vertices[i];
        EXPECT_EQ(v.color, 0xFFFF8003u);
        EXPECT_EQ(v.tu, (v.x - 10.25f) * 1.0f + 0.5f);
        EXPECT_EQ(v.tv, (v.z - 10.5f) * 1.0f + 0.5f);
        EXPECT_EQ(v.y, 0.0f);
    }
    // 4 above: q = 10 - 16, nothing.
    Queue({10.25f, 4, 10.5f}, 10);
    Lay(land);
    EXPECT_EQ(light.count, 0);
    // Beyond the view distance: passed over. The spot lies 384.3125 squared from the camera.
    const float viewDistSq = g_viewDistSq;
    for (const auto& [distSq, laid] : {std::pair{384.0f, false}, std::pair{385.0f, true}}) {
        SCOPED_TRACE(distSq);
        g_viewDistSq = distSq;
        Queue({10.25f, 3, 10.5f}, 10);
        Lay(land);
        EXPECT_EQ(light.count > 0, laid);
    }
    g_viewDistSq = viewDistSq;
}

TEST(LightSpot, OverWaterASpotLiesOnTheWaterNotOnTheBottomUnderIt) {
    ViewWorld w;
    ASSERT_NE(w.Load(SpotGround(), SpotArchive()), nullptr);
    LookAndRebuild({30, 15, -5}, {0, -0.8f, 1});
    Queue({30, 4, 10}, 10);  // 2 above the water, 4 above the bottom
    Lay(BatchOf("WATER"));
    EXPECT_GT(g_spotBatches[SPOTBATCH_LIGHT].count, 0);
    EXPECT_EQ(g_spotBatches[SPOTBATCH_LIGHT].vertices[0].y, 2.0f);
    Lay(BatchOf("RIVERBOTTOM"));
    EXPECT_EQ(g_spotBatches[SPOTBATCH_LIGHT].count, 0);
}

TEST(LightSpot, TheFlagsChooseTheBatchBloodBeforeRing) {
    ViewWorld w;
    ASSERT_NE(w.Load(SpotGround(), SpotArchive()), nullptr);
    LookAndRebuild({10, 15, -5}, {0, -0.8f, 1});
    struct Case {
        DWORD flags;
        int batch;
    } cases[] = {{0, SPOTBATCH_LIGHT}, {SPOT_NO_OBJECTS, SPOTBATCH_LIGHT}, {SPOT_BLOOD, SPOTBATCH_BLOOD},
                 {SPOT_RING, SPOTBATCH_RING}, {SPOT_BLOOD | SPOT_RING, SPOTBATCH_BLOOD}};
    for (const Case& c : cases) {
        Queue({10, 1, 10}, 3, c.flags);
        Lay(BatchOf("LAND"));
        for (int b = 0; b < kSpotBatches; ++b)
            EXPECT_EQ(g_spotBatches[b].count > 0, b == c.batch) << c.flags << " batch " << b;
    }
}

TEST(LightSpot, AFullBatchIsFlushedAndTheFlushDrawsEachNonEmptyBatchWithItsTexture) {
    ViewWorld w;
    ASSERT_NE(w.Load(SpotGround(), SpotArchive()), nullptr);
    LookAndRebuild({10, 30, -10}, {0, -1, 1});
    const TerrainBatch* land = BatchOf("LAND");
    ASSERT_NE(land, nullptr);
    ASSERT_GE(land->count, 341);
    // A spot so large that every kept triangle is written: the 341st brings the batch to 1023.
    Queue({10, 1, 20}, 10000);
    LightSpot_EmptyBatches();
    g_spotBatches[SPOTBATCH_BLOOD].count = 6;
    BeginFrameScene();
    {
        D3DRecorder rec;
        LightSpot_Render(land->mesh, land->indices, land->triIds, 341);
        ASSERT_EQ(rec.Draws().size(), 2u);
        EXPECT_EQ(rec.Draws()[0].vertexCount, 1023u);
        EXPECT_EQ(rec.Draws()[1].vertexCount, 6u);
        EXPECT_EQ(rec.Draws()[0].texture[0], g_daSpotLight->frames[0].texture);
        EXPECT_EQ(rec.Draws()[1].texture[0], g_daBloodPool->frames[0].texture);
        for (const SpotBatch& b : g_spotBatches)
            EXPECT_EQ(b.count, 0);
    }
    {
        // 340 triangles are 1020 vertices: no flush yet.
        D3DRecorder rec;
        LightSpot_Render(land->mesh, land->indices, land->triIds, 340);
        EXPECT_TRUE(rec.Draws().empty());
        EXPECT_EQ(g_spotBatches[SPOTBATCH_LIGHT].count, 1020);
    }
    {
        // The flush draws the non-empty batches only, and keeps their counts.
        LightSpot_EmptyBatches();
        g_spotBatches[SPOTBATCH_LIGHT].count = 3;
        g_spotBatches[SPOTBATCH_RING].count = 6;
        D3DRecorder rec;
        LightSpot_Flush();
        ASSERT_EQ(rec.Draws().size(), 2u);
        EXPECT_EQ(rec.Draws()[0].texture[0], g_daSpotLight->frames[0].texture);
        EXPECT_EQ(rec.Draws()[1].texture[0], g_daSpotLight->frames[1].texture);
        EXPECT_EQ(rec.Draws()[1].flags, static_cast<DWORD>(D3DDP_DONOTUPDATEEXTENTS));
        EXPECT_EQ(g_curTexture0, g_daSpotLight->frames[1].texture);
        EXPECT_EQ(g_spotBatches[SPOTBATCH_RING].count, 6);
    }
    EndFrameScene();
}

TEST(LightSpot, ASpotLightOfOneFrameLeavesTheRingUndrawn) {
    ViewWorld w;
    ASSERT_NE(w.Load(SpotGround(), SpotArchive(1)), nullptr);
    ASSERT_EQ(g_daSpotLight->frameCount, 1u);
    BeginFrameScene();
    LightSpot_EmptyBatches();
    g_spotBatches[SPOTBATCH_LIGHT].count = 3;
    g_spotBatches[SPOTBATCH_RING].count = 3;
    D3DRecorder rec;
    LightSpot_Flush();
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(rec.Draws()[0].texture[0], g_daSpotLight->frames[0].texture);
    EndFrameScene();
}
