// The terrain's life: Init, Release and the fog values of the level file.
#include <cstdio>
#include <cstring>
#include <new>

#include "objects/archive.h"
#include "objects/le_fields.h"
#include "objects/mesh.h"
#include "shell/log.h"
#include "world/terrain.h"

// Sets up, empties and tears down a terrain, resets its path distances and stores its fog values.
// Init, Release and the destructor share FreeAll, which clears each pointer and count it frees, so
// it can run again on an emptied or half-filled terrain. Release must hand the archive ids back
// before FreeAll, which forgets them. The path distances rely on triDistNoted, which says whether
// the noted cells suffice for a reset or the whole grid must be cleared.
QTerrain* g_pTerrain;
void (*g_onTerrainReleased)(const QTerrain*);

namespace {

// The memset limits T to plain number types. A WORD grid takes 512 x 512 x 2 = 524288 bytes; a
// failed allocation gives null, which Init checks.
template <typename T>
T* NewGrid() {
    T* grid = new (std::nothrow) T[kTerrainCells * kTerrainCells];
    if (grid) std::memset(grid, 0, sizeof(T) * kTerrainCells * kTerrainCells);
    return grid;
}

// Takes the pointer by reference to null the caller's own copy; delete[] on null does nothing, so
// a repeat call is harmless.
template <typename T>
void FreeArray(T*& p) {
    delete[] p;
    p = nullptr;
}

void FreeList(TerrainVertexList& list) {
    FreeArray(list.verts);
    FreeArray(list.tris);
    list.count = list.triCount = 0;
}

// An id of 0 means no reference. Zeroing it keeps a second call from releasing the same one twice.
void ReleaseId(QKdfArchive* archive, LONG& id) {
    if (archive && id) archive->Release(id);
    id = 0;
}

}  // namespace

int QTerrain::Init() {
    if (QResource::Init() != 1) return 0;
    FreeAll();
    reserved1 = reserved2 = reserved3 = 0;
    width = depth = 0;
    baseRed = baseGreen = baseBlue = 0;
    hasStoredGrid = storedGridOffset = 0;
    cellFlags = NewGrid<WORD>();
    triDist = NewGrid<WORD>();
    triDistNotes = new (std::nothrow) DWORD[kTriDistNotes];
    // The grid starts as zeros, but an unset distance is 0xFFFF; this value makes the first
    // ResetSearchedTriDist clear the whole grid.
    triDistNoted = kTriDistUnknown;
    occupancy = NewGrid<BYTE>();
    // After a failure the grids that were allocated stay in place until the next FreeAll.
    return cellFlags && triDist && triDistNotes && occupancy ? 1 : 0;
}

void QTerrain::Release() {
    // The fixed text takes 18 characters and the terminator one, so 24 extra bytes suffice;
    // snprintf cuts a longer name.
    char line[kResourceStringSize + 24];
    std::snprintf(line, sizeof line, "Release TERRAIN : %s", name ? name : "");
    Log(line);
    reserved1 = 0;
    QResource::Release();
    // The archive destroys the references by id, whatever their use count.
    for (DWORD i = 0; bumpIds && i < classCount; ++i) {
        // ReleaseId zeroes only this copy; the array itself goes in FreeAll below.
        LONG id = static_cast<LONG>(bumpIds[i]);
        ReleaseId(archive, id);
    }
    ReleaseId(archive, resourceAId);
    ReleaseId(archive, groundDAId);
    ReleaseId(archive, mapBitmapId);
    FreeAll();
    // Another terrain may be current by now, and its pointer must survive.
    if (g_pTerrain == this) g_pTerrain = nullptr;
    if (g_onTerrainReleased) g_onTerrainReleased(this);
}

QTerrain::~QTerrain() {
    FreeAll();
    if (g_pTerrain == this) g_pTerrain = nullptr;
    // A terrain released and then destroyed is reported twice, and its contents are already freed,
    // so the hook should use the pointer only to compare.
    if (g_onTerrainReleased) g_onTerrainReleased(this);
}

void QTerrain::FreeAll() {
    FreeMapDef();
    resourceA = nullptr;
    groundDA = nullptr;
    mapBitmap = nullptr;
    resourceAId = groundDAId = mapBitmapId = 0;
    // Goes over all 256 slots instead of meshCount, so meshes stored before the count was set are
    // freed too.
    for (int i = 0; i < kTerrainMeshes; ++i) {
        FreeList(drawVerts[i]);
        FreeList(baseVerts[i]);
        FreeArray(neighbours[i]);
        meshTexture[i] = 0xFFFF;
        if (meshes[i]) {
            meshes[i]->Release();
            delete meshes[i];
            meshes[i] = nullptr;
        }
    }
    meshCount = 0;
    FreeArray(meshClass);
    FreeArray(extraA);
    FreeArray(extraB);
    FreeArray(bumpIds);
    FreeArray(bumpTextures);
    classCount = 0;
    // Needs textureCount and both arrays intact, so they are cleared only after the loop.
    for (int t = 0; t < textureCount; ++t) {
        if (textures) SafeRelease(textures[t]);
        if (textureSurfaces) SafeRelease(textureSurfaces[t]);
    }
    FreeArray(textures);
    FreeArray(textureSurfaces);
    FreeArray(textureExtras);
    FreeArray(textureSizes);
    FreeArray(marker);
    FreeArray(entryText);
    textureCount = 0;
    // These slots borrow pointers from meshes and bumpTextures, both gone by now.
    std::memset(skyMesh, 0, sizeof skyMesh);
    std::memset(skyBump, 0, sizeof skyBump);
    std::memset(skyIndex, 0, sizeof skyIndex);
    std::memset(moonMesh, 0, sizeof moonMesh);
    FreeArray(cellFlags);
    FreeArray(triDist);
    FreeArray(triDistNotes);
    triDistNoted = kTriDistUnknown;
    FreeArray(occupancy);
}

// The limit is classCount, not meshCount: with 10 classes, index 10 gives null even if that mesh
// exists.
IDirect3DTexture2* QTerrain::BumpOf(LONG index) const {
    return bumpTextures && index >= 0 && static_cast<DWORD>(index) < classCount ? bumpTextures[index] : nullptr;
}

// Needs every mesh below meshCount loaded and bumpTextures filled. The first two skies and first
// three moons in mesh order win; later ones are ignored. An unused skyIndex is 0, also a valid
// mesh index, so test skyMesh instead.
void QTerrain::LinkSlots() {
    std::memset(skyMesh, 0, sizeof skyMesh);
    std::memset(skyBump, 0, sizeof skyBump);
    std::memset(skyIndex, 0, sizeof skyIndex);
    std::memset(moonMesh, 0, sizeof moonMesh);
    int skies = 0, moons = 0;
    for (LONG i = 0; i < meshCount; ++i) {
        QMesh* m = meshes[i];
        if ((m->meshFlags & MESH_SKY) && skies < 2) {
            skyMesh[skies] = m;
            skyBump[skies] = BumpOf(i);
            skyIndex[skies] = i;
            ++skies;
        }
        if ((m->meshFlags & MESH_MOON) && moons < 3) moonMesh[moons++] = m;
    }
}

void QTerrain::ResetTriDist() {
    // Every byte 0xFF: every distance 0xFFFF. The path search resets it for each search.
    if (triDist) std::memset(triDist, 0xFF, sizeof(WORD) * kTerrainCells * kTerrainCells);
    triDistNoted = 0;
}

void QTerrain::ResetSearchedTriDist() {
    // A search sets a few thousand cells at most as a rule: putting those back is far cheaper
    // than clearing the 512 KB grid each time.
    if (!triDist || !triDistNotes || triDistNoted == kTriDistUnknown) {
        // Also the way back from a full note list: the 16385th SetTriDist after a reset marks the
        // notes unknown, and they stay so until this call.
        ResetTriDist();
        return;
    }
    // A cell set twice is noted twice, which costs only a repeated write.
    for (DWORD n = 0; n < triDistNoted; ++n)
        triDist[triDistNotes[n]] = 0xFFFF;
    triDistNoted = 0;
}

namespace {

bool WriteWord(host::FILE* f, DWORD v) {
    BYTE b[4];
    PutU32(b, v);
    return host::fwrite(b, 4, 1, f) == 1;
}

// On a short read *v keeps its old value.
bool ReadWord(host::FILE* f, DWORD* v) {
    BYTE b[4];
    if (host::fread(b, 4, 1, f) != 1) return false;
    *v = GetU32(b);
    return true;
}

}  // namespace

// Writes 7 x 4 = 28 bytes in the order LoadRaw expects. Copying the float bits, 1.0 as 0x3F800000,
// brings each value back exactly.
int QTerrain::SaveRaw(host::FILE* f) const {
    const float floats[5] = {fogDensity, fogStart, fogEnd, fogStart2, fogEnd2};
    for (float v : floats) {
        DWORD bits;
        std::memcpy(&bits, &v, 4);
        if (!WriteWord(f, bits)) return 0;
    }
    return WriteWord(f, fogColour) && WriteWord(f, fogColour2) ? 1 : 0;
}

int QTerrain::LoadRaw(host::FILE* f) {
    float* floats[5] = {&fogDensity, &fogStart, &fogEnd, &fogStart2, &fogEnd2};
    for (float* v : floats) {
        DWORD bits;
        if (!ReadWord(f, &bits)) return 0;
        std::memcpy(v, &bits, 4);
    }
    // A failure here or above leaves the values already read in place and skips the reset and
    // rebuild.
    if (!ReadWord(f, &fogColour) || !ReadWord(f, &fogColour2)) return 0;
    ResetTriDist();
    RebuildCellFlags();
    return 1;
}
