// The destination of a walk: the free cell before an occupied goal, and SetMoveDest's choices by
// the way the unit moves, the goal's height, and the escape of a unit that stands where it may
// not.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "tests/units/unit_world.h"
#include "units/occupancy.h"
#include "units/unit.h"

using host::testkit::Harness;
using namespace units;

namespace {

struct Destinations : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    Harness h;
    UnitWorld w;
};

}  // namespace

TEST_F(Destinations, TheFreeCellIsTheFirstPassableOneOnTheWayToTheUnit) {
    w.ground.Finish();
    MarkOccupancy(200.5f, 0, 200.5f, 1);  // inside 199 to 201, the ring at 198 and 202
    QUnit* u = w.Unit(kWalker, {210.5f, 0, 200.5f}, 0);
    D3DVECTOR out;
    int found = -1;
    EXPECT_EQ(FindFreeCell(&out, &found, u, {200.5f, 0, 200.5f}), &out);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(out.x, 202.5f);  // 201 is occupied; the ring cell 202 is free
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 200.5f);
    // Every cell on the way occupied: none, and the point itself.
    for (int x = 199; x <= 212; ++x)
        w.ground.terrain.cellFlags[200 * kTerrainCells + x] |= CELL_OCCUPIED;
    FindFreeCell(&out, &found, u, {200.5f, 3, 200.5f});
    EXPECT_EQ(found, 0);
    EXPECT_EQ(out.x, 200.5f);
    EXPECT_EQ(out.y, 3.0f);
    EXPECT_EQ(out.z, 200.5f);
    // A unit standing on the point: one test, of the point's own cell.
    u->SetPosition({150.5f, 0, 150.5f}, 1);
    FindFreeCell(&out, &found, u, {150.5f, 0, 150.5f});
    EXPECT_EQ(found, 1);
    EXPECT_EQ(out.x, 150.5f);
}

TEST_F(Destinations, AGoalFarOffTheMapTakesAtMost1024Steps) {
    w.ground.Finish();
    QUnit* u = w.Unit(kWalker, {100.5f, 0, 100.5f}, 0);
    D3DVECTOR out;
    int found = -1;
    FindFreeCell(&out, &found, u, {1e9f, 0, 1e9f});
    EXPECT_EQ(found, 0);  // 1024 steps from 1e9 stay far off the map
    EXPECT_EQ(out.x, 1e9f);
    // From a point 700 off the map's corner the walk reaches the map.
    FindFreeCell(&out, &found, u, {600.5f, 0, 600.5f});
    EXPECT_EQ(found, 1);
    EXPECT_EQ(out.x, 495.5f);  // the first cell inside the border, along the diagonal
    EXPECT_EQ(out.z, 495.5f);
}

TEST_F(Destinations, SetMoveDestByTheWayTheUnitMoves) {
    w.ground.Paint(300, 300, {"~~~~", "~~~~", "~~~~", "~~~~"});
    w.ground.Paint(400, 100, {"   "});
    w.ground.Finish(PaintedGround::Ground::FromPainting);
    w.ground.terrain.cellFlags[100 * kTerrainCells + 401] = kLandCell;  // land in the cells, no ground
    struct Case {
        const char* what;
        LONG type;
        D3DVECTOR at, goal;
        float typeAir, typeLand;  // the type's speeds (-1 as the fixture has them)
        DWORD fstr;               // afterwards
        float y;                  // the goal's height
        float speed;              // of the velocity
    } cases[] = {
        {"a walker", kWalker, {100.5f, 0, 100.5f}, {110.5f, 5, 100.5f}, -1, -1, FSTR_WALK, 0, 5},
        {"a flyer: over the ground by its travel height", kFlyer, {100.5f, 10, 100.5f}, {110.5f, 0, 100.5f}, -1,
         -1, FSTR_WALK, 10, 6},
        {"a flyer whose type has no air speed", kFlyer, {100.5f, 10, 100.5f}, {110.5f, 0, 100.5f}, 0, -1, 0, 0, 0},
        {"a walker whose type has no ground speed", kWalker, {100.5f, 0, 100.5f}, {110.5f, 0, 100.5f}, -1, 0, 0, 0,
         0},
        {"a submerged unit: the lower of the given y and the surface less the travel height", kDiver,
         {301.5f, -2, 301.5f}, {302.5f, -0.5f, 302.5f}, -1, -1, FSTR_WALK, -1.5f, 3},
        {"a submerged unit sent deeper", kDiver, {301.5f, -2, 301.5f}, {302.5f, -3, 302.5f}, -1, -1, FSTR_WALK, -3,
         3},
        {"a goal without ground under it", kWalker, {100.5f, 0, 100.5f}, {401.5f, 0, 100.5f}, -1, -1, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnitType* t = UnitWorld::Type(c.type);
        const float air = t->speedAir, land = t->speedLand;
        if (c.typeAir >= 0) t->speedAir = c.typeAir;
        if (c.typeLand >= 0) t->speedLand = c.typeLand;
        QUnit* u = w.Unit(c.type, c.at, 0);
        ASSERT_NE(u, nullptr);
        if (c.type == kDiver) u->oFlags |= OF_IN_LIQUID;
        u->moveWaitTime = 3;
        u->SetMoveDest(c.goal);
        EXPECT_EQ(u->fstr, c.fstr);
        EXPECT_EQ(u->moveWaitTime, 0.0f);
        if (c.fstr) {
            EXPECT_EQ(u->vMoveDest.y, c.y);
            EXPECT_EQ(u->IsCurrentAction(c.type == kFlyer ? ACTION_FLY : c.type == kDiver ? ACTION_SWIM : ACTION_WALK),
                      1);
        }
        EXPECT_FLOAT_EQ(u->vVelocity.z, c.speed);  // along its forward axis, +z
        t->speedAir = air;
        t->speedLand = land;
        u->Release(0);
    }
}

TEST_F(Destinations, AnOccupiedGoalMovesToTheFreeCellTowardTheUnit) {
    w.ground.Finish();
    MarkOccupancy(200.5f, 0, 200.5f, 1);
    QUnit* u = w.Unit(kWalker, {210.5f, 0, 200.5f}, 0);
    u->SetMoveDest({200.5f, 0, 200.5f});
    EXPECT_EQ(u->fstr, FSTR_WALK);
    EXPECT_EQ(u->vMoveDest.x, 202.5f);
    EXPECT_EQ(u->vMoveDest.z, 200.5f);
    // With no free cell on the way the walk does not start: fstr stays as it was.
    for (int x = 199; x <= 212; ++x)
        w.ground.terrain.cellFlags[200 * kTerrainCells + x] |= CELL_OCCUPIED;
    u->fstr = FSTR_TARGET;
    u->SetMoveDest({200.5f, 0, 200.5f});
    EXPECT_EQ(u->fstr, FSTR_TARGET);
}

TEST_F(Destinations, AUnitOutsideItsClassesEscapesToTheNearestCellOfItsOwn) {
    w.ground.Paint(100, 100, {"....", ".~~.", ".~~.", "...."});
    w.ground.Finish();
    QUnit* u = w.Unit(kWalker, {101.5f, 0, 101.5f}, 0);  // in the water
    u->iPathPoint = kMaxPathPoints;                        // as after a long path walked to its end
    u->SetMoveDest({150.5f, 0, 150.5f});
    EXPECT_EQ(u->fstr, FSTR_WALK | FSTR_ESCAPE);
    ASSERT_EQ(u->nPathPoints, 1);
    EXPECT_EQ(u->iPathPoint, 0);
    // Ring 1 of the spiral, in its order: (100, 100) is the first own contour cell.
    EXPECT_EQ(u->vPathPoints[0].x, 100.5f);
    EXPECT_EQ(u->vPathPoints[0].y, 0.0f);
    EXPECT_EQ(u->vPathPoints[0].z, 100.5f);
    // Where no cell of its own lies within 32 cells, it stops.
    for (int z = 16; z < kTerrainCells - 16; ++z)
        for (int x = 16; x < kTerrainCells - 16; ++x)
            w.ground.PaintCell(x, z, '~');
    w.ground.PaintCell(250, 250, '.');
    w.ground.terrain.MarkEdges();
    QUnit* v = w.Unit(kWalker, {150.5f, 0, 150.5f}, 0);
    v->SetMoveDest({250.5f, 0, 250.5f});
    EXPECT_EQ(v->fstr, 0u);
    EXPECT_EQ(v->nPathPoints, 0);
}
