// PARTICLESYSTEM_Init: the kind lists, the random tables in their fill order, the ring of kind 19,
// the particles' DA, and a second run while bursts are live.
#include <cmath>
#include <functional>

#include "tests/world/particle_world.h"

namespace {

// u and r as the tables make them, each from a fresh number of the generator.
float u() {
    // The tables are compared exactly, so this has to stay the same single-precision product that
    // fills them.
    return static_cast<float>(host::rand()) * 0.000030518509f;
}
// Takes one number and maps it to -1 to 1. A component written as a constant takes none, so
// replacing r() by a literal moves every later draw.
float r() {
    return 2.0f * u() - 1.0f;
}
// Works on its own copy, so a braced vector can be normalised and returned inside one expression.
D3DVECTOR unit(D3DVECTOR v) {
    VecNormalize(&v);
    return v;
}

using Vec = std::function<D3DVECTOR()>;
using Num = std::function<float()>;

// The 100-entry tables in their fill order; braced lists evaluate x, y and z in that order.
const std::pair<int, Vec> kStartTables[] = {
    {1, [] { return D3DVECTOR{0.25f * r(), 0.25f * r(), 0.25f * r()}; }},
    {2, [] { return D3DVECTOR{0.5f * r(), 0.5f * r(), 0.5f * r()}; }},
    {3, [] { return D3DVECTOR{0.125f * r(), 0, 0.125f * r()}; }},
    {4, [] { return D3DVECTOR{0.25f * r(), 0.125f * r(), 0.25f * r()}; }},
    {5, [] { return D3DVECTOR{0.125f * r(), 0, 0.125f * r()}; }},
    {6, [] { return D3DVECTOR{0.5f * r(), 0.5f * r(), 0.5f * r()}; }},
    {7, [] { return D3DVECTOR{0.125f * r(), 0.0625f * r(), 0.125f * r()}; }},
    {8, [] { return D3DVECTOR{0.125f * r(), 0.125f * r(), 0.125f * r()}; }},
    {9, [] { return D3DVECTOR{r(), r(), r()}; }},
    {10, [] { return D3DVECTOR{0.25f * r(), 0.25f * r(), 0.25f * r()}; }},
    {11, [] { return D3DVECTOR{0.125f * r(), 0.0625f * r(), 0.125f * r()}; }},
    {12, [] { return D3DVECTOR{0.125f * r(), 0.125f * r(), 0.125f * r()}; }},
    {13, [] { return D3DVECTOR{0.125f * r(), 0.125f * r(), 0.125f * r()}; }},
    {14, [] { return D3DVECTOR{0.125f * r(), 0.125f * r(), 0.125f * r()}; }},
    {16, [] { return D3DVECTOR{0.125f * r(), 0.125f * r(), 0.125f * r()}; }},
    {17, [] { return D3DVECTOR{0.125f * r(), 0.25f * r(), 0.125f * r()}; }},
    {18, [] { return D3DVECTOR{0.125f * r(), 0.125f * r(), 0.125f * r()}; }},
    {19, [] { return D3DVECTOR{0.0625f * r(), 0.0625f * r(), 0.0625f * r()}; }},
    {20, [] { return D3DVECTOR{r(), r(), r()}; }},
    {21, [] { return D3DVECTOR{0.125f * r(), 0.125f * r(), 0.125f * r()}; }},
    {22, [] { return D3DVECTOR{4 * r(), 0, 4 * r()}; }},
    {23, [] { return D3DVECTOR{2 * r(), 0, 2 * r()}; }},
    {24, [] { return D3DVECTOR{20 * r(), 0, 20 * r()}; }},
    {25, [] { return D3DVECTOR{20 * r(), 0, 20 * r()}; }},
};
// Number 13 is absent because the ring's speeds are constant and checked on their own. Table 15 is
// constant as well, but stands here because its lambda draws nothing and so leaves the sequence
// alone. Table 19 runs from 2 to about 6, table 20 from 10 to about 30.
const std::pair<int, Num> kSpeedTables[] = {
    {1, [] { return 4 * u(); }},      {2, [] { return 8 * u(); }},     {3, [] { return 0.75f * u(); }},
    {4, [] { return 4 * u(); }},      {5, [] { return 10 * u(); }},    {6, [] { return 0.25f * u(); }},
    {7, [] { return 0.5f * u(); }},   {8, [] { return u(); }},         {9, [] { return 2 * u(); }},
    {10, [] { return 0.5f * u(); }},  {11, [] { return 2 * u(); }},    {12, [] { return 2.5f * u(); }},
    {14, [] { return 1.25f * u(); }}, {15, [] { return 0.125f; }},     {16, [] { return 4 * u(); }},
    {17, [] { return 25 * (u() + 1); }}, {18, [] { return 8 * u(); }}, {19, [] { return 4 * u() + 2; }},
    {20, [] { return 20 * u() + 10; }},
};
// Number 13, the ring, is left out again. Tables with a fixed y take two numbers an entry, those
// with three r() take three, and 18 to 20 take none. The numbers are drawn before the vector is
// normalised.
const std::pair<int, Vec> kDirTables[] = {
    {1, [] { return unit({0.25f * r(), -1, 0.25f * r()}); }},
    {2, [] { return unit({0.0625f * r(), 1, 0.0625f * r()}); }},
    {3, [] { return unit({r(), r(), r()}); }},
    {4, [] { return unit({0.25f * r(), 1, 0.25f * r()}); }},
    {5, [] { return unit({r(), r(), r()}); }},
    {6, [] { return unit({r(), r(), r()}); }},
    {7, [] { return unit({r(), r(), r()}); }},
    {8, [] { return unit({0.25f * r(), -1, 0.25f * r()}); }},
    {9, [] { return unit({r(), r(), r()}); }},
    {10, [] { return unit({r(), r(), r()}); }},
    {11, [] { return unit({r(), r(), r()}); }},
    {12, [] { return unit({r(), -1, r()}); }},
    {14, [] { return unit({0.125f * r(), -1, 0.125f * r()}); }},
    {15, [] { return unit({0.0625f * r(), 0.0625f * r(), 0.0625f * r()}); }},
    {16, [] { return unit({r(), r(), r()}); }},
    {17, [] { return unit({0.25f * r(), 1, 0.5f * r()}); }},
    {18, [] { return D3DVECTOR{0, 1, 0}; }},
    {19, [] { return unit({0.25f, -1, 0}); }},
    {20, [] { return unit({0.5f, -1, 0}); }},
};

// Exact on purpose: a tolerance could hide a formula whose float steps differ slightly.
void ExpectVector(const D3DVECTOR& got, const D3DVECTOR& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

}  // namespace

TEST(ParticleInit, EmptiesTheKindListsAndCountsAndAnswersByTheDA) {
    struct Case {
        const char* what;
        FixtureOptions options;
        int result;
    } cases[] = {
        {"with the DA", {}, 1},
        {"without it", {{"DASysParticles"}}, 0},
    };
    // The second case leaves the DA out: the initialisation then answers 0, yet the lists and
    // counts must be emptied all the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Plants junk before the world is built, so the zeros found below must come from the
        // initialisation and not from fresh globals.
        for (auto& list : g_particleLists)
            for (WORD& e : list)
                e = 77;
        for (LONG& n : g_particleCounts)
            n = 9;
        ParticleWorld w(c.options);
        // Asks only that the fixture opened, since an initialisation result of 0 is the expected
        // outcome of the second case.
        ASSERT_TRUE(w.opened);
        EXPECT_EQ(w.initResult, c.result);
        EXPECT_EQ(g_daParticles != nullptr, c.result == 1);
        for (int k = 0; k < kParticleKinds; ++k) {
            EXPECT_EQ(g_particleCounts[k], 0) << k;
            for (int i = 0; i < kParticleListSize; ++i)
                ASSERT_EQ(g_particleLists[k][i], 0) << k << " " << i;
        }
    }
}

TEST(ParticleInit, EveryTableEntryFollowsItsFormulaInTheFillOrder) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    // Two seeds, so that a match cannot rest on one particular run of numbers.
    for (unsigned seed : {1u, 4242u}) {
        SCOPED_TRACE(seed);
        host::srand(seed);
        FillParticleTables();
        // Marks where the generator stands after the fill; the replay has to end at the same
        // place.
        const int after = host::rand();
        host::srand(seed);
        const ParticleTables& t = g_particleTables;
        // The entry index is the outer loop: entry 0 of every start, speed and direction table is
        // made before entry 1 of any. Filling one whole table after another would give each entry
        // different numbers.
        for (int i = 0; i < kParticleQuads; ++i) {
            SCOPED_TRACE(i);
            // Within one entry the start tables come first, then the speeds, then the directions.
            // make() draws its numbers when called, so these three loops must keep this order.
            for (const auto& [n, make] : kStartTables)
                ExpectVector(t.start[n][i], make());
            for (const auto& [n, make] : kSpeedTables)
                EXPECT_EQ(t.speed[n][i], make()) << "V" << n;
            for (const auto& [n, make] : kDirTables)
                ExpectVector(t.dir[n][i], make());
        }
        // The ring's starts are filled after the last of the 100-entry tables, not inside their
        // loop. Each takes two numbers, for x and z.
        for (int i = 0; i < kParticleRingQuads; ++i)
            ExpectVector(t.start[15][i], {0.125f * r(), 0, 0.125f * r()});
        // The ring's speeds and directions and kind 24's values draw no number.
        EXPECT_EQ(host::rand(), after);
    }
}

TEST(ParticleInit, TheConstantTablesTheRingAndKind24) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    const ParticleTables& t = g_particleTables;
    // Normalised once here, as every entry of tables 19 and 20 must hold the same direction.
    const D3DVECTOR d19 = unit({0.25f, -1, 0}), d20 = unit({0.5f, -1, 0});
    for (int i = 0; i < kParticleQuads; ++i) {
        EXPECT_EQ(t.speed[15][i], 0.125f);
        ExpectVector(t.dir[18][i], {0, 1, 0});
        ExpectVector(t.dir[19][i], d19);
        ExpectVector(t.dir[20][i], d20);
    }
    // Checks the normalisation against a plain number: 0.25 / sqrt(0.0625 + 1) = 0.2425356.
    EXPECT_NEAR(d19.x, 0.2425356f, 1e-6f);
    // The ring: (1, 0, 0) turned about the y axis by 14.4 degrees a step (x toward z).
    for (int i = 0; i < kParticleRingQuads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.speed[13][i], 20.0f);
        // Entry 5 stands at 72 degrees, so x is about 0.309 and z about 0.951. At 14.4 degrees a
        // step, 25 entries close the circle. The angle is worked out in double here, hence the
        // tolerance on x and z.
        const double a = i * 14.4 * 3.14159265358979 / 180.0;
        EXPECT_NEAR(t.dir[13][i].x, std::cos(a), 1e-5);
        // Turning about the y axis leaves y untouched, so this one is compared exactly.
        EXPECT_EQ(t.dir[13][i].y, 0.0f);
        EXPECT_NEAR(t.dir[13][i].z, std::sin(a), 1e-5);
    }
    // The first entry is the unturned vector, so no rounding is allowed for.
    ExpectVector(t.dir[13][0], {1, 0, 0});
    ExpectVector(t.singleStart, {0, 0, 0});
    EXPECT_EQ(t.singleSpeed, 0.0f);
    ExpectVector(t.singleDir, {0, 0, 0});
}

TEST(ParticleInit, ASecondRunFreesTheLiveBurstsFirst) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    // Kind 1 appears twice, so one list holds more than one burst when the second run begins.
    for (DWORD kind : {1u, 1u, 5u, 19u, 52u})
        ASSERT_NE(ParticleWorld::Start(kind, {1, 2, 3}), nullptr);
    ASSERT_EQ(g_procMan.particleSystems.count, 5);
    ASSERT_EQ(g_particleCounts[1], 2);
    // Emptying only the lists would leave five bursts in use in the pool that no list names any
    // more.
    EXPECT_EQ(PARTICLESYSTEM_Init(), 1);
    EXPECT_EQ(g_procMan.particleSystems.count, 0);
    // Goes through the whole pool and not just the first five slots, so the count of 0 is backed
    // by the slots themselves.
    for (int i = 0; i < kParticlePool; ++i)
        ASSERT_EQ(g_procMan.particleSystems.objects[i].inUse, 0u) << i;
    for (int k = 0; k < kParticleKinds; ++k)
        EXPECT_EQ(g_particleCounts[k], 0) << k;
    // Without the pools (game initialisation after a shutdown) only the lists are emptied.
    g_procMan.Release();
    // Planted after the release, so the 0 below must come from the run that finds no pools.
    g_particleCounts[3] = 4;
    // The missing pools are no failure: with the DA at hand the answer is still 1.
    EXPECT_EQ(PARTICLESYSTEM_Init(), 1);
    EXPECT_EQ(g_particleCounts[3], 0);
}
