// The drawing helpers' vertices as the device's call recorder keeps them: colours, texture
// coordinates, the order of the corners, the circles' points, and the ground circle's heights.
#include <gtest/gtest.h>

#include <cmath>

#include "host/d3d_recorder.h"
#include "objects/frame.h"
#include "objects/vec_math.h"
#include "shell/startup.h"
#include "tests/host/d3d_canvas.h"
#include "tests/world/flat_ground.h"
#include "world/draw3d.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

using host::D3DCall;
using host::D3DRecorder;

namespace {

// Makes an 8 x 8 software device the game's device and keeps a scene open for its lifetime. Tests
// declare it before their recorder, so the set-up is over when recording starts. No test here
// reads pixels, so neither the size nor the transforms matter.
struct Canvas {
    Canvas() : d(8, 8) {
        g_pD3DDevice = d.dev;
        EXPECT_EQ(d.dev->BeginScene(), D3D_OK);
    }
    ~Canvas() {
        d.dev->EndScene();
        g_pD3DDevice = nullptr;
    }
    d3dtest::Device d;
};


}  // namespace

TEST(Draw3DVertices, ALineKeepsTheCallersCoordinatesAndSetsTheWorldFirst) {
    Canvas c;
    D3DRecorder rec;
    const D3DLVERTEX a = {1, 2, 3, 0, 0x12345678, 0, 0.25f, 0.5f}, b = {4, 5, 6, 0, 0, 0, 0.75f, 1};
    D3DMATRIX world = d3dtest::Identity();
    world._41 = 3;
    DrawLine3D(10, 20, 30, &a, &b, &world);
    ASSERT_EQ(rec.Draws().size(), 1u);
    const auto& d = rec.Draws()[0];
    // 10, 20, 30 are 0A, 14, 1E in hex, with full alpha on top. The callers' colours, 0x12345678
    // and 0, must both be gone, while position and texture coordinates pass through.
    EXPECT_EQ(d.Vertex<D3DLVERTEX>(0).color, 0xFF0A141Eu);
    EXPECT_EQ(d.Vertex<D3DLVERTEX>(1).color, 0xFF0A141Eu);
    EXPECT_EQ(d.Vertex<D3DLVERTEX>(0).tu, 0.25f);
    EXPECT_EQ(d.Vertex<D3DLVERTEX>(1).tv, 1.0f);
    EXPECT_EQ(d.Vertex<D3DLVERTEX>(1).z, 6.0f);
    // The transform comes first, with the matrix given.
    ASSERT_EQ(rec.Calls()[0].call, D3DCall::SetTransform);
    // The 3 set in _41 marks the matrix as the caller's and not a plain identity.
    EXPECT_EQ(rec.Calls()[0].matrix._41, 3.0f);
    EXPECT_EQ(rec.Calls()[1].call, D3DCall::Draw);
}

TEST(Draw3DVertices, AQuadIsItsCornersInOrderInOneColour) {
    Canvas c;
    D3DRecorder rec;
    const D3DVECTOR p[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    DrawQuad3DCorners(1, 2, 3, 4, &p[0], &p[1], &p[2], &p[3], nullptr);
    ASSERT_EQ(rec.Draws().size(), 1u);
    const auto& d = rec.Draws()[0];
    EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
    for (int i = 0; i < 4; ++i) {
        const D3DLVERTEX v = d.Vertex<D3DLVERTEX>(i);
        EXPECT_EQ(v.x, p[i].x);
        EXPECT_EQ(v.y, p[i].y);
        // The fourth argument is the alpha and lands in the top byte: (1, 2, 3, 4) becomes 04 01
        // 02 03. A strip joins corners 0, 1, 2 and 1, 2, 3, so a changed order would fold the
        // quad.
        EXPECT_EQ(v.color, 0x04010203u);
        EXPECT_EQ(v.tu, 0.0f);
        EXPECT_EQ(v.tv, 0.0f);
    }
}

TEST(Draw3DVertices, TheCameraCircleStartsAtItsUpAxisAndTurnsAboutItsForwardAxis) {
    Canvas c;
    g_cam.Init();
    // Axes unlike those Init gives, so a circle built on fixed axes would fail.
    g_cam.vUp = {0, 0, 1};
    g_cam.vDir = {1, 0, 0};
    D3DRecorder rec;
    const D3DVECTOR centre = {5, 6, 7};
    DrawRotatedCircle(9, 9, 9, &centre, 2, 90, nullptr);
    ASSERT_EQ(rec.Draws().size(), 4u);
    const D3DLVERTEX first = rec.Draws()[0].Vertex<D3DLVERTEX>(0);
    EXPECT_EQ(first.x, 5.0f);
    EXPECT_EQ(first.y, 6.0f);
    EXPECT_EQ(first.z, 9.0f);  // the centre plus 2 along up
    D3DVECTOR turned = {0, 0, 2};
    const D3DVECTOR axis = {1, 0, 0};
    // The expected point comes from the same rotation helper with the same angle in radians, so it
    // can be compared exactly, rounding included.
    VecRotateAxis(&turned, &axis, 90 * 0.017453292f);
    const D3DLVERTEX second = rec.Draws()[0].Vertex<D3DLVERTEX>(1);
    EXPECT_EQ(second.x, 5 + turned.x);
    EXPECT_EQ(second.y, 6 + turned.y);
    EXPECT_EQ(second.z, 7 + turned.z);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(rec.Draws()[i].Vertex<D3DLVERTEX>(0).x, 5.0f, 1e-5);  // all in the plane across forward
    // The camera is global, so its usual axes are put back for later tests.
    g_cam.Init();
}

TEST(Draw3DVertices, TheGroundCircleLiesOneAboveTheGroundWhereThereIsGround) {
    Canvas c;
    QTerrain t;
    // Ground at height 2 that ends at x = 12, so the circle around x = 10 with radius 5 lies
    // partly beyond it.
    ASSERT_GE(AddFlatSquare(t, 0, 0, 0, 12, 20, 2.0f), 0);
    g_pTerrain = &t;
    D3DRecorder rec;
    const D3DVECTOR centre = {10, 0, 10};
    DrawTerrainCircle(1, 2, 3, &centre, 5, 90, nullptr);
    ASSERT_EQ(rec.Draws().size(), 4u);
    int lifted = 0, kept = 0;
    for (size_t i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) {
            const D3DLVERTEX v = rec.Draws()[i].Vertex<D3DLVERTEX>(k);
            EXPECT_EQ(v.color, 0xFF010203u);
            // Neighbouring lines share their points, which makes eight vertices. Those near x = 5
            // and x = 10 lie over ground and get 2 + 1 = 3; the start and the closing point near x
            // = 15 do not.
            if (v.x < 12.0f) {
                EXPECT_EQ(v.y, 3.0f) << v.x << ", " << v.z;
                ++lifted;
            } else {
                EXPECT_EQ(v.y, 0.0f);  // over no ground: the centre's height
                ++kept;
            }
        }
    EXPECT_GT(lifted, 0);
    EXPECT_GT(kept, 0);
    const D3DLVERTEX start = rec.Draws()[0].Vertex<D3DLVERTEX>(0);
    EXPECT_EQ(start.x, 15.0f);
    EXPECT_EQ(start.z, 10.0f);
    rec.Clear();
    // A step of 0 would never reach 360 degrees, so it must draw nothing instead of looping
    // forever.
    DrawTerrainCircle(1, 2, 3, &centre, 5, 0, nullptr);
    EXPECT_TRUE(rec.Draws().empty());
    // The terrain is a local of this test, and the global must not outlive it.
    g_pTerrain = nullptr;
}
