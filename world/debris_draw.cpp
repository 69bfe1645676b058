// The drawing of a debris chunk: its mesh at its own matrix, with the states its flags ask for.
#include "objects/frame_math.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/startup.h"
#include "world/debris.h"

namespace {

// The states a mesh's flags ask for, set before the draw and undone after it in reverse.
struct ChunkStates {
    bool ownAlpha, keyed, textureAlpha, building;

    explicit ChunkStates(const QDebris& d)
        : ownAlpha(d.mesh->meshFlags & MESH_OWN_ALPHA),
          keyed(d.mesh->meshFlags & MESH_HIGH_ALPHA),
          textureAlpha(d.mesh->meshFlags & MESH_ALPHA_TEXTURE),
          building(d.ownerKind == KIND_BUILDING) {}

    void Set() const {
        if (ownAlpha) {
            RS_SetAlphaBlend(1);
            RS_SetZWrite(0);
        }
        if (keyed) RS_SetColorKey(g_sysInfo.settings.ColorKeyDecals);
        if (textureAlpha) {
            RS_SetAlphaBlend(1);
            RS_SetAlphaTest(1);
            TSS_ModulateTextureAlpha();
        }
    }
    void Undo() const {
        if (textureAlpha) {
            RS_SetAlphaBlend(0);
            RS_SetAlphaTest(0);
            TSS_ModulateDiffuseAlpha();
        }
        if (keyed) RS_SetColorKey(0);
        if (building) g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
        if (ownAlpha) {
            RS_SetAlphaBlend(0);
            RS_SetZWrite(1);
        }
    }
};

}  // namespace

void QDebris::Render() {
    if (!mesh || !g_pD3DDevice) return;
    SetTexture0(mesh->ppStageTex[0]);
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    const ChunkStates states(*this);
    // A building's parts show their insides as they tumble.
    if (states.building) g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    if (mesh->meshFlags & MESH_PLAYER) {
        SetNodeMatrices(&mWorld);
        LightMeshVertices(mesh, PlayerColor(tint));
    }
    if (mesh->meshFlags & MESH_CHROME) {
        D3DMATRIX m;
        MatMultiply(&m, &mWorld, &g_viewMatrix);
        SetChromeTexCoords(mesh, &m);
    }
    states.Set();
    g_pD3DDevice->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, &mesh->strided, mesh->nVerts,
                                              mesh->pFaces, 3 * mesh->nFaces,
                                              D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
    states.Undo();
}
