/*
 * Builds pre-lit vertices on the stack and submits them at once, so nothing is kept between calls.
 * DrawRotatedCircle draws its chords through DrawLine3D, and lines and quads both go through
 * SetWorld, which leaves the device's current world transform in place when given null. A
 * transform that was set stays set after the call.
 */
#include "world/draw3d.h"

#include "objects/frame.h"
#include "objects/vec_math.h"
#include "shell/startup.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

void SetWorld(const D3DMATRIX* world) {
    if (!world) return;
    D3DMATRIX m = *world;
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m);
}

D3DLVERTEX PlainVertex(const D3DVECTOR& p, D3DCOLOR colour) {
    return {p.x, p.y, p.z, 0, colour, 0, 0, 0};
}

D3DCOLOR Argb(BYTE alpha, BYTE red, BYTE green, BYTE blue) {
    // The casts come before the shifts because 255 << 24 does not fit a signed int. Alpha 255 with
    // 1, 2, 3 gives 0xFF010203.
    return static_cast<D3DCOLOR>(alpha) << 24 | static_cast<D3DCOLOR>(red) << 16 |
           static_cast<D3DCOLOR>(green) << 8 | blue;
}

}  // namespace

void DrawLine3D(BYTE red, BYTE green, BYTE blue, const D3DLVERTEX* a, const D3DLVERTEX* b,
                const D3DMATRIX* world) {
    if (!g_pD3DDevice) return;
    D3DLVERTEX line[2] = {*a, *b};
    line[0].color = line[1].color = Argb(255, red, green, blue);
    SetWorld(world);
    g_pD3DDevice->DrawPrimitive(D3DPT_LINELIST, D3DFVF_LVERTEX, line, 2, D3DDP_DONOTUPDATEEXTENTS);
}

void DrawQuad3DCorners(BYTE red, BYTE green, BYTE blue, BYTE alpha, const D3DVECTOR* c0, const D3DVECTOR* c1,
                       const D3DVECTOR* c2, const D3DVECTOR* c3, const D3DMATRIX* world) {
    if (!g_pD3DDevice) return;
    const D3DCOLOR colour = Argb(alpha, red, green, blue);
    D3DLVERTEX quad[4] = {PlainVertex(*c0, colour), PlainVertex(*c1, colour), PlainVertex(*c2, colour),
                          PlainVertex(*c3, colour)};
    SetWorld(world);
    // The strip forms c0 c1 c2 and c1 c2 c3, so the corners must zigzag; given in order round the
    // edge, the quad would fold over itself.
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad, 4, D3DDP_DONOTUPDATEEXTENTS);
}

void DrawRotatedCircle(BYTE red, BYTE green, BYTE blue, const D3DVECTOR* centre, float radius,
                       float stepDegrees, const D3DMATRIX* world) {
    // Written as a negation, the test also refuses a NaN; a step of 0 would keep the loop below
    // from ending.
    if (!(stepDegrees > 0.0f)) return;
    D3DVECTOR offset = {g_cam.vUp.x * radius, g_cam.vUp.y * radius, g_cam.vUp.z * radius};
    const D3DVECTOR axis = g_cam.vDir;
    // A step of 90 gives 4 chords; 100 also gives 4, the last running from 300 to 400 degrees,
    // past the starting point.
    for (float angle = 0.0f; angle < 360.0f; angle += stepDegrees) {
        D3DVECTOR next = offset;
        VecRotateAxis(&next, &axis, stepDegrees * kDegreesToRadians);
        D3DVECTOR from, to;
        VecAdd(&from, centre, &offset);
        VecAdd(&to, centre, &next);
        const D3DLVERTEX a = PlainVertex(from, 0), b = PlainVertex(to, 0);
        DrawLine3D(red, green, blue, &a, &b, world);
        offset = next;
    }
}
