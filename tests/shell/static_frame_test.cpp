// Statics and TIs in the game's own frame (GameWorld::Frame, frames of 0.1 s) on the fixture's
// flat level ground with its cell flags: slaves of a mine empty an ore, which then vanishes and
// frees its cells; a destroyed rock bursts in view, which the picture shows about it; a TI heals
// its carrier and widens its sight.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sysinfo.h"
#include "tests/shell/game_world.h"
#include "tests/world/screen_point.h"
#include "ui/stats.h"
#include "units/building.h"
#include "units/occupancy.h"
#include "units/player.h"
#include "units/ti.h"
#include "world/debris.h"
#include "world/particle_system.h"

namespace {

constexpr double kStep = 0.1;

// The coordinates are cut to whole cells and z picks the row of 512: (110, 100) reads index 100 *
// 512 + 110 = 51310. The point must lie on the map, as the index is not checked.
WORD CellAt(float x, float z) {
    return g_pTerrain->cellFlags[static_cast<LONG>(z) * 512 + static_cast<LONG>(x)];
}

// Placed as the editor's placement places it: its square marked.
template <typename T>
T* Marked(T* o) {
    // A failed creation passes through as null, so that the test's own ASSERT reports it.
    if (!o) return nullptr;
    o->instFlags |= OBJ_OCCUPANCY_MARKED;
    MarkOccupancy(o->vPos.x, o->vPos.y, o->vPos.z, o->def->occupancyRadius);
    return o;
}

// The pixels of the last picture shown, row by row.
std::vector<DWORD> Shown(GameWorld& w) {
    // Stays empty when no picture was shown. Pixel (x, y) lands at y * width + x, the index the
    // rock test uses to compare two pictures.
    std::vector<DWORD> out;
    const host::PixelView* v = w.h.Null().LastFrame();
    if (!v) return out;
    for (int y = 0; y < v->height; ++y)
        for (int x = 0; x < v->width; ++x) out.push_back(host::ReadPixel(*v, x, y));
    return out;
}
constexpr int kAround = 40;  // pixels about a point on the screen

struct StaticFrame : ::testing::Test {
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests need not check the
        // world again.
        ASSERT_TRUE(w.ok);
        ASSERT_NE(GameWorld::LoadLevelInSight(), nullptr);
        GameWorld::PlaceCamera({100, 40, 70}, {0, -1, 0.9f});
    }
    // Both settings are globals and outlive the fixture. The TI test turns UnitLineOfSight on,
    // which would otherwise carry over into later tests.
    void TearDown() override {
        g_bTestMode = 0;
        g_sysInfo.settings.UnitLineOfSight = 0;
    }
    GameWorld w;
};

}  // namespace

TEST_F(StaticFrame, SlavesMineAnOreUntilItIsGoneAndTheMineTakesTheNextOne) {
    QBuilding* mine = Marked(GameWorld::Building(fixture::kBuildingMine, 0, {100, 0, 100}));
    QStatic* first = Marked(GameWorld::Static(fixture::kStaticOreSmall, {110, 0, 100}));
    QStatic* second = Marked(GameWorld::Static(fixture::kStaticOreSmall, {100, 0, 125}));
    ASSERT_TRUE(mine && first && second);
    first->ChangePlayer(4);
    second->ChangePlayer(4);
    ASSERT_EQ(mine->TakeSlaves(2), 1);
    QPlayer& owner = g_players[0];
    // The stock, the total and the number of statics are noted before the first frame, so the
    // checks below measure only what the mining changes.
    const LONG metal = owner.resAmount[2], gained = owner.resGained[2];
    const LONG statics = g_procMan.statics.count;
    // The sampler turns the gains into a rate every second; held off, the total stays readable.
    g_statsTimers[6] = -1.0e6f;
    std::vector<double> gains;
    bool gone = false;
    for (int f = 1; f <= 120; ++f) {
        // Read anew before each frame, so a change belongs to that frame: one in frame 50 is noted
        // as 5.0 s.
        const LONG before = owner.resAmount[2];
        GameWorld::Frame(kStep);
        if (owner.resAmount[2] != before) gains.push_back(f * kStep);
        // gone limits these checks to the first frame in which the ore is no longer in use.
        if (!gone && !first->inUse) {
            gone = true;
            EXPECT_EQ(g_procMan.statics.count, statics - 1);
            EXPECT_EQ(CellAt(110, 100) & 0x08, 0);
            // The mine gets one more frame to turn to the other ore. f counts it too, so that the
            // noted times stay true.
            GameWorld::Frame(kStep);
            ++f;
            EXPECT_EQ(mine->pResSource[2], second) << "the next nearest source";
        }
    }
    EXPECT_TRUE(gone);
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(gains.size(), 2u);
    // The tolerance admits frames 45 to 55; the second delivery is due one equal cycle later.
    EXPECT_NEAR(gains[0], 5.0, 0.5);
    EXPECT_NEAR(gains[1], 10.0, 0.5);
    // Both deliveries together bring 12, the same amount the untouched second ore still holds.
    EXPECT_EQ(owner.resAmount[2], metal + 12);
    EXPECT_EQ(owner.resGained[2] - gained, 12);
    EXPECT_EQ(second->amounts[2], 12) << "its cycle of 8 s has not ended by 12 s";
}

TEST_F(StaticFrame, ADestroyedRockInViewBurstsShattersAndFreesItsCells) {
    QStatic* rock = Marked(GameWorld::Static(fixture::kStaticBurst, {90, 0, 110}));
    ASSERT_NE(rock, nullptr);
    // This frame sets the view flags checked next and draws the picture that the burst is compared
    // with.
    GameWorld::Frame(kStep);
    ASSERT_NE(rock->oFlags & OF_IN_VIEW, 0u) << "the cull sees it";
    ASSERT_EQ(rock->oFlags & OF_FAR, 0u);
    // Projected while the rock still stands, since the next frame takes it out of use.
    const scene::ScreenPoint at = scene::Project(rock->vCentre);
    const std::vector<DWORD> before = Shown(w);
    rock->TakeDamage(30, 0, 1, 0, 1, 0);
    ASSERT_EQ(rock->hitpoints, -10);
    // Counted after the damage and before the frame, so the increases checked below come from the
    // frame that handles the destroyed rock.
    const LONG a = g_particleCounts[7], b = g_particleCounts[8], debris = g_procMan.debris.count;
    GameWorld::Frame(kStep);
    // The burst's frame differs from the one before it about the rock's screen point.
    const std::vector<DWORD> after = Shown(w);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    // The square spans 81 by 81 pixels, 6561 at most; parts off the screen are skipped. The 500
    // changed pixels asked for are about 8 % of it.
    for (int y = static_cast<int>(at.y) - kAround; y <= static_cast<int>(at.y) + kAround; ++y)
        for (int x = static_cast<int>(at.x) - kAround; x <= static_cast<int>(at.x) + kAround; ++x)
            if (x >= 0 && x < scene::kW && y >= 0 && y < scene::kH)
                changed += before[static_cast<size_t>(y * scene::kW + x)] != after[static_cast<size_t>(y * scene::kW + x)];
    EXPECT_GE(changed, 500) << "about (" << at.x << ", " << at.y << ")";
    EXPECT_EQ(g_particleCounts[7], a + 5);
    EXPECT_EQ(g_particleCounts[8], b + 5);
    EXPECT_EQ(g_procMan.debris.count, debris + 2);
    EXPECT_EQ(rock->inUse, 0u);
    EXPECT_EQ(CellAt(90, 110) & 0x08, 0);
}

TEST_F(StaticFrame, ATIHealsItsCarrierAndWidensItsSightAtEveryTick) {
    g_sysInfo.settings.UnitLineOfSight = 1;
    QUnit* unit = GameWorld::Unit(fixture::kUnitCharmed, 0, {120, 0, 110});
    // The enemy stands 13.5 away: beyond the sight of 10 set below, but within the 14 that the
    // first tick gives.
    QUnit* enemy = GameWorld::Unit(fixture::kUnitBox, 1, {133.5f, 0, 110});
    ASSERT_TRUE(unit && enemy);
    unit->hitpoints = 50;
    unit->maxHitPoints = 100;
    unit->vision = 10;
    // The cast gives null for an empty dock as well as for another type of object, so the ASSERT
    // covers both.
    auto* ti = dynamic_cast<QTI*>(unit->docks[0].object);
    ASSERT_NE(ti, nullptr);
    int tick = 0;
    for (int f = 1; f <= 45; ++f) {
        // A tick shows only as a change of hitpoints. Starting at 50 of 100 leaves room for both
        // heals.
        const LONG hp = unit->hitpoints;
        GameWorld::Frame(kStep);
        if (unit->hitpoints != hp) {
            ++tick;
            // The first tick gives 55 hitpoints and a sight of 14, the second 60 and 18.
            EXPECT_EQ(unit->hitpoints, 50 + 5 * tick) << "frame " << f;
            EXPECT_EQ(unit->vision, 10 + 4 * tick);
            if (tick == 1) {
                // Twenty frames make 2 s. One more is allowed, as 0.1 has no exact binary form and
                // the sum may fall just short.
                EXPECT_GE(f, 20);
                EXPECT_LE(f, 21);
                EXPECT_NE(enemy->poFlags & PO_SEEN_LOCAL, 0u) << "seen from the frame of the tick";
            }
        } else if (tick == 0) {
            EXPECT_EQ(unit->vision, 10);
            EXPECT_EQ(enemy->poFlags & PO_SEEN_LOCAL, 0u) << "frame " << f;
        }
    }
    EXPECT_EQ(tick, 2);
    EXPECT_EQ(unit->hitpoints, 60);
    EXPECT_EQ(unit->vision, 18);
    unit->TakeDamage(1000, 0, 1, 0, 1, 0);
    const LONG dying = unit->hitpoints;
    // At most 10 s for the unit to go. Until then its hitpoints must not rise above dying, so the
    // TI may not heal a dying carrier.
    for (int f = 0; f < 100 && unit->inUse; ++f) {
        GameWorld::Frame(kStep);
        if (unit->inUse) {
            EXPECT_LE(unit->hitpoints, dying);
        }
    }
    EXPECT_EQ(unit->inUse, 0u);
    // The TI must go together with its carrier.
    EXPECT_EQ(g_procMan.tis.count, 0);
}
