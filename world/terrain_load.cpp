// Reading the terrain's archive entry: the head, the classes and bumps, the meshes with their
// vertex arrays and the textures.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "objects/archive.h"
#include "objects/float_int.h"
#include "objects/mesh.h"
#include "objects/vec_math.h"
#include "platform/material.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "shell/log.h"
#include "ui/widgets/bitmap.h"
#include "world/da.h"
#include "world/terrain.h"

namespace {

constexpr const char* kMarker = "TERX01.00";
// Meshes whose texture is made with one mip level: sky, moon, fog layer, water and own alpha.
constexpr DWORD kOneLevelMeshes = 0x130140;
// Eight floats: position, normal and one pair of texture coordinates.
constexpr int kVertexSize = 32;
// Three 16-bit vertex indices.
constexpr int kTriangleSize = 6;

void Logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Logf(const char* fmt, ...) {
    char line[kResourceStringSize + 64];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    Log(line);
}

// A fog colour 0x00RRGGBB from three values 0..1.
DWORD BaseColour(float r, float g, float b) {
    // The product is cut, not rounded, so 0.5 gives 127. Only the low byte is kept, so inputs must
    // stay within 0..1: 1.01 would give 257 and end up as 1.
    auto byte = [](float v) { return static_cast<DWORD>(TruncToInt(v * 255.0f)) & 0xFF; };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// n u32 values that must fit in what is left of the record.
DWORD* ReadWords(QFile& f, DWORD n) {
    // The product is taken in 64 bits; in 32 bits a count of 0x40000001 would wrap to 4 bytes and
    // pass.
    if (static_cast<uint64_t>(n) * 4 > f.Remaining()) return nullptr;
    // A count of 0 still allocates one element, so null always means failure. The caller owns the
    // array.
    DWORD* words = new (std::nothrow) DWORD[n ? n : 1]();
    if (!words) return nullptr;
    for (DWORD i = 0; i < n; ++i)
        if (f.ReadU32(&words[i]) != 0) {
            delete[] words;
            return nullptr;
        }
    return words;
}

// The texture of a DA's first frame, or null when it has none.
IDirect3DTexture2* FirstFrameTexture(const QDA* da) {
    // The pointer is handed out without taking a reference, so it is good only as long as the DA's
    // material keeps its texture.
    if (!da || da->frameCount == 0 || !da->frames || !da->frames[0].material) return nullptr;
    return da->frames[0].material->texture;
}

}  // namespace

// The reads follow the order of the entry, so no step can be moved without losing the place in the
// file. A return of 0 leaves the fields filled so far in place; nothing is released here.
int QTerrain::Load(KdfRecord& rec) {
    if (QResource::Load(rec) != 1 || ReadHead(rec) != 1 || ReadClasses(rec) != 1) return 0;
    QFile& f = *rec.file;
    char text[kResourceStringSize];
    if (f.ReadString(text, sizeof text) != 0) return 0;
    Log(text);
    marker = CopyString(text);
    if (stricmp(text, kMarker) != 0) return 0;
    if (f.ReadString(text, sizeof text) != 0) return 0;
    Log(text);
    entryText = CopyString(text);
    Log("loading surface meshes...");
    if (ReadMeshNames(f) != 1) return 0;
    // The names of all meshes come first in one block, then the records, which is why there are
    // two passes. A record needs its mesh object and name to exist.
    for (LONG i = 0; i < meshCount; ++i)
        if (ReadMeshRecord(f, i) != 1) return 0;
    for (LONG i = 0; i < meshCount; ++i) {
        BuildVertexArrays(i);
        // BuildVertexArrays reports nothing itself; a null array is the sign that memory ran out.
        // The check must come before ColourFogRim, which writes to both vertex lists.
        if (!drawVerts[i].verts || !baseVerts[i].verts || !drawVerts[i].tris || !baseVerts[i].tris) return 0;
        if (meshes[i]->meshFlags & MESH_FOGLAYER) ColourFogRim(i);
    }
    Log("loading surface meshes...OK");
    Log("loading surface textures...");
    if (ReadTextures(f) != 1) return 0;
    Log("loading surface textures...OK");
    Log("setting surface attribs...");
    // 0xFFFF marks a mesh without a texture. The other indices were checked against the texture
    // count in ReadTextures, so they can be used directly.
    for (LONG i = 0; i < meshCount; ++i)
        if (meshTexture[i] != 0xFFFF)
            meshes[i]->SetTexture(textures[meshTexture[i]], textureSurfaces[meshTexture[i]], 0);
    Log("setting surface attribs...OK");
    Log("build map def...");
    if (BuildMapDef() != 1) return 0;
    Log("build map def...OK");
    Log("filter FTW meshes...");
    FilterFTWMeshes();
    Log("filter FTW meshes...OK");
    Log("link opt pointers...");
    LinkSlots();
    Log("link opt pointers...OK");
    ResetTriDist();
    Log("ResetTriDist()...OK");
    return 1;
}

int QTerrain::ReadHead(KdfRecord& rec) {
    QFile& f = *rec.file;
    // The read calls return 0 on success, so the chain stops at the first one that fails.
    if (f.ReadU32(&reserved1) || f.ReadF32(&width) || f.ReadU32(&reserved2) || f.ReadF32(&depth) ||
        f.ReadF32(&baseRed) || f.ReadF32(&baseGreen) || f.ReadF32(&baseBlue))
        return 0;
    // The fog distances are fixed starting values; only the colour comes from the record, and both
    // fogs start with the same one.
    fogDensity = 1.0f;
    fogStart = 60.0f;
    fogEnd = 80.0f;
    fogStart2 = 39000.0f;
    fogEnd2 = 40000.0f;
    fogColour = fogColour2 = BaseColour(baseRed, baseGreen, baseBlue);
    DWORD ids[3];
    if (f.ReadU32(&ids[0]) || f.ReadU32(&ids[1]) || f.ReadU32(&ids[2])) return 0;
    // Each reference is loaded as the kind it must be; one of another kind counts as none.
    resourceAId = static_cast<LONG>(ids[0]);
    groundDAId = static_cast<LONG>(ids[1]);
    mapBitmapId = static_cast<LONG>(ids[2]);
    resourceA = LoadById(rec, resourceAId);
    groundDA = LoadRefById<QDA>(rec, groundDAId);
    mapBitmap = LoadRefById<QBitmap>(rec, mapBitmapId);
    DWORD gridFlag;
    if (f.ReadU32(&gridFlag) != 0) return 0;
    // Without a grid in the record the cell flags stay unfilled here, and RebuildCellFlags has to
    // derive them from the meshes.
    if (!gridFlag) return 1;
    // The offset is noted before the grid is read, so that RebuildCellFlags can later return to
    // the same bytes. cellFlags must already be allocated when Load is called.
    storedGridOffset = f.position;
    hasStoredGrid = 1;
    if (f.Remaining() < kTerrainGridBytes) return 0;
    for (int i = 0; i < kTerrainCells * kTerrainCells; ++i)
        if (f.ReadU16(&cellFlags[i]) != 0) return 0;
    return 1;
}

// The record holds the count, the class table, one separate word, then the two extra tables and
// the bump ids. A count of 10 therefore needs at least 160 bytes left.
int QTerrain::ReadClasses(KdfRecord& rec) {
    QFile& f = *rec.file;
    DWORD n;
    if (f.ReadU32(&n) != 0) return 0;
    // Every per-mesh table takes 4 bytes a mesh: the four of them must fit in what is left.
    if (static_cast<uint64_t>(n) * 16 > f.Remaining()) return 0;
    classCount = n;
    if (!(meshClass = ReadWords(f, n))) return 0;
    if (f.ReadU32(&reserved3) != 0) return 0;
    if (!(extraA = ReadWords(f, n)) || !(extraB = ReadWords(f, n)) || !(bumpIds = ReadWords(f, n))) return 0;
    // The table starts out null, and an entry stays null when its id is 0, when multi-texturing is
    // off or when the DA's first frame has no texture. Only a bump that cannot be loaded at all
    // fails the load.
    bumpTextures = new (std::nothrow) IDirect3DTexture2*[n ? n : 1]();
    if (!bumpTextures) return 0;
    for (DWORD i = 0; i < n; ++i) {
        if (!bumpIds[i]) continue;
        Logf("Load Bump %d...", static_cast<int>(bumpIds[i]));
        if (!g_sysInfo.MultiTex) continue;
        QDA* bump = LoadRefById<QDA>(rec, static_cast<LONG>(bumpIds[i]));
        if (!bump) return 0;
        bumpTextures[i] = FirstFrameTexture(bump);
    }
    return 1;
}

int QTerrain::ReadMeshNames(QFile& f) {
    DWORD m;
    if (f.ReadU32(&m) != 0) return 0;
    // The limit is checked before the first mesh is made, because the loop below stores into the
    // mesh table without a further check.
    if (m > static_cast<DWORD>(kTerrainMeshes)) {
        Logf("terrain: %u meshes, at most %d", m, kTerrainMeshes);
        return 0;
    }
    char text[kResourceStringSize];
    for (DWORD i = 0; i < m; ++i) {
        auto* mesh = new (std::nothrow) QMesh;
        if (!mesh) return 0;
        // The mesh is entered and counted before anything can fail, so the terrain already holds
        // it if Init or the name read gives up.
        meshes[meshCount++] = mesh;
        if (mesh->Init() != 1 || f.ReadString(text, sizeof text) != 0) return 0;
        mesh->name = CopyString(strupr(text));
        if (!mesh->name) return 0;
    }
    return 1;
}

int QTerrain::ReadMeshRecord(QFile& f, int index) {
    QMesh* mesh = meshes[index];
    float r, g, b, alpha;
    // The seek steps over four bytes between blue and alpha that are not used.
    if (f.ReadF32(&r) || f.ReadF32(&g) || f.ReadF32(&b) || f.Seek(4, 1) || f.ReadF32(&alpha) ||
        f.ReadU16(&meshTexture[index]))
        return 0;
    DWORD v, t;
    if (f.ReadCount(&v, kVertexSize, 0xFFFFFFFFu) != 0) return 0;
    std::vector<OxVertex> verts(v);
    for (OxVertex& p : verts)
        if (f.ReadF32(&p.pos.x) || f.ReadF32(&p.pos.y) || f.ReadF32(&p.pos.z) || f.ReadF32(&p.normal.x) ||
            f.ReadF32(&p.normal.y) || f.ReadF32(&p.normal.z) || f.ReadF32(&p.u) || f.ReadF32(&p.v))
            return 0;
    // Each triangle takes its indices and its neighbour bytes, but they are stored as two blocks:
    // the indices of all triangles, then the neighbour bytes of all.
    if (f.ReadCount(&t, kTriangleSize + kTerrainNeighbourSize, 0xFFFFFFFFu) != 0) return 0;
    if (t > kTerrainMaxTriangles) {
        Logf("terrain: mesh %s has %u triangles, at most %u", mesh->name, t, kTerrainMaxTriangles);
        return 0;
    }
    std::vector<WORD> faces(static_cast<size_t>(t) * 3);
    for (WORD& i : faces)
        if (f.ReadU16(&i) != 0) return 0;
    neighbours[index] = new (std::nothrow) BYTE[t ? t * kTerrainNeighbourSize : 1];
    if (!neighbours[index] || f.Read(neighbours[index], t * kTerrainNeighbourSize) != 0) return 0;

    mesh->SetFlagsFromName();
    mesh->SetColor(r, g, b, 1.0f);
    // An alpha of 0 or less in the file leaves the mesh at the 1.0 set just above.
    if (alpha > 0.0f) mesh->SetAlpha(alpha);
    if (mesh->SetGeometry(verts.data(), v, faces.data(), t) != 1) return 0;
    // GetHeight and RayTriangle pass over a mesh that lacks either table, so the load fails rather
    // than leave ground that no query can find.
    if (mesh->ComputeFaceCentres() != 1 || mesh->ComputeFaceNormals() != 1) return 0;
    mesh->ComputeBounds();
    return mesh->SetTriangleFlags();
}

namespace {

// The shade of a vertex normal under the load's light.
float Shade(D3DVECTOR n) {
    // The light falls at a slant, about (0.577, -0.577, 0.577) once normalized. A normal pointing
    // straight up gives 0.577 + 0.125 + 0.125 = 0.827, a grey of 210; one pointing straight down
    // comes out negative and is lifted to 0.125, a grey of 31.
    D3DVECTOR l = {0.5f, -0.5f, 0.5f};
    VecNormalize(&l);
    VecNormalize(&n);
    float d = -VecDot(&n, &l) + 0.125f * (n.x + n.y + n.z) + 0.125f;
    if (d < 0.0f) d = 0.125f;
    if (d > 1.0f) d = 1.0f;
    return d;
}

// The order of the tests matters: lava and sky take plain white whatever else is set, and a mesh
// that is both water and fog layer is coloured as water. The top byte is alpha, which stays 0 for
// meshes without their own.
D3DCOLOR FirstColour(const QMesh& m, const D3DVECTOR& normal) {
    const DWORD flags = m.meshFlags;
    if (flags & (MESH_LAVA | MESH_SKY)) return 0x00FFFFFF;
    const auto grey = static_cast<DWORD>(TruncToInt(Shade(normal) * 255.0f)) & 0xFF;
    const DWORD shade = (grey << 16) | (grey << 8) | grey;
    if (!(flags & MESH_OWN_ALPHA)) return shade;
    if (flags & MESH_WATER) {
        // Each water vertex draws its own alpha between 64 and 128; a draw halfway gives 1.5 * 64
        // = 96. The call also moves the random sequence on by one per vertex.
        const float r = static_cast<float>(host::rand()) / 32767.0f;
        const auto a = static_cast<DWORD>(TruncToInt((r + 1.0f) * 64.0f));
        return (a << 24) | 0x808080;
    }
    if (flags & MESH_FOGLAYER) return 0xF2404040;
    // Neither water nor fog layer: the shade with the mesh's own alpha.
    return (m.meshColor & 0xFF000000u) | shade;
}

}  // namespace

void QTerrain::BuildVertexArrays(int index) {
    const QMesh& m = *meshes[index];
    const bool sky = m.meshFlags & MESH_SKY;
    // The second texture coordinates come from the position: one repeat spans 512 units on the
    // ground (1/512 = 0.001953125) and 20000 on the sky.
    const float scale = sky ? 0.00005f : 0.001953125f;
    for (TerrainVertexList* list : {&drawVerts[index], &baseVerts[index]}) {
        // At least one element is allocated even for an empty mesh, so Load can read null as a
        // failure.
        list->verts = new (std::nothrow) TerrainVertex[m.nVerts ? m.nVerts : 1]();
        list->tris = new (std::nothrow) WORD[m.nFaces ? m.nFaces * 3 : 1]();
        list->count = m.nVerts;
        list->triCount = m.nFaces;
        if (list->tris && m.nFaces) std::memcpy(list->tris, m.pFaces, m.nFaces * 3 * sizeof(WORD));
    }
    TerrainVertex* draw = drawVerts[index].verts;
    TerrainVertex* base = baseVerts[index].verts;
    if (!draw || !base) return;
    for (DWORD j = 0; j < m.nVerts; ++j) {
        TerrainVertex& v = draw[j];
        v.pos = m.pVerts[j];
        v.normal = m.pNormals[j];
        v.diffuse = FirstColour(m, v.normal);
        v.tu = m.pUV0[j * 2];
        v.tv = m.pUV0[j * 2 + 1];
        v.tu2 = v.pos.x * scale;
        v.tv2 = v.pos.z * scale;
        // The base list gets a copy instead of a second FirstColour call, which would draw another
        // random alpha for water.
        base[j] = v;
    }
}

// Gives the rim colour to both ends of every edge that no other counting triangle shares. A vertex
// keeps its colour only if all its edges are shared: two upward triangles (0,1,2) and (2,1,3)
// share just the edge 1-2, yet all four vertices lie on outer edges and are recoloured.
void QTerrain::ColourFogRim(int index) {
    const QMesh& m = *meshes[index];
    const bool water = m.meshFlags & MESH_WATER;
    const D3DCOLOR rim = water ? 0xE6404040 : 0xFF000000;
    const DWORD n = m.nFaces;
    const WORD* f = m.pFaces;
    // A triangle counts as a neighbour of a fog layer that is not water only when it faces up.
    auto counts = [&](DWORD k) { return water || m.pFaceNormals[k].y >= 0.0f; };
    // Every edge of a counting triangle by its two vertex indices, sorted, to find shared ones.
    struct Edge {
        DWORD key;
        DWORD tri;
    };
    std::vector<Edge> edges;
    edges.reserve(static_cast<size_t>(n) * 3);
    // The smaller index goes into the high half, so direction does not matter: (7, 3) and (3, 7)
    // both give 0x00030007.
    auto key = [](WORD a, WORD b) { return a < b ? (DWORD{a} << 16) | b : (DWORD{b} << 16) | a; };
    for (DWORD k = 0; k < n; ++k)
        if (counts(k))
            for (int e = 0; e < 3; ++e)
                edges.push_back({key(f[k * 3 + e], f[k * 3 + (e + 1) % 3]), k});
    // Sorting puts equal keys side by side, so a binary search replaces a scan over all triangles
    // for each edge.
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.key != b.key ? a.key < b.key : a.tri < b.tri; });
    // Another triangle holding both vertices a and b (a != b) has the edge {a, b} itself.
    auto sharedPair = [&](WORD a, WORD b, DWORD tri) {
        const DWORD k = key(a, b);
        auto it = std::lower_bound(edges.begin(), edges.end(), k,
                                   [](const Edge& e, DWORD v) { return e.key < v; });
        // The triangle's own entry is usually among the matches and must not count as its
        // neighbour.
        for (; it != edges.end() && it->key == k; ++it)
            if (it->tri != tri) return true;
        return false;
    };
    // An edge of one vertex twice: another triangle holding that vertex.
    auto sharedVertex = [&](WORD a, DWORD tri) {
        // The edge list cannot answer this: a key made of one vertex twice is found only in other
        // triangles with such an edge, so all corners are searched.
        for (DWORD k = 0; k < n; ++k)
            if (k != tri && counts(k) && (f[k * 3] == a || f[k * 3 + 1] == a || f[k * 3 + 2] == a)) return true;
        return false;
    };
    for (DWORD i = 0; i < n; ++i) {
        for (int e = 0; e < 3; ++e) {
            const WORD a = f[i * 3 + e], b = f[i * 3 + (e + 1) % 3];
            if (a == b ? sharedVertex(a, i) : sharedPair(a, b, i)) continue;
            // Both lists get the rim, so they go on holding the same colours.
            for (WORD v : {a, b}) {
                drawVerts[index].verts[v].diffuse = rim;
                baseVerts[index].verts[v].diffuse = rim;
            }
        }
    }
}

int QTerrain::ReadTextures(QFile& f) {
    WORD k;
    if (f.ReadU16(&k) != 0) return 0;
    // A mesh naming a texture the entry does not have would index outside the tables.
    for (LONG i = 0; i < meshCount; ++i)
        if (meshTexture[i] != 0xFFFF && meshTexture[i] >= k) {
            Logf("terrain: mesh %s names texture %u of %u", meshes[i]->name, meshTexture[i], k);
            return 0;
        }
    // With no textures the check above has already made sure that every mesh has 0xFFFF, so the
    // tables can stay null.
    if (k == 0) return 1;
    textures = new (std::nothrow) IDirect3DTexture2*[k]();
    textureSurfaces = new (std::nothrow) IDirectDrawSurface4*[k]();
    textureExtras = new (std::nothrow) DWORD[k]();
    textureSizes = new (std::nothrow) DWORD[k]();
    if (!textures || !textureSurfaces || !textureExtras || !textureSizes) return 0;
    // The count is set only once all four tables exist, so a nonzero count means they can be
    // indexed.
    textureCount = k;
    for (WORD t = 0; t < k; ++t) {
        WORD w, h;
        if (f.ReadU16(&w) || f.ReadU16(&h)) return 0;
        // Width goes in the high half: 256 by 128 becomes 0x01000080.
        textureSizes[t] = (DWORD{w} << 16) | h;
        // A width of 0 is an entry without pixel data; its texture stays null and the next size
        // follows at once.
        if (w == 0) continue;
        const QMesh* user = nullptr;
        // The first mesh that uses the texture settles its mip levels, also for later meshes that
        // share it.
        for (LONG i = 0; i < meshCount && !user; ++i)
            if (meshTexture[i] == t) user = meshes[i];
        const DWORD bytes = DWORD{w} * h * 3;
        if (!user) {
            // Pixels of a texture that no mesh uses are stepped over, three bytes each, so that
            // the next size is read from the right place.
            if (bytes > f.Remaining() || f.Seek(static_cast<LONG>(bytes), 1) != 0) return 0;
            continue;
        }
        const int levels = (user->meshFlags & kOneLevelMeshes) ? 1 : 3;
        if (LoadTexture(&textures[t], &textureSurfaces[t], &textureExtras[t], &f, w, h, levels, 0, 0,
                        TEXALPHA_NONE) != 1) {
            Log("terrain texture load...FAILED");
            return 0;
        }
    }
    return 1;
}
