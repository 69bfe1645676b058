// The drawing of the emitters that show something: the force-field wall, the lightning burst and
// the pillar of light.
#include "objects/frame_math.h"
#include "objects/obj_render.h"
#include "platform/material.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/game_init.h"
#include "shell/lightning.h"
#include "shell/startup.h"
#include "world/da.h"
#include "world/draw3d.h"
#include "world/emitter.h"
#include "world/light_spot.h"

namespace {

constexpr float kDegToRad = 3.1415927f / 180.0f;

struct PillarQuad {
    float x0, z0, x1, z1, x2, z2, x3, z3;  // in units of s at the foot, s / 2 at the top
};
// The four sides: a foot corner, the top corner above it, the next foot corner, its top corner.
constexpr PillarQuad kPillarQuads[4] = {{-1, -1, -1, -1, 1, -1, 1, -1},
                                        {-1, 1, -1, 1, -1, -1, -1, -1},
                                        {1, 1, 1, 1, -1, 1, -1, 1},
                                        {1, -1, 1, -1, 1, 1, 1, 1}};
// Heights are relative to goal, which is added by the world matrix: a goal at height 7 gives a
// pillar from -3 to 107.
constexpr float kPillarFoot = -10.0f;
constexpr float kPillarTop = 100.0f;

}  // namespace

void QEmitter::Render() {
    if (!g_pD3DDevice) return;
    switch (kind) {
        case 3: RenderWall(); break;
        case 5: RenderBurst(); break;
        case 6: RenderPillar(); break;
        default: break;
    }
}

// The vertices were built in world coordinates by InitWall, so the identity serves as world
// matrix. The material changes with the frame UpdateWall picked.
void QEmitter::RenderWall() {
    if (emFlags & EMF_WALL_WAITING) return;
    if (wallFrame && wallFrame->material) wallFrame->material->Apply(g_pD3DDevice);
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &g_identityMatrix);
    if (wallVertexCount == 0) return;
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, wallVertices, wallVertexCount,
                                D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
}

// The states set here are put back at the end of the method, so a new one needs its counterpart
// there. The fade comes from the vertex colours UpdateBurst writes.
void QEmitter::RenderBurst() {
    g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    RS_SetAlphaBlend(1);
    RS_SetZBias(1);
    RS_SetColorKey(g_sysInfo.settings.ColorKeyDecals);
    RS_SetZWrite(0);
    TSS_ModulateTextureAlpha();
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &g_worldMatrix);
    // A lightning effect without frames draws its bolts untextured.
    SetTexture0(DAFrameTexture(g_daLBolt, 0));
    for (auto& bolt : bolts)
        g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, bolt, kBoltVertexCount,
                                           const_cast<WORD*>(kBoltIndexList), kBoltIndexCount,
                                           D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
    if (g_sysInfo.settings.LightMapsOn) {
        const D3DVECTOR colour{190, 170, 240};
        // The light's third argument falls with life, from 4 at the start to 2 at 0.25 s.
        // InitBurst sets lifeStart to 0.5, so the division has a nonzero divisor.
        LightSpot_Add(&start, &colour, life / lifeStart * 4.0f, 1, 250, 0);
    }
    TSS_ModulateDiffuseAlpha();
    RS_SetAlphaBlend(0);
    RS_SetColorKey(0);
    RS_SetZBias(0);
    RS_SetZWrite(1);
    g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
}

void QEmitter::RenderPillar() {
    SetTexture0(nullptr);
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &g_worldMatrix);
    RS_SetAlphaBlend(1);
    RS_SetSpecular(0);
    RS_SetFog(0);
    // The half width at the foot shrinks from 12.5 at 5 s to 2.5 at 1 s; the floor of 0.1 takes
    // over below 0.04 s.
    const float s = PillarSize();
    D3DMATRIX world = g_identityMatrix;
    // The angle follows the remaining life, 450 degrees at 5 s down to 0, a quarter turn each
    // second. Turning before translating keeps the pillar spinning about its own upright axis.
    const D3DVECTOR turn{0, life * 90.0f * kDegToRad, 0};
    MatRotateEuler(&world, &turn);
    MatTranslate(&world, &goal);
    // The top is half as wide as the foot, so the sides lean inward.
    const float t = s * 0.5f;
    for (const PillarQuad& q : kPillarQuads) {
        const D3DVECTOR c0{q.x0 * s, kPillarFoot, q.z0 * s}, c1{q.x1 * t, kPillarTop, q.z1 * t};
        const D3DVECTOR c2{q.x2 * s, kPillarFoot, q.z2 * s}, c3{q.x3 * t, kPillarTop, q.z3 * t};
        // The corners go foot, top, foot, top, the zigzag that the triangle strip in
        // DrawQuad3DCorners needs.
        DrawQuad3DCorners(75, 80, 125, 250, &c0, &c1, &c2, &c3, &world);
    }
    RS_SetAlphaBlend(0);
    RS_SetSpecular(1);
    // Fog goes back to the player's setting, not simply on, since it may have been off before.
    RS_SetFog(g_sysInfo.settings.FogOn ? 1 : 0);
}
