// The cell grid of g_procMan and its area queries, on small hand-made layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "tests/objects/pool_world.h"
#include "units/player.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

// The cells in which the object has a node.
std::set<int> CellsOf(const QGameObj* o) {
    std::set<int> cells;
    for (int c = 0; c < kGridCellCount; ++c)
        for (FootprintNode* n = g_procMan.cellGrid[c].next; n; n = n->next)
            if (n->object == o) cells.insert(c);
    return cells;
}

V Hits() {
    V out;
    for (const std::string& line : host::TraceLines())
        if (line.rfind("TakeDamage", 0) == 0 || line.rfind("Retaliate", 0) == 0) out.push_back(line);
    return out;
}

std::set<QGameObj*> Collected(QGameObj** out, LONG n) {
    return std::set<QGameObj*>(out, out + n);
}

}  // namespace

TEST(CellGrid, TheQuerySquareIsClippedToTheGrid) {
    struct Case {
        float x, z;
        LONG size;
        CellSpan span;
    } cases[] = {
        {20.5f, 20.5f, 0, {9, 11, 9, 11}},  // size 0 and 1: the 2 x 2 cells around
        {20.5f, 20.5f, 1, {9, 11, 9, 11}},     {20.5f, 20.5f, 4, {8, 12, 8, 12}},  // size 4: 4 x 4
        {511.9f, 20.5f, 4, {253, 256, 8, 12}},                                     // the last columns only
        {-3.0f, 20.5f, 0, {0, 0, 9, 11}},                                          // nothing left of column 0
        {-1.5f, 20.5f, 0, {0, 0, 9, 11}},      // trunc(-1.5) = -1, cell -1: nothing either
        {-0.5f, 20.5f, 0, {0, 1, 9, 11}},      // trunc(-0.5) = 0: column 0 remains
        {20.5f, 20.5f, -2, {11, 9, 11, 9}},    // a negative half: nothing
        {1e30f, -1e30f, 4, {256, 256, 0, 0}},  // far outside, without overflow
    };
    for (const Case& c : cases) {
        CellSpan s = QuerySquare({c.x, 0, c.z}, c.size);
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z << " " << c.size);
        EXPECT_EQ(s.Empty(), c.span.Empty());
        if (!c.span.Empty()) {
            EXPECT_EQ(s.x0, c.span.x0);
            EXPECT_EQ(s.x1, c.span.x1);
            EXPECT_EQ(s.z0, c.span.z0);
            EXPECT_EQ(s.z1, c.span.z1);
        }
    }
    EXPECT_EQ(TruncToIntClamped(std::nanf("")), -(1 << 30));
}

TEST(CellGrid, AFootprintCoversTwiceItsHalfInCellsAroundItsCell) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    QGameObj* small = w.Unit(20.5f, 20.5f, 0.5f);  // cell (10, 10), half 1
    EXPECT_EQ(CellsOf(small), (std::set<int>{9 * 256 + 9, 9 * 256 + 10, 10 * 256 + 9, 10 * 256 + 10}));
    QGameObj* big = w.Building(100.0f, 100.0f, 5.0f);  // half (int)6.0 / 2 = 3: 6 x 6
    EXPECT_EQ(big->halfCellsX, 3u);
    EXPECT_EQ(CellsOf(big).size(), 36u);
    QGameObj* edge = w.Static(1.0f, 1.0f, 5.0f);  // cell (0, 0): 3 x 3 remain
    EXPECT_EQ(CellsOf(edge).size(), 9u);
    QGameObj* out = w.Unit(-30.0f, 40.0f, 0.5f);  // no cell, but counted as in the grid
    EXPECT_TRUE(CellsOf(out).empty());
    EXPECT_EQ(out->bInGrid, 1u);

    small->SetPosition({30.5f, 0, 20.5f}, 1);  // moves: old cells left, new ones taken
    EXPECT_EQ(CellsOf(small), (std::set<int>{9 * 256 + 14, 9 * 256 + 15, 10 * 256 + 14, 10 * 256 + 15}));
    small->SetPosition({100.0f, 0, 20.5f}, 0);  // without the grid: it stays where it was
    EXPECT_EQ(CellsOf(small).count(9 * 256 + 14), 1u);
    g_procMan.RemoveFromGrid(small);
    EXPECT_TRUE(CellsOf(small).empty());
    EXPECT_EQ(small->bInGrid, 0u);
    g_procMan.RemoveFromGrid(small);  // a second time: nothing
    EXPECT_EQ(CheckPools(g_procMan), "");
}

TEST(CellGrid, CollectingVisitsEveryObjectOnceAndStopsAtTheMaximum) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    std::vector<QGameObj*> units;
    for (int i = 0; i < 5; ++i)
        units.push_back(w.Unit(50.0f + i * 0.4f, 50.0f, 0.5f));  // each in four cells of the square
    QGameObj* b = w.Building(51.0f, 51.0f);
    QGameObj* s = w.Static(51.0f, 49.0f);
    QGameObj* out[16];
    LONG n = -1;
    g_procMan.CollectInArea({50, 0, 50}, 4, 3, out, &n, COLLECT_UNITS);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(Collected(out, n).size(), 3u);
    g_procMan.CollectInArea({50, 0, 50}, 4, 16, out, &n, COLLECT_UNITS | COLLECT_BUILDINGS);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(Collected(out, n).size(), 6u);
    EXPECT_EQ(Collected(out, n).count(s), 0u);
    g_procMan.CollectInArea({50, 0, 50}, 4, 16, out, &n, COLLECT_STATICS);
    EXPECT_EQ(Collected(out, n), (std::set<QGameObj*>{s}));
    units[2]->inUse = 0;  // not in use: passed over
    g_procMan.CollectInArea({50, 0, 50}, 4, 16, out, &n, 7);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(Collected(out, n).count(units[2]), 0u);
    units[2]->inUse = 1;
    g_procMan.CollectInArea({50, 0, 50}, 4, 0, out, &n, 7);  // no room: nothing written
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Collected(out, 0).count(b), 0u);
}

TEST(CellGrid, CollectingAPlayersObjectsLeavesStaticsOut) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    g_players[1].type = 2;
    QGameObj* mine = w.Unit(60, 60, 0.5f, 0);
    QGameObj* theirs = w.Unit(61, 60, 0.5f, 1);
    QGameObj* theirHut = w.Building(60, 61, 0.5f, 1);
    QGameObj* tree = w.Static(61, 61);
    tree->iPlayer = 1;
    QGameObj* out[8];
    LONG n;
    g_procMan.CollectPlayerObjects(-2, {60, 0, 60}, 2, 8, out, &n);
    EXPECT_EQ(Collected(out, n), (std::set<QGameObj*>{mine, theirs, theirHut}));
    EXPECT_EQ(n, 3);
    g_procMan.CollectPlayerObjects(-1, {60, 0, 60}, 2, 8, out, &n);  // the human players
    EXPECT_EQ(Collected(out, n), (std::set<QGameObj*>{mine}));
    g_procMan.CollectPlayerObjects(1, {60, 0, 60}, 2, 8, out, &n);
    EXPECT_EQ(Collected(out, n), (std::set<QGameObj*>{theirs, theirHut}));
    g_procMan.CollectPlayerObjects(1, {60, 0, 60}, 2, 1, out, &n);
    EXPECT_EQ(n, 1);
}

TEST(CellGrid, BlockedAreasCountOnlyFreeStandingLiveObstacles) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    D3DVECTOR at = {80, 0, 80};
    QGameObj* u = w.Unit(80, 80);
    QGameObj* other = w.Unit(81, 80);
    EXPECT_EQ(g_procMan.IsAreaBlocked(at, 2, u, nullptr, 0), 1);
    EXPECT_EQ(g_procMan.IsAreaBlocked(at, 2, u, other, 0), 0);
    EXPECT_EQ(g_procMan.IsAreaOccupied(at, 2, u), 1);
    struct Case {
        const char* what;
        void (*make)(QGameObj*);
    } ignored[] = {
        {"carried", [](QGameObj* o) { o->owner = o; }},
        {"gone", [](QGameObj* o) { o->hitpoints = -1; }},
        {"no obstacle", [](QGameObj* o) { o->oFlags |= OF_NOT_OBSTACLE; }},
    };
    for (const Case& c : ignored) {
        LONG hp = other->hitpoints;
        DWORD flags = other->oFlags;
        c.make(other);
        EXPECT_EQ(g_procMan.IsAreaBlocked(at, 2, u, nullptr, 0), 0) << c.what;
        EXPECT_EQ(g_procMan.IsAreaOccupied(at, 2, u), 0) << c.what;
        other->owner = nullptr;
        other->hitpoints = hp;
        other->oFlags = flags;
    }
    other->instFlags |= 0x40;  // a resource when collected
    EXPECT_EQ(g_procMan.IsAreaBlocked(at, 2, u, nullptr, 1), 0);
    EXPECT_EQ(g_procMan.IsAreaBlocked(at, 2, u, nullptr, 0), 1);

    EXPECT_EQ(g_procMan.IsBuildingInArea(at, 2, nullptr), 0);
    QGameObj* b = w.Building(79, 81);
    b->hitpoints = -5;  // a dead building still stands in the way of a new one
    b->oFlags |= OF_NOT_OBSTACLE;
    EXPECT_EQ(g_procMan.IsBuildingInArea(at, 2, nullptr), 1);
    EXPECT_EQ(g_procMan.IsBuildingInArea(at, 2, b), 0);
    b->owner = u;
    EXPECT_EQ(g_procMan.IsBuildingInArea(at, 2, nullptr), 0);
}

TEST(CellGrid, AUnitRunsOnlyIntoWhatLiesAheadOfIt) {
    struct Case {
        bool otherIsUnit;
        float angleDegrees;  // between the unit's forward axis and the direction to the other
        bool found;
    } cases[] = {
        {true, 60.0f, true},    // dot 0.5
        {true, 70.0f, false},   // dot 0.34 < 0.4
        {false, 70.0f, true},   // anything else: in front is enough
        {false, 95.0f, false},  // behind
    };
    for (const Case& c : cases) {
        Harness h;
        PoolWorld w;
        ASSERT_TRUE(w.ok);
        g_frameTime = 0.5f;
        QGameObj* u = w.Unit(101, 101, 1.0f);
        u->speed = 1.0f;  // reach 0.5 x 1 + 1 = 1.5
        float a = c.angleDegrees * 3.1415927f / 180.0f;
        D3DVECTOR p = {101 + 2.0f * std::sin(a), 0, 101 + 2.0f * std::cos(a)};
        QGameObj* other = c.otherIsUnit ? w.Unit(p.x, p.z, 1.0f) : w.Static(p.x, p.z, 1.0f);
        SCOPED_TRACE(c.angleDegrees);
        EXPECT_EQ(g_procMan.FindObstacle(u, nullptr), c.found ? other : nullptr);
        EXPECT_EQ(g_procMan.FindObstacle(u, other), nullptr);
        // Not a unit: no look-ahead.
        if (!c.otherIsUnit) {
            EXPECT_EQ(g_procMan.FindObstacle(other, nullptr), u);
        }
    }
}

TEST(CellGrid, TheObstacleWithTheSmallestGapWins) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    g_frameTime = 0;
    QGameObj* s = w.Static(150, 150, 3.0f);           // reach 3, its square cells 73 to 76
    QGameObj* farther = w.Static(146.0f, 150, 1.0f);  // found first, gap 3
    QGameObj* nearer = w.Static(153.5f, 150, 1.0f);   // gap 2.5
    w.Static(158.0f, 150, 1.0f);                      // gap 7: out of reach
    EXPECT_EQ(g_procMan.FindObstacle(s, nullptr), nearer);
    EXPECT_EQ(g_procMan.FindObstacle(s, nearer), farther);

    // Nearest to a point within size + 1: the surface's distance counts.
    EXPECT_EQ(g_procMan.FindNearestInArea({151.5f, 0, 150}, 2), s);
    EXPECT_EQ(g_procMan.FindNearestInArea({153.4f, 0, 150}, 2), nearer);
    EXPECT_EQ(g_procMan.FindNearestInArea({170.0f, 0, 170}, 2), nullptr);
}

TEST(CellGrid, DamageReachesEachObjectOnceTheNearerTheHarder) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    D3DVECTOR blast = {20.5f, 0, 20.5f};
    QGameObj* source = w.Unit(22.0f, 20.5f, 2.0f);
    QGameObj* hit = w.Unit(25.5f, 20.5f, 2.0f);      // dist 5: f = 10 - 3 = 7, 7 x 10 = 70
    QGameObj* fringe = w.Unit(28.5f, 28.5f, 1.0f);   // dist 11.31 of 11.5: f < 0
    QGameObj* outside = w.Unit(28.7f, 28.7f, 1.0f);  // dist 11.60 > 11.5
    QGameObj* gone = w.Unit(19.0f, 20.5f, 1.0f);
    gone->inUse = 0;
    float d = std::sqrt(8.0f * 8.0f + 8.0f * 8.0f);
    int fringeHit = static_cast<int>((10.0f - (d - 1.0f)) * (100.0f / 10.0f));
    int fringeSpread = static_cast<int>((10.0f - (d - 1.0f)) * (20.0f / 10.0f));
    ASSERT_LT(fringeHit, 0);
    host::ClearTrace();
    g_procMan.DamageInRadius(blast, 100, 10, 20, source, 1, 2, 3, 0x8000);
    std::string hitIndex = std::to_string(hit->poolIndex), fringeIndex = std::to_string(fringe->poolIndex);
    std::string src = std::to_string(source->poolIndex);
    V expected = {"TakeDamage(" + hitIndex + ", 70, 14, 1, 2, 3, 0x8000)",
                  "Retaliate(" + hitIndex + ", " + src + ")",
                  "TakeDamage(" + fringeIndex + ", " + std::to_string(fringeHit) + ", " +
                      std::to_string(fringeSpread) + ", 1, 2, 3, 0x8000)",
                  "Retaliate(" + fringeIndex + ", " + src + ")"};
    EXPECT_EQ(Hits(), expected);
    // 70 less half the spread of 14, plus 0 to 13 of it (the unit has no armour).
    EXPECT_LE(hit->hitpoints, -63);
    EXPECT_GE(hit->hitpoints, -76);
    EXPECT_EQ(outside->hitpoints, 0);
    // Every hit object carries the query's stamp; a second blast is a new query.
    EXPECT_EQ(hit->queryStamp, g_procMan.queryStamp);
    host::ClearTrace();
    g_procMan.DamageInRadius(blast, 100, 10, 0, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(Hits().size(), 6u);  // the source is hit too now
    host::ClearTrace();
    g_procMan.DamageInRadius(blast, 100, 0, 0, nullptr, 0, 0, 0, 0);  // radius below 1: nothing
    EXPECT_TRUE(Hits().empty());
}
