// The ground following on the follow terrain (a plateau, a cliff, a bridge over lower ground, no
// ground beyond 96), the orbit, the map's limits and the matrices rebuilt from the camera.
#include "tests/shell/camera_world.h"

#include "world/terrain_view.h"

namespace {

struct Follow : CameraWorld {
    QTerrain* terrain = nullptr;
    void SetUp() override {
        CameraWorld::SetUp();
        terrain = GameWorld::LoadTerrain(fixture::kTerrainFollow);
        ASSERT_NE(terrain, nullptr);
    }
    // The mouse section of a frame with the cursor at the screen centre, run by a view change.
    static void ChangedView(float t = 0.1f) {
        SetCursorPos(320, 240);
        g_frameTime = t;
        g_bViewChanged = 1;
        g_bViewLock = 0;
        g_bKeysRebuiltView = 0;
        UpdateCameraView();
    }
};

}  // namespace

TEST_F(Follow, AMoveIntoACellOffTheGridDoesNotMoveTheCamera) {
    struct Case {
        D3DVECTOR at;
        float dx, dz, d;
    };
    for (const Case& c : {Case{{1, 5, 40}, -1, 0, 4}, Case{{40, 5, 1}, 0, -1, 3}, Case{{510, 5, 40}, 1, 0, 4},
                          Case{{40, 5, 511}, 0, 1, 2}}) {
        Place(c.at, c.dx, c.dz);
        CamMoveFollow(c.d);
        ExpectNear(g_cam.vPosition, c.at, 0);
        EXPECT_EQ(g_bViewChanged, 0u);
    }
    // On the grid the view changes.
    Place({40, 5, 60});
    CamMoveFollow(2);
    EXPECT_EQ(g_bViewChanged, 1u);
    EXPECT_EQ(g_cam.vPosition.z, 62.0f);
}

TEST_F(Follow, TheHitNearestTheCamerasHeightWinsSoACameraUnderTheBridgeStaysUnderIt) {
    struct Case {
        float y, preferred;  // the camera's height and g_camHeight
        float endY;
        bool bridge;  // the deck was hit (the ground is mesh 0, the deck mesh 1)
    };
    for (const Case& c : {Case{2, 2, 2, false}, Case{8, 8, 8, true}, Case{7, 3, fixture::kBridgeHeight + 1.5f, true},
                          Case{2.5f, 50, 30, false}, Case{3.5f, 50, fixture::kBridgeHeight + 30, true}}) {
        Place({24, c.y, 56});
        g_camHeight = c.preferred;
        const MapDefNode* used = CamGroundFollow(terrain->CellList(24, 64), 8, 0);
        ASSERT_NE(used, nullptr);
        EXPECT_FLOAT_EQ(g_cam.vPosition.y, c.endY) << c.y;
        EXPECT_EQ(g_cam.vPosition.z, 64.0f);
        EXPECT_EQ(g_camHeight, c.preferred);
        EXPECT_EQ(used->entry.mesh == 1, c.bridge) << c.y;
    }
}

TEST_F(Follow, OverTheCliffTheHeightKeepsItsPreferenceWithinTheGroundsLimits) {
    struct Case {
        float preferred, endY;
    };
    for (const Case& c : {Case{4, fixture::kCliffHeight + 1.5f}, Case{30, 30}, Case{60, fixture::kCliffHeight + 30}}) {
        Place({40, 4, 60}, 1, 0);
        g_camHeight = c.preferred;
        CamMoveFollow(12);
        EXPECT_EQ(g_cam.vPosition.x, 52.0f);
        EXPECT_FLOAT_EQ(g_cam.vPosition.y, c.endY) << c.preferred;
        EXPECT_EQ(g_camHeight, c.preferred);
    }
    // On the plateau the same.
    Place({8, 4, 24}, 1, 0);
    CamMoveFollow(16);
    EXPECT_FLOAT_EQ(g_cam.vPosition.y, fixture::kPlateauHeight + 1.5f);
}

TEST_F(Follow, ACellWithoutAHitFallsBackToTheRememberedTriangle) {
    Place({92, 25, 60}, 1, 0);
    CamMoveFollow(2);  // onto the cliff top, remembering its triangle
    EXPECT_EQ(g_cam.vPosition.x, 94.0f);
    EXPECT_EQ(CamGroundFollow(terrain->CellList(99, 60), 5, 0), nullptr);
    CamMoveFollow(5);  // beyond the ground's end
    EXPECT_EQ(g_cam.vPosition.x, 99.0f);
    EXPECT_FLOAT_EQ(g_cam.vPosition.y, 25.0f);
    g_camHeight = 5;
    CamMoveFollow(2);
    EXPECT_EQ(g_cam.vPosition.x, 101.0f);
    EXPECT_FLOAT_EQ(g_cam.vPosition.y, fixture::kCliffHeight + 1.5f);  // the remembered plane
}

TEST_F(Follow, TheRememberedTriangleIsForgottenWhenTheTerrainChanges) {
    Place({92, 25, 60}, 1, 0);
    CamMoveFollow(2);
    // Another terrain takes its place (a level load, "SET_TERRAIN"); its ground ends at 64.
    auto* flat = dynamic_cast<QTerrain*>(g_kdf.LoadRecord(fixture::kTerrainFlat, 1, KIND_TERRAIN).object);
    ASSERT_NE(flat, nullptr);
    g_pTerrain = flat;
    Place({94, 25, 60}, 1, 0);
    CamMoveFollow(5);
    EXPECT_EQ(g_cam.vPosition.x, 94.0f);
    // Its own triangles are remembered and used as before.
    Place({60, 5, 30}, 1, 0);
    CamMoveFollow(2);
    CamMoveFollow(6);
    EXPECT_EQ(g_cam.vPosition.x, 68.0f);
    g_pTerrain = terrain;
    CamForgetGround();
    Place({94, 25, 60}, 1, 0);
    CamMoveFollow(5);
    EXPECT_EQ(g_cam.vPosition.x, 94.0f);
}

TEST_F(Follow, TheOrbitKeepsTheCameraAboveTheGroundAndLooksAtThePivot) {
    const D3DVECTOR pivot = {70, 20, 60};  // on the cliff top
    Place({70, 20.5f, 50});
    CamOrbitPivot(pivot, 90);
    // A quarter turn about the vertical by the negated angle: from -z of the pivot to -x of it.
    EXPECT_NEAR(g_cam.vPosition.x, 60.0f, 1e-3f);
    EXPECT_NEAR(g_cam.vPosition.z, 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(g_cam.vPosition.y, 21.5f);  // raised to the ground + 1.5
    D3DVECTOR to = {pivot.x - g_cam.vPosition.x, pivot.y - g_cam.vPosition.y, pivot.z - g_cam.vPosition.z};
    VecNormalize(&to);
    ExpectNear(g_cam.vDir, to, 1e-5f);
    D3DVECTOR up = {g_cam.vDir.x, 1 + g_cam.vDir.y, g_cam.vDir.z};  // forward points down
    VecNormalize(&up);
    ExpectNear(g_cam.vUp, up, 1e-6f);
    D3DVECTOR right;
    VecCross(&right, &g_cam.vUp, &g_cam.vDir);
    ExpectNear(g_cam.vRight, right, 1e-6f);
    EXPECT_EQ(g_bViewChanged, 1u);
    g_bViewChanged = 0;
    CamOrbitPivot(pivot, 0);
    EXPECT_EQ(g_bViewChanged, 0u);
}

TEST_F(Follow, ThePivotIsTheGroundUnderTheScreenCentreOrThirtyTwoUnitsAhead) {
    // Looking down at the flat ground in front.
    GameWorld::PlaceCamera({70, 10, 20}, {0, -1, 1});
    g_terrainView.Update();
    g_bMouseLook = 1;
    Hold('Z');
    Keys(0.0f);
    EXPECT_EQ(g_bOrbit, 1u);
    EXPECT_NEAR(g_orbitPivot.x, 70.0f, 1e-3f);
    EXPECT_NEAR(g_orbitPivot.y, 0.0f, 1e-3f);
    EXPECT_NEAR(g_orbitPivot.z, 30.0f, 1e-3f);
    // Released: the orbit ends and the cursor goes to the centre.
    SetCursorPos(10, 10);
    Release('Z');
    Keys(0.0f);
    EXPECT_EQ(g_bOrbit, 0u);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 240);
    // Looking up at the sky.
    GameWorld::PlaceCamera({70, 10, 20}, {0, 0.6f, 0.8f});
    g_terrainView.Update();
    Hold('Z');
    Keys(0.0f);
    ExpectNear(g_orbitPivot, {70, 10 + 32 * 0.6f, 20 + 32 * 0.8f}, 1e-4f);
}

TEST_F(Follow, TheCameraStaysWithinTheMapsLimitsAndGoesIntoTheLocalPlayersRecord) {
    struct Case {
        D3DVECTOR at, end;
    };
    for (const Case& c : {Case{{5, 150, 90}, {16, 100, 80}}, Case{{80, 50, 16}, {80, 50, 16}},
                          Case{{96, 20, -4}, {80, 20, 16}}, Case{{40, 100, 40}, {40, 100, 40}}}) {
        Place(c.at);
        ChangedView();
        ExpectNear(g_cam.vPosition, c.end, 0);
    }
    ExpectNear(g_pCurPlayer->camT, g_cam.vPosition, 0);
    ExpectNear(g_pCurPlayer->camF, g_cam.vDir, 0);
    ExpectNear(g_pCurPlayer->camU, g_cam.vUp, 0);
    ExpectNear(g_pCurPlayer->camR, g_cam.vRight, 0);
    // Without a terrain only the height is held.
    g_pTerrain = nullptr;
    Place({-40, 150, 900});
    ChangedView();
    ExpectNear(g_cam.vPosition, {-40, 100, 900}, 0);
}

TEST_F(Follow, TheViewAndBillboardMatricesAreBuiltFromTheCamerasAxes) {
    Place({40, 10, 40});
    // Axes not quite unit length and not quite square, as the path's interpolation leaves them.
    g_cam.vDir = {0.1f, -0.5f, 0.9f};
    g_cam.vUp = {0.05f, 1.1f, 0.5f};
    ChangedView(0.0f);
    D3DVECTOR f = g_cam.vDir;
    VecNormalize(&f);
    D3DVECTOR right, up;
    VecCross(&right, &g_cam.vUp, &f);
    VecNormalize(&right);
    VecCross(&up, &f, &right);
    VecNormalize(&up);
    const D3DVECTOR& t = g_cam.vPosition;
    const D3DMATRIX view = {right.x, up.x, f.x, 0, right.y, up.y, f.y, 0, right.z, up.z, f.z, 0,
                            -VecDot(&right, &t), -VecDot(&up, &t), -VecDot(&f, &t), 1};
    EXPECT_EQ(std::memcmp(&view, &g_viewMatrix, sizeof view), 0);
    const D3DVECTOR& F = g_cam.vDir;
    const D3DVECTOR& U = g_cam.vUp;
    const float uf = VecDot(&U, &F);
    D3DVECTOR u2 = {U.x - F.x * uf, U.y - F.y * uf, U.z - F.z * uf};
    VecNormalize(&u2);
    D3DVECTOR r2;
    VecCross(&r2, &u2, &F);
    const D3DMATRIX board = {r2.x, r2.y, r2.z, 0, u2.x, u2.y, u2.z, 0, F.x, F.y, F.z, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&board, &g_billboardMatrix, sizeof board), 0);
}
