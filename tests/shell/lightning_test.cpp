// Lightning bolts: the template and the two resources, the golden bolt of a seeded generator,
// the bolt of length 0, the upright bolt, the tilt's limit and chains of segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/sound.h"
#include "shell/lightning.h"
#include "tests/world/da_world.h"
#include "world/da.h"

namespace {

constexpr float kNear = 1e-5f;

void ExpectAt(const D3DLVERTEX& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, kNear);
    EXPECT_NEAR(v.y, y, kNear);
    EXPECT_NEAR(v.z, z, kNear);
}

// This overload takes its own tolerance. With 0.0f, EXPECT_NEAR accepts nothing but an equal
// value.
void ExpectAt(const D3DVECTOR& v, float x, float y, float z, float near = kNear) {
    EXPECT_NEAR(v.x, x, near);
    EXPECT_NEAR(v.y, y, near);
    EXPECT_NEAR(v.z, z, near);
}

// The angle in degrees between a segment's direction and the vertical.
double TiltDegrees(const D3DVECTOR& from, const D3DVECTOR& to, float length) {
    // The ratio is the cosine of the tilt. Rounding can push it just past 1 for an upright bolt,
    // where acos would return NaN, hence the clamp. The golden bolt gives 2.372166 / 2.5 =
    // 0.948866, which is 18.40 degrees. The length must not be 0.
    return std::acos(std::clamp((to.y - from.y) / length, -1.0f, 1.0f)) * 180.0 / 3.14159265358979;
}

DASource OneFrame() {
    DASource da;
    da.frames = {SolidFrame(0.1f, 1, 4, 4, {255, 255, 255})};
    return da;
}

// Builds the bolt in its constructor. `result` keeps the returned pointer so that a test can
// compare it with the address of `end`.
struct Bolt {
    D3DLVERTEX v[kBoltVertices];
    D3DVECTOR end;
    D3DVECTOR* result;
    Bolt(D3DVECTOR start, float length) { result = LIGHTNING_BuildBolt(&end, &start, length, v); }
};

// The bolts' world: the template written by LIGHTNING_Init from an archive of its two resources.
struct LightningWorld : ::testing::Test {
    DAWorld w;
    void SetUp() override {
        KdfWriter archive;
        // The ids 1 and 2 given here come back in the checks of g_sndThunder->id and
        // g_kdf.Slot(2).
        archive.Add(1, KIND_DA, "DASysLBolt", "", DARecord(OneFrame()));
        archive.Add(2, KIND_SOUND, "SNDSysThunder", "", ByteWriter().U32(0));
        ASSERT_TRUE(w.Open(archive));
        ASSERT_EQ(LIGHTNING_Init(), 1);
    }
};

}  // namespace

TEST_F(LightningWorld, InitWritesTheTemplateAndKeepsTheTwoResources) {
    // Two upright quads cross at right angles, one in the plane z = 0 and one in x = 0. Both are 1
    // wide and 1 high, with two top vertices first and then two foot vertices.
    const float expected[kBoltVertices][3] = {{-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0},
                                              {0, 1, -0.5f}, {0, 1, 0.5f}, {0, 0, 0.5f}, {0, 0, -0.5f}};
    for (int k = 0; k < kBoltVertices; ++k) {
        SCOPED_TRACE(k);
        const D3DLVERTEX& t = g_boltTemplate[k];
        EXPECT_EQ(t.x, expected[k][0]);
        EXPECT_EQ(t.y, expected[k][1]);
        EXPECT_EQ(t.z, expected[k][2]);
        EXPECT_EQ(t.dwReserved, 0u);
        EXPECT_EQ(t.color, 0u);
        EXPECT_EQ(t.specular, 0u);
    }
    ASSERT_NE(g_daLBolt, nullptr);
    EXPECT_STREQ(g_daLBolt->name, "DASysLBolt");
    ASSERT_NE(g_sndThunder, nullptr);
    EXPECT_EQ(g_sndThunder->id, 2);
}

TEST_F(LightningWorld, TheGoldenBoltOfTheFirstSeed) {
    // The first three draws are pinned on their own, so a changed generator shows here and not
    // just as a wrong bolt.
    host::srand(1);
    EXPECT_EQ(host::rand(), 41);
    EXPECT_EQ(host::rand(), 18467);
    EXPECT_EQ(host::rand(), 6334);
    // The checks above used up three draws. Seeding again hands the same three to the bolt.
    host::srand(1);
    Bolt b({0, 0, 0}, 2.5f);
    EXPECT_EQ(b.result, &b.end);
    ExpectAt(b.end, -0.099806f, 2.372166f, -0.782858f);
    // This is the end plus the tilted half width: -0.099806 - 0.499591 = -0.599397. Foot vertex 2
    // below is the opposite half width from the start, so its signs are reversed.
    ExpectAt(b.v[0], -0.599397f, 2.352205f, -0.779651f);
    EXPECT_EQ(b.v[0].tu, 0.0f);
    EXPECT_EQ(b.v[0].tv, 2.5f);
    ExpectAt(b.v[2], 0.499591f, 0.019961f, -0.003207f);
    EXPECT_EQ(b.v[2].tu, 1.0f);
    EXPECT_EQ(b.v[2].tv, 0.0f);
    // It leans 18.4017 degrees, about the axis (-0.991971, 0, 0.126466): the end moves across it.
    EXPECT_NEAR(TiltDegrees({0, 0, 0}, b.end, 2.5f), 18.4017, 1e-3);
    // A turn about an axis leaves the end no component along it, so the dot product vanishes:
    // 0.099005 - 0.099005.
    EXPECT_NEAR(b.end.x * -0.991971f + b.end.z * 0.126466f, 0.0f, 1e-5f);
    for (int k = 0; k < kBoltVertices; ++k) {
        EXPECT_EQ(b.v[k].specular, 0u) << k;
        EXPECT_EQ(b.v[k].tu, (k == 1 || k == 2 || k == 5 || k == 6) ? 1.0f : 0.0f) << k;
        // The template's y is 0 or 1, so tv is 0 at the foot and the full length at the top, and
        // exact comparison holds.
        EXPECT_EQ(b.v[k].tv, g_boltTemplate[k].y * 2.5f) << k;
    }
}

TEST_F(LightningWorld, ABoltOfLengthZeroEndsAtItsStartWithItsTopOnItsFoot) {
    host::srand(1);
    const D3DVECTOR p{3, 4, 5};
    Bolt b(p, 0.0f);
    ExpectAt(b.end, 3, 4, 5, 0.0f);
    // Pairs of top and foot vertices on the same side of a quad. Without length they must
    // coincide.
    const int onto[4][2] = {{0, 3}, {1, 2}, {4, 7}, {5, 6}};
    for (const auto& pair : onto) {
        SCOPED_TRACE(pair[0]);
        ExpectAt(b.v[pair[0]], b.v[pair[1]].x, b.v[pair[1]].y, b.v[pair[1]].z);
        // The width does not shrink with the length: each corner stays half a unit from the start.
        const float dx = b.v[pair[0]].x - p.x, dy = b.v[pair[0]].y - p.y, dz = b.v[pair[0]].z - p.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.5f, kNear);
    }
    for (const D3DLVERTEX& v : b.v)
        EXPECT_EQ(v.tv, 0.0f);
    // The seed is the golden bolt's, so vertex 0 has the same offset from the end as there.
    ExpectAt(b.v[0], 3 - 0.499591f, 4 - 0.019961f, 5 + 0.003207f);
}

TEST_F(LightningWorld, AThirdDrawOfTheMiddleLeavesTheBoltUpright) {
    unsigned seed = 1;
    // Looks for a seed whose third draw is 16383, the middle of 0 to 32767. The limit on the seed
    // turns an endless search into a failure.
    for (;; ++seed) {
        host::srand(seed);
        host::rand();
        host::rand();
        if (host::rand() == 16383) break;
        ASSERT_LT(seed, 10000000u);
    }
    // The search consumed the draws, so the bolt needs the seed set afresh.
    host::srand(seed);
    const D3DVECTOR p{10, 2, -7};
    Bolt b(p, 2.5f);
    EXPECT_LT(TiltDegrees(p, b.end, 2.5f), 0.001);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(b.v[k].z, p.z, 1e-4f) << k;
    // The middle is not quite exact. The golden tilt agrees with (0.5 - 6334 / 32767) x 60 =
    // 18.4017 degrees, and the same sum for 16383 leaves about 0.0009 degrees. Over a length of
    // 2.5 that moves the end by some 0.00004, more than kNear allows.
    ExpectAt(b.end, p.x, p.y + 2.5f, p.z, 1e-4f);
}

TEST_F(LightningWorld, NoSegmentLeansMoreThanThirtyDegrees) {
    double most = 0;
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        host::srand(seed);
        Bolt b({0, 0, 0}, 2.5f);
        most = std::max(most, TiltDegrees({0, 0, 0}, b.end, 2.5f));
    }
    EXPECT_LE(most, 30.0 + 1e-3);
    EXPECT_GT(most, 29.0);  // and the whole range is used
}

TEST_F(LightningWorld, TwentyChainedSegmentsEachStartWhereTheLastEndedAndDrawThreeValuesEach) {
    host::srand(77);
    D3DLVERTEX v[20][kBoltVertices];
    D3DVECTOR ends[21];
    ends[0] = {50, 0, 50};
    for (int i = 0; i < 20; ++i) {
        D3DVECTOR start = ends[i];
        LIGHTNING_BuildBolt(&ends[i + 1], &start, 2.5f, v[i]);
        // The foot of the segment stands at its start.
        EXPECT_NEAR((v[i][2].x + v[i][3].x) / 2, start.x, kNear) << i;
        // The two foot vertices lie half a width to either side of the start, so their mean
        // cancels the tilt.
        EXPECT_NEAR((v[i][2].y + v[i][3].y) / 2, start.y, kNear) << i;
        EXPECT_NEAR((v[i][6].z + v[i][7].z) / 2, start.z, kNear) << i;
    }
    // Twenty segments of three draws use 60 values, so this must be the 61st. One draw more or
    // less in a segment would shift it.
    const int next = host::rand();
    host::srand(77);
    for (int i = 0; i < 60; ++i)
        host::rand();
    EXPECT_EQ(next, host::rand());
    // At the steepest lean a segment still rises 2.5 x cos 30 = 2.165, so twenty of them from y =
    // 0 climb at least 43.30.
    EXPECT_GT(ends[20].y, 20 * 2.5f * std::cos(30 * 3.14159265f / 180) - kNear);
}

TEST(Lightning, WithoutEitherResourceInitFailsAndWithoutTheSoundAfterTheDA) {
    {
        DAWorld w;
        KdfWriter archive;
        archive.Add(2, KIND_SOUND, "SNDSysThunder", "", ByteWriter().U32(0));
        ASSERT_TRUE(w.Open(archive));
        // Cleared so that a pointer left by an earlier test cannot satisfy the non-null check at
        // the end.
        g_daLBolt = nullptr;
        EXPECT_EQ(LIGHTNING_Init(), 0);
        EXPECT_EQ(g_kdf.Slot(2).object, nullptr);  // the sound was not asked for
    }
    // The first world has left its scope by now, so the two do not overlap.
    DAWorld w;
    KdfWriter archive;
    archive.Add(1, KIND_DA, "DASysLBolt", "", DARecord(OneFrame()));
    ASSERT_TRUE(w.Open(archive));
    EXPECT_EQ(LIGHTNING_Init(), 0);
    // A failed init does not undo its first step: the DA stays set although the sound was missing.
    ASSERT_NE(g_daLBolt, nullptr);
    EXPECT_EQ(g_daLBolt->id, 1);
}
