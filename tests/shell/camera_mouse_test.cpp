// The mouse section of the camera: when it runs, the mouse as a joystick with its buttons, Shift
// and the orbit; the mouse-look switch.
#include "tests/shell/camera_world.h"

namespace {

struct MouseCamera : CameraWorld {
    void SetUp() override {
        CameraWorld::SetUp();
        ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainFlat), nullptr);
        Place({32, 10, 20});
    }
    // One mouse section of t real seconds in mouse-look, the cursor at (x, y).
    static void Section(int x, int y, float t = 0.1f) {
        SetCursorPos(x, y);
        g_bMouseLook = 1;
        g_frameTime = t * g_timeScale;
        UpdateCameraView();
    }
    static POINT Cursor() {
        POINT p;
        GetCursorPos(&p);
        return p;
    }
};

// The joystick's speeds for the cursor at (400, 100) of 640 x 480 and t = 0.1 s.
constexpr float kT = 0.1f;
const float kV = (2.0f / (480 * 0.5f)) * 140 * kT * 50 * 0.6f;   // forward, 3.5
const float kA = (12.0f / (640 * 0.5f)) * -80 * kT * 50 * 0.6f;  // degrees, -9

}  // namespace

TEST_F(MouseCamera, AViewChangeFromElsewhereRunsTheSectionInMouseLookUnlessTheViewIsLocked) {
    struct Case {
        DWORD changed, lock, keys, look;
        bool runs;
    };
    const Case cases[] = {
        {1, 0, 0, 0, true},   // a view change from elsewhere: mouse-look is switched on
        {1, 1, 0, 0, false},  // the level loader's lock holds it off once
        {1, 0, 1, 0, false},  // the keys rebuilt the view: only in mouse-look
        {1, 0, 1, 1, true},  {0, 0, 0, 0, false}, {0, 0, 0, 1, true}, {0, 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        Place({32, 10, 20});
        SetCursorPos(400, 100);
        g_bViewChanged = c.changed;
        g_bViewLock = c.lock;
        g_bKeysRebuiltView = c.keys;
        g_bMouseLook = c.look;
        g_frameTime = kT;
        UpdateCameraView();
        const bool moved = g_cam.vPosition.z != 20.0f;
        EXPECT_EQ(moved, c.runs) << c.changed << c.lock << c.keys << c.look;
        EXPECT_EQ(g_bMouseLook, c.look || (c.changed && !c.lock && !c.keys) ? 1u : 0u);
        EXPECT_EQ(g_bViewLock, 0u);
        EXPECT_EQ(g_bKeysRebuiltView, 0u);
    }
}

TEST_F(MouseCamera, TheCursorsDistanceFromTheCentreSetsTheSpeeds) {
    Section(400, 100);
    EXPECT_FLOAT_EQ(kV, 3.5f);
    EXPECT_FLOAT_EQ(kA, -9.0f);
    D3DVECTOR f = {0, 0, 1};
    const D3DVECTOR axis = {0, 1, 0};
    VecRotateAxis(&f, &axis, kA * 3.1415927f * 0.0055555557f);
    ExpectNear(g_cam.vPosition, {32, 10, 20 + kV}, 1e-5f);
    ExpectNear(g_cam.vDir, f, 1e-6f);
    EXPECT_EQ(g_bViewChanged, 1u);
    // Real seconds: at half the time scale the same.
    g_timeScale = 0.5f;
    Place({32, 10, 20});
    Section(400, 100);
    ExpectNear(g_cam.vPosition, {32, 10, 20 + kV}, 1e-5f);
}

TEST_F(MouseCamera, AtTheScreenCentreNothingMoves) {
    g_cam.vDir = {0.6f, 0, 0.8f};
    VecCross(&g_cam.vRight, &g_cam.vUp, &g_cam.vDir);
    Section(320, 240);
    ExpectNear(g_cam.vPosition, {32, 10, 20}, 0);
    ExpectNear(g_cam.vDir, {0.6f, 0, 0.8f}, 0);
    EXPECT_EQ(g_bViewChanged, 0u);
}

TEST_F(MouseCamera, TheRightButtonRaisesAndTheLeftLowersTheCamera) {
    input::MouseButton(input::Button::Right, true);
    Section(400, 100);
    EXPECT_FLOAT_EQ(g_cam.vPosition.y, 10 + kV);
    EXPECT_FLOAT_EQ(g_camHeight, 10 + kV);
    input::MouseButton(input::Button::Right, false);
    input::MouseButton(input::Button::Left, true);
    Place({32, 10, 20});
    Section(400, 380);  // backward: the distance counts, not its sign
    EXPECT_FLOAT_EQ(g_cam.vPosition.y, 10 - kV);
    EXPECT_FLOAT_EQ(g_camHeight, 10 - kV);
    EXPECT_NEAR(g_cam.vPosition.z, 20 - kV, 1e-5f);
    input::MouseButton(input::Button::Left, false);
}

TEST_F(MouseCamera, ShiftStrafesAndTheOrbitTurnsAboutThePivotInstead) {
    for (DWORD shift : {0x2Au, 0x36u}) {
        Place({32, 10, 20});
        HoldScan(shift);
        Section(400, 240);
        g_keyState[shift] = 0;
        EXPECT_NEAR(g_cam.vPosition.x, 32 + kA * -0.083333336f, 1e-5f);  // along +x, the right axis
        ExpectNear(g_cam.vDir, {0, 0, 1}, 0);
    }
    Place({32, 10, 20});
    g_bOrbit = 1;
    g_orbitPivot = {32, 0, 30};
    Section(400, 240);
    // The camera went about the pivot by 9 degrees and looks at it.
    D3DVECTOR to = {32 - g_cam.vPosition.x, -g_cam.vPosition.y, 30 - g_cam.vPosition.z};
    VecNormalize(&to);
    ExpectNear(g_cam.vDir, to, 1e-5f);
    const float r = std::hypot(g_cam.vPosition.x - 32, g_cam.vPosition.z - 30);
    EXPECT_NEAR(r, 10.0f, 1e-4f);
    EXPECT_NEAR(std::atan2(g_cam.vPosition.x - 32, 30 - g_cam.vPosition.z) * 57.29578f, 9.0f, 1e-3f);
    g_bOrbit = 0;
}

TEST_F(MouseCamera, AnAltKeyStartsMouseLookAndItsReleaseEndsIt) {
    for (DWORD alt : {0x38u, 0xB8u}) {
        SetCursorPos(100, 50);
        g_bCursorSaved = 1;
        HoldScan(alt);
        CameraMouseLookSwitch();
        EXPECT_EQ(g_bMouseLook, 1u);
        EXPECT_EQ(g_bCursorSaved, 0u);
        EXPECT_EQ(g_mouseLookPos.x, 100);
        EXPECT_EQ(g_mouseLookPos.y, 50);
        EXPECT_EQ(Cursor().x, 320);
        EXPECT_EQ(Cursor().y, 240);
        SetCursorPos(400, 400);
        CameraMouseLookSwitch();  // still held: nothing changes
        EXPECT_EQ(Cursor().x, 400);
        g_keyState[alt] = 0;
        CameraMouseLookSwitch();
        EXPECT_EQ(g_bMouseLook, 0u);
        EXPECT_EQ(Cursor().x, 100);
        EXPECT_EQ(Cursor().y, 50);
    }
}

TEST_F(MouseCamera, MouseLookIsOffWithTheCommandCentreAndOnAtEveryFrameInTitleMode) {
    HoldScan(0x38);
    batchMapMan.open = 1;
    g_bMouseLook = 1;
    CameraMouseLookSwitch();
    EXPECT_EQ(g_bMouseLook, 0u);
    batchMapMan.open = 0;
    g_keyState[0x38] = 0;
    g_bTitleMode = 1;
    g_mouseLookPos = {100, 50};
    for (int frame = 0; frame < 3; ++frame) {
        SetCursorPos(320, 240);
        CameraMouseLookSwitch();
        EXPECT_EQ(g_bMouseLook, 1u);
        // From the second frame on the cursor goes back to where mouse-look began.
        if (frame > 0) {
            EXPECT_EQ(Cursor().x, 100);
        }
    }
}
