#include "units/projectile_draw.h"

#include <algorithm>
#include <cmath>

#include "objects/archive.h"
#include "objects/obj_render.h"
#include "objects/vec_math.h"
#include "platform/material.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/game_init.h"
#include "shell/lightning.h"
#include "shell/startup.h"
#include "units/projectile.h"
#include "world/da.h"
#include "world/light_spot.h"

QDA* g_daElectricityTex;
QDA* g_daSpotLight;
QDA* g_daBloodPool;

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr int kBoltSegments = kBoltPoints - 1;
constexpr DWORD kDrawFlags = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;

// The states of the see-through quads of the flash and the beam: both faces, blended onto what
// lies behind with a z-bias, no fog, colour keying as set, no depth writes, the texture's alpha.
void SetGlowStates() {
    g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    RS_SetAlphaBlend(1);
    RS_SetZBias(1);
    RS_SetFog(0);
    RS_SetColorKey(g_sysInfo.settings.ColorKeyDecals ? 1 : 0);
    RS_SetZWrite(0);
    TSS_ModulateTextureAlpha();
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// The states every later draw expects back.
void RestoreStates() {
    TSS_ModulateDiffuseAlpha();
    RS_SetAlphaBlend(0);
    RS_SetZBias(0);
    RS_SetColorKey(0);
    RS_SetZWrite(1);
    RS_SetFog(g_sysInfo.settings.FogOn ? 1 : 0);
    g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
}

void DrawQuad(QDAFrame* frame, D3DMATRIX* world) {
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, frame->vertices, 4, frame->indices, 6,
                                       kDrawFlags);
}

void DrawSegment(const D3DVECTOR& from, const D3DVECTOR& to, D3DCOLOR colour) {
    D3DLVERTEX v[kBoltVertices];
    if (BuildBoltGeometry(from, to, v, colour) != 1) return;
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, v, kBoltVertices,
                                       const_cast<WORD*>(kBoltIndexList), kBoltIndexCount, kDrawFlags);
}

BYTE Channel(float v) {
    return static_cast<BYTE>(std::clamp(static_cast<int>(v), 0, 255));
}

}  // namespace

int PROJ_Init() {
    Trace("PROJ_Init()");
    g_daElectricityTex = nullptr;
    QDA** const slots[] = {&g_daElectricityTex, &g_daSpotLight, &g_daBloodPool};
    const char* const names[] = {"DASysElectricityTex", "DASysSpotLight", "DASysBloodPool"};
    for (int i = 0; i < 3; ++i) {
        *slots[i] = LoadSystemResource<QDA>(names[i]);
        if (!*slots[i]) return 0;
    }
    return LightSpot_Init();
}

int BuildBoltGeometry(const D3DVECTOR& from, const D3DVECTOR& to, D3DLVERTEX* v, D3DCOLOR colour) {
    const D3DVECTOR d = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    if (h == 0.0f) return 0;
    const float length = std::sqrt(VecLengthSq(&d));
    // The angle from the vertical, about the horizontal axis across the segment.
    const float tilt = std::atan2(d.y / h, 1.0f) - kHalfPi;
    D3DVECTOR axis = {d.z, 0, -d.x};
    VecNormalize(&axis);
    for (int k = 0; k < kBoltVertices; ++k) {
        const float* t = kBoltTemplatePoints[k];
        D3DVECTOR p = {t[0], t[1] * length, t[2]};
        VecRotateAxis(&p, &axis, tilt);
        v[k] = {p.x + from.x, p.y + from.y, p.z + from.z, 0, colour, 0, kBoltTemplateU[k], t[1] * length};
    }
    return 1;
}

DWORD QProjectile::BeamColour() const {
    float c = 255.0f;
    if (type->lifetime > 0.0f) c = std::min(255.0f, lifetime / type->lifetime * 200.0f + 55.0f);
    D3DVECTOR rgb;
    if (oFlags & OF_TINT) {
        const D3DVECTOR& f = g_playerColorFloats[std::min<int>(colour, kPlayerColorCount - 1)];
        rgb = {c * f.x, c * f.y, c * f.z};
    } else {
        const D3DVECTOR& l = type->vLightColor;
        rgb = {c * l.x / 255.0f, c * l.y / 255.0f, c * l.z / 255.0f};
    }
    return 0xFF000000u | (DWORD{Channel(rgb.x)} << 16) | (DWORD{Channel(rgb.y)} << 8) | Channel(rgb.z);
}

// The flash of an instant hit: the first frame of the smoke DA, looked up at each drawing, as
// two crossed quads (the second after a quarter turn up).
void QProjectile::RenderFlash() {
    const KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(type->smokeDAId), 1, KIND_DA);
    QDA* da = r.ok == 1 ? dynamic_cast<QDA*>(r.object) : nullptr;
    if (!da || da->frameCount == 0 || !da->frames) return;
    QDAFrame* frame = &da->frames[0];
    SetGlowStates();
    const D3DVECTOR savedR = vR, savedF = vF, savedU = vU, savedPos = vPos;
    const float half = 0.5f * frame->size;
    SetPosition({vPos.x - half * vR.x, vPos.y - half * vR.y, vPos.z - half * vR.z}, 0);
    SetBasis(savedF, savedU);
    if (frame->material) frame->material->Apply(g_pD3DDevice);
    DrawQuad(frame, &mWorld);
    Pitch(kHalfPi);
    DrawQuad(frame, &mWorld);
    RS_SetAlphaTest(0);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    RestoreStates();
    vR = savedR;
    vU = savedU;
    vF = savedF;
    FinishTurn();
    SetPosition(savedPos, 0);
}

// The beam's bolts in world space, textured with the type's DA and coloured by its fading
// brightness: straight from the first point to the target without jitter, else through the
// stored points.
void QProjectile::RenderBeam() {
    if (!IsObjectActive(target) || !type->pAttachedDA) return;
    SetGlowStates();
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &g_worldMatrix);
    SetTexture0(DAFrameTexture(type->pAttachedDA, 0));
    const DWORD c = BeamColour();
    for (LONG b = 0; b < type->boltCount && b < kMaxBolts; ++b) {
        if (type->boltJitter == 0.0f) {
            DrawSegment(vElec[b][0], target->vCentre, c);
            continue;
        }
        for (int i = 0; i < kBoltSegments; ++i)
            DrawSegment(vElec[b][i], vElec[b][i + 1], c);
    }
    RestoreStates();
}

void QProjectile::Render() {
    if ((prjFlags & PRJ_NEVER_DRAWN) || ((prjFlags & PRJ_HIDDEN_UNTIL_LAUNCH) && !(prjFlags & PRJ_LAUNCHED))) return;
    UpdatePose();
    if (!type) return;
    if (prjFlags & PRJ_INSTANT) {
        if (g_pD3DDevice) RenderFlash();
        return;
    }
    if (prjFlags & PRJ_BEAM) {
        if (g_pD3DDevice) RenderBeam();
        return;
    }
    if (pDA) return;  // the attached effect shows the projectile
    if (!(prjFlags & PRJ_BILLBOARD)) {
        QGameObj::Render();
        return;
    }
    const D3DVECTOR savedF = vF, savedU = vU;
    SetBasis(g_cam.vDir, g_cam.vUp);
    QGameObj::Render();
    SetBasis(savedF, savedU);
}
