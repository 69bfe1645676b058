// Flat ground for the tests of what stands on the terrain.
#pragma once

#include "objects/mesh.h"
#include "world/terrain.h"

// A flat square of two triangles from (x0, z0) to (x1, z1) at height y with the mesh flags,
// entered in every cell it covers. The new mesh's index, or -1 when a step fails.
inline int AddFlatSquare(QTerrain& t, DWORD flags, float x0, float z0, float x1, float z1, float y) {
    auto* mesh = new QMesh;
    mesh->Init();
    const OxVertex v[4] = {{{x0, y, z0}, {0, 1, 0}, 0, 0},
                           {{x1, y, z0}, {0, 1, 0}, 1, 0},
                           {{x1, y, z1}, {0, 1, 0}, 1, 1},
                           {{x0, y, z1}, {0, 1, 0}, 0, 1}};
    // Wound so that the stored face normal, (P2 - P0) x (P1 - P0), points down, away from the side
    // the ground is seen from.
    const WORD faces[6] = {0, 2, 1, 0, 3, 2};
    const int index = t.meshCount++;
    t.meshes[index] = mesh;
    if (mesh->SetGeometry(v, 4, faces, 2) != 1 || mesh->ComputeFaceCentres() != 1 ||
        mesh->ComputeFaceNormals() != 1)
        return -1;
    mesh->meshFlags = flags;
    for (int z = static_cast<int>(z0); z < static_cast<int>(z1); ++z)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
            for (WORD tri = 0; tri < 2; ++tri)
                if (t.AddMapDefEntry(x, z, static_cast<BYTE>(index), tri) != 1) return -1;
    return index;
}
