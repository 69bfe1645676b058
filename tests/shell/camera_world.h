// The camera tests' world: an initialised game outside title mode with the input enabled, the
// camera keys held through the key state (no keyboard device runs), and helpers to place the
// camera and compare vectors.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "levels/batch_map_man.h"
#include "objects/frame.h"
#include "objects/vec_math.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/overlay.h"
#include "tests/shell/game_world.h"
#include "ui/menu/menu_man.h"
#include "units/player.h"

struct CameraWorld : ::testing::Test {
    GameWorld w;

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        g_bTitleMode = 0;
        g_bInputEnabled = 1;
        menuMan.open = 0;
        g_timeScale = 1.0f;
        g_bMouseLook = g_bOrbit = g_bKeysRebuiltView = g_bViewLock = 0;
        std::memset(g_keyState, 0, sizeof g_keyState);
        const QSettings& s = g_sysInfo.settings;
        ASSERT_EQ(s.CamTransSpeed, 50);
        ASSERT_EQ(s.CamRotSpeed, 50);
    }
    void TearDown() override {
        std::memset(g_keyState, 0, sizeof g_keyState);
        g_bInputEnabled = g_bMouseLook = g_bOrbit = g_bEditPlace = g_bConsoleOpen = 0;
        batchMapMan.open = 0;
        g_timeScale = 1.0f;
        g_camHeight = 4.0f;
        g_bTitleMode = 1;
        input::MouseButton(input::Button::Left, false);
        input::MouseButton(input::Button::Right, false);
    }

    // Holds the key that types the character (a camera key setting), or any scan code.
    static void Hold(char ch) { g_keyState[KEYB_AsciiToScan(static_cast<BYTE>(ch))] = 0x80; }
    static void HoldScan(DWORD scan) { g_keyState[scan] = 0x80; }
    static void Release(char ch) { g_keyState[KEYB_AsciiToScan(static_cast<BYTE>(ch))] = 0; }
    // The camera at the point looking horizontally along the direction (x, z), at that height
    // preferred.
    static void Place(const D3DVECTOR& at, float dx = 0, float dz = 1) {
        D3DVECTOR f = {dx, 0, dz};
        VecNormalize(&f);
        g_cam.vPosition = at;
        g_cam.vDir = f;
        g_cam.vUp = {0, 1, 0};
        VecCross(&g_cam.vRight, &g_cam.vUp, &g_cam.vDir);
        g_camHeight = at.y;
        g_bViewChanged = 0;
    }
    // The camera keys' step of a frame of t real seconds.
    static void Keys(float t) {
        g_frameTime = t * g_timeScale;
        CameraKeys();
    }
    static float Degrees(const D3DVECTOR& a, const D3DVECTOR& b) {
        return std::acos(std::clamp(VecDot(&a, &b), -1.0f, 1.0f)) * 57.29578f;
    }
};

inline void ExpectNear(const D3DVECTOR& got, const D3DVECTOR& want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}
