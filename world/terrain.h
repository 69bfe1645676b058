// QTerrain: the ground of one level (archive kind 15). It holds up to 256 meshes (ground, river
// bottom, water, lava, fog layers, sky and moons) with their textures and pre-lit vertex arrays,
// the map-def grid that lists which mesh triangles lie over each 2 x 2 unit cell of the world,
// and the 512 x 512 grids of cell flags, path distances and occupancy counters, one cell per
// world unit. g_pTerrain is the current terrain.
//
// Entry, after the name and the second string (little-endian): u32 reserved1; f32 width;
// u32 reserved2; f32 depth; f32 base red, green, blue; u32 ids of resourceA, groundDA and
// mapBitmap; u32 grid flag, and with it 512 x 512 u16 cell flags (rows z, x inner); u32 class
// count N; N u32 classes; u32 reserved3; N u32 extraA; N u32 extraB; N u32 bump ids; the marker
// "TERX01.00"\0 (any case); a string\0; u32 mesh count M (at most 256); M mesh names\0; per mesh
// f32 red, green, blue, 4 skipped bytes, f32 alpha, u16 texture index (0xFFFF none), u32 V and V
// vertices of 32 bytes, u32 T and T triangles of three u16, T neighbour records of 12 bytes;
// u16 texture count K and K textures {u16 width, u16 height, width x height x 3 pixel bytes
// (blue, green, red, rows from the top) when width is not 0}.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QFile;
class QMesh;
class QBitmap;
class QDA;

constexpr int kMapDefCells = 256;  // cells along x and z, 2 x 2 units each
constexpr int kTerrainMeshes = 256;
constexpr int kTerrainCells = 512;  // cells of the flag, distance and occupancy grids along x and z
constexpr DWORD kTerrainGridBytes = kTerrainCells * kTerrainCells * 2;  // a stored cell-flag grid
constexpr DWORD kTerrainMaxTriangles = 65536;  // a map-def entry holds a 16-bit triangle index
constexpr int kTerrainNeighbourSize = 12;      // bytes of one triangle's neighbour record

// Cell-flag bits.
constexpr WORD CELL_CLASS1 = 0x0100;  // movement classes
constexpr WORD CELL_CLASS2 = 0x0200;
constexpr WORD CELL_CLASS4 = 0x0400;
constexpr WORD CELL_BUILDABLE = 0x0800;
constexpr WORD CELL_SPECIAL = 0x2000;  // a sample hit class 0x200 alone: cell value 0x2200
constexpr WORD CELL_EDGE1 = 0x0040;    // has 0x100, a neighbour has not
constexpr WORD CELL_EDGE4 = 0x0010;    // has 0x400, a neighbour has not
constexpr WORD CELL_EDGE_SPECIAL = 0x0020;
constexpr WORD CELL_OCCUPIED = 0x0008;   // covered by a footprint
constexpr WORD CELL_RING = 0x0080;       // on the ring around a footprint
constexpr WORD CELL_RING_MARK = 0x1000;  // a ring lies over the cell, whatever covers it
constexpr WORD CELL_LINE = 0x8000;       // on the straight line of the path search running
constexpr int kCellBorder = 16;  // the outer cells on every side, always 0 after a rebuild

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
    float tu2, tv2;  // x / 512 and z / 512 (a sky: x and z times 0.00005)
};
static_assert(sizeof(TerrainVertex) == 44);

// The vertices of one mesh as drawn (or as lit), with a copy of its triangles.
struct TerrainVertexList {
    TerrainVertex* verts = nullptr;  // owned, new[]
    DWORD count = 0;
    WORD* tris = nullptr;  // three vertex indices per triangle, owned, new[]
    DWORD triCount = 0;
};

// What RayTriangle finds of one map-def triangle.
struct RayHit {
    LONG hit;
    D3DVECTOR point;   // where the ray meets the triangle's plane
    D3DVECTOR normal;  // the stored triangle normal
    D3DVECTOR centre;  // the triangle's centre
};

class QTerrain : public QResource {
public:
    static constexpr DWORD kKind = KIND_TERRAIN;

    QTerrain() = default;
    // Logs "Release TERRAIN : %s" and frees everything; the current terrain pointer and the
    // terrain view forget it.
    void Release() override;
    // Clears the tables, counts and slots (not the fog values) and allocates the three grids
    // zero-filled; 1, or 0 when an allocation fails.
    int Init() override;
    // Frees what Release has not (a terrain made by hand, or destroyed without Release).
    ~QTerrain() override;
    // Reads the entry; 1, or 0 at the first failed read, allocation, mesh or texture step.
    int Load(KdfRecord& rec) override;

    // The seven fog values, 4 bytes each: 1, or 0 at the first short write or read. LoadRaw then
    // resets the path distances and rebuilds the cell flags.
    int SaveRaw(host::FILE* f) const;
    int LoadRaw(host::FILE* f);

    // Enters every triangle of every mesh that is not sky, moon or fog layer into the cells its
    // box covers, then writes "MapDef.txt"; 1, or 0 when a node cannot be allocated.
    int BuildMapDef();
    // Appends an entry to the list of the cell of (x, z) unless the cell holds it; 1, or 0 when
    // no node can be allocated or the point lies outside the grid.
    int AddMapDefEntry(int x, int z, BYTE mesh, WORD tri);
    // One line per non-empty cell: "(cx, cz) : " and "mesh tri, " per entry; nothing when the
    // file cannot be opened.
    void DumpMapDef(const char* path) const;
    // Frees every map-def list.
    void FreeMapDef();
    // Moves the nodes of every list, in their order, into one block cell after cell, so that a
    // height query reads its cell's entries from a line or two of memory instead of chasing
    // scattered nodes. Entries added later still go on the lists as nodes of their own.
    void PackMapDef();
    // The class byte of each mesh into the high byte of its triangle flags (0x1000 more for a
    // river bottom).
    void FilterFTWMeshes();
    // The cell flags from the stored grid, or else from the mesh classes under four samples a cell
    // with their edges marked.
    void RebuildCellFlags();
    // The edge bits of every cell that is not 0: 0x40, 0x10 or 0x20 where the cell has the class
    // 0x100, 0x400 or 0x2000 and one of its eight neighbours on the grid lacks it.
    void MarkEdges();
    // Every path distance 0xFFFF (not set).
    void ResetTriDist();
    // Every path distance 0xFFFF again before a path search: only the cells set through
    // SetTriDist since the last reset when that is all that changed, else the whole grid.
    void ResetSearchedTriDist();
    // A path distance, its cell noted for ResetSearchedTriDist (past the note list's room the
    // next reset clears the whole grid).
    void SetTriDist(size_t i, WORD d) {
        triDist[i] = d;
        if (triDistNoted < kTriDistNotes)
            triDistNotes[triDistNoted++] = static_cast<DWORD>(i);
        else
            triDistNoted = kTriDistUnknown;
    }

    // The height of the topmost surface under (x, z) below height 1000: 1 with the height and
    // the entry hit, or 0 when no triangle of the cell holds the point. Mode 0 considers every
    // mesh but sky, moon and fog layers; mode 1 also passes over water (the ground under it).
    // A passed-over entry is given in `skipped` (the last one) when asked.
    int GetHeight(const D3DVECTOR& point, float* height, MapDefEntry* entry, int mode, MapDefEntry* skipped);
    // GetHeight, and on a hit the ground's up-normal (the stored normal negated) and the point on
    // the ground.
    int GetGroundPointNormal(const D3DVECTOR& point, D3DVECTOR* normal, D3DVECTOR* ground, MapDefEntry* entry,
                             int mode);
    // The ray against the entry's triangle (no hit on sky, moon and fog layers, nor in mode 1 on
    // meshes with their own alpha); the entry after it in the cell list, or null.
    const MapDefNode* RayTriangle(const MapDefNode* entry, RayHit* hit, const D3DVECTOR& origin,
                                  const D3DVECTOR& dir, QMesh* const* meshTable, int mode) const;
    // The map-def list of the cell of (x, z), or null outside the grid.
    const MapDefNode* CellList(float x, float z) const;

    // The sky meshes' vertex colours from the level's sky percentages (drawn vertices only).
    void ColourSky();
    // ColourSky, then the light (and without multi-texturing the ground texture) into the
    // vertex colours of every opaque ground mesh.
    void BakeVertexColours();
    // Writes "<name>.FTW" (the cell flags) and "<name>.RAW" (a picture of the cell classes).
    void ExportFTW(const char* name) const;
    // The bump texture of a mesh index (null beyond the class count).
    IDirect3DTexture2* BumpOf(LONG index) const;

    DWORD reserved1 = 0;
    float width = 0;
    DWORD reserved2 = 0;
    float depth = 0;
    float baseRed = 0, baseGreen = 0, baseBlue = 0;
    DWORD reserved3 = 0;
    QResource* resourceA = nullptr;
    QDA* groundDA = nullptr;
    QBitmap* mapBitmap = nullptr;
    LONG resourceAId = 0, groundDAId = 0, mapBitmapId = 0;  // the ids the entry names

    MapDefNode* mapDef[kMapDefCells * kMapDefCells] = {};
    MapDefNode* mapDefBlock = nullptr;  // the packed nodes (PackMapDef)
    size_t mapDefBlockSize = 0;
    QMesh* meshes[kTerrainMeshes] = {};  // owned
    LONG meshCount = 0;
    TerrainVertexList drawVerts[kTerrainMeshes] = {};  // what the view draws
    TerrainVertexList baseVerts[kTerrainMeshes] = {};  // the lit colours the view recolours from
    BYTE* neighbours[kTerrainMeshes] = {};             // 12 bytes per triangle, as read
    WORD meshTexture[kTerrainMeshes] = {};             // each mesh's texture index (0xFFFF none)

    DWORD classCount = 0;
    DWORD* meshClass = nullptr;  // classCount each
    DWORD* extraA = nullptr;
    DWORD* extraB = nullptr;
    DWORD* bumpIds = nullptr;
    IDirect3DTexture2** bumpTextures = nullptr;

    WORD textureCount = 0;
    IDirect3DTexture2** textures = nullptr;
    IDirectDrawSurface4** textureSurfaces = nullptr;
    DWORD* textureExtras = nullptr;
    DWORD* textureSizes = nullptr;  // width << 16 | height of every record, made or not

    // The marker and the string of the entry, as read (for the tools).
    char* marker = nullptr;
    char* entryText = nullptr;

    QMesh* skyMesh[2] = {};
    IDirect3DTexture2* skyBump[2] = {};
    LONG skyIndex[2] = {};
    QMesh* moonMesh[3] = {};

    float fogDensity = 0, fogStart = 0, fogEnd = 0, fogStart2 = 0, fogEnd2 = 0;
    DWORD fogColour = 0, fogColour2 = 0;  // 0x00RRGGBB

    WORD* cellFlags = nullptr;  // 512 x 512, index z x 512 + x
    WORD* triDist = nullptr;    // 0xFFFF: not set
    // The cells set since the grid was last all 0xFFFF; kTriDistUnknown when they did not fit or
    // something else wrote the grid, which asks for a whole reset.
    static constexpr DWORD kTriDistNotes = 16384;
    static constexpr DWORD kTriDistUnknown = 0xFFFFFFFF;
    DWORD* triDistNotes = nullptr;
    DWORD triDistNoted = kTriDistUnknown;
    BYTE* occupancy = nullptr;
    DWORD hasStoredGrid = 0;
    DWORD storedGridOffset = 0;

private:
    int ReadHead(KdfRecord& rec);
    int ReadClasses(KdfRecord& rec);
    int ReadMeshNames(QFile& f);
    int ReadMeshRecord(QFile& f, int index);
    void BuildVertexArrays(int index);
    void ColourFogRim(int index);
    int ReadTextures(QFile& f);
    void LinkSlots();
    void FreeAll();
};

// The current terrain, or null.
extern QTerrain* g_pTerrain;
// Told of every terrain that is released or destroyed, so that what draws it forgets it (the
// terrain view sets it; null where no view is linked).
extern void (*g_onTerrainReleased)(const QTerrain* terrain);
// The ground height of every world unit for the line-of-sight walks: 512 x 512 floats, index
// z x 512 + x, 0 where no ground lies under the integer point. Game initialisation allocates and
// clears it (null until then); BuildHeightCache fills it.
constexpr int kHeightCacheSize = 512;
extern float* g_heightCache;

// Fills g_heightCache from the terrain's heights (nothing without a table).
void BuildHeightCache(QTerrain* terrain);

// 1 when segment a0-a1 crosses segment b0-b1 in the x-z plane (both parameters in [0, 1)).
int SegmentsCross2D(const D3DVECTOR& a0, const D3DVECTOR& a1, const D3DVECTOR& b0, const D3DVECTOR& b1);
// 1 when segment p0-p1 crosses none of the edges of the triangle v in the x-z plane.
int SegmentMissesTriangle2D(const D3DVECTOR& p0, const D3DVECTOR& p1, const D3DVECTOR* v);
