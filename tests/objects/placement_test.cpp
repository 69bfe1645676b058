// Placement of game objects: position and axes kept in step with the world matrix and the
// centre, the terrain under them, turns, contact and the chain of projectiles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/testkit/testkit.h"
#include "objects/vec_math.h"
#include "tests/objects/game_obj_world.h"
#include "units/projectile.h"
#include "units/unit.h"

using host::testkit::Harness;

namespace {

D3DVECTOR Row(const D3DMATRIX& m, int i) {
    const float* r = &m._11 + 4 * i;
    return {r[0], r[1], r[2]};
}

void ExpectNear(const D3DVECTOR& a, const D3DVECTOR& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The placement invariants: translation = vPos, vCentre = translation + up row x centre height,
// and for a unit forward the rows right, up, forward orthonormal with row 2 = vF.
void ExpectPlacement(const QGameObj& o) {
    EXPECT_EQ(o.bMatrixDirty, 1u);
    D3DVECTOR t = Row(o.mWorld, 3), up = Row(o.mWorld, 1);
    EXPECT_EQ(t.x, o.vPos.x);
    EXPECT_EQ(t.y, o.vPos.y);
    EXPECT_EQ(t.z, o.vPos.z);
    EXPECT_EQ(o.mWorld._44, 1.0f);
    const float h = o.def->centreHeight;
    ExpectNear(o.vCentre, {t.x + up.x * h, t.y + up.y * h, t.z + up.z * h});
    D3DVECTOR r = Row(o.mWorld, 0), f = Row(o.mWorld, 2), cross;
    ExpectNear(f, o.vF);
    VecCross(&cross, &up, &f);
    ExpectNear(r, cross);
    EXPECT_NEAR(VecDot(&r, &up), 0.0f, 1e-5f);
    EXPECT_NEAR(VecDot(&up, &f), 0.0f, 1e-5f);
    EXPECT_NEAR(VecLengthSq(&r), 1.0f, 1e-5f);
    EXPECT_NEAR(VecLengthSq(&up), 1.0f, 1e-5f);
    EXPECT_NEAR(VecLengthSq(&f), 1.0f, 1e-5f);
}

}  // namespace

TEST(Placement, ABuildingStandsAQuarterAboveWhereItIsPut) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QGameObj* b = w.Building(kWalkerBuildingId, 10, 10);
    b->SetPosition({10, 10, 12}, 1);
    EXPECT_EQ(b->vPos.y, 10.25f);
    EXPECT_EQ(b->mWorld._42, 10.25f);
    EXPECT_EQ(b->vCentre.y, 11.25f);
    ExpectPlacement(*b);
}

TEST(Placement, EveryMoveAndTurnKeepsTheMatrixInStep) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10);
    QUnit* other = w.Unit(kWalkerId, 14, 13);
    const float quarter = 1.5707964f;
    struct Case {
        const char* what;
        std::function<void()> op;
    } cases[] = {
        {"SetPosition",
         [&] {
             u->SetPosition({12, 1, 9}, 1);
         }},
        {"SetBasis",
         [&] {
             u->SetBasis({0.6f, 0, 0.8f}, {0, 1, 0});
         }},
        {"Yaw", [&] { u->Yaw(0.7f); }},
        {"Pitch", [&] { u->Pitch(0.3f); }},
        {"Roll", [&] { u->Roll(-0.4f); }},
        {"Yaw a quarter", [&] { u->Yaw(quarter); }},
        {"MoveForward", [&] { u->MoveForward(2.5f, 0); }},
        {"FaceObject", [&] { u->FaceObject(other); }},
        {"LevelForward", [&] { u->LevelForward(); }},
        {"FaceObject in flight",
         [&] {
             u->oFlags |= OF_FLYING;
             u->FaceObject(other);
         }},
        {"MoveForward onto the ground", [&] { u->MoveForward(0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u->bMatrixDirty = 0;
        c.op();
        ExpectPlacement(*u);
    }
    // Yaw turns vF about vU; the basis of a level unit facing +z turned a quarter faces -x.
    u->SetBasis({0, 0, 1}, {0, 1, 0});
    u->Yaw(quarter);
    ExpectNear(u->vF, {-1, 0, 0});
    ExpectNear(u->vR, {0, 0, 1});
}

TEST(Placement, SetPositionMovesTheFootprintOnlyWhenAsked) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10);
    auto at = [](float x, float z) {
        QGameObj* found[4];
        LONG n = 0;
        g_procMan.CollectInArea({x, 0, z}, 1, 4, found, &n, COLLECT_UNITS);
        return n;
    };
    ASSERT_EQ(at(10, 10), 1);
    u->SetPosition({40, 0, 40}, 0);
    EXPECT_EQ(at(10, 10), 1);
    EXPECT_EQ(at(40, 40), 0);
    u->SetPosition({44, 0, 44}, 1);  // the old footprint goes first
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(at(44, 44), 1);
}

TEST(Placement, DropToTerrainStandsOnTheGroundOrTheWater) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    auto* flyerType = GameObjWorld::Def<QUnitType>(kFlyerId);
    // Each unit starts at height 7 marked as in liquid, its occupancy bit clear.
    struct Case {
        const char* what;
        LONG defId;
        float x, z;
        DWORD setFlags, clearFlags;
        DWORD typeFlags;  // the unit type's flags
        float y;
        bool inLiquid;
        bool matrixMoved;
        bool marked;
    } cases[] = {
        {"a unit on the ground", kWalkerId, 10, 10, 0, 0, 0, 0, false, true, true},
        {"a unit in the water", kWalkerId, 24, 24, 0, 0, 0, kWaterHeight, true, true, true},
        {"a flyer over the ground", kFlyerId, 10, 10, 0, 0, 0, 3, false, true, true},
        {"a flyer over the water", kFlyerId, 24, 24, 0, 0, 0, kWaterHeight + 3, false, true, true},
        {"a submerged unit", kFlyerId, 10, 10, 0, OF_FLYING, UF_SUBMERGED, -3, false, true, true},
        {"a swimmer in the water", kWalkerId, 24, 24, OF_SWIMMER, 0, 0, kWaterHeight, false, false, true},
        {"a swimmer on the ground", kWalkerId, 10, 10, OF_SWIMMER, 0, 0, 0, false, true, true},
        {"beyond the terrain: nothing changes", kWalkerId, 100, 10, 0, 0, 0, 7, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flyerType->uFlagsTemplate = c.typeFlags;
        QUnit* u = w.Unit(c.defId, c.x, c.z);
        u->oFlags = (u->oFlags | c.setFlags | OF_IN_LIQUID) & ~c.clearFlags;
        u->SetPosition({c.x, 7, c.z}, 1);
        u->instFlags = 0;
        const D3DMATRIX before = u->mWorld;
        EXPECT_EQ(u->DropToTerrain(1), 0.0f);
        EXPECT_EQ(u->vPos.y, c.y);
        EXPECT_EQ((u->oFlags & OF_IN_LIQUID) != 0, c.inLiquid);
        EXPECT_EQ(u->mWorld._42 != before._42, c.matrixMoved);
        if (c.matrixMoved) ExpectPlacement(*u);
        EXPECT_EQ((u->instFlags & OBJ_OCCUPANCY_MARKED) != 0, c.marked);
        u->Release(0);
    }
}

TEST(Placement, ObjectsTouchOnTheirSpheresOrOnTheTurnedBox) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    // Two units touch as soon as their spheres do.
    QUnit* a = w.Unit(kWalkerId, 10, 10);
    QUnit* b = w.Unit(kWalkerId, 11.9f, 10);
    EXPECT_EQ(ObjectsCollide(a, b, 0), 1);
    b->SetPosition({12.1f, 0, 10}, 0);
    EXPECT_EQ(ObjectsCollide(a, b, 0), 0);
    EXPECT_EQ(ObjectsCollide(a, b, 0.2f), 1);

    // A 4 x 1 x 1 box turned 45 degrees: its long axis runs along the diagonal (1, 0, 1).
    QGameObj* box = w.Building(kLongBoxId, 30, 30);
    box->Yaw(0.78539819f);
    SpawnInfo s;
    s.defId = kRoundId;
    QProjectile* p = g_procMan.CreateProjectile(s);
    const float d = 1.8f * 0.70710677f;
    const float y = box->vCentre.y;
    struct Case {
        const char* what;
        float x, z;
        int hit;
    } cases[] = {
        {"on the long diagonal, inside", 30 + d, 30 + d, 1},
        {"on the long diagonal, the other end", 30 - d, 30 - d, 1},
        {"across the box, as far out", 30 - d, 30 + d, 0},
        {"beyond the end", 30 + 2.2f * 0.70710677f, 30 + 2.2f * 0.70710677f, 0},
        {"outside the spheres", 34, 34, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->SetPosition({c.x, y, c.z}, 0);
        EXPECT_EQ(ObjectsCollide(p, box, 0), c.hit);
    }
    // A unit tests the point at its radius from its position toward the box's centre: 2.5 out
    // on the diagonal and level with the box it reaches the box, 3 out it does not.
    QUnit* near = w.Unit(kWalkerId, 30 + 2.5f * 0.70710677f, 30 + 2.5f * 0.70710677f);
    near->SetPosition({near->vPos.x, y, near->vPos.z}, 0);
    EXPECT_EQ(ObjectsCollide(near, box, 0), 1);
    near->SetPosition({30 + 3.2f * 0.70710677f, y, 30 + 3.2f * 0.70710677f}, 0);
    EXPECT_EQ(ObjectsCollide(near, box, 0), 0);
}

TEST(Placement, TheChainStopsAtItsDepthAndAtFifteenHits) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* from = w.Unit(kWalkerId, 5, 30);
    std::vector<QUnit*> line;
    for (int i = 1; i <= 20; ++i)
        line.push_back(w.Unit(kWalkerId, 5.0f + 5.0f * i, 30));
    g_chainHitCount = 0;
    g_chainDepthLimit = 0;
    SpawnChainProjectile(from, 0, kRoundId);
    EXPECT_EQ(g_procMan.projectiles.count, 0);
    EXPECT_EQ(g_chainHitCount, 0);

    g_chainDepthLimit = 100;
    host::ClearTrace();
    SpawnChainProjectile(from, 0, kRoundId);
    EXPECT_EQ(g_procMan.projectiles.count, 15);
    ASSERT_EQ(g_chainHitCount, 15);
    // Each time the nearest that was not hit: the caster is not on the list, so the second jump
    // comes back to it (its distance ties with the next unit's and units come in pool order).
    std::vector<QGameObj*> expected = {line[0], from};
    for (int i = 1; i < 14; ++i)
        expected.push_back(line[i]);
    EXPECT_EQ(std::vector<QGameObj*>(g_chainHits, g_chainHits + 15), expected);
    EXPECT_EQ(TraceOf({"LaunchAt"}).size(), 15u);
    const QGameObj& first = g_procMan.projectiles.objects[g_procMan.projectiles.active[0]];
    EXPECT_EQ(first.attacker, from);
    EXPECT_EQ(first.vPos.x, from->vCentre.x);
}

TEST(Placement, TheChainTakesTheNearestCandidateUnitsFirst) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* from = w.Unit(kWalkerId, 30, 30);
    QGameObj* hall = w.Building(kWalkerBuildingId, 40, 30);  // 10 away (centre 0.25 higher)
    QUnit* unit = w.Unit(kWalkerId, 30, 40);                 // 10 away
    g_chainHitCount = 0;
    EXPECT_EQ(FindChainTarget(from), unit);
    unit->oFlags |= OF_INACTIVE;
    EXPECT_EQ(FindChainTarget(from), hall);
    unit->oFlags &= ~OF_INACTIVE;
    unit->hitpoints = -1;
    EXPECT_EQ(FindChainTarget(from), hall);
    hall->SetPosition({30, 0, 71}, 0);  // 41 away
    EXPECT_EQ(FindChainTarget(from), nullptr);
}

TEST(Placement, TheShadeIsTheAverageOfTheTrianglesVertexColours) {
    Harness h;
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = w.Unit(kWalkerId, 10, 10);
    EXPECT_EQ(u->shade, 0xFF000000u);
    SetShadeFromTerrain({0, 0}, u);
    EXPECT_EQ(u->shade, 0xFF306090u);
    TerrainVertex* v = w.terrain.baseVerts[0].verts;  // triangle 0 is vertices 0, 1, 2
    v[0].diffuse = 0x00FF0001;
    v[1].diffuse = 0x80000002;
    v[2].diffuse = 0x00010004;
    SetShadeFromTerrain({0, 0}, u);
    EXPECT_EQ(u->shade, 0xFF550002u);  // 256 / 3, 0, 7 / 3
    SetShadeFromTerrain({0, 7}, u);    // no such triangle: unchanged
    SetShadeFromTerrain({9, 0}, u);    // no such mesh
    EXPECT_EQ(u->shade, 0xFF550002u);
}
