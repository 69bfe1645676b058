// The terrain's height under a point, and the mirror images of DA effects on water.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/mesh.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "tests/world/da_world.h"
#include "tests/world/flat_ground.h"
#include "world/da.h"
#include "world/da_obj.h"
#include "world/terrain.h"

using host::testkit::Harness;

namespace {

// A flat square; the test stops when it cannot be made.
void AddSquare(QTerrain& t, DWORD flags, float x0, float z0, float x1, float z1, float y) {
    ASSERT_GE(AddFlatSquare(t, flags, x0, z0, x1, z1, y), 0);
}

// Ground at 0 from (0, 0) to (40, 40), water at 2 over (10, 10) to (14, 14), a bridge at 5 over
// (20, 20) to (24, 24), sky at 50 over (30, 30) to (34, 34).
struct Ground {
    Ground() {
        AddSquare(t, 0, 0, 0, 40, 40, 0.0f);
        AddSquare(t, MESH_WATER, 10, 10, 14, 14, 2.0f);
        AddSquare(t, 0, 20, 20, 24, 24, 5.0f);
        AddSquare(t, MESH_SKY, 30, 30, 34, 34, 50.0f);
        g_pTerrain = &t;
    }
    ~Ground() { g_pTerrain = nullptr; }
    QTerrain t;
};

}  // namespace

TEST(TerrainHeight, TheTopmostSurfaceBelowTheSkyAnswers) {
    Harness h;
    Ground g;
    struct Case {
        float x, z;
        int mode;
        int found;
        float height;
        int mesh;
        int skippedMesh;  // -1: nothing passed over
    } cases[] = {
        {5.5f, 5.5f, 0, 1, 0.0f, 0, -1},   {12.5f, 11.5f, 0, 1, 2.0f, 1, -1},  // water counts in mode 0
        {12.5f, 11.5f, 1, 1, 0.0f, 0, 1},   // mode 1: the ground under the water
        {21.0f, 23.0f, 0, 1, 5.0f, 2, -1},  // the bridge over the ground
        {31.0f, 31.0f, 0, 1, 0.0f, 0, 3},   // the sky is passed over
        {512.0f, 5.0f, 0, 0, 0, 0, -1},    {-2.5f, 5.0f, 0, 0, 0, 0, -1},
        {45.0f, 45.0f, 0, 0, 0, 0, -1},  // an empty cell
    };
    // The lists as built node by node, then packed into one block: the same answers.
    for (const bool packed : {false, true})
        for (const Case& c : cases) {
            if (packed) g.t.PackMapDef();
            float height = -99;
            MapDefEntry hit{99, 99}, skipped{99, 99};
            SCOPED_TRACE(testing::Message()
                         << c.x << " " << c.z << " mode " << c.mode << (packed ? " packed" : ""));
            EXPECT_EQ(g.t.GetHeight({c.x, 0, c.z}, &height, &hit, c.mode, &skipped), c.found);
            if (!c.found) {
                EXPECT_EQ(height, -99.0f);
                continue;
            }
            EXPECT_EQ(height, c.height);
            EXPECT_EQ(hit.mesh, c.mesh);
            EXPECT_EQ(skipped.mesh, c.skippedMesh < 0 ? 99 : c.skippedMesh);
        }
    // The segment test: meeting at the end of the first segment is no crossing.
    EXPECT_EQ(SegmentsCross2D({0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {1, 0, 1}), 0);
    EXPECT_EQ(SegmentsCross2D({0, 0, 0}, {2, 0, 0}, {1, 0, -1}, {1, 0, 1}), 1);
    EXPECT_EQ(g.t.AddMapDefEntry(512, 0, 0, 0), 0);
}

TEST(TerrainHeight, PackingKeepsEveryListInItsOrderAndLaterEntriesJoinIt) {
    Harness h;
    Ground g;
    using Lists = std::vector<std::vector<std::pair<int, int>>>;
    const auto lists = [&g] {
        Lists out;
        for (const MapDefNode* head : g.t.mapDef) {
            out.emplace_back();
            for (const MapDefNode* n = head; n; n = n->next)
                out.back().emplace_back(n->entry.mesh, n->entry.tri);
        }
        return out;
    };
    Lists before = lists();
    g.t.PackMapDef();
    EXPECT_EQ(lists(), before);
    // The nodes of a list lie side by side.
    const MapDefNode* cell = g.t.mapDef[6 * kMapDefCells + 6];  // ground and water
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->next, nullptr);
    EXPECT_EQ(cell->next, cell + 1);
    // An entry added afterwards goes at the end of its list; the release frees both kinds.
    ASSERT_EQ(g.t.AddMapDefEntry(12, 12, 2, 0), 1);
    before[6 * kMapDefCells + 6].emplace_back(2, 0);
    EXPECT_EQ(lists(), before);
    g.t.FreeMapDef();
    EXPECT_EQ(g.t.mapDef[6 * kMapDefCells + 6], nullptr);
}

TEST(DAMirror, OverWaterTheSquareIsDrawnAgainMirroredInGrey) {
    DAWorld w;
    Ground g;
    g_billboardMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g_frameTime = 0;
    QDA da;
    da.flags = DA_WATER_MIRROR;
    da.frameCount = 1;
    da.frames = new QDAFrame[1];
    BuildDASquare(&da.frames[0], 1.0f);
    QDAObj o;
    o.InitFromType(&da);
    struct Case {
        D3DVECTOR at;
        int draws;
        float mirroredY;
    } cases[] = {
        {{12, 5, 12}, 2, -1.0f},  // 2 - |5 - 2|
        {{12, 1, 12}, 2, 1.0f},   // below the surface: 2 - |1 - 2|
        {{5, 5, 5}, 1, 0},        // over ground
        {{21, 5, 21}, 1, 0},      // over the bridge
        {{100, 5, 100}, 1, 0},    // no ground at all
    };
    for (const Case& c : cases) {
        o.PlaceAt(c.at);
        DADraw d[2];
        ASSERT_EQ(o.BuildDraws(d), c.draws) << c.at.x;
        EXPECT_EQ(d[0].world._42, c.at.y);
        if (c.draws < 2) continue;
        EXPECT_EQ(d[1].world._42, c.mirroredY);
        EXPECT_EQ(d[1].world._41, c.at.x);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d[1].vertices[i].color, kDAMirrorColour);
            EXPECT_EQ(d[1].vertices[i].x, d[0].vertices[i].x);
            EXPECT_EQ(d[0].vertices[i].color, 0xFFFFFFFFu);
        }
    }
    da.flags = 0;  // not mirrored on water: one draw
    o.PlaceAt({12, 5, 12});
    DADraw d[2];
    EXPECT_EQ(o.BuildDraws(d), 1);

    // What reaches the device: two fans, the second under the water.
    da.flags = DA_WATER_MIRROR;
    D3DRecorder rec;
    w.device.dev->BeginScene();
    o.Draw();
    w.device.dev->EndScene();
    EXPECT_EQ(rec.Count(D3DCall::SetTransform), 2);
    ASSERT_EQ(rec.Draws().size(), 2u);
    EXPECT_EQ(rec.Draws()[1].type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(rec.Draws()[1].vertexCount, 4u);
}

TEST(TerrainHeight, EdgesOfTheGridTiesAndTheFarthestHeights) {
    Harness h;
    QTerrain t;
    g_pTerrain = &t;
    AddSquare(t, 0, 508, 0, 512, 4, 3.0f);  // 0: at the far edge of x
    AddSquare(t, 0, 0, 10, 2, 12, 1.0f);    // 1: moved to x -2..0 below
    QMesh* moved = t.meshes[1];
    for (DWORD i = 0; i < moved->nVerts; ++i)
        moved->pVerts[i].x -= 2.0f;
    ASSERT_EQ(moved->ComputeFaceCentres(), 1);
    AddSquare(t, 0, 0, 20, 2, 22, 1.0f);                     // 2: x 0..2
    AddSquare(t, MESH_SKY, 100, 100, 102, 102, 50.0f);       // 3
    AddSquare(t, MESH_FOGLAYER, 100, 100, 102, 102, 40.0f);  // 4
    AddSquare(t, 0, 200, 200, 202, 202, 6.0f);               // 5 and 6: equal heights
    AddSquare(t, 0, 200, 200, 202, 202, 6.0f);
    AddSquare(t, 0, 300, 300, 302, 302, -9000.0f);  // 7: 10,000 below 1000
    AddSquare(t, 0, 310, 310, 312, 312, -8999.0f);  // 8
    struct Case {
        float x, z;
        int found;
        float height;
        int mesh;
        int skippedMesh, skippedTri;  // -1: nothing passed over
    } cases[] = {
        {511.9f, 1.0f, 1, 3.0f, 0, -1, -1},  // cell 255
        {512.0f, 1.0f, 0, 0, 0, -1, -1},
        {-1.5f, 11.0f, 1, 1.0f, 1, -1, -1},    // cell 0, and the moved square holds the point
        {-1.5f, 21.0f, 0, 0, 0, -1, -1},       // cell 0, but no triangle holds it
        {101.0f, 101.0f, 0, 0, 0, 4, 1},       // sky and fog only: the last of them passed over
        {201.0f, 201.5f, 1, 6.0f, 5, -1, -1},  // the first of two equal heights
        {301.0f, 301.0f, 0, 0, 0, -1, -1},
        {311.0f, 311.0f, 1, -8999.0f, 8, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z);
        float height = -99;
        MapDefEntry hit{99, 99}, skipped{99, 99};
        EXPECT_EQ(t.GetHeight({c.x, 0, c.z}, &height, &hit, 0, &skipped), c.found);
        EXPECT_EQ(skipped.mesh, c.skippedMesh < 0 ? 99 : c.skippedMesh);
        EXPECT_EQ(skipped.tri, c.skippedTri < 0 ? 99 : c.skippedTri);
        if (!c.found) {
            EXPECT_EQ(height, -99.0f);  // the outputs stay as they were
            EXPECT_EQ(hit.mesh, 99);
            EXPECT_EQ(hit.tri, 99);
            continue;
        }
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(hit.mesh, c.mesh);
    }
    g_pTerrain = nullptr;
}
