// The camera keys: their speeds in real seconds, the order within each pair, the ground's limits
// on up and down, the wheel, and where the keys do nothing.
#include "tests/shell/camera_world.h"

#include "shell/selection.h"
#include "shell/yaw.h"

namespace {

// Cases start from height 4 above the flat ground, looking along +z, unless they place the camera
// again; several compare against exactly these values.
struct CameraKeys : CameraWorld {
    void SetUp() override {
        CameraWorld::SetUp();
        ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainFlat), nullptr);
        Place({32, 4, 20});
    }
};

}  // namespace

// Forward (0, 0, 1) turned by a becomes (-sin a, 0, cos a): 0.3 gives x = -0.296 and z = 0.955,
// and the negative angle -0.7 gives x = +0.644.
TEST(Yaw, APositiveAngleTurnsForwardTowardMinusX) {
    for (float a : {0.3f, 1.0f, -0.7f, 3.1415927f / 4}) {
        const D3DVECTOR v = TurnAboutVertical({0, 0, 1}, a);
        EXPECT_NEAR(v.x, -std::sin(a), 1e-6f) << a;
        EXPECT_NEAR(v.y, 0.0f, 1e-6f);
        EXPECT_NEAR(v.z, std::cos(a), 1e-6f) << a;
    }
}

TEST_F(CameraKeys, EachKeyMovesOrTurnsTheCameraAtItsSpeed) {
    const float t = 0.1f;
    struct Case {
        char key;
        D3DVECTOR at;  // where the camera ends
        float turn;    // degrees about the vertical (positive: toward -x)
        float tilt;    // radians of forward's rise
    };
    // With t = 0.1 the moves are 3 units up or down and 6 forward or back, and the turns are 6
    // degrees of yaw and 0.115 radians of tilt. Starting at height 10 keeps W (13) and Q (7) clear
    // of the ground's limits, which would otherwise cut the move short.
    const Case cases[] = {
        {'W', {32, 10 + 30 * t, 20}, 0, 0},    {'Q', {32, 10 - 30 * t, 20}, 0, 0},
        {'S', {32, 10, 20 + 60 * t}, 0, 0},    {'X', {32, 10, 20 - 60 * t}, 0, 0},
        {'Z', {32, 10, 20}, 60 * t, 0},        {'C', {32, 10, 20}, -60 * t, 0},
        {'A', {32, 10, 20}, 0, t * 1.1519173f}, {'D', {32, 10, 20}, 0, -t * 1.1519173f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Place({32, 10, 20});
        Hold(c.key);
        // Cleared before the key is handled, so that finding it set afterwards proves this key
        // rebuilt the view.
        g_bKeysRebuiltView = 0;
        Keys(t);
        Release(c.key);
        ExpectNear(g_cam.vPosition, c.at);
        const D3DVECTOR& f = g_cam.vDir;
        // x is negated because a positive turn goes toward -x; Z then reads as +6 degrees and C as
        // -6.
        const float turned = std::atan2(-f.x, f.z) * 57.29578f;
        EXPECT_NEAR(turned, c.turn, 1e-3f);
        // Only the size of the tilt is compared here; its direction is checked separately below.
        EXPECT_NEAR(std::asin(std::fabs(f.y)), std::fabs(c.tilt), 1e-5f);
        if (c.tilt != 0) {
            EXPECT_EQ(f.y > 0, c.key == 'A') << f.y;
        }
        EXPECT_EQ(g_bKeysRebuiltView, 1u);
        D3DMATRIX look;
        MatLookAt(&look, &g_cam.vPosition, &g_cam.vDir, &g_cam.vUp);
        // Compared byte for byte, so the keys must build the view matrix from the camera's final
        // position and axes, exactly as MatLookAt does.
        EXPECT_EQ(std::memcmp(&look, &g_viewMatrix, sizeof look), 0);
        EXPECT_EQ(g_bViewChanged, 1u);
    }
}

TEST_F(CameraKeys, AtHalfTheTimeScaleTheKeysMoveAsFarAndTheWheelTurnsHalfAsFar) {
    for (float scale : {1.0f, 0.5f}) {
        g_timeScale = scale;
        Place({32, 4, 20});
        Hold('S');
        Keys(0.1f);
        Release('S');
        EXPECT_NEAR(g_cam.vPosition.z, 26.0f, 1e-4f) << scale;
        // The wheel in mouse-look: a whole turn per second of frame time.
        Place({32, 4, 20});
        g_bMouseLook = 1;
        // The wheel works from the frame time, which is given here already scaled: 0.01 s tilts by
        // 0.0628 radians, and half the scale by 0.0314. The keys above reach z = 26 at either
        // scale.
        g_frameTime = 0.01f * scale;
        OnMouseWheel(0, 1, 0);
        EXPECT_NEAR(std::asin(std::fabs(g_cam.vDir.y)), 0.01f * scale * 6.2831855f, 1e-5f) << scale;
        const float up = g_cam.vDir.y;
        OnMouseWheel(0, -1, 0);
        EXPECT_NEAR(g_cam.vDir.y, 0.0f, 1e-5f);
        // Only the sign of the wheel's step counts: from level, -3 tilts just as far as -1 would.
        OnMouseWheel(0, -3, 0);
        EXPECT_NEAR(g_cam.vDir.y, -up, 1e-5f);
        EXPECT_EQ(g_bViewChanged, 1u);
        // Mouse-look has to be off again before the next scale, because there S tilts the camera
        // instead of moving it forward.
        g_bMouseLook = 0;
    }
}

TEST_F(CameraKeys, TheWheelTurnsOnlyInMouseLookWithTheInputEnabled) {
    g_frameTime = 0.01f;
    OnMouseWheel(0, 1, 0);
    EXPECT_EQ(g_cam.vDir.y, 0.0f);
    g_bMouseLook = 1;
    g_bInputEnabled = 0;
    OnMouseWheel(0, 1, 0);
    EXPECT_EQ(g_cam.vDir.y, 0.0f);
    g_bInputEnabled = 1;
    OnMouseWheel(0, 1, 0);
    EXPECT_NE(g_cam.vDir.y, 0.0f);
}

// The first key alone gives the reference, and holding both must match it with no tolerance. If W
// and Q were both applied, the camera would stay at 4 instead of rising to 7.
TEST_F(CameraKeys, WithinEachPairTheFirstKeyWins) {
    struct Pair {
        char first, second;
        char alone;  // the key whose move the pair makes
    };
    for (const Pair& p : {Pair{'W', 'Q', 'W'}, Pair{'S', 'X', 'S'}, Pair{'Z', 'C', 'Z'}, Pair{'A', 'D', 'A'}}) {
        SCOPED_TRACE(p.first);
        Place({32, 4, 20});
        Hold(p.alone);
        Keys(0.1f);
        Release(p.alone);
        const D3DVECTOR at = g_cam.vPosition, f = g_cam.vDir;
        Place({32, 4, 20});
        Hold(p.first);
        Hold(p.second);
        Keys(0.1f);
        Release(p.first);
        Release(p.second);
        ExpectNear(g_cam.vPosition, at, 0);
        ExpectNear(g_cam.vDir, f, 0);
    }
}

TEST_F(CameraKeys, InMouseLookBothTiltKeysAreTestedSoHoldingBothKeepsTheTilt) {
    g_bMouseLook = 1;
    Hold('S');
    Keys(0.1f);
    EXPECT_NEAR(std::asin(g_cam.vDir.y), 0.11519173f, 1e-5f);
    EXPECT_EQ(g_cam.vPosition.z, 20.0f);  // no forward move in mouse-look
    Place({32, 4, 20});
    // S has not been released, so both keys are down: +0.115 and -0.115 radians cancel out. If the
    // first key won, as it does outside mouse-look, the tilt would remain.
    Hold('X');
    Keys(0.1f);
    EXPECT_NEAR(g_cam.vDir.y, 0.0f, 1e-5f);
    EXPECT_NEAR(g_cam.vDir.z, 1.0f, 1e-5f);
}

TEST_F(CameraKeys, UpAndDownStayWithinTheGroundsLimitsAndTheHeightFollows) {
    struct Case {
        char key;
        float from, to;
    };
    // Each key moves 3 units in 0.1 s. From 29, W would reach 32 and is held at 30; from 3, Q
    // would reach 0 and is held at 1.5. The two starts at 10 stay inside the limits and move the
    // full distance.
    for (const Case& c : {Case{'W', 29, 30}, Case{'W', 10, 13}, Case{'Q', 3, 1.5f}, Case{'Q', 10, 7}}) {
        Place({32, c.from, 20});
        Hold(c.key);
        Keys(0.1f);
        Release(c.key);
        EXPECT_FLOAT_EQ(g_cam.vPosition.y, c.to) << c.key << " from " << c.from;
        EXPECT_FLOAT_EQ(g_camHeight, c.to);
    }
    // Without ground under the camera nothing holds it.
    Place({100, 40, 100});
    Hold('W');
    Keys(0.1f);
    EXPECT_FLOAT_EQ(g_cam.vPosition.y, 43.0f);
}

TEST_F(CameraKeys, OutsideMouseLookTheKeysDoNothingInTheEditorTheConsoleOrTheMenu) {
    // Holds one key of each pair, so a key that gets through shows in the height, in z or in the
    // forward direction. The key state is cleared afterwards so that nothing stays held for the
    // next call.
    const auto unmoved = [] {
        Hold('W');
        Hold('S');
        Hold('Z');
        Hold('A');
        Keys(0.1f);
        const bool still = g_cam.vPosition.y == 4.0f && g_cam.vPosition.z == 20.0f && g_cam.vDir.z == 1.0f;
        std::memset(g_keyState, 0, sizeof g_keyState);
        return still;
    };
    g_bEditPlace = 1;
    EXPECT_TRUE(unmoved());
    g_bEditPlace = 0;
    g_bConsoleOpen = 1;
    EXPECT_TRUE(unmoved());
    g_bConsoleOpen = 0;
    menuMan.open = 1;
    EXPECT_TRUE(unmoved());
    menuMan.open = 0;
    // With every block lifted the same keys must move the camera, which shows that the probe can
    // fail. It comes last because the camera is not placed again.
    EXPECT_FALSE(unmoved());
}

TEST_F(CameraKeys, InTheEditorWithASelectionTheArrowsTurnItInstead) {
    g_bEditPlace = 1;
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {30, 0, 30});
    ASSERT_NE(u, nullptr);
    g_selection[0] = u;
    g_nSelected = 1;
    Hold('W');
    HoldScan(0xCB);  // the left arrow
    // W is held as well, to show that the camera keys give way: the unit yaws by 0.157 radians (9
    // degrees) while the camera stays at height 4.
    Keys(0.1f);
    EXPECT_NEAR(u->vF.z, std::cos(0.1f * 1.5707964f), 1e-5f);  // yawed
    EXPECT_EQ(g_cam.vPosition.y, 4.0f);
    g_nSelected = 0;
}

TEST_F(CameraKeys, WhileTheCommandCentreIsOpenTheFrameRunsNoCameraKeys) {
    GameWorld::PlaceCamera({32, 4, 20}, {0, 0, 1});
    g_camHeight = 4;
    batchMapMan.open = 1;
    Hold('W');
    GameWorld::Frame(0.1);
    EXPECT_EQ(g_cam.vPosition.y, 4.0f);
    // W is still held, so the closed command centre is the only difference between the two frames,
    // and the second one rises from 4 to 7.
    batchMapMan.open = 0;
    GameWorld::Frame(0.1);
    EXPECT_NEAR(g_cam.vPosition.y, 7.0f, 1e-4f);
}
