// The mirror images of the quads on water, and the flat ring of kind 19.
#include <cmath>

#include "tests/world/particle_render.h"

using host::D3DRecorder;

TEST(ParticleWater, AQuadOverWaterIsDrawnAgainMirroredAtAQuarterOfItsColour) {
    const TerrainSource terrain = WaterBesideGround();
    ParticleWorld w({}, &terrain);
    ASSERT_TRUE(w.ok);
    struct Case {
        const char* what;
        D3DVECTOR at;
        int fans;
        float mirroredY;
    } cases[] = {
        {"above the water", {10, 5, 10}, 2, -1.0f},  // 2 - |5 - 2|
        {"under its surface", {10, 1, 10}, 2, 1.0f}, // 2 - |1 - 2|
        {"over plain ground", {40, 5, 10}, 1, 0},
        {"off the terrain", {100, 5, 10}, 1, 0},    // the height query fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QParticleSystem* p = ParticleWorld::Start(24, c.at);  // one quad at the origin, (h, h, h)
        ShowAll();
        D3DRecorder rec;
        w.RenderAll();
        const std::vector<Fan> fans = FansOf(rec);
        ASSERT_EQ(fans.size(), static_cast<size_t>(c.fans));
        EXPECT_EQ(fans[0].world._42, c.at.y);
        EXPECT_EQ(VertexOf(fans[0], 0).color, 0xFF7F7F7Fu);
        if (c.fans == 2) {
            EXPECT_EQ(fans[1].world._41, c.at.x);
            EXPECT_EQ(fans[1].world._42, c.mirroredY);
            EXPECT_EQ(fans[1].world._43, c.at.z);
            EXPECT_EQ(fans[1].world._11, fans[0].world._11);
            for (int v = 0; v < 4; ++v) {
                EXPECT_EQ(VertexOf(fans[1], v).color, 0xF01F1F1Fu);
                EXPECT_EQ(VertexOf(fans[1], v).x, VertexOf(fans[0], v).x);
                EXPECT_EQ(VertexOf(fans[1], v).tv, VertexOf(fans[0], v).tv);
            }
            EXPECT_EQ(fans[1].draw->type, D3DPT_TRIANGLEFAN);
        }
        ParticleRemove(p);
    }
    // Each channel is quartered on its own: (255, 0, 255) gives (63, 0, 63); every quad of the
    // burst has its own image.
    QParticleSystem* p = ParticleWorld::Start(12, {10, 5, 10});
    ShowAll();
    D3DRecorder rec;
    w.RenderAll();
    const std::vector<Fan> fans = FansOf(rec);
    ASSERT_EQ(fans.size(), 2u * p->count);
    for (DWORD i = 0; i < p->count; ++i) {
        EXPECT_EQ(VertexOf(fans[2 * i + 1], 3).color, 0xF03F003Fu);
        EXPECT_EQ(fans[2 * i + 1].world._42, 2.0f - std::fabs(fans[2 * i].world._42 - 2.0f));
    }
}

// Only the topmost surface counts: a deck over the water (the same cells hold both) gives no
// image, and the water beside the deck still does.
TEST(ParticleWater, AQuadOverADeckAboveTheWaterHasNoImage) {
    TerrainSource terrain;
    AddFlatGround(terrain, "WATER", 0, 0, 64, 64, 2, 0x06);
    AddFlatGround(terrain, "deck", 0, 0, 32, 64, 4, 0x0B);
    ParticleWorld w({}, &terrain);
    ASSERT_TRUE(w.ok);
    const struct {
        D3DVECTOR at;
        size_t fans;
    } cases[] = {{{10, 6, 10}, 1}, {{40, 6, 10}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.x);
        QParticleSystem* p = ParticleWorld::Start(24, c.at);
        ShowAll();
        D3DRecorder rec;
        w.RenderAll();
        EXPECT_EQ(FansOf(rec).size(), c.fans);
        ParticleRemove(p);
    }
}

TEST(ParticleWater, Kind19SendsItsQuadsOutwardsInAFlatRing) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    QParticleSystem* p = ParticleWorld::Start(19, {20, 3, 20});
    ASSERT_EQ(p->count, 25u);
    EXPECT_EQ(p->life, 0.4f);
    ParticleWorld::LookFrom({20, 40, 19}, {0, -0.9995f, 0.0316f});
    g_frameTime = 0.2f;
    p->Update();
    ASSERT_TRUE(p->inUse);
    D3DRecorder rec;
    w.RenderAll();
    const std::vector<Fan> fans = FansOf(rec);
    ASSERT_EQ(fans.size(), 25u);
    for (DWORD i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        const D3DVECTOR out = {fans[i].world._41 - p->start[i].x, fans[i].world._42 - p->start[i].y,
                               fans[i].world._43 - p->start[i].z};
        EXPECT_EQ(out.y, 0.0f);              // flat
        EXPECT_EQ(p->start[i].y, 3.0f);      // the ring starts flat too
        const double a = i * 14.4 * 3.14159265358979 / 180.0;  // 20 units a second for 0.2 s
        EXPECT_NEAR(out.x, 4.0 * std::cos(a), 1e-4);
        EXPECT_NEAR(out.z, 4.0 * std::sin(a), 1e-4);
    }
    p->Update();
    EXPECT_TRUE(p->inUse);  // 0.4 s
    g_frameTime = 0.001f;
    p->Update();
    EXPECT_FALSE(p->inUse);
}
