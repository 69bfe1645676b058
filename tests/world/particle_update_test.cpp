// QParticleSystem::Update and ParticleRemove: the pause, the view distance and cone, ageing by
// the frame time, removal past the life, the kind lists, and the slots that do nothing.
#include "host/files.h"
#include "tests/world/particle_world.h"

namespace {

// Runs Update on every burst in use, as the frame's pool walk does.
void UpdateAll() {
    auto& pool = g_procMan.particleSystems;
    for (int i = 0; i < pool.count; ++i) {
        QParticleSystem* p = &pool.objects[pool.active[i]];
        p->Update();
        // A burst removed by its own Update leaves place i of the active list to another one;
        // without the step back that one would miss its update.
        if (!p->inUse) --i;
    }
}

}  // namespace

// Both flags start out opposite to what Update would decide, so a pass that ignored the pause
// would show in either. Afterwards the age is 0.5, a single frame: paused time is not made up.
TEST(ParticleUpdate, NothingAgesOrChangesItsVisibilityWhileTheWorldIsPaused) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    QParticleSystem* seen = ParticleWorld::Start(12, {0, 0, 10});
    QParticleSystem* hidden = ParticleWorld::Start(12, {0, 0, -10});
    seen->psFlags &= ~PS_VISIBLE;
    hidden->psFlags |= PS_VISIBLE;
    g_procMan.bPaused = 1;
    g_frameTime = 5.0f;  // beyond the life of 2 s
    for (int i = 0; i < 3; ++i)
        UpdateAll();
    EXPECT_EQ(g_procMan.particleSystems.count, 2);
    EXPECT_EQ(seen->age, 0.0f);
    EXPECT_FALSE(seen->psFlags & PS_VISIBLE);
    EXPECT_TRUE(hidden->psFlags & PS_VISIBLE);
    g_procMan.bPaused = 0;
    g_frameTime = 0.5f;
    UpdateAll();
    EXPECT_EQ(seen->age, 0.5f);
    EXPECT_TRUE(seen->psFlags & PS_VISIBLE);
    EXPECT_FALSE(hidden->psFlags & PS_VISIBLE);
}

// The camera stands away from the origin, so positions have to be taken relative to it. The cone
// counts its edge in, the distance does not: (8, 0, 6) has length 10 and 6 / 10 = 0.6 is visible,
// while (8.1, 0, 5.9) gives about 0.589 and is not.
TEST(ParticleUpdate, VisibleOnlyWithinTheViewDistanceAndTheCone) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    ParticleWorld::LookFrom({50, 3, 50}, {0, 0, 1});
    struct Case {
        D3DVECTOR offset;  // from the camera
        bool visible;
    } cases[] = {
        {{0, 0, 159.9f}, true},  {{0, 0, 160}, false},  // d·d = 25600 is out
        {{0, 0, 161}, false},    {{8, 0, 6}, true},     // F·d = 0.6 exactly
        {{8.1f, 0, 5.9f}, false}, {{0, -6, 8}, true},   {{0, 0, -5}, false},
        {{0, 0, 0}, false},  // at the camera: d stays zero
    };
    g_frameTime = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.y << " " << c.offset.z);
        QParticleSystem* p = ParticleWorld::Start(12, {50 + c.offset.x, 3 + c.offset.y, 50 + c.offset.z});
        p->psFlags ^= PS_VISIBLE;  // the update decides, whatever it was
        p->Update();
        EXPECT_EQ((p->psFlags & PS_VISIBLE) != 0, c.visible);
        ParticleRemove(p);
    }
}

// Ageing does not depend on visibility. Two steps of 0.25 land exactly on the life of 0.5, and the
// burst goes when its age is greater than its life, not when it is equal.
TEST(ParticleUpdate, ABurstBeyondTheViewDistanceStillAgesAndIsRemovedOnTime) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    QParticleSystem* p = ParticleWorld::Start(1, {0, 0, 161});  // life 0.5
    g_frameTime = 0.25f;
    UpdateAll();
    EXPECT_FALSE(p->psFlags & PS_VISIBLE);
    EXPECT_EQ(p->age, 0.25f);
    UpdateAll();
    EXPECT_TRUE(p->inUse);  // age = life: alive
    EXPECT_EQ(g_particleCounts[1], 1);
    g_frameTime = 0.0001f;
    UpdateAll();
    EXPECT_FALSE(p->inUse);
    EXPECT_EQ(g_particleCounts[1], 0);
    EXPECT_EQ(g_procMan.particleSystems.count, 0);
}

// 1/64 is exact in binary: 32 frames bring the age to 0.5, equal to the life, and the 33rd removes
// the burst. At half scale it takes 64 frames and one more.
TEST(ParticleUpdate, AgeingFollowsTheFrameTimeWithItsTimeScale) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        QParticleSystem* p = ParticleWorld::Start(1, {0, 0, 10});  // life 0.5
        g_timeScale = scale;
        // The scale is already in g_frameTime when Update reads it. Applied there once more, the
        // second run would take 129 frames.
        g_frameTime = 0.015625f * g_timeScale;  // frames of 1/64 s
        int frames = 0;
        while (p->inUse && frames < 1000) {
            UpdateAll();
            ++frames;
        }
        EXPECT_EQ(frames, scale == 1.0f ? 33 : 65);
    }
    g_timeScale = 1.0f;
}

// Listed gives pool indices in list order; other took index 1, so kind 16 holds 0, 2 and 3.
// Removal shifts the later entries up and lowers their listSlot to match, while the list of kind
// 15 stays as it is.
TEST(ParticleUpdate, RemovingTheFirstOfThreeMovesTheOthersUpInOrder) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    QParticleSystem* a = ParticleWorld::Start(16, {0, 0, 10});
    QParticleSystem* other = ParticleWorld::Start(15, {0, 0, 10});
    QParticleSystem* b = ParticleWorld::Start(16, {0, 0, 10});
    QParticleSystem* c = ParticleWorld::Start(16, {0, 0, 10});
    ASSERT_EQ(ParticleWorld::Listed(16), (std::vector<int>{0, 2, 3}));
    ParticleRemove(a);
    EXPECT_FALSE(a->inUse);
    // The freed index is the next to be handed out, which is why d lands in slot 0 yet stands last
    // in its list.
    EXPECT_EQ(g_procMan.freeParticleSystem, 0);
    EXPECT_EQ(ParticleWorld::Listed(16), (std::vector<int>{2, 3}));
    EXPECT_EQ(b->listSlot, 0u);
    EXPECT_EQ(c->listSlot, 1u);
    EXPECT_EQ(other->listSlot, 0u);
    EXPECT_EQ(ParticleWorld::Listed(15), std::vector<int>{1});
    // The freed slot takes the next burst, listed last.
    QParticleSystem* d = ParticleWorld::Start(16, {0, 0, 10});
    EXPECT_EQ(d, a);
    EXPECT_EQ(ParticleWorld::Listed(16), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(d->listSlot, 2u);
    ParticleRemove(c);
    EXPECT_EQ(ParticleWorld::Listed(16), (std::vector<int>{2, 0}));
    EXPECT_EQ(d->listSlot, 1u);
}

TEST(ParticleUpdate, BurstsStartedWithNoQuadLiveTheirTwoSecondsAndDrawNothing) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    for (DWORD kind : {27u, 28u, 29u}) {
        SCOPED_TRACE(kind);
        const int mod = kind == 29 ? 5 : 3;
        unsigned seed = 1;
        for (;; ++seed) {  // a seed whose first number gives no quad
            host::srand(seed);
            if (host::rand() % mod == 0) break;
        }
        // The search has used up the number it found, so the seed is set again and the burst draws
        // that same number when it chooses its count of quads.
        host::srand(seed);
        QParticleSystem* p = ParticleWorld::Start(kind, {0, 0, 10});
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->count, 0u);
        EXPECT_EQ(ParticleWorld::Listed(kind), std::vector<int>{p->poolIndex});
        g_frameTime = 1.0f;
        UpdateAll();
        EXPECT_TRUE(p->psFlags & PS_VISIBLE);
        host::D3DRecorder rec;
        w.RenderAll();
        // Visible and listed, yet a count of 0 leaves no quad to draw.
        EXPECT_EQ(rec.Draws().size(), 0u);
        UpdateAll();
        EXPECT_TRUE(p->inUse);  // 2 s: still alive
        g_frameTime = 0.01f;
        UpdateAll();
        EXPECT_FALSE(p->inUse);
        EXPECT_EQ(g_particleCounts[kind], 0);
    }
}

TEST(ParticleSlots, ReleaseKeepsTheBurstAndNothingIsSavedOrLoaded) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    QParticleSystem* p = ParticleWorld::Start(13, {0, 0, 10});
    p->Release(1);
    p->Release(0);
    EXPECT_TRUE(p->inUse);
    EXPECT_EQ(g_procMan.particleSystems.count, 1);
    EXPECT_EQ(ParticleWorld::Listed(13), std::vector<int>{0});

    w.device.h.WriteFile("burst.bin", "0123456789");
    host::FILE* f = host::fopen("burst.bin", "r+b");
    ASSERT_NE(f, nullptr);
    // Position 4 is neither the start nor the end, so a read, write or rewind by the slots would
    // show in ftell below.
    ASSERT_EQ(host::fseek(f, 4, SEEK_SET), 0);
    EXPECT_EQ(p->SaveFields(nullptr), 0);
    EXPECT_EQ(p->SaveRaw(f), 1);
    EXPECT_EQ(p->LoadFields(nullptr), 0);
    EXPECT_EQ(p->LoadRaw(f), 1);
    EXPECT_EQ(host::ftell(f), 4);
    // Closed before the contents are compared, so that buffered output would have reached the
    // file.
    host::fclose(f);
    EXPECT_EQ(w.device.h.ReadFile("burst.bin"), "0123456789");
    EXPECT_EQ(p->count, 100u);
    EXPECT_EQ(p->kind, 13u);
}
