// Terrain entries (archive kind 15): every field of the record in file order, written as given,
// so tests can also make entries that break the format's rules; and helpers for the surfaces
// that descriptions and tests build (flat ground, a height-map mesh, an upright quad).
//
// Record, after the name and the second string (little-endian): u32 reserved1; f32 width;
// u32 reserved2; f32 depth; f32 base red, green, blue; u32 resourceA, groundDA and mapBitmap
// ids; u32 grid flag and, when set, the grid bytes; u32 class count N and N class words;
// u32 reserved3; N extraA, N extraB and N bump-id words; the marker\0; the string\0; u32 mesh
// count M; M mesh names\0; per mesh f32 red, green, blue, 4 skipped bytes, f32 alpha, u16
// texture index, u32 V, V vertices {3 x f32 position, 3 x f32 normal, f32 u, f32 v}, u32 T, T
// triangles {3 x u16}, T neighbour records of 12 bytes; u16 texture count and the textures
// {u16 width, u16 height, width x height x 3 bytes blue, green, red (rows from the top) when
// the width is not 0}.
//
// The winding rule: the game's stored face normal, (P2 - P0) x (P1 - P0), points away from the
// side a surface is seen from (down for ground seen from above, up for a sky seen from below);
// vertex normals point up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/writers/byte_writer.h"
#include "tools/writers/ox_writer.h"
#include "tools/writers/primitives.h"

inline constexpr const char* kTerrainMarker = "TERX01.00";
constexpr uint32_t kTerrainGridSize = 512 * 512 * 2;  // bytes of a stored cell-flag grid
constexpr uint16_t kTerrainNoTexture = 0xFFFF;
constexpr int kTerrainNeighbourBytes = 12;

struct TerrainMeshSource {
    std::string name;
    float colour[3] = {1, 1, 1};
    std::string skipped = std::string(4, '\0');  // the 4 bytes after the colour, written as they are
    float alpha = 0;
    uint16_t texture = kTerrainNoTexture;
    std::vector<OxVertexRec> verts;
    std::vector<uint16_t> faces;  // three vertex indices per triangle
    std::string neighbours;       // 12 bytes per triangle; when shorter, zeros fill it
};

struct TerrainTextureSource {
    uint16_t width = 0;
    uint16_t height = 0;
    std::string bgr;  // width x height x 3 bytes, rows from the top (nothing when the width is 0)
};

struct TerrainSource {
    uint32_t reserved1 = 0;
    float width = 512.0f;
    uint32_t reserved2 = 0;
    float depth = 512.0f;
    float base[3] = {0, 0, 0};
    uint32_t resourceA = 0, groundDA = 0, mapBitmap = 0;
    uint32_t gridFlag = 0;
    std::string grid;  // written after a non-zero grid flag, as it is (512 x 512 u16 when whole)
    // The class count is the number of classes; the extra words and bump ids are written as
    // many, cut or filled with zeros.
    std::vector<uint32_t> classes;
    uint32_t reserved3 = 0;
    std::vector<uint32_t> extraA, extraB, bumpIds;
    std::string marker = kTerrainMarker;
    std::string text;
    std::vector<TerrainMeshSource> meshes;
    std::vector<TerrainTextureSource> textures;
};

// The record's fields after the name and the second string.
ByteWriter TerrainRecord(const TerrainSource& t);

// Appends a mesh with its class word (and zero extra words and bump id) to the entry.
void AddTerrainMesh(TerrainSource& t, TerrainMeshSource mesh, uint32_t cls = 0, uint32_t bump = 0);

// Adds the triangle a, b, c wound so that its stored normal points away from `seenFrom` (a
// direction toward the side the surface is seen from).
void AddSurfaceTriangle(TerrainMeshSource& m, uint16_t a, uint16_t b, uint16_t c, Vec3 seenFrom);

// A vertex with an upward normal and the texture coordinates x / uvScale, z / uvScale.
uint16_t AddTerrainVertex(TerrainMeshSource& m, Vec3 at, float uvScale);

// Flat ground from (x0, z0) to (x1, z1) at height y in squares of `step` units (two triangles
// each, the last row and column shorter where the size is not a multiple), seen from above
// (or from below).
TerrainMeshSource FlatGroundMesh(const std::string& name, float x0, float z0, float x1, float z1, float y,
                                 float step, bool seenFromBelow = false, float uvScale = 32.0f);
// FlatGroundMesh added to the entry with its class.
void AddFlatGround(TerrainSource& t, const std::string& name, float x0, float z0, float x1, float z1, float y,
                   uint32_t cls, float step = 8.0f);

// A grid of heights: nx x nz vertices `step` apart, the vertex of column c and row r at
// (c x step, height, r x step).
struct HeightGrid {
    int nx = 0, nz = 0;
    float step = 1.0f;
    std::vector<float> heights;  // row by row

    HeightGrid() = default;
    HeightGrid(int nx, int nz, float step) : nx(nx), nz(nz), step(step), heights(static_cast<size_t>(nx) * nz) {}
    float& At(int c, int r) { return heights[static_cast<size_t>(r) * nx + c]; }
    float At(int c, int r) const { return heights[static_cast<size_t>(r) * nx + c]; }
    Vec3 Point(int c, int r) const { return {c * step, At(c, r), r * step}; }
    // The vertex normal by central differences (one-sided at the edges), pointing up.
    Vec3 Normal(int c, int r) const;
};

// Decides whether a triangle of the height map is kept: its three corners (as wound for a view
// from above) and the square (column, row) it belongs to.
using KeepTriangleFn = std::function<bool(const Vec3 corners[3], int c, int r)>;

// The squares of the grid from column c0 and row r0 up to (not including) c1 and r1, two
// triangles each, those the predicate keeps (all without one), seen from above or from below.
// Vertices that no kept triangle uses are left out.
TerrainMeshSource HeightMapMesh(const std::string& name, const HeightGrid& g, int c0, int r0, int c1, int r1,
                                bool seenFromBelow = false, const KeepTriangleFn& keep = nullptr,
                                float uvScale = 32.0f);

// A closed sphere around `centre`, seen from inside: its stored face normals point outward (the
// winding rule), its vertex normals inward. u runs around it (from +x toward +z), v from the top
// to the bottom; rings of latitude and segments of longitude, at least 2 and 3.
TerrainMeshSource InsideSphereMesh(const std::string& name, Vec3 centre, float radius, int rings, int segments);

// An upright square of side `size` centred at `centre`, seen from the horizontal direction
// (dx, dz); its texture spans 0 to 1.
TerrainMeshSource UprightQuadMesh(const std::string& name, Vec3 centre, float size, float dx, float dz);
