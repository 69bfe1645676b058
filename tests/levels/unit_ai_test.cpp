// The unit controller's tick by unit type, wandering, the random destinations and the workers'
// two-minute clock.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/frame.h"
#include "tests/fixtures/caster_types.h"
#include "tests/fixtures/combat_types.h"
#include "tests/fixtures/order_types.h"
#include "tests/levels/ai_units_world.h"

namespace {

// Runs unit controllers one tick at a time and checks what each unit type does, then calls the
// destination picker directly and finally steps whole frames for the new-city clock. Most
// expectations rest on the shared random generator: a test seeds it, runs the code, then seeds it
// again and replays the same draws to work out the result. Seeding must therefore come right
// before the code under test, and anything read from the generator afterwards must be read before
// a replay. Type ids and player bases are shared state, so tests that change them save the old
// values first.
struct UnitAITest : ::testing::Test {
    AIUnitsWorld w;

    void SetUp() override { ASSERT_TRUE(w.ok); }

    // One tick of the unit's controller now.
    static void Tick(QUnit* u) {
        // Makes the period count as already elapsed, so Update acts at once and no frame time has
        // to pass.
        u->pAI->elapsed = u->pAI->period;
        u->pAI->Update();
    }
    // A seed whose first draw % 100 passes the test.
    template <typename Test>
    static unsigned SeedWhere(Test test) {
        // Loops until a seed passes, so the test must be one that some value from 0 to 99 can
        // meet. The winning draw is used up, and the caller has to seed again.
        for (unsigned s = 1;; ++s) {
            host::srand(s);
            if (test(host::rand() % 100)) return s;
        }
    }
    // The draw the generator seeded with s gives after n draws.
    static int DrawAfter(unsigned s, int n) {
        // n is the number of draws to skip: 0 gives the first draw, 1 the second. The call reseeds
        // the generator and so destroys its current position.
        host::srand(s);
        for (int i = 0; i < n; ++i)
            host::rand();
        return host::rand();
    }
    // Maps a draw of 0 to -r and a draw of 32767 to +r. With r = 10 the offsets run from -10 to
    // 10.
    static float Offset(int draw, float r) { return (2.0f * static_cast<float>(draw) / 32767.0f - 1.0f) * r; }
};

TEST_F(UnitAITest, WanderersWanderByTheirDrawAndNotWhileTheyFollowAPath) {
    struct Case {
        LONG type;
        bool wanders;  // at the draw that is 50 (and not at 51), or 51 for the submerged type
    };
    const unsigned at50 = SeedWhere([](int d) { return d == 50; });
    const unsigned at51 = SeedWhere([](int d) { return d == 51; });
    for (const Case c : {Case{fixture::kAIWanderer, true}, Case{kAIWandererNear, true}, Case{fixture::kAISubmerged, false}}) {
        SCOPED_TRACE(c.type);
        QUnit* u = w.Computer(1, {200, 0, 200}, c.type == kAIWandererNear ? fixture::kAIWanderer : c.type);
        ASSERT_NE(u, nullptr);
        if (c.type == kAIWandererNear) {
            // The near wanderer's behaviour goes by its type id.
            const_cast<QUnitType*>(u->UnitType())->id = kAIWandererNear;
        }
        for (const unsigned seed : {at50, at51}) {
            // Ends the walk of the previous seed, so a walking flag after the tick comes from this
            // tick.
            u->Stop();
            host::srand(seed);
            Tick(u);
            // When wanders is true the unit must walk at 50 and stay at 51. When it is false the
            // two are reversed.
            const bool expect = (seed == at50) == c.wanders;
            EXPECT_EQ((u->uFlags & UF_WALKING) != 0, expect) << seed;
        }
        // Following a path: no wander, whatever the draw.
        u->Stop();
        u->nPathPoints = 2;
        // Picks the seed that did start a walk above, so that only the path can hold the unit
        // back.
        host::srand(c.wanders ? at50 : at51);
        Tick(u);
        EXPECT_FALSE(u->uFlags & UF_WALKING);
        u->nPathPoints = 0;
        // The definition is not the unit's own, so its id goes back before the unit is released
        // and the next case begins.
        if (c.type == kAIWandererNear) const_cast<QUnitType*>(u->UnitType())->id = fixture::kAIWanderer;
        u->Release(0);
    }
    EXPECT_TRUE(w.Queued().empty());
}

TEST_F(UnitAITest, OverManyTicksTheWanderRatesComeToTheirShares) {
    QUnit* far = w.Computer(1, {200, 0, 200}, fixture::kAIWanderer);
    QUnit* sub = w.Computer(1, {300, 0, 300}, fixture::kAISubmerged);
    host::srand(12345);
    int farWanders = 0, subWanders = 0;
    constexpr int kTicks = 10000;
    for (int i = 0; i < kTicks; ++i) {
        for (QUnit* u : {far, sub}) {
            // A walk or path left from the last tick would suppress the draw, so both are cleared
            // to give every tick an equal chance.
            u->uFlags &= ~UF_WALKING;
            u->nPathPoints = 0;
            Tick(u);
        }
        farWanders += (far->uFlags & UF_WALKING) ? 1 : 0;
        subWanders += (sub->uFlags & UF_WALKING) ? 1 : 0;
    }
    // Draws 0 to 50 are 51 values of 100, and 51 to 99 are the other 49. The fixed seed makes the
    // counts repeatable.
    EXPECT_NEAR(farWanders / static_cast<double>(kTicks), 0.51, 0.01);
    EXPECT_NEAR(subWanders / static_cast<double>(kTicks), 0.49, 0.01);
}

TEST_F(UnitAITest, TheLocalPlayersWorkerAndCasterDrawNothingAndQueueNothing) {
    for (const LONG type : {kAIWorkerType, kAICasterType}) {
        QUnit* u = w.Computer(0, {200, 0, 200}, type == kAICasterType ? fixture::kAICaster : fixture::kUnitBuilder);
        ASSERT_NE(u, nullptr);
        auto* t = const_cast<QUnitType*>(u->UnitType());
        const LONG id = t->id;
        t->id = type;
        host::srand(9);
        Tick(u);
        // Has to be read before DrawAfter seeds again. If it equals the first draw of seed 9, the
        // tick has taken none.
        const int next = host::rand();
        EXPECT_EQ(next, DrawAfter(9, 0)) << type;
        t->id = id;
        EXPECT_EQ(cityMan.Count(), 0);
        u->Release(0);
    }
    EXPECT_TRUE(w.Queued().empty());
}

TEST_F(UnitAITest, EveryOtherTypeSearchesForATarget) {
    QUnit* gunner = w.Computer(1, {200, 0, 200}, fixture::kGunner);
    QUnit* enemy = w.Computer(2, {210, 0, 200}, fixture::kGunner);
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(enemy, nullptr);
    Tick(gunner);
    EXPECT_EQ(gunner->target, enemy);
}

TEST_F(UnitAITest, ModeZeroDrawsOffsetsAroundTheUnitXBeforeZ) {
    QUnit* u = w.Computer(1, {200, 0, 220});
    AIDestSpec spec;
    spec.radius = 10.0f;
    host::srand(3);
    D3DVECTOR p;
    AI_PickDestination(&p, spec, u);
    // The first draw goes to x and the second to z, while y stays the unit's own.
    EXPECT_FLOAT_EQ(p.x, 200.0f + Offset(DrawAfter(3, 0), 10.0f));
    EXPECT_FLOAT_EQ(p.z, 220.0f + Offset(DrawAfter(3, 1), 10.0f));
    EXPECT_EQ(p.y, u->vPos.y);

    QUnit* sub = w.Computer(1, {200, 0, 220}, fixture::kAISubmerged);
    // Sets all the low 16 bits of the mask, so that the picked point is not turned down as
    // impassable.
    sub->moveMask = 0xFFFF;
    host::srand(3);
    AI_PickDestination(&p, spec, sub);
    // For the submerged type y takes the first draw, which moves x and z on to the second and
    // third.
    EXPECT_FLOAT_EQ(p.y, sub->vPos.y + Offset(DrawAfter(3, 0), 10.0f));
    EXPECT_FLOAT_EQ(p.x, 200.0f + Offset(DrawAfter(3, 1), 10.0f));
    EXPECT_FLOAT_EQ(p.z, 220.0f + Offset(DrawAfter(3, 2), 10.0f));
}

TEST_F(UnitAITest, APointTheUnitCannotPassGivesItsOwnPositionUnclamped) {
    QUnit* u = w.Computer(1, {10, 0, 300});
    u->moveMask = 0;
    AIDestSpec spec;
    spec.radius = 10.0f;
    D3DVECTOR p;
    // With an empty mask the picked point cannot be passed. The x of 10 lies below the clamp's
    // lower limit of 25, so getting 10 back shows that the clamp was skipped.
    AI_PickDestination(&p, spec, u);
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.z, 300.0f);
}

TEST_F(UnitAITest, TheOtherModesAndTheClamp) {
    QUnit* u = w.Computer(1, {200, 0, 220});
    const D3DVECTOR baseWas[3] = {g_players[0].vBasePos, g_players[1].vBasePos, g_players[2].vBasePos};
    g_players[0].vBasePos = {100, 2, 120};
    g_players[1].vBasePos = {300, 3, 320};
    struct Case {
        DWORD mode;
        D3DVECTOR point;
        DWORD player;
        D3DVECTOR centre;
    };
    const Case cases[] = {
        {1, {150, 4, 160}, 1, {150, 4, 160}},
        {2, {}, 1, {300, 3, 320}},
        {3, {}, 1, {100, 2, 120}},   // the first other human or computer player
        {1, {5, 0, 600}, 1, {25, 0, 486}},  // clamped
    };
    for (const Case& c : cases) {
        AIDestSpec spec;
        spec.mode = c.mode;
        // The clamped case gets radius 0, so its point (5, 600) must come out as exactly (25,
        // 486). The other cases use 8.
        spec.radius = c.mode == 1 && c.point.x == 5 ? 0.0f : 8.0f;
        spec.point = c.point;
        spec.player = c.player;
        host::srand(4);
        D3DVECTOR p;
        AI_PickDestination(&p, spec, u);
        const float dx = Offset(DrawAfter(4, 0), spec.radius), dz = Offset(DrawAfter(4, 1), spec.radius);
        SCOPED_TRACE(c.mode);
        EXPECT_FLOAT_EQ(p.x, std::clamp(c.centre.x + dx, 25.0f, 486.0f));
        EXPECT_FLOAT_EQ(p.z, std::clamp(c.centre.z + dz, 25.0f, 486.0f));
        EXPECT_EQ(p.y, c.centre.y);
    }
    // Mode 3 without another player of either side: the offsets alone, y 0 (then clamped).
    const LONG typeWas = g_players[0].type;
    // Type 3 takes players 0 and 2 out of the choice. Offsets of at most 8 around zero then lie
    // below 25, so x and z both end at the limit.
    g_players[0].type = 3;
    g_players[2].type = 3;
    AIDestSpec spec;
    spec.mode = 3;
    spec.radius = 8.0f;
    spec.player = 1;
    D3DVECTOR p;
    AI_PickDestination(&p, spec, u);
    EXPECT_EQ(p.x, 25.0f);
    EXPECT_EQ(p.z, 25.0f);
    EXPECT_EQ(p.y, 0.0f);
    g_players[0].type = typeWas;
    g_players[2].type = 2;
    // Mode 4: the unit's own spot while nothing stands there.
    spec.mode = 4;
    spec.radius = 5.0f;
    AI_PickDestination(&p, spec, u);
    EXPECT_EQ(p.x, u->vPos.x);
    EXPECT_EQ(p.z, u->vPos.z);
    for (int i = 0; i < 3; ++i)
        g_players[i].vBasePos = baseWas[i];
}

TEST_F(UnitAITest, TheNewCityClockRaisesItsFlagByTheFrameThatPasses120Seconds) {
    // A first frame settles the frame clock; the count starts after it.
    AIUnitsWorld::Frame(0.5);
    g_aiNewCityClock = 0;
    g_aiNewCityDue = 0;
    int raisedAt = 0;
    // 240 frames of half a second make exactly 120, which is not yet past the limit. Frame 241
    // reaches 120.5 and raises the flag. The bound of 250 ends the loop if the flag never comes.
    for (int frame = 1; frame <= 250 && !raisedAt; ++frame) {
        AIUnitsWorld::Frame(0.5);
        ASSERT_EQ(g_frameTime, 0.5f);
        if (g_aiNewCityDue) raisedAt = frame;
    }
    EXPECT_EQ(raisedAt, 241);
    EXPECT_EQ(g_aiNewCityClock, 0.0f);
}

}  // namespace
