/*
 * Builds and owns the data of one group of triangles. SetGeometry checks and copies vertices and
 * faces and points the strided block at the copies; the Compute methods derive the per-face arrays
 * and the box from them, and the flag setters classify triangles from normals, name and mesh
 * flags. SetGeometry frees the derived arrays too, so they have to be computed again after it:
 * centres before radii, normals before axis flags.
 */
#include "objects/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "objects/float_int.h"
#include "objects/vec_math.h"

namespace {

struct NameFlag {
    const char* text;
    DWORD flag;
};

// One name can set several of these: "WATERBASE" gives both MESH_WATER and MESH_BASE. A match
// inside a longer word counts as well, so "PLANT" sets MESH_ANT.
constexpr NameFlag kContains[] = {
    {"PLAYER", MESH_PLAYER},     {"WATER", MESH_WATER},
    {"SKY", MESH_SKY},           {"MOON", MESH_MOON},
    {"ANT", MESH_ANT},           {"CHROME", MESH_CHROME},
    {"FOGLAYER", MESH_FOGLAYER}, {"RIVERBOTTOM", MESH_RIVERBOTTOM},
    {"VOLFOG", MESH_VOLFOG},     {"BASE", MESH_BASE},
    {"LAVA", MESH_LAVA},
};

// The whole name has to match, so "DOCK10" sets nothing here.
constexpr NameFlag kEquals[] = {
    {"DOCK1", MESH_DOCK1}, {"DOCK2", MESH_DOCK2}, {"DOCK3", MESH_DOCK3}, {"DOCK4", MESH_DOCK4},
    {"MOUNT", MESH_MOUNT}, {"FIRE1", MESH_FIRE1}, {"FIRE2", MESH_FIRE2}, {"FIRE3", MESH_FIRE3},
};

bool Contains(const char* name, const char* text) {
    return name && std::strstr(name, text);
}

template <typename T>
T* NewArray(DWORD n) {
    // At least one element is allocated, so an empty mesh still gets non-null arrays and the
    // callers can take null to mean that the allocation failed.
    return new (std::nothrow) T[n ? n : 1];
}

// A value 0..1 times 255, cut to an integer, as the 32 bits that SetColor shifts.
DWORD Channel(float v) {
    return static_cast<DWORD>(TruncToInt(v * 255.0f));
}

}  // namespace

int MeshDock(DWORD meshFlags) {
    static constexpr DWORD kDockFlags[] = {MESH_DOCK1, MESH_DOCK2, MESH_DOCK3, MESH_DOCK4};
    for (int d = 0; d < 4; ++d)
        if (meshFlags & kDockFlags[d]) return d;
    return -1;
}

QMesh::~QMesh() {
    FreeArrays();
}

// The counts and the strided pointers are cleared along with the arrays, so that no loop or draw
// reaches freed memory. A second call finds only nulls and does nothing.
void QMesh::FreeArrays() {
    delete[] pVerts;
    delete[] pNormals;
    delete[] pColors;
    delete[] pSpecular;
    delete[] pUV0;
    delete[] pUV1;
    delete[] pFaces;
    delete[] pFaceCentres;
    delete[] pFaceNormals;
    delete[] pFaceRadii;
    delete[] pTriFlags;
    pVerts = pNormals = nullptr;
    pColors = pSpecular = nullptr;
    pUV0 = pUV1 = nullptr;
    pFaces = nullptr;
    pFaceCentres = pFaceNormals = nullptr;
    pFaceRadii = nullptr;
    pTriFlags = nullptr;
    nVerts = nFaces = 0;
    strided = {};
}

void QMesh::Release() {
    FreeArrays();
    ppStageTex[0] = ppStageTex[1] = nullptr;
    ppStageSurf[0] = ppStageSurf[1] = nullptr;
    pNext = nullptr;
    QResource::Release();
}

int QMesh::Init() {
    if (QResource::Init() != 1) return 0;
    pVerts = pNormals = nullptr;
    pColors = pSpecular = nullptr;
    pUV0 = pUV1 = nullptr;
    ppStageTex[0] = ppStageTex[1] = nullptr;
    ppStageSurf[0] = ppStageSurf[1] = nullptr;
    strided = {};
    nVerts = nFaces = 0;
    pFaces = nullptr;
    pFaceCentres = pFaceNormals = nullptr;
    pFaceRadii = nullptr;
    pTriFlags = nullptr;
    vBoxMin = vBoxMax = vBoxCentre = {0, 0, 0};
    boxRadius = boxRadiusSq = 0;
    meshColor = 0xFFFFFFFF;
    meshFlags = 0;
    pNext = nullptr;
    return 1;
}

// Rebuilds the word from zero, which also drops bits that do not come from the name, such as
// MESH_OWN_ALPHA; SetAlpha therefore has to come after it. A mesh without a name ends with no
// flags.
int QMesh::SetFlagsFromName() {
    meshFlags = 0;
    if (!name) return 1;
    for (const NameFlag& f : kContains)
        if (Contains(name, f.text)) meshFlags |= f.flag;
    for (const NameFlag& f : kEquals)
        if (stricmp(name, f.text) == 0) meshFlags |= f.flag;
    return 1;
}

// Changes only the mesh colour. The vertex colours are copied from it in SetGeometry, so a later
// change does not reach them.
void QMesh::SetColor(float r, float g, float b, float a) {
    DWORD c = Channel(a);
    c = (c << 8) | Channel(r);
    c = (c << 8) | Channel(g);
    c = (c << 8) | Channel(b);
    meshColor = c;
}

void QMesh::SetAlpha(float a) {
    // The shift by 24 keeps just the low eight bits of the channel: 0.5 gives 127, so the alpha
    // byte becomes 0x7F and the other three bytes stay.
    meshColor = (meshColor & 0x00FFFFFF) | (Channel(a) << 24);
    meshFlags |= MESH_OWN_ALPHA;
}

void QMesh::SetTexture(IDirect3DTexture2* texture, IDirectDrawSurface4* surface, int stage) {
    // Stages other than 0 and 1 are ignored. The pointers are stored without taking a reference,
    // so the textures have to outlive their use here.
    if (stage < 0 || stage > 1) return;
    ppStageTex[stage] = texture;
    ppStageSurf[stage] = surface;
}

int QMesh::SetGeometry(const OxVertex* verts, DWORD n, const WORD* faces, DWORD m) {
    // The indices are checked before anything is freed, which is what keeps the old geometry on a
    // bad face. Corner relies on this check, since it does none of its own. The 64-bit bound keeps
    // m * 3 from wrapping in the loop.
    for (uint64_t i = 0; i < uint64_t{m} * 3; ++i)
        if (faces[i] >= n) return 0;
    FreeArrays();
    pVerts = NewArray<D3DVECTOR>(n);
    pNormals = NewArray<D3DVECTOR>(n);
    pColors = NewArray<DWORD>(n);
    pSpecular = NewArray<DWORD>(n);
    pUV0 = NewArray<float>(n * 2);
    pUV1 = NewArray<float>(n * 2);
    pFaces = NewArray<WORD>(m * 3);
    if (!pVerts || !pNormals || !pColors || !pSpecular || !pUV0 || !pUV1 || !pFaces) {
        FreeArrays();
        return 0;
    }
    for (DWORD i = 0; i < n; ++i) {
        pVerts[i] = verts[i].pos;
        pNormals[i] = verts[i].normal;
        pColors[i] = meshColor;
        pSpecular[i] = 0;
        pUV0[i * 2] = verts[i].u;
        pUV0[i * 2 + 1] = verts[i].v;
        pUV1[i * 2] = verts[i].u * 2.0f;
        pUV1[i * 2 + 1] = verts[i].v * 2.0f;
    }
    nVerts = n;
    if (m) std::memcpy(pFaces, faces, m * 3 * sizeof(WORD));
    nFaces = m;
    // The second number is the stride in bytes: 12 for three floats, 4 for a colour, 8 for a u, v
    // pair. The block points into the arrays just made, so it has to be set again whenever they
    // are replaced.
    strided.position = {pVerts, 12};
    strided.normal = {pNormals, 12};
    strided.diffuse = {pColors, 4};
    strided.specular = {pSpecular, 4};
    strided.textureCoords[0] = {pUV0, 8};
    strided.textureCoords[1] = {pUV1, 8};
    return 1;
}

int QMesh::ComputeFaceCentres() {
    if (!pVerts || !pFaces) return 0;
    delete[] pFaceCentres;
    pFaceCentres = NewArray<D3DVECTOR>(nFaces);
    if (!pFaceCentres) return 0;
    for (DWORD f = 0; f < nFaces; ++f) {
        const D3DVECTOR &p0 = Corner(f, 0), &p1 = Corner(f, 1), &p2 = Corner(f, 2);
        D3DVECTOR mid = {(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f};
        // A third of the way from the middle of one edge to the opposite corner is the centroid.
        // Corners (0,0,0), (6,0,0), (0,6,0) give the middle (3,0,0) and the centre (2,2,0).
        pFaceCentres[f] = {mid.x + (p2.x - mid.x) * 0.33333334f, mid.y + (p2.y - mid.y) * 0.33333334f,
                           mid.z + (p2.z - mid.z) * 0.33333334f};
    }
    // The radii are measured from the centres, so they are renewed with them.
    return ComputeFaceRadii();
}

// The radius is the distance from the centre to the farthest corner, so a sphere of that size
// holds the whole triangle. For the centre (2,2,0) above, the corner (6,0,0) gives about 4.47.
int QMesh::ComputeFaceRadii() {
    if (!pVerts || !pFaces || !pFaceCentres) return 0;
    delete[] pFaceRadii;
    pFaceRadii = NewArray<float>(nFaces);
    if (!pFaceRadii) return 0;
    for (DWORD f = 0; f < nFaces; ++f) {
        float r = 0;
        for (int i = 0; i < 3; ++i)
            r = std::max(r, VecDistance(&Corner(f, i), &pFaceCentres[f]));
        pFaceRadii[f] = r;
    }
    return 1;
}

int QMesh::ComputeFaceNormals() {
    if (!pVerts || !pFaces) return 0;
    delete[] pFaceNormals;
    pFaceNormals = NewArray<D3DVECTOR>(nFaces);
    if (!pFaceNormals) return 0;
    for (DWORD f = 0; f < nFaces; ++f) {
        D3DVECTOR e2, e1, n;
        VecSub(&e2, &Corner(f, 2), &Corner(f, 0));
        VecSub(&e1, &Corner(f, 1), &Corner(f, 0));
        // The order of the two edges fixes the side the normal points to; swapping them would turn
        // every normal round.
        VecCross(&n, &e2, &e1);
        // Divided by the length itself (not multiplied by its inverse, which can differ in the
        // last bit); a degenerate triangle keeps (0, 0, 0).
        const float lengthSq = VecLengthSq(&n);
        if (lengthSq != 0.0f) {
            const float length = std::sqrt(lengthSq);
            n = {n.x / length, n.y / length, n.z / length};
        }
        pFaceNormals[f] = n;
    }
    return 1;
}

void QMesh::ComputeBounds() {
    // The start values lie outside the expected coordinates, so the first vertex replaces them.
    // With no vertices they remain: the box is inverted, its centre is 0 and its radius about
    // 173205.
    vBoxMin = {100000.0f, 100000.0f, 100000.0f};
    vBoxMax = {-100000.0f, -100000.0f, -100000.0f};
    for (DWORD i = 0; pVerts && i < nVerts; ++i) {
        const D3DVECTOR& p = pVerts[i];
        if (p.x < vBoxMin.x) vBoxMin.x = p.x;
        if (p.y < vBoxMin.y) vBoxMin.y = p.y;
        if (p.z < vBoxMin.z) vBoxMin.z = p.z;
        if (p.x > vBoxMax.x) vBoxMax.x = p.x;
        if (p.y > vBoxMax.y) vBoxMax.y = p.y;
        if (p.z > vBoxMax.z) vBoxMax.z = p.z;
    }
    vBoxCentre = {(vBoxMin.x + vBoxMax.x) * 0.5f, (vBoxMin.y + vBoxMax.y) * 0.5f,
                  (vBoxMin.z + vBoxMax.z) * 0.5f};
    D3DVECTOR diag;
    VecSub(&diag, &vBoxMax, &vBoxMin);
    // Half the diagonal is the radius of the sphere around the box centre that passes through the
    // box's corners.
    boxRadius = 0.5f * std::sqrt(VecLengthSq(&diag));
    boxRadiusSq = boxRadius * boxRadius;
}

int QMesh::SetAxisFlags() {
    if (nFaces && !pFaceNormals) return 0;
    if (!pTriFlags) {
        pTriFlags = NewArray<WORD>(nFaces);
        if (!pTriFlags) return 0;
        std::memset(pTriFlags, 0, (nFaces ? nFaces : 1) * sizeof(WORD));
    }
    for (DWORD f = 0; f < nFaces; ++f) {
        const D3DVECTOR& n = pFaceNormals[f];
        float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        // Y wins a tie with X, and Z has to be strictly larger than the winner: (0.6, 0.6, 0.6)
        // counts as Y, and so does the zero normal of a degenerate triangle.
        WORD bit = ay >= ax ? TRI_AXIS_Y : TRI_AXIS_X;
        float chosen = bit == TRI_AXIS_Y ? ay : ax;
        if (az > chosen) bit = TRI_AXIS_Z;
        pTriFlags[f] |= bit;
    }
    return 1;
}

int QMesh::SetTriangleFlags() {
    if (SetAxisFlags() != 1) return 0;
    WORD extra = 0;
    // Water and road are tested on the name itself, but the river bottom on the mesh flags, so
    // SetFlagsFromName has to run before this.
    if (Contains(name, "WATER")) extra |= TRI_WATER;
    if (Contains(name, "ROAD")) extra |= TRI_ROAD;
    if (meshFlags & MESH_RIVERBOTTOM) extra |= TRI_RIVERBOTTOM;
    for (DWORD f = 0; f < nFaces; ++f)
        pTriFlags[f] |= extra;
    return 1;
}
