// QTerrain: the ground of one level (archive kind 15), with its meshes and the map-def grid that
// lists which mesh triangles lie over each 2 x 2 unit cell of the world. g_pTerrain is the
// current terrain.
//
// This form holds what the height queries and the ground shade read: the map-def grid, the meshes
// and their lit vertices. The terrain's record, its cell flags and its drawing join it later in
// these files.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QMesh;

constexpr int kMapDefCells = 256;  // cells along x and z, 2 x 2 units each
constexpr int kTerrainMeshes = 256;

// One entry of a map-def cell: a triangle of a mesh.
struct MapDefEntry {
    BYTE mesh;
    WORD tri;
};

struct MapDefNode {
    MapDefEntry entry;
    MapDefNode* next;
};

// A vertex as the terrain view draws it (44 bytes).
struct TerrainVertex {
    D3DVECTOR pos;
    D3DVECTOR normal;
    D3DCOLOR diffuse;  // ARGB
    float tu, tv;
    float tu2, tv2;  // x / 512 and z / 512
};

class QTerrain : public QResource {
public:
    static constexpr DWORD kKind = KIND_TERRAIN;

    // Frees the map-def lists, the meshes and their vertices.
    ~QTerrain() override;

    // The height of the topmost surface under (x, z) below height 1000: 1 with the height and
    // the entry hit, or 0 when no triangle of the cell holds the point. Mode 0 considers every
    // mesh but sky, moon and fog layers; mode 1 also passes over water (the ground under it).
    // A passed-over entry is given in `skipped` (the last one) when asked.
    int GetHeight(const D3DVECTOR& point, float* height, MapDefEntry* entry, int mode, MapDefEntry* skipped);
    // Appends an entry to the list of the cell of (x, z) unless the cell holds it; 1, or 0 when
    // no node can be allocated or the point lies outside the grid.
    int AddMapDefEntry(int x, int z, BYTE mesh, WORD tri);
    // Frees every map-def list.
    void FreeMapDef();

    // The extent of the ground in x and z (world units).
    float width = 0;
    float depth = 0;
    MapDefNode* mapDef[kMapDefCells * kMapDefCells] = {};
    QMesh* meshes[kTerrainMeshes] = {};  // owned
    LONG meshCount = 0;
    // Per mesh its vertices with the lit colours (owned, new[]) and their count.
    TerrainVertex* baseVerts[kTerrainMeshes] = {};
    DWORD baseVertCount[kTerrainMeshes] = {};
};

// The current terrain, or null.
extern QTerrain* g_pTerrain;

// The ground height of every world unit for the line-of-sight walks: 512 x 512 floats, index
// z x 512 + x. Game initialisation allocates and clears it (null until then); the terrain fills it.
constexpr int kHeightCacheSize = 512;
extern float* g_heightCache;

// 1 when segment a0-a1 crosses segment b0-b1 in the x-z plane (both parameters in [0, 1)).
int SegmentsCross2D(const D3DVECTOR& a0, const D3DVECTOR& a1, const D3DVECTOR& b0, const D3DVECTOR& b1);
// 1 when segment p0-p1 crosses none of the edges of the triangle v in the x-z plane.
int SegmentMissesTriangle2D(const D3DVECTOR& p0, const D3DVECTOR& p1, const D3DVECTOR* v);
