// The height queries of the terrain.
#include <cmath>
#include <new>

#include "objects/mesh.h"
#include "world/terrain.h"

QTerrain* g_pTerrain;
float* g_heightCache;

namespace {

// Meshes that no height query stands on.
constexpr DWORD kNoGround = MESH_SKY | MESH_MOON | MESH_FOGLAYER;
// A hit farther than this from height 1000 never wins: (h - 1000)^2 must stay below it.
constexpr float kFarthest = 1e8f;

}  // namespace

int SegmentsCross2D(const D3DVECTOR& a0, const D3DVECTOR& a1, const D3DVECTOR& b0, const D3DVECTOR& b1) {
    float dx = a1.x - a0.x, dz = a1.z - a0.z;
    float ex = b0.x - b1.x, ez = b0.z - b1.z;
    float det = ez * dx - ex * dz;
    if (det == 0.0f) return 0;  // parallel
    float wx = b0.x - a0.x, wz = b0.z - a0.z;
    float t = (wx * ez - wz * ex) / det;
    float s = (wz * dx - wx * dz) / det;
    return t >= 0.0f && t < 1.0f && s >= 0.0f && s < 1.0f;
}

int SegmentMissesTriangle2D(const D3DVECTOR& p0, const D3DVECTOR& p1, const D3DVECTOR* v) {
    for (int i = 0; i < 3; ++i)
        if (SegmentsCross2D(p0, p1, v[i], v[(i + 1) % 3])) return 0;
    return 1;
}

QTerrain::~QTerrain() {
    FreeMapDef();
    for (QMesh*& mesh : meshes) {
        if (mesh) mesh->Release();
        delete mesh;
        mesh = nullptr;
    }
    for (TerrainVertex*& v : baseVerts) {
        delete[] v;
        v = nullptr;
    }
}

void QTerrain::FreeMapDef() {
    for (MapDefNode*& head : mapDef) {
        while (head) {
            MapDefNode* next = head->next;
            delete head;
            head = next;
        }
    }
}

int QTerrain::AddMapDefEntry(int x, int z, BYTE mesh, WORD tri) {
    int cx = x >> 1, cz = z >> 1;
    if (cx < 0 || cx >= kMapDefCells || cz < 0 || cz >= kMapDefCells) return 0;
    MapDefNode** link = &mapDef[cz * kMapDefCells + cx];
    for (; *link; link = &(*link)->next)
        if ((*link)->entry.mesh == mesh && (*link)->entry.tri == tri) return 1;
    *link = new (std::nothrow) MapDefNode{{mesh, tri}, nullptr};
    return *link != nullptr;
}

int QTerrain::GetHeight(const D3DVECTOR& p, float* height, MapDefEntry* entry, int mode,
                        MapDefEntry* skipped) {
    float fx = p.x * 0.5f, fz = p.z * 0.5f;
    if (!(fx > -1.0f && fx < kMapDefCells && fz > -1.0f && fz < kMapDefCells)) return 0;
    int cx = static_cast<int>(fx), cz = static_cast<int>(fz);
    const MapDefEntry* best = nullptr;
    float bestHeight = 0, bestScore = kFarthest;
    for (const MapDefNode* n = mapDef[cz * kMapDefCells + cx]; n; n = n->next) {
        const MapDefEntry& e = n->entry;
        const QMesh* mesh = e.mesh < meshCount ? meshes[e.mesh] : nullptr;
        // An entry of a mesh or a triangle the terrain does not have names nothing.
        if (!mesh || e.tri >= mesh->nFaces || !mesh->pFaceCentres || !mesh->pFaceNormals) continue;
        if ((mode == 1 && (mesh->meshFlags & MESH_WATER)) || (mesh->meshFlags & kNoGround)) {
            if (skipped) *skipped = e;
            continue;
        }
        const D3DVECTOR& a = mesh->pFaceCentres[e.tri];
        const D3DVECTOR& nrm = mesh->pFaceNormals[e.tri];
        if (nrm.y == 0.0f) continue;  // a vertical triangle has no height under a point
        float h = a.y - (nrm.x * (p.x - a.x) + nrm.z * (p.z - a.z)) / nrm.y;
        D3DVECTOR hit = {p.x, h, p.z};
        const WORD* f = &mesh->pFaces[e.tri * 3];
        const D3DVECTOR corners[3] = {mesh->pVerts[f[0]], mesh->pVerts[f[1]], mesh->pVerts[f[2]]};
        if (!SegmentMissesTriangle2D(a, hit, corners)) continue;
        float score = (h - 1000.0f) * (h - 1000.0f);
        if (score < bestScore) {
            best = &e;
            bestScore = score;
            bestHeight = h;
        }
    }
    if (!best) return 0;
    *height = bestHeight;
    if (entry) *entry = *best;
    return 1;
}
