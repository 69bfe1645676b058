// The height queries of the terrain: the height under a point, the ground normal, a ray against
// one map-def triangle, and the height cache.
#include <cmath>
#include <new>

#include "objects/mesh.h"
#include "world/terrain.h"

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
    if (!(t >= 0.0f && t < 1.0f)) return 0;  // the second division only when the first passes
    float s = (wz * dx - wx * dz) / det;
    return s >= 0.0f && s < 1.0f;
}

int SegmentMissesTriangle2D(const D3DVECTOR& p0, const D3DVECTOR& p1, const D3DVECTOR* v) {
    for (int i = 0; i < 3; ++i)
        if (SegmentsCross2D(p0, p1, v[i], v[(i + 1) % 3])) return 0;
    return 1;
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
        float score = (h - 1000.0f) * (h - 1000.0f);
        // A height that cannot beat the best so far loses whatever the triangle test says, so
        // that test (the costly part) is made only for a height that would win.
        if (!(score < bestScore)) continue;
        D3DVECTOR hit = {p.x, h, p.z};
        const WORD* f = &mesh->pFaces[e.tri * 3];
        const D3DVECTOR corners[3] = {mesh->pVerts[f[0]], mesh->pVerts[f[1]], mesh->pVerts[f[2]]};
        if (!SegmentMissesTriangle2D(a, hit, corners)) continue;
        best = &e;
        bestScore = score;
        bestHeight = h;
    }
    if (!best) return 0;
    *height = bestHeight;
    if (entry) *entry = *best;
    return 1;
}

int QTerrain::GetGroundPointNormal(const D3DVECTOR& point, D3DVECTOR* normal, D3DVECTOR* ground,
                                   MapDefEntry* entry, int mode) {
    float h;
    if (GetHeight(point, &h, entry, mode, nullptr) != 1) return 0;
    const D3DVECTOR& n = meshes[entry->mesh]->pFaceNormals[entry->tri];
    *normal = {-n.x, -n.y, -n.z};
    *ground = {point.x, h, point.z};
    return 1;
}

const MapDefNode* QTerrain::CellList(float x, float z) const {
    const float fx = x * 0.5f, fz = z * 0.5f;
    if (!(fx > -1.0f && fx < kMapDefCells && fz > -1.0f && fz < kMapDefCells)) return nullptr;
    return mapDef[static_cast<int>(fz) * kMapDefCells + static_cast<int>(fx)];
}

const MapDefNode* QTerrain::RayTriangle(const MapDefNode* node, RayHit* hit, const D3DVECTOR& o,
                                        const D3DVECTOR& d, QMesh* const* meshTable, int mode) const {
    hit->hit = 0;
    if (!node) return nullptr;
    const MapDefEntry& e = node->entry;
    const QMesh* mesh = e.mesh < meshCount ? meshTable[e.mesh] : nullptr;
    if (!mesh || e.tri >= mesh->nFaces || !mesh->pFaceCentres || !mesh->pFaceNormals) return node->next;
    if ((mesh->meshFlags & kNoGround) || (mode == 1 && (mesh->meshFlags & MESH_OWN_ALPHA))) return node->next;
    const D3DVECTOR& a = mesh->pFaceCentres[e.tri];
    const D3DVECTOR& n = mesh->pFaceNormals[e.tri];
    hit->normal = n;
    hit->centre = a;
    const float nd = n.x * d.x + n.y * d.y + n.z * d.z;
    if (nd == 0.0f) return node->next;  // a ray along the plane meets it nowhere
    const float t = ((n.x * a.x + n.y * a.y + n.z * a.z) - (n.x * o.x + n.y * o.y + n.z * o.z)) / nd;
    hit->point = {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
    const WORD* f = &mesh->pFaces[e.tri * 3];
    const D3DVECTOR corners[3] = {mesh->pVerts[f[0]], mesh->pVerts[f[1]], mesh->pVerts[f[2]]};
    hit->hit = SegmentMissesTriangle2D(a, hit->point, corners);
    return node->next;
}

void BuildHeightCache(QTerrain* terrain) {
    if (!g_heightCache || !terrain) return;
    for (int i = 0; i < kTerrainCells * kTerrainCells; ++i)
        g_heightCache[i] = 0.0f;
    for (int z = 0; z < kTerrainCells; ++z)
        for (int x = 0; x < kTerrainCells; ++x) {
            float h;
            const D3DVECTOR p = {static_cast<float>(x), 0.0f, static_cast<float>(z)};
            if (terrain->GetHeight(p, &h, nullptr, 0, nullptr) == 1) g_heightCache[z * kTerrainCells + x] = h;
        }
}
