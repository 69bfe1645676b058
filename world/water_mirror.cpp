#include "world/water_mirror.h"

#include <cmath>

#include "objects/mesh.h"
#include "world/terrain.h"

namespace {

// Only a triangle of a water mesh can give the point a water surface. Most of a map has none in
// its cells, and there the height query's triangle tests would be done for nothing: when the
// point's cell names no water mesh, the answer is 0 whatever the topmost hit would be.
bool CellNamesWater(const QTerrain& terrain, const D3DVECTOR& point) {
    for (const MapDefNode* n = terrain.CellList(point.x, point.z); n; n = n->next) {
        const QMesh* mesh = n->entry.mesh < terrain.meshCount ? terrain.meshes[n->entry.mesh] : nullptr;
        if (mesh && (mesh->meshFlags & MESH_WATER)) return true;
    }
    return false;
}

}  // namespace

int WaterMirrorHeight(const D3DVECTOR& point, float* mirrored) {
    float h;
    MapDefEntry hit;
    if (!g_pTerrain || !CellNamesWater(*g_pTerrain, point)) return 0;
    if (!g_pTerrain->GetHeight(point, &h, &hit, 0, nullptr)) return 0;
    const QMesh* mesh = g_pTerrain->meshes[hit.mesh];
    if (!(mesh->meshFlags & MESH_WATER)) return 0;
    *mirrored = h - std::fabs(point.y - h);
    return 1;
}
