// The parts of the movement step: close combat, the work that a contour or ring cell ends, the
// passing of path points, the neighbours a unit steers round, and the ground under it.
#include <gtest/gtest.h>

#include <cmath>

#include "host/testkit/testkit.h"
#include "objects/mesh.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "tests/units/unit_world.h"
#include "units/occupancy.h"
#include "units/unit.h"

using host::testkit::Harness;
using namespace units;

namespace {

struct Steering : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    QUnit* Unit(LONG type, const D3DVECTOR& at, const D3DVECTOR& facing = {1, 0, 0}, int player = 0) {
        QUnit* u = w.Unit(type, at, player);
        EXPECT_NE(u, nullptr);
        if (u) u->SetBasis(facing, {0, 1, 0});
        return u;
    }
    Harness h;
    UnitWorld w;
};

// A square of two triangles rising along x (y = slope x (x - x0)), entered in the cells it covers.
int AddRamp(QTerrain& t, float x0, float z0, float x1, float z1, float slope) {
    auto* mesh = new QMesh;
    mesh->Init();
    const float y1 = slope * (x1 - x0);
    const OxVertex v[4] = {{{x0, 0, z0}, {0, 1, 0}, 0, 0},
                           {{x1, y1, z0}, {0, 1, 0}, 1, 0},
                           {{x1, y1, z1}, {0, 1, 0}, 1, 1},
                           {{x0, 0, z1}, {0, 1, 0}, 0, 1}};
    const WORD faces[6] = {0, 2, 1, 0, 3, 2};
    const int index = t.meshCount++;
    t.meshes[index] = mesh;
    if (mesh->SetGeometry(v, 4, faces, 2) != 1 || mesh->ComputeFaceCentres() != 1 || mesh->ComputeFaceNormals() != 1)
        return -1;
    for (int z = static_cast<int>(z0); z < static_cast<int>(z1); z += 2)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); x += 2)
            for (WORD tri = 0; tri < 2; ++tri)
                t.AddMapDefEntry(x, z, static_cast<BYTE>(index), tri);
    return index;
}

}  // namespace

TEST_F(Steering, CloseCombatWithAUnitWithinReach) {
    w.ground.Finish();
    struct Case {
        const char* what;
        float dtt;
        bool building, liquid;
        bool strikes;
    } cases[] = {
        {"within reach", 0.9f, false, false, true},
        {"beyond reach", 1.1f, false, false, false},
        {"a building", 0.9f, true, false, false},
        {"standing in liquid", 0.9f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(kHeavy, {100.5f, 0, 100.5f});  // radius 2: the reach is 1.0
        QGameObj* target = c.building ? static_cast<QGameObj*>(w.Building(kHall, {100.5f, 0, 105.5f}, 1))
                                      : Unit(kHeavy, {100.5f, 0, 105.5f}, {1, 0, 0}, 1);
        // The update measures the distance to the target's surface: the target stands `dtt` from
        // the unit's centre to its own edge, in play (as its first update leaves it).
        const float edge = target->def ? target->def->radius : 0.0f;
        target->SetPosition({100.5f, target->vPos.y, 100.5f + c.dtt + edge}, 1);
        target->instFlags &= ~OBJ_NOT_TARGET;
        u->attackDamage[0] = 5;
        u->poFlags |= PO_ATTACKING;
        u->target = target;
        u->fstr = FSTR_TARGET;
        if (c.liquid) {
            u->oFlags |= OF_IN_LIQUID;
            u->speedLiquid = 5;
        }
        u->dtt = c.dtt;
        u->Update();
        EXPECT_EQ(u->fstr, c.strikes ? 0u : FSTR_TARGET);
        EXPECT_EQ(u->IsCurrentAction(ACTION_MELEE), c.strikes ? 1 : 0);
        if (c.strikes) {
            EXPECT_NEAR(u->vF.z, 1.0f, 1e-6f);  // it faces the target
            EXPECT_EQ(u->vPos.z, 100.5f);
        } else {
            EXPECT_GT(u->vPos.z, 100.5f);  // it walks on toward the target
        }
        u->Release(0);
        if (auto* b = dynamic_cast<QBuilding*>(target)) b->Release(0);
        else target->Release(0);
    }
}

// On a ring or contour cell the movement step ends a walk into a building or onto it within 1.2 x
// its footprint radius, and a teleporter trip within 2.0 of its goal.
TEST_F(Steering, EnteringCapturingAndTheTeleportEndOnARingOrContourCell) {
    w.ground.Finish();
    QBuilding* hall = w.Building(kBigHall, {100.5f, 0, 100.5f}, 1);
    QBuilding* portal = w.Building(kHall, {160.5f, 0, 160.5f}, 0);
    ASSERT_TRUE(hall && portal);
    ASSERT_EQ(hall->def->occupancyRadius, 3);
    MarkOccupancyOf(hall);  // the ring at 96 and 104
    struct Case {
        const char* what;
        float x;  // on the ring cell 104
        float goal;
        DWORD uFlags;
        bool enter;
        bool ends;  // the step ends there: entered, taken or set down; else it searches
    } cases[] = {
        {"entering at 3.55, within 1.2 x 3", 104.05f, 130.5f, 0, true, true},
        {"entering at 4.45", 104.95f, 130.5f, 0, true, false},
        {"capturing at 3.55", 104.05f, 130.5f, UF_CAPTURING, false, true},
        {"capturing at 4.45", 104.95f, 130.5f, UF_CAPTURING, false, false},
        {"on a teleporter trip 1.95 from its goal", 104.05f, 106.0f, UF_TELEPORT_TRIP, false, true},
        {"on a teleporter trip 2.05 from its goal", 104.05f, 106.1f, UF_TELEPORT_TRIP, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* clone = w.Unit(kWalker, hall->vPos, 1);
        clone->oFlags |= OF_INACTIVE;
        hall->BeginClone(clone, 5.0f, nullptr);
        QUnit* rider = w.Unit(kWalker, hall->vPos, 1);
        rider->owner = hall;
        hall->pPassengers[hall->nPassengers++] = rider;
        const D3DVECTOR at = {c.x, 0, 100.5f};
        QUnit* u = Unit(kHeavy, at);
        u->SetMoveDest({c.goal, 0, 100.5f});
        u->uFlags |= c.uFlags;
        if (c.enter) u->pEnterBuilding = hall;
        if (c.uFlags & UF_CAPTURING) u->target = hall;
        if (c.uFlags & UF_TELEPORT_TRIP) u->pPortal = portal;
        u->speed = u->speedLand;  // the update's speed step
        u->Move();
        if (c.enter) {
            EXPECT_EQ(u->owner == hall, c.ends);
        }
        if (c.uFlags & UF_CAPTURING) {
            EXPECT_EQ(hall->iPlayer, c.ends ? 0 : 1);
            // The clone in progress goes with the capture; the passengers leave.
            EXPECT_EQ(hall->pUnitToClone == nullptr, c.ends);
            EXPECT_EQ(clone->inUse, c.ends ? 0u : 1u);
            EXPECT_EQ(rider->owner == nullptr, c.ends);
        }
        if (c.uFlags & UF_TELEPORT_TRIP) {
            EXPECT_EQ(PlanarDistance(u->vPos, portal->vPos) < 20.0f, c.ends);
        }
        // Those that end there do not walk on in this frame; the others search and walk on.
        if (!(c.uFlags & UF_TELEPORT_TRIP)) {
            EXPECT_EQ(u->vPos.x == at.x, c.ends);
        }
        if (!(c.uFlags & UF_CAPTURING)) {
            EXPECT_EQ((u->fstr & FSTR_PATH) != 0, !c.ends);
        }
        if (hall->pUnitToClone) hall->CancelClone();
        if (rider->inUse) rider->Release(0);
        for (QUnit*& p : hall->pPassengers) p = nullptr;
        hall->nPassengers = 0;
        hall->ChangePlayer(1);
        u->owner = nullptr;
        u->Release(0);
    }
    // The capture of the unit's own step leaves the clone in progress to the new owner.
    QUnit* clone = w.Unit(kWalker, hall->vPos, 1);
    clone->oFlags |= OF_INACTIVE;
    hall->BeginClone(clone, 5.0f, nullptr);
    QUnit* u = Unit(kHeavy, {104.05f, 0, 100.5f});
    u->Capture(hall);
    u->Update();
    EXPECT_EQ(hall->iPlayer, 0);
    EXPECT_EQ(hall->pUnitToClone, clone);
    u->Release(0);
    // A building to enter or take that is no longer active stops the unit.
    QBuilding* gone = w.Building(kHall, {150.5f, 0, 150.5f}, 0);
    gone->hitpoints = -1;
    for (DWORD capture : {0u, UF_CAPTURING}) {
        QUnit* v = Unit(kHeavy, {104.05f, 0, 100.5f});
        v->SetMoveDest({130.5f, 0, 100.5f});
        if (capture) {
            v->uFlags |= capture;
            v->target = gone;
        } else {
            v->pEnterBuilding = gone;
        }
        v->Move();
        EXPECT_EQ(v->fstr, 0u) << capture;
        v->Release(0);
    }
}

TEST_F(Steering, AGoalCellThatIsNoLongerPassableGivesWayToTheFreeCellBeforeIt) {
    w.ground.Finish();
    MarkOccupancy(100.5f, 0, 100.5f, 1);
    QUnit* u = Unit(kWalker, {102.5f, 0, 100.5f});  // on the ring
    u->SetMoveDest({120.5f, 0, 100.5f});
    MarkOccupancy(120.5f, 0, 100.5f, 1);  // the goal is covered after the walk began
    u->Move();
    EXPECT_EQ(u->vMoveDest.x, 118.5f);  // the ring cell on the way back
    EXPECT_EQ(u->vMoveDest.z, 100.5f);
    // With no free cell on the way, the unit stops.
    for (int x = 102; x <= 121; ++x)
        w.ground.terrain.cellFlags[100 * kTerrainCells + x] |= CELL_OCCUPIED;
    u->SetPosition({102.5f, 0, 100.5f}, 1);
    u->fstr = FSTR_WALK;
    u->vMoveDest = {120.5f, 0, 100.5f};
    u->Move();
    EXPECT_EQ(u->fstr, 0u);
}

TEST_F(Steering, PathPointsArePassedNearOrWhenTheNextIsNoFarther) {
    w.ground.Finish();
    struct Case {
        const char* what;
        D3DVECTOR at;
        LONG points;  // the path: (110, 100.5), (115, 100.5), (120, 100.5) cut to this many
        DWORD fstr;
        D3DVECTOR goal;
        LONG index;     // afterwards
        DWORD fstrAfter;
    } cases[] = {
        {"within 2.0 of the point", {108.2f, 0, 100.5f}, 3, FSTR_WALK | FSTR_PATH, {140, 0, 100.5f}, 1,
         FSTR_WALK | FSTR_PATH},
        {"the next point no farther", {112.5f, 0, 100.5f}, 3, FSTR_WALK | FSTR_PATH, {140, 0, 100.5f}, 1,
         FSTR_WALK | FSTR_PATH},
        {"neither", {106.0f, 0, 100.5f}, 3, FSTR_WALK | FSTR_PATH, {140, 0, 100.5f}, 0, FSTR_WALK | FSTR_PATH},
        {"the last point passed, the goal far: straight on", {109.0f, 0, 100.5f}, 1, FSTR_WALK | FSTR_PATH,
         {140, 0, 100.5f}, 1, FSTR_WALK},
        {"the last escape point passed, the goal near, a walk besides: straight on", {109.5f, 0, 100.5f}, 1,
         FSTR_WALK | FSTR_ESCAPE, {110.2f, 0, 100.5f}, 1, FSTR_WALK},
        {"the last point passed, the goal near, nothing besides: arrived", {109.5f, 0, 100.5f}, 1, FSTR_PATH,
         {110.2f, 0, 100.5f}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(kWalker, c.at);
        u->speedLand = 0;  // it stands where the case puts it
        u->fstr = c.fstr;
        u->vMoveDest = c.goal;
        u->nPathPoints = c.points;
        u->iPathPoint = 0;
        for (int i = 0; i < 3; ++i)
            u->vPathPoints[i] = {110.0f + 5 * i, 0, 100.5f};
        u->u2Flags = 0;
        u->Update();
        EXPECT_EQ(u->iPathPoint, c.index);
        EXPECT_EQ(u->fstr, c.fstrAfter);
        EXPECT_EQ(u->u2Flags & U2_FOLLOWED_PATH, c.index > 0 || c.fstrAfter == 0 ? U2_FOLLOWED_PATH : 0u);
        u->Release(0);
    }
}

TEST_F(Steering, GatherNeighboursKeepsWhatLiesInTheConeWithinTheRange) {
    w.ground.Finish();
    struct Case {
        const char* what;
        LONG self;
        D3DVECTOR other;  // from (200, 0, 200)
        bool building, submergedOther;
        bool kept;
        float gap;
        D3DVECTOR dir;
    } cases[] = {
        {"a unit ahead", kWalker, {0, 0, 5}, false, false, true, 3.0f, {0, 0, 1}},
        {"a unit at 90 degrees", kWalker, {5, 0, 0}, false, false, true, 3.0f, {1, 0, 0}},
        {"a unit at 150 degrees", kWalker, {2.5f, 0, -4.330127f}, false, false, false, 0, {}},
        {"a unit beyond the range", kWalker, {0, 0, 13}, false, false, false, 0, {}},
        {"a building, for a walker", kWalker, {0, 0, 5}, true, false, false, 0, {}},
        {"a building, for a flyer: its larger planar part doubled", kFlyer, {1, 0, 4}, true, false, true, 0, {}},
        {"a submerged unit, for a walker", kWalker, {0, 0, 5}, false, true, false, 0, {}},
        {"a submerged unit, for a submerged one", kDiver, {0, 0, 5}, false, true, true, 3.0f, {0, 0, 1}},
        {"touching", kWalker, {0, 0, 1}, false, false, true, 0.001f, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(c.self, {200, 0, 200}, {0, 0, 1});
        u->SetPosition({200, 0, 200}, 1);  // a flyer too stands at 0 for the test
        QGameObj* o = c.building ? static_cast<QGameObj*>(w.Building(kHall, {200 + c.other.x, 0, 200 + c.other.z}, 1))
                                 : Unit(c.submergedOther ? kDiver : kWalker, {200 + c.other.x, 0, 200 + c.other.z});
        if (c.building) o->SetPosition({200 + c.other.x, -0.25f, 200 + c.other.z}, 1);
        QGameObj* objs[32];
        float gaps[32], dists[32];
        D3DVECTOR dirs[32];
        LONG n = -1;
        u->GatherNeighbours(u, 2.0944f, 10.0f, objs, &n, gaps, dirs, 32, dists);
        ASSERT_EQ(n, c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(objs[0], o);
            if (c.building) {
                // d = (1, 0, 4): z is the larger, doubled to (1, 0, 8) and normalised.
                EXPECT_NEAR(dirs[0].x, 1.0f / std::sqrt(65.0f), 1e-6f);
                EXPECT_NEAR(dirs[0].z, 8.0f / std::sqrt(65.0f), 1e-6f);
                EXPECT_NEAR(dists[0], std::sqrt(17.0f), 1e-5f);  // the distance before the doubling
            } else {
                EXPECT_NEAR(gaps[0], c.gap, 1e-5f);
                EXPECT_NEAR(dirs[0].x, c.dir.x, 1e-6f);
                EXPECT_NEAR(dirs[0].z, c.dir.z, 1e-6f);
            }
        }
        u->Release(0);
        if (auto* b = dynamic_cast<QBuilding*>(o)) b->Release(0);
        else o->Release(0);
    }
}

TEST_F(Steering, OnARampOnlyAUnitThatKeepsTheSlopeTiltsAndARiverBottomIsLiquid) {
    w.ground.Paint(100, 100, std::vector<std::string>(10, "          "));  // no ground: the ramp's
    w.ground.Paint(200, 100, std::vector<std::string>(10, "~~~~~~~~~~"));
    w.ground.Finish(PaintedGround::Ground::FromPainting);
    ASSERT_GE(AddRamp(w.ground.terrain, 100, 100, 110, 110, 0.5f), 0);
    for (int z = 100; z < 110; ++z)
        for (int x = 100; x < 110; ++x) {
            w.ground.PaintCell(x, z, '.');
            w.ground.PaintCell(x + 100, z, '.');  // land in the cells over the river bottom
        }
    struct Case {
        const char* what;
        DWORD uFlags;
        bool tilted;
    } cases[] = {{"keeps the slope", UF_KEEP_SLOPE, true}, {"stays upright", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(kWalker, {104.5f, 2.25f, 104.5f}, {0, 0, 1});
        u->uFlags |= c.uFlags;
        u->fstr = FSTR_WALK | FSTR_PATH;  // along a path: no search on the painted cells
        u->nPathPoints = 1;
        u->vPathPoints[0] = {104.5f, 2.25f, 108.5f};
        u->vMoveDest = u->vPathPoints[0];
        u->Update();
        // The ramp's up-normal: (-0.5, 1, 0) normalised.
        if (c.tilted) {
            EXPECT_NEAR(u->vU.x, -0.5f / std::sqrt(1.25f), 1e-5f);
            EXPECT_NEAR(u->vU.y, 1.0f / std::sqrt(1.25f), 1e-5f);
        } else {
            EXPECT_EQ(u->vU.x, 0.0f);
            EXPECT_EQ(u->vU.y, 1.0f);
            EXPECT_EQ(u->vF.y, 0.0f);
        }
        EXPECT_GT(u->vPos.z, 104.5f);
        u->Release(0);
    }
    // A walker moving onto a river bottom from a cell without the ground contour is in liquid; a
    // flyer over it never is.
    for (LONG type : {kWalker, kFlyer}) {
        QUnit* u = Unit(type, {204.5f, 0, 104.5f}, {0, 0, 1});
        u->fstr = FSTR_WALK | FSTR_PATH;
        u->nPathPoints = 1;
        u->vPathPoints[0] = {204.5f, 0, 108.5f};
        u->vMoveDest = u->vPathPoints[0];
        u->Update();
        EXPECT_GT(u->vPos.z, 104.5f) << type;
        EXPECT_EQ(u->oFlags & OF_IN_LIQUID, type == kWalker ? OF_IN_LIQUID : 0u) << type;
        u->Release(0);
    }
}

// A unit whose forward axis keeps its climb or its dive still has axes of unit length at right
// angles to each other: the up axis is normalised after the cross products.
TEST_F(Steering, AUnitThatClimbsOrDivesKeepsSquareAxesOfUnitLength) {
    w.ground.Paint(100, 100, {"....~~~~~~~~~~~~~~~~...."});
    w.ground.Finish(PaintedGround::Ground::FromPainting);
    struct Case {
        const char* what;
        LONG type;
        D3DVECTOR from, to;
        DWORD oFlags;
    } cases[] = {
        {"a flyer climbing to its travel height", kFlyer, {95.5f, 1, 100.5f}, {130.5f, 0, 100.5f}, 0},
        {"a submerged unit diving", kDiver, {105.5f, -1.6f, 100.5f}, {110.5f, -3.4f, 100.5f}, OF_IN_LIQUID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* u = Unit(c.type, c.from);
        u->oFlags |= c.oFlags;
        u->SetMoveDest(c.to);
        ASSERT_EQ(u->fstr, FSTR_WALK);
        u->Update();
        ASSERT_NE(u->vPos.x, c.from.x);  // it moved
        EXPECT_GT(std::fabs(u->vF.y), 0.01f);  // and faces up or down
        for (const D3DVECTOR* axis : {&u->vR, &u->vU, &u->vF})
            EXPECT_NEAR(std::sqrt(VecLengthSq(axis)), 1.0f, 1e-5f);
        EXPECT_NEAR(VecDot(&u->vU, &u->vF), 0.0f, 1e-5f);
        EXPECT_NEAR(VecDot(&u->vR, &u->vF), 0.0f, 1e-5f);
        EXPECT_NEAR(VecDot(&u->vR, &u->vU), 0.0f, 1e-5f);
        u->Release(0);
    }
}
