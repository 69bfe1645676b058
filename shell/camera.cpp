/*
 * Turns keys, mouse and wheel into changes of g_cam and derives the view and billboard matrices
 * from it. CameraMouseLookSwitch sets the mode, CameraKeys applies the keys, and UpdateCameraView
 * moves by mouse or path, applies the limits and stores the camera in the current player. The key
 * handlers rebuild the view matrix themselves and say so in g_bKeysRebuiltView, which
 * UpdateCameraView consumes. CameraKeys therefore has to run before UpdateCameraView in a frame,
 * or a key move is taken for a change from elsewhere.
 */
#include "shell/camera.h"

#include <cmath>

#include "levels/batch_map_man.h"
#include "objects/frame.h"
#include "objects/vec_math.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/camera_internal.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/menu/menu_man.h"
#include "units/player.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

POINT g_mouseLookPos;
D3DMATRIX g_billboardMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
D3DMATRIX g_viewMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float g_camHeight = 4.0f;
D3DVECTOR g_orbitPivot;

DWORD g_bMouseLook;
DWORD g_bOrbit;
DWORD g_bKeysRebuiltView;
DWORD g_bViewLock;

namespace {

constexpr float kTiltPerSecond = 1.1519173f;  // 66 degrees
constexpr float kDegToRad = 3.1415927f * 0.0055555557f;
constexpr float kSpeedScale = 0.6f;
// Minus one twelfth, which cancels the factor 12 in MouseCamera's angle: with Shift held, an angle
// of 12 becomes a sideways move of -1.
constexpr float kStrafe = -0.083333336f;
constexpr float kWheelTurn = 6.2831855f;
constexpr float kMaxHeight = 100.0f;
constexpr float kMapMargin = 16.0f;
constexpr float kOrbitReach = 32.0f;
constexpr DWORD kLeftAlt = 0x38, kRightAlt = 0xB8;
constexpr DWORD kLeftShift = 0x2A, kRightShift = 0x36;

// Real seconds of the last frame: the camera does not follow the time scale.
float RealSeconds() {
    // Dividing takes the scale out again: a frame time of 0.1 at a time scale of 2 is 0.05 real
    // seconds. The scale must not be zero.
    return g_frameTime / g_timeScale;
}

const QSettings& Settings() {
    return g_sysInfo.settings;
}

// A key setting holds the character of its key.
bool Held(LONG setting) {
    return KeyDown(KEYB_AsciiToScan(static_cast<DWORD>(setting))) != 0;
}

D3DVECTOR& T() {
    return g_cam.vPosition;
}

void LookAt() {
    MatLookAt(&g_viewMatrix, &g_cam.vPosition, &g_cam.vDir, &g_cam.vUp);
}

void KeysRebuilt() {
    LookAt();
    g_bKeysRebuiltView = 1;
}

// Each direction checks only its own limit, and only where there is ground: over ground at 10,
// climbing stops at y 40 and sinking at 11.5. g_camHeight takes the limited y, an absolute height,
// so that the next ground-following move starts from it.
void UpDownKeys(float step) {
    const QSettings& s = Settings();
    float h;
    if (Held(s.CamKeyTransUp)) {
        g_cam.MoveUp(step);
        if (CamGroundHeight(T(), &h) && T().y > h + kCamCeiling) T().y = h + kCamCeiling;
    } else if (Held(s.CamKeyTransDown)) {
        g_cam.MoveUp(-step);
        if (CamGroundHeight(T(), &h) && T().y < h + kCamFloor) T().y = h + kCamFloor;
    } else {
        return;
    }
    g_bViewChanged = 1;
    g_camHeight = T().y;
    KeysRebuilt();
}

void ForwardKeys(float step) {
    const QSettings& s = Settings();
    if (Held(s.CamKeyTransForward))
        CamMoveFollow(2.0f * step);
    else if (Held(s.CamKeyTransBackward))
        CamMoveFollow(-2.0f * step);
    else
        return;
    KeysRebuilt();
}

void TurnKeys(float t) {
    const QSettings& s = Settings();
    // In degrees: 0.1 seconds at a rotation speed of 50 give 2 * 0.1 * 50 * 0.6 = 6. A zero angle
    // leaves the view flags untouched.
    const float a = 2.0f * t * static_cast<float>(s.CamRotSpeed) * kSpeedScale;
    bool turned = false;
    if (Held(s.CamKeyRotLeft)) {
        if (a != 0.0f) {
            g_cam.RotateAboutWorldY(a * kDegToRad);
            turned = true;
        }
    } else if (Held(s.CamKeyRotRight)) {
        if (a != 0.0f) {
            g_cam.RotateAboutWorldY(-a * kDegToRad);
            turned = true;
        }
    }
    if (!turned) return;
    g_bViewChanged = 1;
    KeysRebuilt();
}

void TiltKeys(float t) {
    const QSettings& s = Settings();
    if (Held(s.CamKeyRotNoAltUp))
        g_cam.RotateAboutRight(t * kTiltPerSecond);
    else if (Held(s.CamKeyRotNoAltDown))
        g_cam.RotateAboutRight(-t * kTiltPerSecond);
    else
        return;
    g_bViewChanged = 1;
    KeysRebuilt();
}

void ScreenCentre(int* x, int* y) {
    *x = g_screenW / 2;
    *y = g_screenH / 2;
}

// The ground under the screen centre, or the point 32 units ahead.
D3DVECTOR OrbitPivot() {
    int x, y;
    ScreenCentre(&x, &y);
    D3DVECTOR p;
    if (g_terrainView.PickGround(x, y, &p, 0, nullptr)) return p;
    const D3DVECTOR& f = g_cam.vDir;
    return {T().x + kOrbitReach * f.x, T().y + kOrbitReach * f.y, T().z + kOrbitReach * f.z};
}

void MouseLookKeys(float t) {
    const QSettings& s = Settings();
    if (Held(s.CamKeyRotUp)) {
        g_cam.RotateAboutRight(t * kTiltPerSecond);
        LookAt();
        g_bViewChanged = 1;
    }
    if (Held(s.CamKeyRotDown)) {
        g_cam.RotateAboutRight(-t * kTiltPerSecond);
        LookAt();
        g_bViewChanged = 1;
    }
    const bool orbitKey = Held(s.CamKeyOrbit);
    if (g_bOrbit && !orbitKey) {
        g_bOrbit = 0;
        int x, y;
        ScreenCentre(&x, &y);
        // At the centre the mouse offset is zero, so the end of the orbit does not run on into an
        // ordinary turn.
        SetCursorPos(x, y);
    } else if (!g_bOrbit && orbitKey) {
        g_bOrbit = 1;
        // Picked once when the key goes down and then kept; picking it every frame would let the
        // centre of the turn wander with the camera.
        g_orbitPivot = OrbitPivot();
    }
}

bool ShiftHeld() {
    return KeyDown(kLeftShift) || KeyDown(kRightShift);
}

// The mouse as a joystick: its distance from the screen centre sets the speeds.
void MouseCamera(const POINT& cursor) {
    const QSettings& s = Settings();
    const float t = RealSeconds();
    const int dy = g_screenH / 2 - cursor.y;
    const int dx = g_screenW / 2 - cursor.x;
    // The offset is scaled to run from 2 at the top edge to -2 at the bottom: on a screen 600
    // high, a cursor at y 150 gives dy 150 and a factor of 1, before time and speed are applied.
    const float v = (2.0f / (static_cast<float>(g_screenH) * 0.5f)) * static_cast<float>(dy) * t *
                    static_cast<float>(s.CamTransSpeed) * kSpeedScale;
    // The absolute value makes the right button climb and the left one sink in either half of the
    // screen. The rate still grows with the distance from the centre line, where neither button
    // moves the camera.
    if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) {
        g_cam.MoveUp(std::fabs(v));
        g_bViewChanged = 1;
        // Must be updated before CamMoveFollow below, which sets the height from g_camHeight and
        // would otherwise undo the climb.
        g_camHeight = T().y;
    }
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
        g_cam.MoveUp(-std::fabs(v));
        g_bViewChanged = 1;
        g_camHeight = T().y;
    }
    CamMoveFollow(v);
    // At the left edge of a screen 800 wide dx is 400 and the factor is 12; positive angles turn
    // the same way as the left key.
    const float a = (12.0f / (static_cast<float>(g_screenW) * 0.5f)) * static_cast<float>(dx) * t *
                    static_cast<float>(s.CamRotSpeed) * kSpeedScale;
    if (g_bOrbit)
        CamOrbitPivot(g_orbitPivot, a);
    else if (!ShiftHeld())
        g_cam.RotateAboutWorldY(a * kDegToRad);
    else
        g_cam.MoveRightFlat(a * kStrafe);
    if (a != 0.0f) g_bViewChanged = 1;
}

// The map's limits.
void Limit() {
    if (T().y > kMaxHeight) T().y = kMaxHeight;
    if (g_pTerrain) {
        // A terrain 256 wide holds x between 16 and 240. The lower limit is applied last, so it
        // wins when the two cross on a very small terrain.
        const float w = g_pTerrain->width - kMapMargin, d = g_pTerrain->depth - kMapMargin;
        if (T().x >= w) T().x = w;
        if (T().x < kMapMargin) T().x = kMapMargin;
        if (T().z >= d) T().z = d;
        if (T().z < kMapMargin) T().z = kMapMargin;
    }
}

// The local player's record keeps the camera of every frame (the level file stores it from
// there).
void StoreInPlayer() {
    if (QPlayer* p = g_pCurPlayer) {
        p->camT = g_cam.vPosition;
        p->camF = g_cam.vDir;
        p->camR = g_cam.vRight;
        p->camU = g_cam.vUp;
    }
}

// Whether the mouse section runs this frame; a view changed from elsewhere forces mouse-look.
bool MouseSectionRuns() {
    // A change made by the keys keeps the current mode, while a change from elsewhere turns
    // mouse-look on so that the matrix gets rebuilt. g_bViewLock prevents that for one frame,
    // since UpdateCameraView clears it afterwards.
    if (g_bViewChanged && !g_bViewLock) {
        if (!g_bKeysRebuiltView) {
            g_bMouseLook = 1;
            return true;
        }
        g_bKeysRebuiltView = 0;
        return g_bMouseLook != 0;
    }
    g_bKeysRebuiltView = 0;
    return g_bMouseLook != 0;
}

void BuildBillboard() {
    const D3DVECTOR& f = g_cam.vDir;
    const D3DVECTOR& u = g_cam.vUp;
    const float uf = VecDot(&u, &f);
    // Takes out of up its part along the view direction, which needs vDir at unit length: forward
    // (0,0,1) and up (0,1,1) give uf 1 and up (0,1,0). Right then comes out at unit length without
    // normalising.
    D3DVECTOR up = {u.x - f.x * uf, u.y - f.y * uf, u.z - f.z * uf};
    VecNormalize(&up);
    D3DVECTOR right;
    VecCross(&right, &up, &f);
    g_billboardMatrix = {right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, f.x, f.y, f.z, 0, 0, 0, 0, 1};
}

}  // namespace

// Right and up are rebuilt by cross products from a normalised copy of forward, so a skewed g_cam
// still gives perpendicular axes and is not itself altered. vUp may lean but must not be parallel
// to vDir, or the first product vanishes.
void BuildCameraViewMatrix() {
    D3DVECTOR f = g_cam.vDir;
    VecNormalize(&f);
    D3DVECTOR right, up;
    VecCross(&right, &g_cam.vUp, &f);
    VecNormalize(&right);
    VecCross(&up, &f, &right);
    VecNormalize(&up);
    const D3DVECTOR& t = g_cam.vPosition;
    // The last row brings the camera to the origin: from (0,0,5) looking along +z, a point at z 8
    // ends up at depth 3.
    g_viewMatrix = {right.x, up.x, f.x, 0, right.y, up.y, f.y, 0, right.z, up.z, f.z, 0,
                    -VecDot(&right, &t), -VecDot(&up, &t), -VecDot(&f, &t), 1};
}

void OnMouseWheel(WPARAM msgWord, int delta, LPARAM msgPoint) {
    Trace("OnMouseWheel(0x%lX, %d, 0x%lX)", static_cast<unsigned long>(msgWord), delta,
          static_cast<unsigned long>(msgPoint));
    if (!g_bInputEnabled || !g_bMouseLook) return;
    const float s = delta > 0 ? 1.0f : -1.0f;
    g_cam.RotateAboutRight(g_frameTime * s * kWheelTurn);
    BuildCameraViewMatrix();
    g_bViewChanged = 1;
}

// The modes exclude one another: mouse-look comes first, then edit placement, where the movement
// keys do nothing to the camera, and only then the ordinary keys, which an open console or menu
// blocks.
void CameraKeys() {
    const float t = RealSeconds();
    if (g_bMouseLook) {
        MouseLookKeys(t);
        return;
    }
    if (g_bEditPlace) {
        if (!menuMan.open && g_nSelected > 0) EditTurnSelection();
        return;
    }
    if (g_bConsoleOpen || menuMan.open) return;
    const float step = t * static_cast<float>(Settings().CamTransSpeed) * kSpeedScale;
    UpDownKeys(step);
    ForwardKeys(step);
    TurnKeys(t);
    TiltKeys(t);
}

void CameraMouseLookSwitch() {
    if (batchMapMan.IsOpen()) {
        g_bMouseLook = 0;
        return;
    }
    const bool alt = KeyDown(kLeftAlt) || KeyDown(kRightAlt);
    if (g_bMouseLook && !alt) {
        g_bMouseLook = 0;
        SetCursorPos(g_mouseLookPos.x, g_mouseLookPos.y);
    } else if (!g_bMouseLook && alt) {
        g_bCursorSaved = 0;
        g_bMouseLook = 1;
        // Saved before the cursor is moved, so that releasing Alt can put it back. Starting from
        // the centre gives MouseCamera no offset to act on.
        GetCursorPos(&g_mouseLookPos);
        int x, y;
        ScreenCentre(&x, &y);
        SetCursorPos(x, y);
    }
    if (g_bTitleMode) g_bMouseLook = 1;
}

void UpdateCameraView() {
    if (MouseSectionRuns()) {
        bool limits = true;
        if (g_bTitleMode) {
            PlayCameraPath();
        } else {
            POINT cursor = {0, 0};
            GetCursorPos(&cursor);
            MouseCamera(cursor);
            limits = g_bViewChanged != 0;
        }
        // The limits have to come before the matrix, or this frame's view would be built from a
        // position outside them.
        if (limits) Limit();
        BuildCameraViewMatrix();
    }
    // Also runs when the mouse section does not, so that moves made by the keys reach the player's
    // record.
    StoreInPlayer();
    if (g_bViewLock) g_bViewLock = 0;
    BuildBillboard();
}
