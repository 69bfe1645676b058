// A builder's work on its site, driven through its update in frames of 0.25 s: the check for
// other buildings while it walks, the start of construction with its payment, the growth, and the
// builder set down beside the finished building.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/unit_world.h"
#include "units/building.h"
#include "units/city_man.h"
#include "units/player.h"
#include "units/unit.h"
#include "units/unit_movement.h"

using host::testkit::Harness;
using traced::Lines;
using namespace units;

namespace {

// Both coordinates lie at the centre of a cell, so offsets of a few units from here count in whole
// cells to either side.
constexpr D3DVECTOR kPoint = {120.5f, 0, 100.5f};

struct Site : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        w.ground.Finish();
        g_frameTime = 0.25f;
        // A stock of 100 in each resource lets the tests read a payment directly as 100 less the
        // amount left.
        for (QPlayer& p : g_players)
            for (LONG& a : p.resAmount) a = 100;
    }
    void TearDown() override {
        // Finishing a command centre for player 0 sets this global, so it is cleared here to keep
        // one test from leaking into the next.
        g_bTestMode = 0;
        g_frameTime = 0.1f;
    }
    // A builder `away` west of the point, given the site there.
    QUnit* Builder(float away, int player = 0, LONG siteType = kSite) {
        QUnit* u = w.Unit(kBuilder, {kPoint.x - away, 0, kPoint.z}, player);
        // The site object starts far from the point. Only the start of construction brings it to
        // the builder, so until then it can't count as a building near the point.
        QBuilding* site = w.Building(siteType, {300.5f, 0, 300.5f}, player);
        EXPECT_TRUE(u && site);
        // A fatal gtest assertion needs a void function, so a failed creation is reported above
        // and passed on as null.
        if (!u || !site) return nullptr;
        u->SetBasis({1, 0, 0}, {0, 1, 0});
        u->Build(site, kPoint);
        EXPECT_EQ(u->pSite, site);
        return u;
    }
    static std::string Refresh(const QObject* o) { return "QUIMan::Refresh(" + std::to_string(o->poolIndex) + ", 0)"; }
    static std::vector<LONG> Amounts(int player) {
        const QPlayer& p = g_players[player];
        return std::vector<LONG>(p.resAmount, p.resAmount + 5);
    }
    static WORD Cell(LONG x, LONG z) { return g_pTerrain->cellFlags[z * kTerrainCells + x]; }
    Harness h;
    UnitWorld w;
    NamedEventSounds sounds;
};

}  // namespace

TEST_F(Site, AnotherBuildingNearTheSiteCancelsTheWalkAtTheFourSecondCheck) {
    QUnit* u = Builder(40);
    QBuilding* site = u->pSite;
    // Within the square of trunc(2.0 + 4.0) = 6 about the point.
    QBuilding* near = w.Building(kHall, {kPoint.x + 5, 0, kPoint.z}, 1);
    ASSERT_NE(near, nullptr);
    // 15 x 0.25 = 3.75 s, one frame short of the check. The sums are exact in binary, so the clock
    // can be compared for equality, and the sixteenth update reaches 4.0.
    for (int frame = 1; frame <= 15; ++frame)
        u->Update();
    EXPECT_EQ(u->siteCheckTime, 3.75f);
    EXPECT_EQ(u->pSite, site);
    u->Update();
    EXPECT_EQ(u->pSite, nullptr);
    EXPECT_EQ(site->inUse, 0u);
    EXPECT_EQ(u->fstr, 0u);
    EXPECT_EQ(Amounts(0), std::vector<LONG>(5, 100));
    // Once the builder is carried by its site the check no longer runs.
    near->Release(0);
    QUnit* v = Builder(1);
    v->Update();  // the start
    ASSERT_EQ(v->owner, v->pSite);
    ASSERT_NE(w.Building(kHall, {kPoint.x - 5, 0, kPoint.z}, 1), nullptr);
    // The ten frames below last only 2.5 s, too short for a four-second check to fall due. The
    // unchanged clock is therefore what shows that the check has stopped, not the surviving site
    // alone.
    const float checked = v->siteCheckTime;
    for (int frame = 0; frame < 10; ++frame)
        v->Update();
    EXPECT_EQ(v->siteCheckTime, checked);
    EXPECT_NE(v->pSite, nullptr);
}

TEST_F(Site, ConstructionStartsWithin2AndThePlayerPays) {
    struct Case {
        const char* what;
        DWORD u2Flags;
        // The price per resource. For the Engineer each is cut separately: 10 x 0.75 = 7.5 gives
        // 7, 5 gives 3.75 and so 3, 3 gives 2, and 1 gives 0.
        std::vector<LONG> paid;
    } cases[] = {
        {"a builder", 0, {10, 5, 3, 1, 0}},
        {"an Engineer: three quarters, truncated", U2_ENGINEER, {7, 3, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Builder(1.9f);
        // The flag is set after the build order and still changes the price, because the payment
        // is worked out in the update that starts construction.
        u->u2Flags |= c.u2Flags;
        QBuilding* site = u->pSite;
        u->Update();
        std::vector<LONG> left;
        for (LONG p : c.paid) left.push_back(100 - p);
        EXPECT_EQ(Amounts(0), left);
        EXPECT_EQ(site->oFlags & (OF_INACTIVE | OF_NOT_OBSTACLE), 0u);
        EXPECT_EQ(site->owner, nullptr);
        // Ownership runs from site to builder during the work: the builder is carried, while the
        // site itself has no owner.
        EXPECT_EQ(u->owner, site);
        EXPECT_EQ(site->pConstructor, u);
        EXPECT_EQ(site->blinkTime, 0.0f);
        EXPECT_EQ(site->bBlinkOn, 1);
        EXPECT_EQ(site->hitpoints, 0);
        EXPECT_EQ(site->armor, 0);
        EXPECT_EQ(site->vPos.x, u->vPos.x);
        EXPECT_EQ(site->vPos.z, u->vPos.z);
        EXPECT_EQ(site->vPos.y, 0.25f);  // a building stands that much above the ground
        EXPECT_NE(site->instFlags & OBJ_OCCUPANCY_MARKED, 0u);
        // The footprint: the border of the 7 x 7 square is the ring, the inside is occupied.
        const POINT at = WorldToCell(site->vPos);
        for (LONG dz = -3; dz <= 3; ++dz)
            for (LONG dx = -3; dx <= 3; ++dx) {
                // WorldToCell returns a POINT whose y holds the cell's z, hence at.y with dz.
                const WORD f = Cell(at.x + dx, at.y + dz);
                // The larger of the two offsets gives square rings: (-3, 1) yields 3 and lies on
                // the border, (2, -2) yields 2 and lies inside.
                const bool ring = std::max(std::labs(dx), std::labs(dz)) == 3;
                EXPECT_EQ(f & (CELL_OCCUPIED | CELL_RING | CELL_RING_MARK),
                          ring ? CELL_RING | CELL_RING_MARK : CELL_OCCUPIED)
                    << dx << " " << dz;
            }
        EXPECT_NE(u->oFlags & OF_INVULNERABLE, 0u);
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(u->IsCurrentAction(ACTION_IDLE), 1);
        // The next case builds at the same point, so this site has to go first. The stocks are
        // refilled after the cancel, so that case starts from 100 whatever the cancel does to
        // them.
        u->CancelBuild();
        for (QPlayer& p : g_players)
            for (LONG& a : p.resAmount) a = 100;
        u->Release(0);
    }
}

TEST_F(Site, ABlockedOrUnaffordableSiteIsCancelledWithoutPayment) {
    struct Case {
        const char* what;
        // Run after the build order, so the obstacle or the shortage is first met when
        // construction would start.
        std::function<void()> set;
    } cases[] = {
        {"another unit within trunc(2.0 + 2.0) = 4 of the point",
         [&] { ASSERT_NE(w.Unit(kWalker, {kPoint.x + 3.5f, 0, kPoint.z}, 1), nullptr); }},
        {"an owner who cannot pay", [] { g_players[0].resAmount[3] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Builder(1.9f);
        QBuilding* site = u->pSite;
        c.set();
        // Taken after the case's setup, since the second case empties one resource itself.
        const std::vector<LONG> before = Amounts(0);
        u->Update();
        EXPECT_EQ(site->inUse, 0u);
        EXPECT_EQ(u->pSite, nullptr);
        EXPECT_EQ(u->owner, nullptr);
        EXPECT_EQ(Amounts(0), before);
        u->Release(0);
    }
}

TEST_F(Site, AComputerBuildersSiteJoinsTheCityThatPlannedIt) {
    QUnit* u = Builder(1.9f, 1);
    QCity* city = cityMan.NewCity();
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(city->AddPlanned(static_cast<DWORD>(kSite), u->poolIndex), 1);
    u->Update();
    // The plan entry is used up at the start and the site becomes a member, so the city never
    // counts it twice.
    EXPECT_EQ(city->HasPlanned(static_cast<DWORD>(kSite)), 0);
    EXPECT_EQ(city->CountMembers(), 1);
    EXPECT_EQ(city->FindMemberOfType(kSite), u->pSite);
    u->CancelBuild();
    cityMan.DeleteCity(city);
}

TEST_F(Site, TheBuildingGrowsForItsBuildTimeAndTheBuilderStepsOutBesideIt) {
    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        QUnit* u = Builder(1.9f, player);
        QBuilding* site = u->pSite;
        int frames = 0;
        // Cleared after the setup, so the trace holds only what the updates call.
        host::ClearTrace();
        // The limit of 20 ends the loop if the site never finishes; the frame count below then
        // fails.
        while (u->pSite && frames < 20) {
            u->Update();
            ++frames;
            if (frames == 1) {
                EXPECT_EQ(u->buildTime, 0.25f);  // it grows from the start frame on
            }
        }
        EXPECT_EQ(frames, 12);  // 12 x 0.25 = 3.0
        EXPECT_EQ(site->inUse, 1u);
        EXPECT_EQ(site->pConstructor, nullptr);
        EXPECT_EQ(u->owner, nullptr);
        EXPECT_EQ(site->bBlinkOn, 0);
        EXPECT_EQ(u->oFlags & OF_INVULNERABLE, 0u);
        // The ring lies 3 cells from the centre, so a distance of 4 puts the builder outside the
        // footprint. The 0.01 allows for rounding.
        EXPECT_GE(PlanarDistance(u->vPos, site->vPos), 3.99f);
        EXPECT_EQ(traced::Calls({"QUIMan::Refresh"}), (Lines{Refresh(site), Refresh(u)}));
        EXPECT_EQ(traced::Calls({"EVSOUND_Play"}), player == 0 ? Lines{"EVSOUND_Play(SNDEvBuildingReady)"} : Lines{});
        EXPECT_EQ(g_bTestMode, 0);
        site->Release(0);
        u->Release(0);
    }
    // A command centre of the local player reveals the map; one of a computer player does not.
    for (int player : {1, 0}) {
        QUnit* u = Builder(1.9f, player, kCommandSite);
        ASSERT_NE(u, nullptr);
        QBuilding* site = u->pSite;
        for (int frame = 0; frame < 12; ++frame)
            u->Update();
        EXPECT_EQ(u->pSite, nullptr);
        // Player 1 has to come first: the flag stays set once player 0 finishes, and would spoil
        // the computer player's case after it.
        EXPECT_EQ(g_bTestMode, player == 0 ? 1 : 0) << player;
        site->Release(0);
        u->Release(0);
    }
}

// Without ground to stand on round the finished building the builder goes, and the building it
// raised stays.
TEST_F(Site, ABuilderWithNowhereToStepOutGoesAndTheBuildingStays) {
    QUnit* u = Builder(1.9f);
    QBuilding* site = u->pSite;
    // Construction must start while the ground is still whole; only the step out is meant to fail.
    u->Update();
    ASSERT_EQ(u->owner, site);
    // Cells whose centres lie within 3.5 of the site keep their ground, so the building still
    // stands on something while the land around it vanishes.
    for (int z = 40; z < 200; ++z)
        for (int x = 40; x < 200; ++x)
            if (PlanarDistance({x + 0.5f, 0, z + 0.5f}, site->vPos) > 3.5f) w.ground.PaintCell(x, z, ' ');
    const LONG units = g_procMan.units.count;
    // With the start frame these make the 12 frames of the build time.
    for (int frame = 0; frame < 11; ++frame)
        u->Update();
    // Units live in a pool, so the pointer can still be read after the release, and inUse tells
    // that the slot is free.
    EXPECT_EQ(u->inUse, 0u);
    EXPECT_EQ(g_procMan.units.count, units - 1);
    EXPECT_EQ(site->inUse, 1u);
    EXPECT_EQ(site->pConstructor, nullptr);
    EXPECT_GE(site->hitpoints, 0);
}
