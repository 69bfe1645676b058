// The terrain view's two passes: the sky with its moons, the opaque ground and the light spots
// before the objects, the translucent surfaces after them.
#include <bit>

#include "objects/mesh.h"
#include "platform/material.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "world/da.h"
#include "world/light_spot.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

namespace {

// The vertices already carry their diffuse colours, so the device must not light them again, and
// nothing here needs the screen extents it would otherwise track.
constexpr DWORD kDrawFlags = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;

IDirect3DDevice3* Device() {
    return g_pD3DDevice;
}

// Stage 1 is set through here so that g_curTexture1 stays in step with the device; a bare
// SetTexture would leave the record stale.
void SetStage1(IDirect3DTexture2* texture) {
    Device()->SetTexture(1, texture);
    g_curTexture1 = texture;
}

// Stage 1 with the texture under the two-texture preset (set only when not in force), or, without
// a texture, the one-texture preset where the two-texture one is in force.
void UseSecondTexture(IDirect3DTexture2* texture) {
    if (texture) {
        if (!g_bTwoTexturePreset) TSS_TwoTextureModulate();
        SetStage1(texture);
    } else if (g_bTwoTexturePreset) {
        TSS_ModulateDiffuseAlpha();
    }
}

void SetFogRange(float start, float end) {
    // SetLightState takes a DWORD, so the float goes over as its bit pattern: 1.0f is passed as
    // 0x3F800000. A numeric cast would cut it to 1, which the device would read as a tiny
    // fraction.
    Device()->SetLightState(D3DLIGHTSTATE_FOGSTART, std::bit_cast<DWORD>(start));
    Device()->SetLightState(D3DLIGHTSTATE_FOGEND, std::bit_cast<DWORD>(end));
}

void DrawList(const TerrainVertexList& list, const WORD* indices, DWORD indexCount) {
    if (!list.verts || !indexCount) return;
    Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kTerrainVertexFvf, list.verts, list.count,
                                   const_cast<WORD*>(indices), indexCount, kDrawFlags);
}

// The states each pass ends with.
void EndPass() {
    RS_SetZWrite(1);
    RS_SetAlphaBlend(0);
    // DrawGround and DrawTranslucent turn culling off for the terrain; objects drawn after the
    // pass get it back here.
    Device()->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
}

// The texture of the ground DA's first frame, or null.
IDirect3DTexture2* GroundTexture(const QDA* da) {
    if (!da || da->frameCount == 0 || !da->frames || !da->frames[0].material) return nullptr;
    return da->frames[0].material->texture;
}

}  // namespace

// Pass 0 depends on its order: the sky goes first without touching depth, the ground then covers
// it and sets the depth, and the spots blend over the finished ground.
void QTerrainView::Render(int pass) {
    if (!Device()) {
        // Without a device the spots cannot be drawn, but the queue is still emptied so that they
        // do not pile up from frame to frame.
        if (pass == 0) g_nLightSpots = 0;
        return;
    }
    if (pass == 0) {
        if (terrain) {
            SetStage1(nullptr);
            Device()->SetLightState(D3DLIGHTSTATE_MATERIAL, 0);
            DrawSky();
            DrawGround();
            DrawSpots();
        }
        g_nLightSpots = 0;
    } else if (terrain) {
        DrawTranslucent();
    }
    EndPass();
}

// With depth testing and writing off, the sky ends up behind whatever is drawn later, however near
// its vertices are. It uses its own viewport, fog colour and fog range. The range is put back
// here; viewport, fog colour and depth states are left for DrawGround to set.
void QTerrainView::DrawSky() {
    IDirect3DDevice3* d = Device();
    d->SetCurrentViewport(g_pViewport2);
    RS_SetZWrite(0);
    RS_Set(D3DRENDERSTATE_ZENABLE, 0);
    RS_SetAlphaBlend(1);
    d->SetRenderState(D3DRENDERSTATE_FOGCOLOR, terrain->fogColour2);
    QMesh* sky = terrain->skyMesh[0];
    // Without a first sky mesh the moons are left out too. The fog range has not been changed yet,
    // so there is nothing to restore.
    if (!sky) return;
    SetTexture0(sky->ppStageTex[0]);
    SetFogRange(g_fogStart2, g_fogEnd2);
    RS_SetAlphaBlend(0);
    if (g_sysInfo.MultiTex && terrain->skyBump[0]) {
        if (!g_bTwoTexturePreset) TSS_TwoTextureModulate();
        SetStage1(terrain->skyBump[0]);
    } else if (!g_sysInfo.MultiTex && g_bTwoTexturePreset) {
        TSS_ModulateDiffuseAlpha();
    }
    const TerrainVertexList& list = terrain->drawVerts[terrain->skyIndex[0]];
    DrawList(list, list.tris, list.triCount * 3);
    SetFogRange(g_fogStart, g_fogEnd);
    DrawMoons();
}

// The moons blend over the sky with the depth states DrawSky left off, and come straight from the
// mesh's own strided arrays, not from the terrain's drawn vertices. Fog and dithering go back to
// the user's settings at the end, not simply to on.
void QTerrainView::DrawMoons() {
    RS_SetFog(0);
    RS_SetColorKey(1);
    RS_SetDither(0);
    RS_SetAlphaBlend(1);
    TSS_ModulateDiffuseAlpha();
    for (QMesh* moon : terrain->moonMesh) {
        if (!moon || !moon->nFaces) continue;
        SetTexture0(moon->ppStageTex[0]);
        Device()->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, &moon->strided, moon->nVerts,
                                              moon->pFaces, moon->nFaces * 3, kDrawFlags);
    }
    RS_SetColorKey(0);
    RS_SetDither(g_sysInfo.settings.DitherOn ? 1 : 0);
    RS_SetFog(g_sysInfo.settings.FogOn ? 1 : 0);
}

void QTerrainView::DrawGround() {
    IDirect3DDevice3* d = Device();
    d->SetRenderState(D3DRENDERSTATE_FOGCOLOR, terrain->fogColour);
    RS_SetAlphaBlend(0);
    RS_SetZWrite(1);
    RS_Set(D3DRENDERSTATE_ZENABLE, 1);
    d->SetCurrentViewport(g_pViewport);
    // Triangles facing away were already dropped when the batches were built, so the device need
    // not cull again.
    d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // Without a ground texture the factors stay 1 and stage 1 stays empty.
    IDirect3DTexture2* ground = g_sysInfo.MultiTex ? GroundTexture(terrain->groundDA) : nullptr;
    for (int i = 0; i < g_nTerrainBatches; ++i) {
        const TerrainBatch& b = batches[i];
        const DWORD flags = b.mesh->meshFlags;
        // This is the exact opposite of the test in DrawTranslucent, so a batch is drawn in one
        // pass and not in both. Lava has its own alpha but counts as opaque ground. Change the two
        // tests together.
        if ((flags & MESH_OWN_ALPHA) && !(flags & MESH_LAVA)) continue;
        UseSecondTexture(ground);
        SetTexture0(b.mesh->ppStageTex[0]);
        DrawList(*b.vertices, b.indices, static_cast<DWORD>(b.count) * 3);
    }
    // The ground texture must not stay on stage 1 for the spots and the draws that follow.
    if (g_bTwoTexturePreset) TSS_ModulateDiffuseAlpha();
    SetStage1(nullptr);
}

void QTerrainView::DrawSpots() {
    if (g_nLightSpots == 0) return;
    IDirect3DDevice3* d = Device();
    const QSettings& s = g_sysInfo.settings;
    RS_SetColorKey(s.ColorKeyDecals ? 1 : 0);
    RS_SetAlphaBlend(1);
    RS_SetZWrite(0);
    // The spots are built from the same triangles as the ground, so they lie at equal depth; the
    // bias brings them in front of it.
    RS_SetZBias(1);
    RS_SetFog(0);
    TSS_ModulateTextureAlpha();
    // Clamping keeps a spot's texture from repeating where a ground triangle reaches beyond the
    // spot.
    d->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    LightSpot_EmptyBatches();
    for (int i = 0; i < g_nTerrainBatches; ++i)
        LightSpot_Render(batches[i].mesh, batches[i].indices, batches[i].triIds, batches[i].count);
    // The flush comes before the states are put back, so whatever it still draws gets the spot
    // states.
    LightSpot_Flush();
    RS_SetAlphaBlend(0);
    RS_SetColorKey(0);
    RS_SetZWrite(1);
    RS_SetZBias(0);
    RS_SetFog(s.FogOn ? 1 : 0);
    TSS_ModulateDiffuseAlpha();
    d->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
}

// Depth is tested but not written, so ground and objects hide these surfaces while one translucent
// surface does not cut out another behind it. Batches are drawn in mesh order, not sorted by
// distance.
void QTerrainView::DrawTranslucent() {
    RS_SetZWrite(0);
    RS_SetAlphaBlend(1);
    Device()->SetLightState(D3DLIGHTSTATE_MATERIAL, 0);
    Device()->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    const bool fogOn = g_sysInfo.settings.FogOn != 0;
    for (int i = 0; i < g_nTerrainBatches; ++i) {
        const TerrainBatch& b = batches[i];
        const DWORD flags = b.mesh->meshFlags;
        if (!(flags & MESH_OWN_ALPHA) || (flags & MESH_LAVA)) continue;
        SetTexture0(b.mesh->ppStageTex[0]);
        UseSecondTexture(g_sysInfo.MultiTex ? terrain->BumpOf(static_cast<LONG>(b.meshIndex)) : nullptr);
        const bool fogLayer = flags & MESH_FOGLAYER;
        // A fog layer is drawn without the device's fog, and the setting is restored at once for
        // the next batch.
        if (fogLayer) RS_SetFog(0);
        DrawList(*b.vertices, b.indices, static_cast<DWORD>(b.count) * 3);
        if (fogLayer) RS_SetFog(fogOn ? 1 : 0);
    }
    if (g_bTwoTexturePreset) TSS_ModulateDiffuseAlpha();
}
