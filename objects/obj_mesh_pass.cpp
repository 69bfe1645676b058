// The per-mesh work of the object renderer: the node matrices, the triangles that face the
// camera, the draw, and the chrome coordinates with their save buffer.
#include <new>
#include <vector>

#include "objects/frame.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "objects/vec_math.h"
#include "platform/material.h"
#include "shell/startup.h"
#include "world/da.h"

D3DMATRIX g_invWorldMatrix;
D3DMATRIX g_normalMatrix;
DWORD g_nKeptTriangles;

namespace {

// The index buffer and the texture-coordinate save buffer. They grow to the largest mesh drawn
// and are never given back, so a frame allocates nothing once they have grown.
std::vector<WORD> g_keptIndices(3 * 512);
std::vector<float> g_savedTexCoords(2 * 1024);
DWORD g_nSavedVerts;  // the vertices whose coordinates the save buffer holds

template <typename T>
bool Reserve(std::vector<T>& buffer, size_t n) {
    if (buffer.size() >= n) return true;
    try {
        buffer.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void SetNodeMatrices(const D3DMATRIX* world) {
    MatInverse(&g_invWorldMatrix, world);
    MatTranspose(&g_normalMatrix, &g_invWorldMatrix);
}

WORD* KeptIndices() {
    return g_keptIndices.data();
}

void CullFaces(QMesh* mesh) {
    g_nKeptTriangles = 0;
    if (!mesh->pFaces || !mesh->pFaceCentres || !mesh->pFaceNormals) return;
    if (!Reserve(g_keptIndices, size_t{3} * mesh->nFaces)) return;
    D3DVECTOR eye;
    TransformPoint(&eye, &g_cam.vPosition, &g_invWorldMatrix);
    WORD* out = g_keptIndices.data();
    for (DWORD i = 0; i < mesh->nFaces; ++i) {
        D3DVECTOR toEye;
        VecSub(&toEye, &eye, &mesh->pFaceCentres[i]);
        if (!(VecDot(&toEye, &mesh->pFaceNormals[i]) <= 0.0f)) continue;
        const WORD* f = &mesh->pFaces[3 * i];
        out[0] = f[0];
        out[1] = f[1];
        out[2] = f[2];
        out += 3;
        ++g_nKeptTriangles;
    }
}

void DrawKeptTriangles(QMesh* mesh) {
    g_pD3DDevice->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, &mesh->strided, mesh->nVerts,
                                              g_keptIndices.data(), 3 * g_nKeptTriangles,
                                              D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
}

void SetChromeTexCoords(QMesh* mesh, const D3DMATRIX* m) {
    g_nSavedVerts = 0;
    if (!mesh->pUV0 || !mesh->pNormals || !mesh->pColors) return;
    if (!Reserve(g_savedTexCoords, size_t{2} * mesh->nVerts)) return;
    const D3DVECTOR across = {m->_11, m->_21, m->_31}, down = {m->_12, m->_22, m->_32};
    for (DWORD v = 0; v < mesh->nVerts; ++v) {
        float* uv = &mesh->pUV0[2 * v];
        g_savedTexCoords[2 * v] = uv[0];
        g_savedTexCoords[2 * v + 1] = uv[1];
        const D3DVECTOR& n = mesh->pNormals[v];
        uv[0] = (VecDot(&n, &across) + 1.0f) * 0.5f;
        uv[1] = (1.0f - VecDot(&n, &down)) * 0.5f;
        mesh->pColors[v] = (mesh->pColors[v] & 0x00FFFFFFu) | 0xC8000000u;
    }
    g_nSavedVerts = mesh->nVerts;
}

void RestoreTexCoords(QMesh* mesh) {
    if (!mesh->pUV0) return;
    const DWORD n = g_nSavedVerts < mesh->nVerts ? g_nSavedVerts : mesh->nVerts;
    for (DWORD i = 0; i < 2 * n; ++i)
        mesh->pUV0[i] = g_savedTexCoords[i];
}

IDirect3DTexture2* DAFrameTexture(const QDA* da, DWORD frame) {
    if (!da || !da->frames || frame >= da->frameCount) return nullptr;
    const QMaterial* m = da->frames[frame].material;
    return m ? m->texture : nullptr;
}
