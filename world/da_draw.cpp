// Drawing of placed DA effects: the current frame's square facing the camera, and its mirror
// image over water.
#include <cmath>

#include "platform/material.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "world/da.h"
#include "world/da_obj.h"
#include "world/water_mirror.h"

namespace {

// Pi times 1/180: 90 degrees becomes about 1.5708 radians.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;

// Right, up and forward axes of the square, taken from the rows of the billboard matrix.
struct Basis {
    D3DVECTOR r, u, f;
};

void SetWorld(D3DMATRIX& world) {
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
}

// The four pre-lit vertices as one triangle fan.
void DrawSquare(D3DLVERTEX* vertices) {
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, vertices, 4, D3DDP_DONOTUPDATEEXTENTS);
}

D3DVECTOR Combine(const D3DVECTOR& a, float ka, const D3DVECTOR& b, float kb) {
    return {a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb};
}

// Direct3D multiplies row vectors, so the axes fill the first three rows and the position the
// fourth.
D3DMATRIX WorldOf(const Basis& b, const D3DVECTOR& pos) {
    return {b.r.x, b.r.y, b.r.z, 0, b.u.x, b.u.y, b.u.z, 0, b.f.x, b.f.y, b.f.z, 0, pos.x, pos.y, pos.z, 1};
}

}  // namespace

// Each call moves the angles on by a frame's time, so a second call in the same frame would turn
// the effect twice as fast.
int QDAObj::BuildDraws(DADraw out[2]) {
    if (!curFrame || !def) return 0;
    const D3DMATRIX& m = g_billboardMatrix;
    Basis b = {{m._11, m._12, m._13}, {m._21, m._22, m._23}, {m._31, m._32, m._33}};
    if (def->flags & DA_TURN_YAW) {  // about the camera's up axis
        angles[1] += g_frameTime * def->yawRate;
        float a = angles[1] * kDegreesToRadians;
        float c = std::cos(a), s = std::sin(a);
        // The copy keeps the old axes, since b.r is overwritten before b.f is worked out from it.
        // At 90 degrees the new r is -f and the new f is the old r.
        Basis t = b;
        b.r = Combine(t.r, c, t.f, -s);
        b.f = Combine(t.r, s, t.f, c);
    }
    if (def->flags & DA_TURN_ROLL) {  // in the view plane
        angles[2] += g_frameTime * def->rollRate;
        float a = angles[2] * kDegreesToRadians;
        float c = std::cos(a), s = std::sin(a);
        // Starts from the axes as the yaw left them, so with both flags the roll turns in the
        // already yawed plane. At 90 degrees r becomes u and u becomes -r.
        Basis t = b;
        b.r = Combine(t.r, c, t.u, s);
        b.u = Combine(t.u, c, t.r, -s);
    }
    out[0].world = WorldOf(b, vPos);
    for (int i = 0; i < 4; ++i)
        out[0].vertices[i] = curFrame->vertices[i];
    float mirrored;
    if (!(def->flags & DA_WATER_MIRROR) || !WaterMirrorHeight(vPos, &mirrored)) return 1;
    out[1] = out[0];
    // Just the height differs from the first draw; the square keeps its orientation and is not
    // flipped.
    out[1].world._42 = mirrored;
    for (D3DLVERTEX& v : out[1].vertices)
        v.color = kDAMirrorColour;
    return 2;
}

void QDAObj::Draw() {
    DADraw draws[2];
    int n = BuildDraws(draws);
    // Tested after BuildDraws, so the angles advance even without a device.
    if (n == 0 || !g_pD3DDevice) return;
    SetWorld(draws[0].world);
    if (curFrame->material) curFrame->material->Apply(g_pD3DDevice);
    DrawSquare(draws[0].vertices);
    if (n < 2) return;
    // The mirror image is drawn with the material applied for the first square; only the world
    // matrix and the vertices change.
    SetWorld(draws[1].world);
    DrawSquare(draws[1].vertices);
}
