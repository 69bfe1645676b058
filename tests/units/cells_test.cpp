// The cell grid as units read it: the cell of a point, the spiral of offsets, the footprints that
// buildings and statics mark, and the passability tests, the triangle test, the path dump and
// the nearest unit of a gathered list.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/mesh.h"
#include "tests/units/unit_world.h"
#include "units/occupancy.h"
#include "units/spiral.h"
#include "units/unit.h"
#include "units/unit_movement.h"

using host::testkit::Harness;
using namespace units;

namespace {

// Checks the cell grid by marking footprints or painting cells on a small world and reading back
// two parallel grids: a WORD of flags and a BYTE of occupancy for each cell. Tests compare single
// cells with worked values, or copy whole grids and compare them after marks are undone or
// replayed. In an occupancy byte the low half counts the squares that cover the cell and the high
// half counts those that have it on their ring. The tests of WorldToCell and the spiral table need
// no world and run without this fixture.
struct Cells : ::testing::Test {
    // A failed assertion here keeps the test body from running on a world that did not load. The
    // ground is finished before a test takes its first copy of the grids.
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        w.ground.Finish();
    }
    WORD Flags(int x, int z) const { return w.ground.Cell(x, z); }
    // Cells lie row by row along x, so the cell (x, z) is at z * kTerrainCells + x, the same
    // layout that the tests use when they write cellFlags directly.
    BYTE Occupancy(int x, int z) const { return w.ground.terrain.occupancy[z * kTerrainCells + x]; }
    // The two pointers are taken as a range, so this is a copy of the whole grid that later marks
    // leave alone.
    std::vector<WORD> FlagGrid() const {
        return {w.ground.terrain.cellFlags, w.ground.terrain.cellFlags + kTerrainCells * kTerrainCells};
    }
    std::vector<BYTE> OccupancyGrid() const {
        return {w.ground.terrain.occupancy, w.ground.terrain.occupancy + kTerrainCells * kTerrainCells};
    }
    // The harness is declared before the world so that it is built first and destroyed last.
    Harness h;
    UnitWorld w;
};

}  // namespace

TEST(WorldToCell, TruncatesAndHoldsWithinTheGrid) {
    struct Case {
        D3DVECTOR p;
        LONG x, z;
    } cases[] = {
        {{3.7f, 0, 5.2f}, 3, 5},  {{-0.5f, 0, 600}, 0, 511},   {{511.99f, 0, 0.0f}, 511, 0},
        {{1e30f, 0, -1e30f}, 511, 0}, {{NAN, 0, 2.5f}, 0, 2}, {{-7, 0, 512}, 0, 511},
    };
    for (const Case& c : cases) {
        // The cell's z comes back in POINT's y. A plain cast would not do for 1e30 or NAN, which
        // no LONG can hold: the table wants the nearest edge for the first and 0 for the second.
        const POINT cell = WorldToCell(c.p);
        EXPECT_EQ(cell.x, c.x) << c.p.x;
        EXPECT_EQ(cell.y, c.z) << c.p.z;
    }
}

TEST(SpiralOffsets, RingsOfGrowingDistanceSortedByDxThenDz) {
    // 65 * 65 = 4225: every offset from -32 to 32 on both axes, with the centre first.
    ASSERT_EQ(g_spiralOffsets.size(), 4225u);
    EXPECT_EQ(g_spiralOffsets[0].dx, 0);
    EXPECT_EQ(g_spiralOffsets[0].dz, 0);
    const LONG ring1[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g_spiralOffsets[1 + i].dx, ring1[i][0]) << i;
        EXPECT_EQ(g_spiralOffsets[1 + i].dz, ring1[i][1]) << i;
    }
    EXPECT_EQ(g_spiralOffsets[9].dx, -2);
    EXPECT_EQ(g_spiralOffsets[9].dz, -2);
    EXPECT_EQ(g_spiralOffsets[4224].dx, 32);
    EXPECT_EQ(g_spiralOffsets[4224].dz, 32);
    std::set<std::pair<LONG, LONG>> seen;
    for (LONG k = 1; k <= 32; ++k) {
        // Ring k starts after the full square of side 2k - 1 and has 8k entries. Ring 2 starts at
        // 9 and ends at 24; ring 32 starts at 63 * 63 = 3969 and ends at 4224, the last entry.
        const size_t first = static_cast<size_t>((2 * k - 1) * (2 * k - 1));
        for (size_t i = first; i < first + static_cast<size_t>(8 * k); ++i) {
            const SpiralOffset& o = g_spiralOffsets[i];
            EXPECT_EQ(std::max(std::labs(o.dx), std::labs(o.dz)), k) << i;
            if (i > first) {
                const SpiralOffset& p = g_spiralOffsets[i - 1];
                // The comparison is strict, so a repeated offset within a ring fails as well as a
                // wrong order.
                EXPECT_TRUE(p.dx < o.dx || (p.dx == o.dx && p.dz < o.dz)) << i;
            }
            seen.insert({o.dx, o.dz});
        }
    }
    // 4224 different offsets, each within distance 32, are all of the square but its centre, so
    // none is missing or doubled.
    EXPECT_EQ(seen.size(), 4224u);
}

TEST_F(Cells, AFootprintOccupiesItsSquareAndRingsItsBorder) {
    w.ground.PaintCell(103, 101, ' ');  // a cell without terrain on the ring stays as it is
    // Radius 1 covers the cells 99 to 101 inside and adds a ring one cell further out, so the
    // square runs from 98 to 102 on both axes.
    MarkOccupancy(100.5f, 0, 100.5f, 1);
    int ring = 0, inner = 0;
    for (int z = 98; z <= 102; ++z)
        for (int x = 98; x <= 102; ++x) {
            const bool border = x == 98 || x == 102 || z == 98 || z == 102;
            // Over the land's 0x0B00, an inside cell gains 0x0008 and a ring cell gains 0x1080.
            EXPECT_EQ(Flags(x, z), border ? 0x1B80 : 0x0B08) << x << " " << z;
            EXPECT_EQ(Occupancy(x, z), border ? 0x11 : 0x01) << x << " " << z;
            (border ? ring : inner) += 1;
        }
    EXPECT_EQ(ring, 16);
    EXPECT_EQ(inner, 9);
    EXPECT_EQ(Flags(103, 100), kLandCell);  // outside
    EXPECT_EQ(Flags(103, 101), 0);
}

TEST_F(Cells, UnmarkingRestoresBothGridsAndLeavesAnOverlappingFootprint) {
    const std::vector<WORD> flags = FlagGrid();
    const std::vector<BYTE> occupancy = OccupancyGrid();
    MarkOccupancy(100.5f, 0, 100.5f, 1);
    UnmarkOccupancy(100.5f, 0, 100.5f, 1);
    EXPECT_EQ(FlagGrid(), flags);
    EXPECT_EQ(OccupancyGrid(), occupancy);
    // A at (100, 100) and B at (103, 100): where A's inside meets B's ring and the reverse.
    MarkOccupancy(100.5f, 0, 100.5f, 1);
    MarkOccupancy(103.5f, 0, 100.5f, 1);
    // A covers 98 to 102 and B 101 to 105, so column 101 is inside A and on B's ring, and column
    // 102 the reverse. Two squares and one ring give 0x12. The flags keep 0x1000 for the ring and
    // 0x0008 for the inside, but 0x0080 is gone because the cell is no longer ring alone.
    for (int x : {101, 102}) {
        for (int z = 99; z <= 101; ++z) {
            EXPECT_EQ(Flags(x, z), 0x1B08) << x << " " << z;
            EXPECT_EQ(Occupancy(x, z), 0x12) << x << " " << z;
        }
        // In the corner rows both squares have the cell on their ring, hence two squares and two
        // rings, 0x22, and the same flags as under a single ring.
        for (int z : {98, 102}) {
            EXPECT_EQ(Flags(x, z), 0x1B80) << x << " " << z;
            EXPECT_EQ(Occupancy(x, z), 0x22) << x << " " << z;
        }
    }
    UnmarkOccupancy(100.5f, 0, 100.5f, 1);
    // These copies hold the grids after A is unmarked, so what is left is B alone. The grids are
    // then reset and B is marked afresh to give the expected state.
    const std::vector<WORD> withA = FlagGrid();
    const std::vector<BYTE> occA = OccupancyGrid();
    std::memcpy(w.ground.terrain.cellFlags, flags.data(), flags.size() * sizeof(WORD));
    std::memcpy(w.ground.terrain.occupancy, occupancy.data(), occupancy.size());
    MarkOccupancy(103.5f, 0, 100.5f, 1);
    EXPECT_EQ(withA, FlagGrid());
    EXPECT_EQ(occA, OccupancyGrid());
}

TEST_F(Cells, AnyOrderOfMarksAndUnmarksLeavesWhatTheRemainingFootprintsMake) {
    const std::vector<WORD> flags = FlagGrid();
    const std::vector<BYTE> occupancy = OccupancyGrid();
    struct Footprint {
        float x, z;
        LONG r;
        bool marked;
    };
    // A fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    host::srand(77);
    for (int round = 0; round < 40; ++round) {
        // Centres within 9 x 9 cells and radii from 0 to 3 make the squares overlap heavily. With
        // eight footprints no cell is covered more than eight times, which fits in half an
        // occupancy byte.
        std::vector<Footprint> fps;
        for (int i = 0; i < 8; ++i)
            fps.push_back({200.5f + host::rand() % 9, 200.5f + host::rand() % 9, host::rand() % 4, false});
        for (int step = 0; step < 40; ++step) {
            Footprint& f = fps[static_cast<size_t>(host::rand() % 8)];
            (f.marked ? UnmarkOccupancy : MarkOccupancy)(f.x, 0, f.z, f.r);
            f.marked = !f.marked;
        }
        const std::vector<WORD> after = FlagGrid();
        const std::vector<BYTE> occAfter = OccupancyGrid();
        // The grids go back to the bare ground before the footprints still marked are replayed in
        // list order. Equal results show that the history of marks leaves no trace.
        std::memcpy(w.ground.terrain.cellFlags, flags.data(), flags.size() * sizeof(WORD));
        std::memcpy(w.ground.terrain.occupancy, occupancy.data(), occupancy.size());
        for (const Footprint& f : fps)
            if (f.marked) MarkOccupancy(f.x, 0, f.z, f.r);
        ASSERT_EQ(after, FlagGrid()) << round;
        ASSERT_EQ(occAfter, OccupancyGrid()) << round;
        // Clearing the remaining footprints leaves the bare ground for the next round, which
        // starts with nothing marked.
        for (const Footprint& f : fps)
            if (f.marked) UnmarkOccupancy(f.x, 0, f.z, f.r);
        ASSERT_EQ(flags, FlagGrid()) << round;
    }
}

TEST_F(Cells, ASquarePastTheGridsEdgeWritesNothingOutsideIt) {
    // The finished ground has no terrain along its border, where a mark leaves the flags at 0, so
    // the whole grid is painted as land first.
    for (int z = 0; z < kTerrainCells; ++z)
        for (int x = 0; x < kTerrainCells; ++x)
            w.ground.PaintCell(x, z, '.');
    MarkOccupancy(0.5f, 0, 511.5f, 3);  // the square from -4 to 4 and 507 to 515
    EXPECT_EQ(Flags(0, 511), 0x0B08);
    EXPECT_EQ(Flags(4, 507), 0x1B80);
    // Only the sides of the ring at x = 4 and z = 507 lie on the grid. Cell (4, 511) belongs to
    // the first of them, and the sides at -4 and 515 are cut off.
    EXPECT_EQ(Flags(4, 511), 0x1B80);
    EXPECT_EQ(Flags(5, 511), kLandCell);
    UnmarkOccupancy(0.5f, 0, 511.5f, 3);
    EXPECT_EQ(Flags(0, 511), kLandCell);
    EXPECT_EQ(Occupancy(4, 507), 0);
}

TEST_F(Cells, PassabilityReadsTheFlagsTheMaskAndTheOccupiedBit) {
    QUnit* u = w.Unit(kWalker, {10, 0, 10}, 0);
    // The table below rests on this mask. 0x0600 shares no bit with 0x100, while 0x0B00 does;
    // 0x0008 then closes the cell, and the ring's 0x1080 does not.
    ASSERT_EQ(u->moveMask, 0x100u);
    struct Case {
        const char* what;
        WORD flags;
        int passable;
    } cases[] = {
        {"no terrain", 0, 0},
        {"water: no class of the walker", 0x0600, 0},
        {"land, occupied", 0x0B08, 0},
        {"land", 0x0B00, 1},
        {"land on a ring", 0x1B80, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.ground.terrain.cellFlags[300 * kTerrainCells + 300] = c.flags;
        EXPECT_EQ(u->IsCellPassable({300.9f, 0, 300.1f}), c.passable);
        EXPECT_EQ(u->IsCellPassableAt(300, 300), c.passable);
    }
    // Off the grid lies no cell.
    w.ground.terrain.cellFlags[0] = kLandCell;
    // Cell (0, 0) is land at this point, so truncating -0.5 to cell 0 would give 1. WorldToCell
    // pulls such points onto the grid, but passability must refuse them.
    for (const D3DVECTOR& p : {D3DVECTOR{-0.5f, 0, 0.5f}, D3DVECTOR{0.5f, 0, 512.0f}, D3DVECTOR{NAN, 0, 1}})
        EXPECT_EQ(u->IsCellPassable(p), 0) << p.x << " " << p.z;
    EXPECT_EQ(u->IsCellPassableAt(-1, 0), 0);
    EXPECT_EQ(u->IsCellPassableAt(0, 512), 0);
    EXPECT_EQ(u->IsCellPassableAt(0, 0), 1);
    g_pTerrain = nullptr;  // without a terrain nothing is passable
    EXPECT_EQ(u->IsCellPassable({10, 0, 10}), 0);
    // The global is put back before the test ends, and the EXPECT above does not return early, so
    // this line is reached even when it fails.
    g_pTerrain = &w.ground.terrain;
}

TEST_F(Cells, CanStandOnReadsTheTrianglesClassesByTheWaysTheUnitMoves) {
    // A mesh of six triangles whose flags the table sets.
    QMesh* mesh = w.ground.terrain.meshes[0];
    ASSERT_NE(mesh, nullptr);
    delete[] mesh->pTriFlags;
    // The new array is zeroed, so triangles other than the one under test carry no class.
    mesh->pTriFlags = new WORD[mesh->nFaces]();
    QUnit* walker = w.Unit(kWalker, {10, 0, 10}, 0);
    QUnit* swimmer = w.Unit(kSwimmer, {12, 0, 10}, 0);
    QUnit* flyer = w.Unit(kFlyer, {14, 0, 10}, 0);
    QUnit* crosser = w.Unit(kCrosser, {16, 0, 10}, 0);
    // The walker needs 0x0100 and the crosser takes 0x0100 or 0x0200. 0x0400 shuts both out and is
    // what the swimmer needs, so 0x0500 fails the walker although its bit is set. 0x1000 shuts out
    // the crosser, and 0x0800 alone opens the triangle to none of the four.
    struct Case {
        WORD flags;
        int walker, swimmer, flyer, crosser;
    } cases[] = {
        {0x0000, 0, 0, 0, 0}, {0x0100, 1, 0, 1, 1}, {0x0500, 0, 1, 1, 0},
        {0x0200, 0, 0, 1, 1}, {0x1200, 0, 0, 1, 0}, {0x0800, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A triangle's number holds the mesh in its upper 16 bits and the index within the mesh
        // below, so 0 is the first triangle of mesh 0, and 200u << 16 asks for mesh 200.
        mesh->pTriFlags[0] = c.flags;
        EXPECT_EQ(walker->CanStandOn(0), c.walker) << std::hex << c.flags;
        EXPECT_EQ(swimmer->CanStandOn(0), c.swimmer) << std::hex << c.flags;
        EXPECT_EQ(flyer->CanStandOn(0), c.flyer) << std::hex << c.flags;
        EXPECT_EQ(crosser->CanStandOn(0), c.crosser) << std::hex << c.flags;
    }
    mesh->pTriFlags[0] = 0x0100;
    EXPECT_EQ(walker->CanStandOn(mesh->nFaces), 0);  // no such triangle
    EXPECT_EQ(walker->CanStandOn(200u << 16), 0);    // no such mesh
}

TEST_F(Cells, DumpPathWritesEachPointAndCountsTheFile) {
    QUnit* u = w.Unit(kWalker, {10, 0, 10}, 0);
    u->nPathPoints = 2;
    u->vPathPoints[0] = {1.5f, 0, 2.25f};
    u->vPathPoints[1] = {3, -1, 4};
    // The file's number comes from this counter, so it starts at 0 for the first dump to be
    // PATH0.TXT.
    g_pathDumpCount = 0;
    u->DumpPath();
    EXPECT_EQ(g_pathDumpCount, 1);
    EXPECT_EQ(h.ReadFile("PATH0.TXT"), "00: 1.500000 0.000000 2.250000\r\n01: 3.000000 -1.000000 4.000000\r\n");
    // A path without points still creates its file and uses up a number.
    u->nPathPoints = 0;
    u->DumpPath();
    EXPECT_EQ(h.ReadFile("PATH1.TXT"), "");
    EXPECT_EQ(g_pathDumpCount, 2);
}

TEST_F(Cells, TheNearestUnitOfAListIsTheUnitOfTheSmallestGap) {
    QUnit* a = w.Unit(kWalker, {10, 0, 10}, 0);
    QUnit* b = w.Unit(kWalker, {12, 0, 10}, 0);
    QBuilding* hall = w.Building(kHall, {20, 0, 20}, 0);
    // gaps[i] belongs to objects[i], so both lists must have the same length and order.
    struct Case {
        const char* what;
        std::vector<QGameObj*> objects;
        std::vector<float> gaps;
        QUnit* nearest;
        float gap;
    } cases[] = {
        {"none", {}, {}, nullptr, 10000.0f},
        {"a building nearer than the units", {hall, a, b}, {0.5f, 3, 2}, b, 2},
        {"only a building", {hall}, {1}, nullptr, 10000.0f},
        {"a gap beyond 10000", {a}, {20000}, nullptr, 10000.0f},
        {"the first of equal gaps", {a, b}, {4, 4}, a, 4},
    };
    for (const Case& c : cases) {
        // The start value of -1 shows whether the call writes the gap even when it finds no unit;
        // it must then be 10000.
        float gap = -1;
        // Buildings are passed over: with gaps 0.5, 3 and 2 the hall is skipped and b wins with 2.
        // An equal gap does not replace the unit already found, so a keeps its place at 4.
        EXPECT_EQ(NearestUnitInList(c.objects.data(), static_cast<LONG>(c.objects.size()), c.gaps.data(), &gap), c.nearest)
            << c.what;
        EXPECT_EQ(gap, c.gap) << c.what;
    }
}

TEST_F(Cells, AFootprintWiderThanTheGridCoversEveryCellAndRingsNone) {
    const std::vector<WORD> flags = FlagGrid();
    const std::vector<BYTE> occupancy = OccupancyGrid();
    // The largest radius a model's extents give, and one just past the grid.
    for (LONG r : {LONG{2147483520}, LONG{kTerrainCells}}) {
        SCOPED_TRACE(r);
        MarkOccupancy(300.5f, 0, 300.5f, r);
        // Only the inside bit 0x0008 is added; a ring cell would show 0x1080 as well.
        EXPECT_EQ(Flags(17, 17), 0x0B08);
        EXPECT_EQ(Flags(494, 494), 0x0B08);
        EXPECT_EQ(Flags(16, 16), 0x0B48);  // a contour cell, covered too
        EXPECT_EQ(Occupancy(494, 16), 0x01);
        EXPECT_EQ(Flags(0, 0), 0);  // the border has no terrain
        UnmarkOccupancy(300.5f, 0, 300.5f, r);
        // Comparing whole grids also proves that the contour cells keep their 0x0040 and that the
        // bare border stays 0.
        EXPECT_EQ(FlagGrid(), flags);
        EXPECT_EQ(OccupancyGrid(), occupancy);
    }
}
