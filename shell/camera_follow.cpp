// The camera over the ground: moving forward with the terrain's height kept, and the orbit.
#include <cmath>

#include "objects/float_int.h"
#include "objects/frame.h"
#include "objects/vec_math.h"
#include "shell/camera.h"
#include "shell/camera_internal.h"
#include "shell/frame.h"
#include "shell/yaw.h"
#include "world/terrain.h"

namespace {

constexpr int kMapDefSide = 256;
constexpr float kDegToRad = 3.1415927f * 0.0055555557f;
constexpr float kFarthest = 1e8f;

// The triangle the last move stood on, copied out of the terrain's lists (so that nothing of a
// terrain released since is read), with the terrain it belongs to.
struct Remembered {
    bool valid = false;
    MapDefNode node = {};
    const QTerrain* terrain = nullptr;
};
Remembered g_lastGround;

const MapDefNode* LastGround() {
    // A triangle kept from another terrain is refused, because its height means nothing on the
    // current one.
    if (!g_lastGround.valid || g_lastGround.terrain != g_pTerrain) return nullptr;
    return &g_lastGround.node;
}

// The height where the straight-down ray from the origin meets the node's triangle: with
// `inside`, only within the triangle; else anywhere on its plane.
bool RayHeight(const MapDefNode* node, const D3DVECTOR& origin, bool inside, float* height) {
    const D3DVECTOR down = {0, -1, 0};
    RayHit hit = {};
    g_pTerrain->RayTriangle(node, &hit, origin, down, g_pTerrain->meshes, 0);
    // Without the inside test a hit beyond the triangle's edges counts too, except on a vertical
    // plane, which a straight-down ray cannot cross at one point.
    if (inside ? !hit.hit : hit.normal.y == 0.0f) return false;
    *height = hit.point.y;
    return true;
}

}  // namespace

bool CamGroundHeight(const D3DVECTOR& point, float* height) {
    return g_pTerrain && g_pTerrain->GetHeight(point, height, nullptr, 0, nullptr) == 1;
}

void CamForgetGround() {
    g_lastGround = {};
}

const MapDefNode* CamGroundFollow(const MapDefNode* list, float d, int useLast) {
    if (!g_pTerrain) return nullptr;
    D3DVECTOR& t = g_cam.vPosition;
    const D3DVECTOR origin = {t.x + g_cam.vDir.x * d, t.y, t.z + g_cam.vDir.z * d};
    const MapDefNode* used = nullptr;
    float ground = 0.0f;
    if (useLast) {
        if (list && RayHeight(list, origin, false, &ground)) used = list;
    } else {
        float best = kFarthest;
        for (const MapDefNode* n = list; n; n = n->next) {
            float h;
            if (!RayHeight(n, origin, true, &h)) continue;
            // Squaring treats ground above and below alike: from height 10, surfaces at 8 and 13
            // score 4 and 9, so the one at 8 is used.
            const float score = (h - t.y) * (h - t.y);
            if (score < best) {
                best = score;
                ground = h;
                used = n;
            }
        }
    }
    if (!used) return nullptr;
    // Each move starts from the preferred height again, so the camera comes back down after a
    // hill: with g_camHeight 4, ground at 6 lifts it to 7.5 and ground at 1 returns it to 4.
    t.y = g_camHeight;
    if (t.y < ground + kCamFloor) t.y = ground + kCamFloor;
    if (t.y > ground + kCamCeiling) t.y = ground + kCamCeiling;
    g_cam.MoveForwardFlat(d);
    if (used != &g_lastGround.node) g_lastGround = {true, *used, g_pTerrain};
    // Cuts the copy off from its list, so that a walk from it cannot enter nodes the terrain owns.
    g_lastGround.node.next = nullptr;
    return used;
}

void CamMoveFollow(float d) {
    if (d == 0.0f) return;
    const D3DVECTOR& t = g_cam.vPosition;
    const D3DVECTOR& f = g_cam.vDir;
    // Halving makes each cell 2 units wide: x 37 and z 10 fall in column 18 and row 5, index 5 *
    // 256 + 18 = 1298.
    const int cx = TruncToIntClamped((t.x + f.x * d) * 0.5f);
    const int cz = TruncToIntClamped((t.z + f.z * d) * 0.5f);
    if (cx < 0 || cx >= kMapDefSide || cz < 0 || cz >= kMapDefSide) return;
    const MapDefNode* list = g_pTerrain ? g_pTerrain->mapDef[cz * kMapDefSide + cx] : nullptr;
    // If no triangle of the cell is hit, the plane of the last one is extended to carry the camera
    // on. Without a remembered triangle it stays put, yet the view is still marked as changed.
    if (!CamGroundFollow(list, d, 0))
        if (const MapDefNode* last = LastGround()) CamGroundFollow(last, d, 1);
    g_bViewChanged = 1;
}

void CamOrbitPivot(const D3DVECTOR& pivot, float degrees) {
    D3DVECTOR& t = g_cam.vPosition;
    D3DVECTOR d = {t.x - pivot.x, t.y - pivot.y, t.z - pivot.z};
    d = TurnAboutVertical(d, -(degrees * kDegToRad));
    t = {pivot.x + d.x, pivot.y + d.y, pivot.z + d.z};
    float h;
    if (CamGroundHeight(t, &h) && t.y < h + kCamFloor) {
        t.y = h + kCamFloor;
        // The lift changed the offset, so it is taken again; the old one would aim the camera past
        // the pivot.
        d = {t.x - pivot.x, t.y - pivot.y, t.z - pivot.z};
    }
    VecNormalize(&d);
    D3DVECTOR& f = g_cam.vDir;
    f = {-d.x, -d.y, -d.z};
    D3DVECTOR& u = g_cam.vUp;
    // This up lies in the vertical plane through forward but not at a right angle to it: a level
    // (0,0,1) gives (0,1,1) before normalising. BuildCameraViewMatrix and BuildBillboard
    // straighten it for their matrices.
    u = f.y >= 0.0f ? D3DVECTOR{f.x, 1.0f - f.y, f.z} : D3DVECTOR{f.x, 1.0f + f.y, f.z};
    VecNormalize(&u);
    VecCross(&g_cam.vRight, &u, &f);
    if (degrees != 0.0f) g_bViewChanged = 1;
}
