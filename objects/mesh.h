// QMesh: a named group of textured triangles, laid out for strided drawing: per-vertex arrays of
// positions, normals, colours and two sets of texture coordinates, per-face centres, normals,
// radii and flags, a bounding box, a colour and a flag word. Most flags come from the name
// ("DOCK1" marks a dock, "WATER" a water surface, ...). The object-file reader and the terrain
// make meshes; a mesh owns its arrays but not its textures, which the texture manager keeps.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

// Mesh flags. Name tests: "contains" is case-sensitive on the stored name, "equals" compares the
// whole name without regard to case; the loaders upper-case names before the tests.
constexpr DWORD MESH_PLAYER = 0x1;  // contains "PLAYER"
constexpr DWORD MESH_DOCK1 = 0x2;   // equals "DOCK1"
constexpr DWORD MESH_DOCK2 = 0x4;
constexpr DWORD MESH_DOCK3 = 0x8;
constexpr DWORD MESH_DOCK4 = 0x10;
constexpr DWORD MESH_MOUNT = 0x20;       // equals "MOUNT"
constexpr DWORD MESH_OWN_ALPHA = 0x40;   // translucent: file alpha in (0, 0.9], or SetAlpha
constexpr DWORD MESH_HIGH_ALPHA = 0x80;  // file alpha above 0.9
constexpr DWORD MESH_WATER = 0x100;      // contains "WATER"
constexpr DWORD MESH_FIRE1 = 0x1000;     // equals "FIRE1"
constexpr DWORD MESH_FIRE2 = 0x2000;
constexpr DWORD MESH_FIRE3 = 0x4000;
constexpr DWORD MESH_SKY = 0x10000;              // contains "SKY"
constexpr DWORD MESH_MOON = 0x20000;             // contains "MOON"
constexpr DWORD MESH_ANT = 0x40000;              // contains "ANT"
constexpr DWORD MESH_CHROME = 0x80000;           // contains "CHROME"
constexpr DWORD MESH_FOGLAYER = 0x100000;        // contains "FOGLAYER"
constexpr DWORD MESH_RIVERBOTTOM = 0x200000;     // contains "RIVERBOTTOM"
constexpr DWORD MESH_VOLFOG = 0x400000;          // contains "VOLFOG"
constexpr DWORD MESH_BASE = 0x800000;            // contains "BASE"
constexpr DWORD MESH_ALPHA_TEXTURE = 0x1000000;  // the texture's path holds "ALPHA"
constexpr DWORD MESH_LAVA = 0x2000000;           // contains "LAVA"

// Triangle flags.
constexpr WORD TRI_AXIS_X = 0x1;  // the face normal points mainly along x, y or z
constexpr WORD TRI_AXIS_Y = 0x2;
constexpr WORD TRI_AXIS_Z = 0x4;
constexpr WORD TRI_WATER = 0x10;
constexpr WORD TRI_ROAD = 0x20;
constexpr WORD TRI_RIVERBOTTOM = 0x1000;

// The dock (0 to 3) that a mesh's flags mark: the first of MESH_DOCK1 to MESH_DOCK4 that is set;
// -1 when none is.
int MeshDock(DWORD meshFlags);

// A vertex as object files store it (32 bytes: position, normal, u, v).
struct OxVertex {
    D3DVECTOR pos;
    D3DVECTOR normal;
    float u;
    float v;
};

class QMesh : public QResource {
public:
    // Frees every array; the stage textures are forgotten, not released.
    void Release() override;
    // Clears every field without freeing: no arrays, colour 0xFFFFFFFF, no flags; 1.
    int Init() override;
    ~QMesh() override;

    // The flag word from the name alone; 1.
    int SetFlagsFromName();
    // ARGB from four values 0..1, each times 255 cut to an integer and shifted in one after the
    // other in 32 bits: bits shifted above bit 31 are lost, so an alpha argument of 128 gives the
    // alpha byte 0x80.
    void SetColor(float r, float g, float b, float a);
    // The colour's alpha byte from a (0..1), and the flag of a mesh with its own alpha.
    void SetAlpha(float a);
    void SetTexture(IDirect3DTexture2* texture, IDirectDrawSurface4* surface, int stage);
    // Fills the per-vertex arrays (colour = the mesh colour, specular 0, second coordinates twice
    // the first) and the faces. 0 when memory runs out, or when a face names a vertex at or
    // beyond n (the mesh then stays as it was).
    int SetGeometry(const OxVertex* verts, DWORD n, const WORD* faces, DWORD m);
    // Per-face data; 0 when positions or faces are missing or memory runs out.
    int ComputeFaceCentres();  // and the radii
    int ComputeFaceRadii();
    int ComputeFaceNormals();
    void ComputeBounds();
    // The axis bit of every triangle (the face normals must exist); 0 when the flags cannot be made.
    int SetAxisFlags();
    // The axis bits, then the water, road and river-bottom bits; only adds bits.
    int SetTriangleFlags();

    D3DVECTOR* pVerts = nullptr;
    D3DVECTOR* pNormals = nullptr;
    DWORD* pColors = nullptr;
    DWORD* pSpecular = nullptr;
    float* pUV0 = nullptr;  // u, v per vertex
    float* pUV1 = nullptr;  // always twice pUV0
    IDirect3DTexture2* ppStageTex[2] = {};
    IDirectDrawSurface4* ppStageSurf[2] = {};
    D3DDRAWPRIMITIVESTRIDEDDATA strided{};
    DWORD nVerts = 0;
    WORD* pFaces = nullptr;  // three vertex indices per triangle
    DWORD nFaces = 0;
    D3DVECTOR* pFaceCentres = nullptr;
    D3DVECTOR* pFaceNormals = nullptr;
    float* pFaceRadii = nullptr;
    WORD* pTriFlags = nullptr;
    D3DVECTOR vBoxMin{};
    D3DVECTOR vBoxMax{};
    D3DVECTOR vBoxCentre{};
    float boxRadiusSq = 0;
    float boxRadius = 0;
    DWORD meshColor = 0xFFFFFFFF;
    DWORD meshFlags = 0;
    QMesh* pNext = nullptr;

private:
    void FreeArrays();
    const D3DVECTOR& Corner(DWORD face, int i) const { return pVerts[pFaces[face * 3 + i]]; }
};
