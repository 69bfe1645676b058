// What the kinds draw over their objects: a unit's health and armour bars, a building's beacon
// and selection box, the circle of editor placement, and the electricity of a glowing spell.
#include <algorithm>
#include <cmath>

#include "objects/float_int.h"
#include "objects/frame_math.h"
#include "objects/game_obj.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "world/draw3d.h"
#include "world/particle_system.h"

namespace {

constexpr DWORD kDockMeshes = MESH_DOCK1 | MESH_DOCK2 | MESH_DOCK3 | MESH_DOCK4;
constexpr DWORD kInstShowBars = 0x80000000;  // instance flag: the unit always shows its bars
constexpr BYTE kBarAlpha = 200;
constexpr DWORD kArmourColour = 0x003264;  // red 0, green 50, blue 100
// The most beacon quads one antenna carries: the map's height in quads 2 apart. A mesh of a
// damaged model higher than that would stall the frame.
constexpr int kMaxBeaconQuads = 256;

BYTE Red(DWORD c) {
    return static_cast<BYTE>(c >> 16);
}
BYTE Green(DWORD c) {
    return static_cast<BYTE>(c >> 8);
}
BYTE Blue(DWORD c) {
    return static_cast<BYTE>(c);
}

void SetCull(DWORD mode) {
    g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, mode);
}

// The lines and quads of the overlays: no texture, no specular, no fog.
void BeginPlainDrawing() {
    SetTexture0(nullptr);
    RS_SetSpecular(0);
    RS_SetFog(0);
}
void EndPlainDrawing() {
    RS_SetAlphaBlend(0);
    RS_SetSpecular(1);
    RS_SetFog(g_sysInfo.settings.FogOn);
}

// One bar of the unit's status: 2r x value / maximum long from x = -r, between heights y0 and
// y1, in the facing matrix. A maximum of 0 or less has no bar (it would be endless).
void DrawBar(float r, LONG value, LONG maximum, float y0, float y1, DWORD rgb, const D3DMATRIX* m) {
    if (maximum <= 0) return;
    const float length = 2.0f * r * static_cast<float>(value) / static_cast<float>(maximum);
    if (!(length > 0.0f)) return;
    const float x0 = -r, x1 = -r + length;
    const D3DVECTOR tl = {x0, y1, 0}, tr = {x1, y1, 0}, bl = {x0, y0, 0}, br = {x1, y0, 0};
    DrawQuad3DCorners(Red(rgb), Green(rgb), Blue(rgb), kBarAlpha, &tl, &tr, &bl, &br, m);
}

void DrawStatusBars(const QGameObj& unit) {
    const float r = unit.def->radius;
    D3DMATRIX m = g_billboardMatrix;
    m._41 = unit.vPos.x;
    m._42 = unit.vPos.y + (unit.oFlags & OF_IN_LIQUID ? 0.0f : unit.def->centreHeight);
    m._43 = unit.vPos.z;
    BeginPlainDrawing();
    RS_SetAlphaBlend(1);
    DrawBar(r, unit.hitpoints, unit.maxHitPoints, r + 0.125f, r + 0.1875f, PlayerColor(unit.iPlayer), &m);
    DrawBar(r, unit.armor, unit.maxArmor, r + 0.0625f, r + 0.125f, kArmourColour, &m);
    EndPlainDrawing();
}

// The beacon quads of one ANT mesh: (n + 1) / 2 for an antenna n units high, from its top down,
// 2 apart, each facing the camera.
void DrawAntenna(const QMesh& mesh, const D3DMATRIX& world, D3DLVERTEX quad[4]) {
    const int n = TruncToInt(std::fabs(mesh.vBoxMax.y - mesh.vBoxMin.y));
    const int copies = std::min((n + 1) / 2, kMaxBeaconQuads);
    D3DVECTOR top = {mesh.vBoxCentre.x, mesh.vBoxMax.y - 0.25f, mesh.vBoxCentre.z};
    TransformPoint(&top, &top, &world);
    D3DMATRIX m = g_billboardMatrix;
    m._41 = top.x;
    m._43 = top.z;
    for (int k = 0; k < copies; ++k) {
        m._42 = top.y - 2.0f * static_cast<float>(k);
        g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m);
        g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, quad, 4, D3DDP_DONOTUPDATEEXTENTS);
    }
}

void DrawBeacon(const QGameObj& b) {
    g_pD3DDevice->SetLightState(D3DLIGHTSTATE_MATERIAL, 0);
    RS_SetAlphaBlend(1);
    RS_SetZWrite(0);
    RS_SetColorKey(g_sysInfo.settings.ColorKeyDecals);
    RS_SetZBias(1);
    RS_SetDither(0);
    RS_SetFog(0);
    SetCull(D3DCULL_NONE);
    TSS_ModulateTextureAlpha();
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetTexture0(DAFrameTexture(g_daParticles, 7));
    const DWORD c = 0xFF000000u | (PlayerColor(b.colour) & 0x00FFFFFFu);
    D3DLVERTEX quad[4] = {{-0.5f, 0.5f, 0, 0, c, 0, 0, 1},
                          {0.5f, 0.5f, 0, 0, c, 0, 0, 0},
                          {0.5f, -0.5f, 0, 0, c, 0, 1, 0},
                          {-0.5f, -0.5f, 0, 0, c, 0, 1, 1}};
    for (LONG i = 0; i < b.nNodes; ++i) {
        const QGameObjNode& node = b.nodes[i];
        if (!node.frame) continue;
        D3DMATRIX world;
        MatMultiply(&world, &node.mNode, &b.mWorld);
        for (const QMesh* m = node.meshes; m; m = m->pNext)
            if (m->meshFlags & MESH_ANT) DrawAntenna(*m, world, quad);
    }
    RS_SetAlphaBlend(0);
    RS_SetZWrite(1);
    RS_SetColorKey(0);
    RS_SetZBias(0);
    RS_SetDither(g_sysInfo.settings.DitherOn);
    RS_SetFog(g_sysInfo.settings.FogOn);
    SetCull(D3DCULL_CCW);
    TSS_ModulateDiffuseAlpha();
    SetTexture0(nullptr);
}

// The 12 edges of the definition's box in the object's world matrix: the bottom face, the top
// face, then the four uprights.
void DrawSelectionBox(QGameObj& b) {
    const DWORD c = b.oFlags & OF_HIGHLIGHTED ? 0xC80000u : PlayerColor(b.iPlayer);
    const D3DVECTOR& h = b.def->vHalfExtents;
    auto corner = [&](int i) {
        const float x = i & 1 ? h.x : -h.x, z = i & 2 ? h.z : -h.z, y = i & 4 ? h.y : -h.y;
        return D3DLVERTEX{x, y, z, 0, 0, 0, 0, 0};
    };
    // Corners 0 to 3 go round the bottom face, 4 to 7 round the top.
    static const int kRound[4] = {0, 1, 3, 2};
    BeginPlainDrawing();
    auto edge = [&](int a, int e) {
        const D3DLVERTEX va = corner(a), vb = corner(e);
        DrawLine3D(Red(c), Green(c), Blue(c), &va, &vb, &b.mWorld);
    };
    for (int face : {0, 4})
        for (int k = 0; k < 4; ++k)
            edge(face + kRound[k], face + kRound[(k + 1) % 4]);
    for (int k = 0; k < 4; ++k)
        edge(k, k + 4);
    EndPlainDrawing();
}

// Editor placement marks every building and static with a circle of its radius. The centre is
// in world space: the global world matrix, the identity, goes with it.
void DrawEditCircle(const QGameObj& obj) {
    if (!g_bEditPlace) return;
    BeginPlainDrawing();
    DrawRotatedCircle(255, 255, 0, &obj.vCentre, obj.def->radius, 12.0f, &g_identityMatrix);
    EndPlainDrawing();
}

// The grey of the electricity: rising over the first quarter second of its clock, falling over
// the second, kept within one byte.
DWORD ElectricityGrey(float t) {
    const float g = t < 0.25f ? t * 1000.0f : 510.0f - t * 1000.0f;
    return g > 0.0f ? static_cast<DWORD>(std::min(g, 255.0f)) : 0;
}

}  // namespace

void QGameObj::RenderUnit() {
    RenderGameObj();
    if (!def) return;
    const bool marked = instFlags & kInstShowBars;
    if (!(oFlags & (OF_SELECTED | OF_HIGHLIGHTED)) && !marked) return;
    if (hitpoints < 0 && ((oFlags & OF_SELECTED) || marked)) {
        oFlags &= ~OF_SELECTED;
        instFlags &= ~kInstShowBars;
        return;
    }
    DrawStatusBars(*this);
}

void QGameObj::RenderBuilding() {
    RenderGameObj();
    if (!def || !g_pD3DDevice) return;
    if ((oFlags & OF_IN_VIEW) && !owner && !(oFlags & OF_INACTIVE)) DrawBeacon(*this);
    if (oFlags & (OF_SELECTED | OF_HIGHLIGHTED)) {
        if ((oFlags & OF_SELECTED) && hitpoints < 0) {
            oFlags &= ~OF_SELECTED;
            return;
        }
        DrawSelectionBox(*this);
    }
    DrawEditCircle(*this);
}

void QGameObj::RenderStatic() {
    RenderGameObj();
    if (!def || !g_pD3DDevice) return;
    DrawEditCircle(*this);
}

void QGameObj::RenderElectricity(DWORD, float) {
    RS_SetAlphaBlend(1);
    RS_SetZWrite(0);
    RS_SetColorKey(1);
    const DWORD g = ElectricityGrey(g_elecClock);
    const DWORD colour = 0xFA000000u | g << 16 | g << 8 | g;
    // A frame the effect does not have draws untextured.
    SetTexture0(DAFrameTexture(g_daUnitElectricity, g_elecFrame));
    const float scroll = g_frameTime * 0.125f;
    for (LONG i = 0; i < nNodes; ++i) {
        QGameObjNode& node = nodes[i];
        if (!node.frame) continue;
        D3DMATRIX world;
        MatMultiply(&world, &node.mNode, &mWorld);
        g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
        for (QMesh* m = node.meshes; m; m = m->pNext) {
            if ((m->meshFlags & kDockMeshes) || !m->pFaces || !m->pColors || !m->pSpecular || !m->pUV1) continue;
            for (DWORD v = 0; v < m->nVerts; ++v) {
                m->pColors[v] = colour;
                m->pSpecular[v] = 0;
                m->pUV1[2 * v + 1] += scroll;  // kept: the bolts crawl on from frame to frame
            }
            // The second coordinates in place of the first, every triangle.
            D3DDRAWPRIMITIVESTRIDEDDATA data = m->strided;
            data.textureCoords[0] = data.textureCoords[1];
            g_pD3DDevice->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, &data, m->nVerts, m->pFaces,
                                                      3 * m->nFaces, D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
        }
    }
    RS_SetAlphaBlend(0);
    RS_SetZWrite(1);
    RS_SetColorKey(0);
}
