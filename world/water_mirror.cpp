#include "world/water_mirror.h"

#include <cmath>

#include "objects/mesh.h"
#include "world/terrain.h"

int WaterMirrorHeight(const D3DVECTOR& point, float* mirrored) {
    float h;
    MapDefEntry hit;
    if (!g_pTerrain || !g_pTerrain->GetHeight(point, &h, &hit, 0, nullptr)) return 0;
    const QMesh* mesh = g_pTerrain->meshes[hit.mesh];
    if (!(mesh->meshFlags & MESH_WATER)) return 0;
    *mirrored = h - std::fabs(point.y - h);
    return 1;
}
