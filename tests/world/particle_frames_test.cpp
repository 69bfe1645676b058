// Bursts whose frame "DASysParticles" lacks: they start, live, are listed and removed as usual,
// and draw nothing for the missing frame.
#include "tests/world/particle_render.h"

using host::D3DRecorder;

namespace {

// Lives a burst through to its removal at frames of 0.25 s; the frames it lived.
int LiveItOut(QParticleSystem* p) {
    g_frameTime = 0.25f;
    int frames = 0;
    while (p->inUse && frames < 100) {
        p->Update();
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(ParticleFrames, ABurstWhoseFrameIsMissingDrawsNothingAndLivesAsUsual) {
    FixtureOptions five;
    five.particleFrames = 5;
    FixtureOptions none;
    none.leaveOut = {"DASysParticles"};
    struct Case {
        const char* what;
        FixtureOptions options;
        int init;
        size_t kind5Fans;  // kind 5 shows frame 0
    } cases[] = {{"a DA of five frames", five, 1, 100}, {"no DA at all", none, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleWorld w(c.options);
        ASSERT_TRUE(w.opened);
        ASSERT_EQ(w.initResult, c.init);
        QParticleSystem* spark = ParticleWorld::Start(1, {0, 0, 10});  // frame 6
        QParticleSystem* puff = ParticleWorld::Start(5, {0, 0, 10});
        ASSERT_TRUE(spark && puff);
        EXPECT_EQ(spark->daFrame, nullptr);
        EXPECT_EQ(ParticleWorld::Listed(1), std::vector<int>{spark->poolIndex});
        ShowAll();
        D3DRecorder rec;
        w.RenderAll();
        EXPECT_EQ(FansOf(rec).size(), c.kind5Fans);
        EXPECT_EQ(Textures(rec).size(), c.kind5Fans ? 1u : 0u);
        EXPECT_EQ(LiveItOut(spark), 3);  // 0.75 > 0.5
        EXPECT_EQ(g_particleCounts[1], 0);
        EXPECT_EQ(ParticleWorld::Listed(5), std::vector<int>{puff->poolIndex});
    }
}

TEST(ParticleFrames, Kind38DrawsNothingWhereItsFramePlusTheListPositionIsMissing) {
    FixtureOptions o;
    o.particleFrames = 23;  // frames 0 to 22: kind 38 has 21 and 22, not 23 and 24
    ParticleWorld w(o);
    ASSERT_TRUE(w.ok);
    std::vector<QParticleSystem*> bursts;
    for (int i = 0; i < 5; ++i)
        bursts.push_back(ParticleWorld::Start(38, {0, 0, 10}));
    ShowAll();
    D3DRecorder rec;
    w.RenderAll();
    const std::vector<Fan> fans = FansOf(rec);
    // Positions 0, 1 and 4 (frames 21, 22 and 21 again) draw their two quads each.
    EXPECT_EQ(fans.size(), 6u);
    EXPECT_EQ(Textures(rec), (std::vector<const void*>{FrameTexture(21), FrameTexture(22), FrameTexture(21)}));
    for (QParticleSystem* p : bursts)
        EXPECT_EQ(LiveItOut(p), 5);  // 1.25 > 1.0
    EXPECT_EQ(g_particleCounts[38], 0);
    EXPECT_EQ(g_procMan.particleSystems.count, 0);
}
