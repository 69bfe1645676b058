// Flat ground for the tests of what stands on the terrain.
#pragma once

#include <vector>

#include "host/crt.h"
#include "objects/mesh.h"
#include "tools/writers/terrain_writer.h"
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

// A writer-made surface (tools/writers/terrain_writer.h) as a mesh of the terrain, its flags from
// its upper-cased name and its class byte in the high byte of its triangle flags, as the terrain's
// reader makes them; the caller builds the map-def grid (QTerrain::BuildMapDef). The new mesh's
// index, or -1 when a step fails.
inline int AddWriterMesh(QTerrain& t, const TerrainMeshSource& source, uint32_t cls) {
    auto* mesh = new QMesh;
    mesh->Init();
    std::string name = source.name;
    host::strupr(name.data());
    mesh->name = QResource::CopyString(name.c_str());
    const int index = t.meshCount++;
    t.meshes[index] = mesh;
    std::vector<OxVertex> v;
    for (const OxVertexRec& r : source.verts)
        v.push_back({{r.pos[0], r.pos[1], r.pos[2]}, {r.normal[0], r.normal[1], r.normal[2]}, r.u, r.v});
    mesh->SetFlagsFromName();
    if (mesh->SetGeometry(v.data(), static_cast<DWORD>(v.size()), source.faces.data(),
                          static_cast<DWORD>(source.faces.size() / 3)) != 1 ||
        mesh->ComputeFaceCentres() != 1 || mesh->ComputeFaceNormals() != 1)
        return -1;
    mesh->ComputeBounds();
    if (mesh->SetTriangleFlags() != 1) return -1;
    for (DWORD f = 0; f < mesh->nFaces; ++f)
        mesh->pTriFlags[f] |= static_cast<WORD>((cls & 0xFF) << 8);
    return index;
}
