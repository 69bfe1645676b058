// Effect emitters: what Init refuses, the lifetimes, the force-field wall, the wave, the skulls,
// the lightning burst and the pillar of light, and the pause.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/d3d_recorder.h"
#include "objects/game_obj.h"
#include "objects/obj_render.h"
#include "platform/material.h"
#include "platform/render_states.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/lightning.h"
#include "tests/world/effects_world.h"
#include "tools/writers/da_writer.h"
#include "world/da.h"
#include "world/emitter.h"
#include "world/light_spot.h"
#include "world/particle_system.h"

using namespace effects;

namespace {

// A sixty-fourth is exact in binary, so timers and lives add up without rounding and the tests can
// name the very update at which something happens.
constexpr float kDt = 1.0f / 64;

// The default start lies on dry ground, clear of the water square that ends at 28. A null result
// means that the emitter was refused.
QEmitter* Make(DWORD kind, D3DVECTOR start = {30, 0, 30}, D3DVECTOR end = {}, QGameObj* source = nullptr,
               DWORD generation = 0) {
    EmitterSpawn s;
    s.kind = kind;
    s.start = start;
    s.end = end;
    s.source = source;
    s.generation = generation;
    return g_procMan.CreateEmitter(&s);
}

QEmitter* Wall(QGameObj* a, QGameObj* b) {
    EmitterSpawn s;
    s.kind = 3;
    s.linkA = a;
    s.linkB = b;
    return g_procMan.CreateEmitter(&s);
}

// Just the emitters advance. Particle bursts they start are not updated, so they stay in their
// pool to be counted later.
void Step(int n = 1, float dt = kDt) {
    for (int i = 0; i < n; ++i)
        EffectsWorld::UpdatePool(g_procMan.emitters, dt);
}

// The number of updates after which the emitter's slot is free.
int UpdatesUntilFreed(QEmitter* e, int limit) {
    for (int n = 1; n <= limit; ++n) {
        Step();
        // The emitter may be read after it is freed, because e points at a pool slot and not at
        // memory that was given back.
        if (!e->inUse) return n;
    }
    return -1;
}

// Counts since the last ClearTrace; the text is matched at the start of a line, so it may stop
// short of the full call.
int Count(const std::string& prefix) {
    return static_cast<int>(EffectsWorld::Traced({prefix}).size());
}

KdfWriter WithFF(int frames) {
    KdfWriter w = EffectsWorld::Archive({"DASysFF"});
    DASource ff;
    for (int i = 0; i < frames; ++i)
        ff.frames.push_back(SolidFrame(0.1f, 1.0f, 4, 4, {200, 200, 250}));
    w.Add(kFF, KIND_DA, "DASysFF", "", DARecord(ff));
    return w;
}

}  // namespace

TEST(Emitters, InitRefusesOtherKindsSkullsOfGenerationSixAndMissingEffects) {
    EffectsWorld w;
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(Make(0), nullptr);
    EXPECT_EQ(Make(7), nullptr);
    EXPECT_EQ(Make(4, {30, 0, 30}, {}, nullptr, 6), nullptr);
    EXPECT_NE(Make(4, {30, 0, 30}, {}, nullptr, 5), nullptr);
    EXPECT_NE(Make(1), nullptr);
    EXPECT_EQ(g_procMan.emitters.count, 2);
}

TEST(Emitters, AWallNeedsTheForceFieldWithTwoFramesAndTheGroundAtEachEnd) {
    {
        // The first two worlds have their own blocks, so their destructors put the globals back
        // before the next constructor sets them.
        EffectsWorld w(WithFF(1));
        QGameObj* b1 = EffectsWorld::Building({10, 0, 10});
        QGameObj* b2 = EffectsWorld::Building({19, 0, 10});
        EXPECT_EQ(Wall(b1, b2), nullptr);  // one frame is as good as none
    }
    {
        EffectsWorld w(EffectsWorld::Archive({"DASysFF"}));
        EXPECT_EQ(Wall(EffectsWorld::Building({10, 0, 10}), EffectsWorld::Building({19, 0, 10})), nullptr);
    }
    EffectsWorld w;
    QGameObj* inside = EffectsWorld::Building({58, 0, 10});
    // x = 70 lies past the ground's edge at 64, so this end has no height to stand on.
    QGameObj* outside = EffectsWorld::Building({70, 0, 10});
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(Wall(inside, outside), nullptr);
    // Its slot kept no vertices.
    for (int i = 0; i < kEmitterPool; ++i)
        EXPECT_EQ(g_procMan.emitters.objects[i].wallVertices, nullptr);
}

// The constructor has cleared g_skullFrames, so Init has to look the effect up; the failed attempt
// must leave the pointer null for the next one.
TEST(Emitters, ASkullNeedsItsEffectTheFirstTime) {
    EffectsWorld w(EffectsWorld::Archive({"DASysIODSkull"}));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(Make(4), nullptr);
    EXPECT_EQ(g_skullFrames, nullptr);
}

TEST(Emitters, EveryKindButTheWallEndsAtTheFirstUpdateThatTakesItsLifeBelowZero) {
    struct Case {
        DWORD kind;
        int updates;
    };
    // A life that reaches exactly zero goes on for one more update. Kind 5 lives 0.5 s: 32 updates
    // bring it to 0 and the 33rd ends it. Likewise 5 s give 321 and 60 s give 3841.
    for (Case c : {Case{5, 33}, Case{6, 321}, Case{1, 3841}, Case{2, 3841}, Case{4, 3841}}) {
        SCOPED_TRACE(c.kind);
        EffectsWorld w;
        // Far bounds, a start off the ground (where a skull finds no height and stays) and a far
        // goal, so the skull and the wave last their whole life whatever the generator gives.
        w.terrain.width = w.terrain.depth = 100000.0f;
        // In 60 s the skull walks at most 150 units and the wave takes about 480 steps of one
        // unit, so neither reaches a bound or the goal, 85000 away.
        QEmitter* e = Make(c.kind, {5000, 0, 5000}, {5000, 0, 90000});
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(UpdatesUntilFreed(e, 5000), c.updates);
    }
    EffectsWorld w;
    QEmitter* wall = Wall(EffectsWorld::Building({10, 0, 10}), EffectsWorld::Building({19, 0, 10}));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(UpdatesUntilFreed(wall, 5000), -1);
}

TEST(Wall, NineUnitsApartItHasFourSegmentsTwoSidedAndTwoHigh) {
    EffectsWorld w;
    QGameObj* a = EffectsWorld::Building({10, 0, 10});
    QGameObj* b = EffectsWorld::Building({19, 0, 10});
    QEmitter* e = Wall(a, b);
    ASSERT_NE(e, nullptr);
    // Nine units hold four whole lengths of two: 4 segments, with two triangles a side on two
    // sides, make 4 * 12 = 48.
    ASSERT_EQ(e->wallVertexCount, 48u);
    EXPECT_TRUE(e->emFlags & EMF_WALL_WAITING);
    const D3DLVERTEX* v = e->wallVertices;
    // Segment 0 from x 10 to 12: c0 (10, 0) (1, 0), c1 (12, 0) (0, 0), c2 (12, 2) (0, 1), c3 (10, 2) (1, 1).
    struct Corner {
        float x, y, tu, tv;
    };
    const Corner c0{10, 0, 1, 0}, c1{12, 0, 0, 0}, c2{12, 2, 0, 1}, c3{10, 2, 1, 1};
    // Two triangles, c0 c1 c2 and c3 c0 c2, then the same two with the winding reversed, so the
    // wall shows from both sides even while back faces are culled.
    const Corner order[12] = {c0, c1, c2, c3, c0, c2, c0, c2, c1, c3, c2, c0};
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(v[k].x, order[k].x);
        EXPECT_EQ(v[k].y, order[k].y);
        EXPECT_EQ(v[k].z, 10.0f);
        EXPECT_EQ(v[k].tu, order[k].tu);
        EXPECT_EQ(v[k].tv, order[k].tv);
        EXPECT_EQ(v[k].color, 0xFAC8C8C8u);
        EXPECT_EQ(v[k].specular, 0u);
    }
    // The last segment runs from 6 to 9.
    EXPECT_EQ(v[36].x, 16.0f);
    // Vertex 36 opens the fourth segment (3 * 12). That segment takes the odd unit left over and
    // is 3 long, ending at the second building's x.
    EXPECT_EQ(v[37].x, 19.0f);
    // Closer than 2: no segment, and nothing to draw.
    QEmitter* tiny = Wall(EffectsWorld::Building({40, 0, 40}), EffectsWorld::Building({41.5f, 0, 40}));
    // A gap of 1.5 is not refused: the emitter lives with no vertices, and Render has to cope with
    // the null array.
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->wallVertexCount, 0u);
    EXPECT_EQ(tiny->wallVertices, nullptr);
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_FALSE(tiny->emFlags & EMF_WALL_WAITING);
    host::D3DRecorder rec;
    g_pD3DDevice->BeginScene();
    tiny->Render();
    g_pD3DDevice->EndScene();
    EXPECT_TRUE(rec.Draws().empty());
}

TEST(Wall, ItWaitsForAClearLineThenAlternatesTheTwoFramesEveryEighthOfASecond) {
    EffectsWorld w;
    QGameObj* a = EffectsWorld::Building({10, 0, 10});
    QGameObj* b = EffectsWorld::Building({19, 0, 10});
    QGameObj* blocker = EffectsWorld::Unit({14, 0, 10});
    QEmitter* e = Wall(a, b);
    ASSERT_NE(e, nullptr);
    // Forty updates leave time for four passes of the timer, nine updates apart, and the unit at x
    // 14 blocks the line at each of them.
    Step(40);
    EXPECT_TRUE(e->emFlags & EMF_WALL_WAITING);
    EXPECT_EQ(e->wallFrame, nullptr);
    {
        host::D3DRecorder rec;
        g_pD3DDevice->BeginScene();
        e->Render();
        g_pD3DDevice->EndScene();
        EXPECT_TRUE(rec.Draws().empty());
    }
    blocker->SetPosition({40, 0, 40}, 1);
    // The timer passes 0.125 at the ninth frame of 1/64 s after its last pass.
    std::vector<QDAFrame*> frames;
    std::vector<int> changedAt;
    for (int i = 0; i < 36; ++i) {
        Step();
        if (!(e->emFlags & EMF_WALL_WAITING) && (frames.empty() || frames.back() != e->wallFrame)) {
            frames.push_back(e->wallFrame);
            changedAt.push_back(i);
        }
    }
    ASSERT_GE(frames.size(), 3u);
    for (size_t i = 1; i < changedAt.size(); ++i)
        EXPECT_EQ(changedAt[i] - changedAt[i - 1], 9) << i;
    QDA* ff = g_daForceField;
    ASSERT_NE(ff, nullptr);
    EXPECT_TRUE(frames[0] == &ff->frames[0] || frames[0] == &ff->frames[1]);
    EXPECT_NE(frames[1], frames[0]);
    EXPECT_EQ(frames[2], frames[0]);
    // Once clear it stays drawn, whatever comes onto its line later.
    blocker->SetPosition({14, 0, 10}, 1);
    Step(20);
    EXPECT_FALSE(e->emFlags & EMF_WALL_WAITING);
    host::D3DRecorder rec;
    g_pD3DDevice->BeginScene();
    e->Render();
    g_pD3DDevice->EndScene();
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(rec.Draws()[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(rec.Draws()[0].vertexCount, 48u);
    EXPECT_EQ(rec.Draws()[0].fvf, static_cast<DWORD>(D3DFVF_LVERTEX));
    EXPECT_EQ(rec.Draws()[0].texture[0], e->wallFrame->material->texture);
}

TEST(Wave, ItStepsEveryEighthOfASecondOfItsTimerAndItsTailFollowsPastTen) {
    struct Case {
        float dt;
        int framesPerStep;
    };
    // At 0.1 s the timer passes 0.125 on the second frame and restarts from zero, dropping the
    // 0.075 left over; kept, it would bring a step on the third frame too. At 0.125 s a single
    // frame suffices: reaching the mark is enough for the wave.
    for (Case c : {Case{0.1f, 2}, Case{0.125f, 1}}) {
        SCOPED_TRACE(c.dt);
        EffectsWorld w;
        QEmitter* e = Make(2, {5, 0, 5}, {5, 0, 60});
        ASSERT_NE(e, nullptr);
        for (int frame = 1; frame <= 24; ++frame) {
            Step(1, c.dt);
            const int steps = frame / c.framesPerStep;
            // At 0.125 s a frame, frame 24 is step 24: the front is at 29 and the tail, which
            // first moved in step 12, is at 18, so the gap stays at 11.
            ASSERT_NEAR(e->front.z, 5.0f + steps, 1e-4f) << frame;
            // The tail moves from the step after the one that took the front beyond 10.
            ASSERT_NEAR(e->start.z, 5.0f + std::max(0, steps - 11), 1e-4f) << frame;
        }
    }
}

TEST(Wave, EachStepStrikesTenPointsBehindTheFrontButNotOverWater) {
    EffectsWorld w;
    QGameObj* source = EffectsWorld::Unit({50, 0, 50}, 1);
    QEmitter* e = Make(2, {5, 0, 5}, {5, 0, 60}, source);
    ASSERT_NE(e, nullptr);
    Step(8);  // the first step: d1 was 0, so every point lies at the tail
    Step(8);  // the second: d1 = 1
    const std::vector<QParticleSystem*> b = EffectsWorld::Bursts();
    ASSERT_EQ(b.size(), 20u);
    for (QParticleSystem* p : b) {
        EXPECT_EQ(p->kind, 42u);
        EXPECT_EQ(p->origin.x, 5.0f);
        EXPECT_GE(p->origin.z, 5.0f);
        EXPECT_LE(p->origin.z, 6.0f);
        EXPECT_EQ(p->origin.y, 0.0f);
    }
    // Its damage: 100 in a radius of 2 with spread 10, the source's, nothing killed.
    QGameObj* victim = EffectsWorld::Unit({5, 0, 6.5f});
    // In the third step d1 is 2, so the points lie between z 5 and 7, at most 1.5 from the victim
    // at 6.5 and thus inside the damage radius of 2 wherever they fall. Clearing the trace drops
    // the lines of the first two steps.
    host::ClearTrace();
    Step(8);
    const std::vector<std::string> hits = EffectsWorld::Traced({"TakeDamage(", "Retaliate("});
    ASSERT_FALSE(hits.empty());
    char retaliate[40];
    // The trace names the victim first and then the wave's source, which shows who the damage is
    // credited to.
    std::snprintf(retaliate, sizeof retaliate, "Retaliate(%u, %u)", victim->poolIndex, source->poolIndex);
    EXPECT_NE(std::find(hits.begin(), hits.end(), retaliate), hits.end());
    for (const std::string& h : hits)
        if (h.rfind("TakeDamage(", 0) == 0) {
            EXPECT_NE(h.find(", 0, 0, 0, 0x0)"), std::string::npos) << h;
        }
}

TEST(Wave, OverTheWaterItMakesNeitherBurstsNorDamage) {
    EffectsWorld w;
    QEmitter* over = Make(2, {21, 0, 21}, {21, 0, 27});
    ASSERT_NE(over, nullptr);
    // A target in the wave's path, so that an empty trace means no damage was dealt and not that
    // nobody was there to take it.
    EffectsWorld::Unit({21, 0, 22});
    host::ClearTrace();
    Step(32);
    EXPECT_EQ(over->front.z, 25.0f);  // it ran on, four steps
    EXPECT_TRUE(EffectsWorld::Bursts().empty());
    EXPECT_TRUE(EffectsWorld::Traced({"TakeDamage("}).empty());
}

TEST(Wave, ItEndsWhenItsFrontIsAsFarFromItsTailAsTheGoal) {
    EffectsWorld w;
    // Ending after half a second has to come from the goal, since a wave's life is 60 s.
    QEmitter* e = Make(2, {5, 0, 5}, {5, 0, 8});
    ASSERT_NE(e, nullptr);
    // Steps at 1, 2 and 3 units; the fourth finds d1 = 3 = d2.
    EXPECT_EQ(UpdatesUntilFreed(e, 100), 32);
}

TEST(Skull, ItStrikesEveryEighthOfASecondTurnsEveryTwoSecondsAndSpawnsOnce) {
    EffectsWorld w;
    QGameObj* source = EffectsWorld::Unit({50, 0, 50}, 1);
    QGameObj* victim = EffectsWorld::Unit({32, 0, 32});
    QEmitter* e = Make(4, {32, 0, 32}, {}, source, 3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->point.y, 1.0f);
    host::ClearTrace();
    // Eight updates bring the timer to exactly 0.125, which is not enough here: unlike the wave,
    // the skull strikes once the timer is past the mark, in the ninth.
    Step(8);
    EXPECT_TRUE(EffectsWorld::Bursts().empty());
    Step();
    std::vector<QParticleSystem*> b = EffectsWorld::Bursts();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]->kind, 23u);
    // Its damage, the source's and killing nothing, as the wave's.
    char retaliate[40];
    std::snprintf(retaliate, sizeof retaliate, "Retaliate(%u, %u)", victim->poolIndex, source->poolIndex);
    EXPECT_EQ(Count(retaliate), 1);
    const std::vector<std::string> hits = EffectsWorld::Traced({"TakeDamage("});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NE(hits[0].find(", 0, 0, 0, 0x0)"), std::string::npos) << hits[0];
    victim->SetPosition({60, 0, 60}, 1);
    // 2.5 units a second, a unit above the ground.
    const D3DVECTOR before = e->point;
    const D3DVECTOR dir = e->direction;
    Step();
    EXPECT_NEAR(e->point.x - before.x, dir.x * 2.5f * kDt, 1e-5f);
    EXPECT_NEAR(e->point.z - before.z, dir.z * 2.5f * kDt, 1e-5f);
    EXPECT_EQ(e->point.y, 1.0f);
    EXPECT_NEAR(std::sqrt(dir.x * dir.x + dir.z * dir.z), 1.0f, 1e-5f);
    // Just over 2 s: a new direction and two children of generations 4 and 5.
    Step(129 - 10);
    // Ten updates had already run, so this is number 129. The 128th makes exactly 2 s and the
    // timer has to go past that.
    ASSERT_TRUE(e->emFlags & EMF_SKULL_SPAWNED);
    ASSERT_EQ(g_procMan.emitters.count, 3);
    std::vector<DWORD> generations;
    for (LONG i = 1; i < 3; ++i)
        generations.push_back(g_procMan.emitters.objects[g_procMan.emitters.active[i]].generation);
    EXPECT_EQ(generations, (std::vector<DWORD>{4, 5}));
    // No more children from it: the generation-5 child makes none, the generation-4 child one.
    Step(129);
    // A skull gives birth to its generation plus 1 and plus 2, as far as 5. The children were made
    // during update 129 and are first updated in the next, so 129 more take them just past their
    // own 2 s.
    EXPECT_EQ(g_procMan.emitters.count, 4);
}

TEST(Skull, ItGoesWhenItWalksOffTheGround) {
    EffectsWorld w;
    QEmitter* e = Make(4, {1.02f, 0, 30});
    ASSERT_NE(e, nullptr);
    // The direction is set by hand so that the way out is known. One update covers 2.5 / 64 =
    // 0.039, from x 1.02 to 0.981: the skull ends about a unit inside the terrain's border at 0.
    e->direction = {-1, 0, 0};
    Step();
    EXPECT_FALSE(e->inUse);
}

// Counting a skull with its descendants gives 1 for generation 5 and 2 for generation 4, then one
// more than the sum of the last two: 4, 7, 12 and, for generation 0, 20.
TEST(Skull, OneOfGenerationZeroLeadsToTwentyInAll) {
    EffectsWorld w;
    ASSERT_NE(Make(4, {32, 0, 32}), nullptr);
    // The longest line, 0 to 5, takes five births of 129 updates, 645 of the 768 run here. In 12 s
    // a skull covers 30 units, so from the middle at 32 none can walk off the ground; a longer run
    // could lose some.
    Step(64 * 12);
    EXPECT_EQ(g_procMan.emitters.count, 20);
    for (LONG i = 0; i < g_procMan.emitters.count; ++i)
        EXPECT_EQ(g_procMan.emitters.objects[g_procMan.emitters.active[i]].kind, 4u);
}

TEST(Burst, TwentyBoltsRiseFromTheGroundWithThunderAtTheirFoot) {
    EffectsWorld w;
    ASSERT_NE(g_sndThunder, nullptr);
    QEmitter* e = Make(5, {30, 5, 30});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->start.y, 0.0f);
    EXPECT_EQ(e->life, 0.5f);
    EXPECT_EQ(e->lifeStart, 0.5f);
    // The bolts form a chain: foot holds where the next one must begin, which is the middle of the
    // upper edge of the one before.
    D3DVECTOR foot = e->start;
    for (int i = 0; i < kEmitterBolts; ++i) {
        SCOPED_TRACE(i);
        const D3DLVERTEX* v = e->bolts[i];
        // A bolt is two quads. Vertices 2 and 3 are the lower edge of the first, giving x and y,
        // and 6 and 7 that of the second, giving z.
        EXPECT_NEAR((v[2].x + v[3].x) / 2, foot.x, 1e-4f);
        EXPECT_NEAR((v[2].y + v[3].y) / 2, foot.y, 1e-4f);
        EXPECT_NEAR((v[6].z + v[7].z) / 2, foot.z, 1e-4f);
        foot = {(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2, (v[4].z + v[5].z) / 2};
        for (int k = 0; k < kBoltVertexCount; ++k)
            EXPECT_EQ(v[k].color, 0xFFFFFFFFu);
    }
    EXPECT_GT(foot.y, 40.0f);
    ASSERT_NE(g_voices[0].duplicate, nullptr);
    EXPECT_EQ(g_voices[0].source, g_sndThunder->buffer);
    // The sound plays at the ground, not at the height of 5 the burst was asked for.
    EXPECT_EQ(g_voices[0].position.y, 0.0f);
    // Without game initialisation there is no thunder.
    g_sndThunder = nullptr;
    ASSERT_NE(Make(5, {40, 0, 40}), nullptr);
    EXPECT_EQ(g_voices[1].duplicate, nullptr);
}

TEST(Burst, ItsBoltsFadeFromWhiteToGrey55) {
    EffectsWorld w;
    QEmitter* e = Make(5);
    ASSERT_NE(e, nullptr);
    Step();
    // The grey is 55 plus 200 times the share of life left: after one update 31/32 remain, 55 +
    // 193.75 = 248.75, cut to 248. At zero life just the 55 stay.
    EXPECT_EQ(e->bolts[0][0].color, 0xFFF8F8F8u);  // 248
    EXPECT_EQ(e->bolts[19][7].color, 0xFFF8F8F8u);
    Step(31);
    EXPECT_EQ(e->life, 0.0f);
    EXPECT_EQ(e->bolts[5][3].color, 0xFF373737u);  // 55
}

TEST(Burst, ItDrawsTwentyIndexedListsWithTheBoltTextureAndLeavesTheStatesAsFound) {
    EffectsWorld w;
    g_sysInfo.settings.LightMapsOn = 1;
    g_sysInfo.settings.ColorKeyDecals = 1;
    QEmitter* e = Make(5);
    ASSERT_NE(e, nullptr);
    Step(16);
    g_nLightSpots = 0;
    host::D3DRecorder rec;
    g_pD3DDevice->BeginScene();
    e->Render();
    g_pD3DDevice->EndScene();
    ASSERT_EQ(rec.Draws().size(), 20u);
    IDirect3DTexture2* bolt = DAFrameTexture(g_daLBolt, 0);
    ASSERT_NE(bolt, nullptr);
    for (const host::D3DDrawRecord& d : rec.Draws()) {
        EXPECT_STREQ(d.method, "DrawIndexedPrimitive");
        EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(d.vertexCount, 8u);
        EXPECT_EQ(d.indexCount, 12u);
        // Two quads of two triangles each. One winding is enough because culling is off for these
        // draws, where the wall stores both windings.
        EXPECT_EQ(d.indices, (std::vector<WORD>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
        EXPECT_EQ(d.texture[0], bolt);
        EXPECT_EQ(d.alphaBlend, 1u);
        EXPECT_EQ(d.zWrite, 0u);
        EXPECT_EQ(d.zBias, 15u);
        EXPECT_EQ(d.colorKey, 1u);
        EXPECT_EQ(d.cull, static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(d.alphaOp[0], static_cast<DWORD>(D3DTOP_MODULATE));
    }
    ASSERT_EQ(g_nLightSpots, 1);
    const LightSpot& s = g_lightSpots[0];
    EXPECT_EQ(s.position.x, e->start.x);
    EXPECT_EQ(s.colour.x, 190.0f);
    EXPECT_EQ(s.colour.y, 170.0f);
    EXPECT_EQ(s.colour.z, 240.0f);
    EXPECT_EQ(s.radius, e->life / e->lifeStart * 4.0f);
    EXPECT_EQ(s.value1, 1u);
    EXPECT_EQ(s.value2, 250u);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_COLORKEYENABLE), 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZBIAS), 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    DWORD cull = 0;
    g_pD3DDevice->GetRenderState(D3DRENDERSTATE_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    DWORD alphaOp = 0;
    g_pD3DDevice->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
    EXPECT_EQ(alphaOp, static_cast<DWORD>(D3DTOP_SELECTARG2));  // the diffuse preset again
    // Without light maps no spot.
    g_sysInfo.settings.LightMapsOn = 0;
    g_nLightSpots = 0;
    e->Render();
    EXPECT_EQ(g_nLightSpots, 0);
}

TEST(Burst, ALightningEffectWithoutFramesDrawsTheBoltsUntextured) {
    KdfWriter a = EffectsWorld::Archive({"DASysLBolt"});
    a.Add(kLBolt, KIND_DA, "DASysLBolt", "", DARecord(DASource()));
    EffectsWorld w(a);
    // An effect without frames still loads, so this is not the missing-effect case: the pointer is
    // set and the texture lookup has to yield null.
    ASSERT_NE(g_daLBolt, nullptr);
    ASSERT_EQ(g_daLBolt->frameCount, 0u);
    QEmitter* e = Make(5);
    ASSERT_NE(e, nullptr);
    host::D3DRecorder rec;
    g_pD3DDevice->BeginScene();
    e->Render();
    g_pD3DDevice->EndScene();
    ASSERT_EQ(rec.Draws().size(), 20u);
    EXPECT_EQ(rec.Draws()[0].texture[0], nullptr);
}

TEST(Pillar, ItShrinksTurnsLightsTheGroundAndLeavesItsStates) {
    EffectsWorld w;
    // Turned on so that the draws' fog of 0 and the 1 found afterwards show the state being
    // switched off and put back.
    g_sysInfo.settings.FogOn = 1;
    QEmitter* e = Make(6, {12.7f, 0, 34.2f});
    ASSERT_NE(e, nullptr);
    // The size is 2.5 times the life left, here 5 s.
    EXPECT_EQ(e->PillarSize(), 12.5f);
    g_nLightSpots = 0;
    Step();
    // The pillar adds its spot during the update, whereas the burst adds it in Render.
    ASSERT_EQ(g_nLightSpots, 1);
    EXPECT_EQ(g_lightSpots[0].position.x, 12.7f);
    EXPECT_EQ(g_lightSpots[0].colour.x, 150.0f);
    EXPECT_EQ(g_lightSpots[0].colour.y, 160.0f);
    EXPECT_EQ(g_lightSpots[0].colour.z, 250.0f);
    EXPECT_EQ(g_lightSpots[0].radius, e->life * 12.0f);
    EXPECT_EQ(g_lightSpots[0].value1, 0u);
    EXPECT_EQ(g_lightSpots[0].value2, 240u);
    EXPECT_EQ(g_lightSpots[0].flags, 0u);
    host::D3DRecorder rec;
    g_pD3DDevice->BeginScene();
    e->Render();
    g_pD3DDevice->EndScene();
    ASSERT_EQ(rec.Draws().size(), 4u);
    for (const host::D3DDrawRecord& d : rec.Draws()) {
        EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(d.vertexCount, 4u);
        EXPECT_EQ(d.texture[0], nullptr);
        EXPECT_EQ(d.alphaBlend, 1u);
        EXPECT_EQ(d.specular, 0u);
        EXPECT_EQ(d.fog, 0u);
    }
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_SPECULARENABLE), 1u);
    EXPECT_EQ(RS_Cached(D3DRENDERSTATE_FOGENABLE), 1u);
    // At half a second of life: 1.25 wide at the foot, turned by 45 degrees, so every corner of
    // its square lies on an axis through its point, 10 below it and 100 above.
    e->life = 0.5f;
    host::D3DRecorder turned;
    g_pD3DDevice->BeginScene();
    e->Render();
    g_pD3DDevice->EndScene();
    ASSERT_EQ(turned.Draws().size(), 4u);
    D3DMATRIX world;
    // Render leaves its world matrix in the device; it is needed to take the recorded local
    // corners to their place in the world.
    g_pD3DDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    for (const host::D3DDrawRecord& d : turned.Draws())
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const D3DLVERTEX v = d.Vertex<D3DLVERTEX>(k);
            EXPECT_EQ(v.color, 0xFA4B507Du);  // (75, 80, 125), alpha 250
            D3DVECTOR p;
            const D3DVECTOR local{v.x, v.y, v.z};
            TransformPoint(&p, &local, &world);
            const bool foot = k % 2 == 0;
            EXPECT_NEAR(p.y, foot ? -10.0f : 100.0f, 1e-4f);
            const float dx = p.x - 12.7f, dz = p.z - 34.2f;
            // 1.25 is measured from the middle to a side, so a foot corner is 1.25 * 1.414 = 1.77
            // from the axis; the top is half as wide, which gives 0.88.
            EXPECT_NEAR(std::hypot(dx, dz), (foot ? 1.25f : 0.625f) * std::sqrt(2.0f), 1e-4f);
            EXPECT_NEAR(std::min(std::fabs(dx), std::fabs(dz)), 0.0f, 1e-4f);
        }
    // In its last 0.04 s it is 0.1 wide.
    e->life = 0.039f;
    // 0.039 * 2.5 would be 0.0975, below the floor of 0.1, while 0.05 gives 0.125 and is left as
    // it is.
    EXPECT_EQ(e->PillarSize(), 0.1f);
    e->life = 0.05f;
    EXPECT_EQ(e->PillarSize(), 0.125f);
}

// The frame's half-second counter only grows (a minute of game time is 120 ticks); the pillars
// meet its phase, 1, 2, 3 then 0, with their pool index modulo 3, so every pillar reveals again
// within the four ticks that follow, whatever its index.
TEST(Pillar, EachPoolIndexPhaseRevealsAgainAfterAMinuteOfGameTime) {
    EffectsWorld w;
    QGameObj* caster = EffectsWorld::Unit({10, 0, 10}, 0);
    std::vector<QEmitter*> pillars;
    for (int i = 0; i < 3; ++i) {
        EmitterSpawn s;
        s.kind = 6;
        s.start = {20.0f + 10.0f * static_cast<float>(i), 0, 40};
        s.source = caster;
        pillars.push_back(g_procMan.CreateEmitter(&s));
        ASSERT_NE(pillars.back(), nullptr);
    }
    std::vector<DWORD> phases;
    for (const QEmitter* e : pillars)
        phases.push_back(e->poolIndex % 3u);
    std::sort(phases.begin(), phases.end());
    ASSERT_EQ(phases, (std::vector<DWORD>{0, 1, 2}));
    g_bHalfSecondTick = 1;
    std::vector<int> reveals(pillars.size(), 0);
    // The phase is the count modulo 4, so 120 to 123 run through 0, 1, 2 and 3. No pool index
    // modulo 3 gives 3, so that tick reveals nothing and the other three serve one pillar each.
    for (DWORD count = 120; count < 124; ++count) {
        g_halfSecondCount = count;
        host::ClearTrace();
        Step();
        for (size_t i = 0; i < pillars.size(); ++i) {
            const std::string at = std::to_string(static_cast<int>(pillars[i]->goal.x)) + ", 40)";
            reveals[i] += Count("QMiniMapMan::Reveal(0, 20, " + at);
        }
    }
    EXPECT_EQ(reveals, (std::vector<int>{1, 1, 1}));
}

TEST(Pillar, ItRevealsTheMapOnItsHalfSecondTickForTheLocalPlayerOutsideTestMode) {
    EffectsWorld w;
    QGameObj* caster = EffectsWorld::Unit({10, 0, 10}, 0);
    EmitterSpawn s;
    s.kind = 6;
    s.start = {12.7f, 0, 34.2f};
    s.source = caster;
    QEmitter* e = g_procMan.CreateEmitter(&s);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->player, 0u);
    struct Case {
        DWORD tick, count, local;
        DWORD testMode;
        bool reveals;
    };
    const DWORD mine = e->poolIndex % 3u;
    // The first case meets the four conditions; the others break one each: the tick, the phase,
    // the local player and the test mode.
    const Case cases[] = {
        {1, mine, 0, 0, true},         {0, mine, 0, 0, false}, {1, (mine + 1) % 3, 0, 0, false},
        {1, mine, 1, 0, false},        {1, mine, 0, 1, false},
    };
    for (const Case& c : cases) {
        g_bHalfSecondTick = c.tick;
        g_halfSecondCount = c.count;
        g_sysInfo.localPlayer = static_cast<LONG>(c.local);
        g_bTestMode = c.testMode;
        host::ClearTrace();
        Step();
        EXPECT_EQ(Count("QMiniMapMan::Reveal(0, 20, 12, 34)"), c.reveals ? 1 : 0)
            << c.tick << " " << c.count << " " << c.local << " " << c.testMode;
    }
    g_bHalfSecondTick = 0;
    g_bTestMode = 0;
    g_sysInfo.localPlayer = 0;
}

TEST(Emitters, NothingChangesWhileTheWorldIsPaused) {
    EffectsWorld w;
    QEmitter* kinds[] = {Make(1), Make(2, {5, 0, 5}, {5, 0, 60}), Make(4, {32, 0, 32}), Make(5), Make(6),
                         Wall(EffectsWorld::Building({10, 0, 10}), EffectsWorld::Building({19, 0, 10}))};
    for (QEmitter* e : kinds)
        ASSERT_NE(e, nullptr);
    g_procMan.SetPaused(1);
    std::vector<float> lives, timers;
    std::vector<D3DVECTOR> points;
    for (QEmitter* e : kinds) {
        lives.push_back(e->life);
        timers.push_back(e->timerA);
        points.push_back(e->point);
    }
    const size_t bursts = EffectsWorld::Bursts().size();
    // 200 updates make 3.125 s, longer than the burst's life of 0.5 s and past the skull's 2 s, so
    // an emitter that ignored the pause would show it.
    Step(200);
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(kinds[i]->inUse);
        EXPECT_EQ(kinds[i]->life, lives[i]);
        EXPECT_EQ(kinds[i]->timerA, timers[i]);
        EXPECT_EQ(kinds[i]->point.x, points[i].x);
    }
    EXPECT_EQ(EffectsWorld::Bursts().size(), bursts);
    EXPECT_EQ(g_procMan.emitters.count, 6);
    g_procMan.SetPaused(0);
}
