// The terrain's cell flags: read back from the stored grid or rebuilt from the mesh classes, and
// exported as the raw grid ".FTW" and a picture of the classes ".RAW".
#include <cstdio>
#include <cstring>
#include <vector>

#include "objects/archive.h"
#include "objects/le_fields.h"
#include "objects/mesh.h"
#include "world/terrain.h"

namespace {

constexpr int kCells = kTerrainCells * kTerrainCells;
// These are the only bits taken over from a triangle's flags; whatever else a mesh keeps there
// never reaches the grid.
constexpr WORD kClassBits = CELL_CLASS1 | CELL_CLASS2 | CELL_CLASS4 | CELL_BUILDABLE;

bool InBorder(int x, int z) {
    return x < kCellBorder || z < kCellBorder || x >= kTerrainCells - kCellBorder ||
           z >= kTerrainCells - kCellBorder;
}

// The eight neighbours in the order the edge pass visits them, as (dx, dz).
constexpr int kNeighbours[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

// Reads the stored grid at its offset and puts the data file back; false when it cannot.
bool ReadStoredGrid(QKdfArchive* archive, DWORD offset, WORD* cells) {
    // The grid goes through a buffer first, so a failed seek or read leaves cells as they were.
    // The position is put back on both outcomes, because the data file is shared with its other
    // readers.
    if (!archive) return false;
    QFile& f = archive->DataFile();
    const DWORD saved = f.position;
    std::vector<BYTE> bytes(kTerrainGridBytes);
    const bool ok = f.Seek(static_cast<LONG>(offset), 0) == 0 && f.Read(bytes.data(), kTerrainGridBytes) == 0;
    f.Seek(static_cast<LONG>(saved), 0);
    if (!ok) return false;
    for (int i = 0; i < kCells; ++i)
        cells[i] = GetU16(&bytes[static_cast<size_t>(i) * 2]);
    return true;
}

}  // namespace

// A stored grid that reads back is taken as it stands: the distance table is not cleared and no
// edge pass runs. When there is none, or it cannot be read, the flags are rebuilt from the meshes.
void QTerrain::RebuildCellFlags() {
    if (!cellFlags || !triDist) return;
    if (hasStoredGrid && ReadStoredGrid(archive, storedGridOffset, cellFlags)) return;
    std::memset(cellFlags, 0, sizeof(WORD) * kCells);
    std::memset(triDist, 0, sizeof(WORD) * kCells);
    triDistNoted = kTriDistUnknown;
    for (int z = 0; z < kTerrainCells; ++z)
        for (int x = 0; x < kTerrainCells; ++x) {
            WORD seen = 0;
            bool special = false;
            // Four points stand for a cell: cell x = 10 is sampled at 10.0 and 10.5, and the same
            // along z.
            for (float dz : {0.0f, 0.5f})
                for (float dx : {0.0f, 0.5f}) {
                    float h;
                    MapDefEntry e;
                    const D3DVECTOR p = {static_cast<float>(x) + dx, 0.0f, static_cast<float>(z) + dz};
                    // On a miss GetHeight sets neither h nor e, so the sample must be dropped
                    // before e is used. Mode 0 lets water meshes count.
                    if (GetHeight(p, &h, &e, 0, nullptr) != 1) continue;
                    const QMesh* m = meshes[e.mesh];
                    // The first triangle's flags speak for the whole mesh. A hit means the mesh
                    // has at least one triangle, so element 0 exists wherever the table does.
                    const WORD c = static_cast<WORD>(m->pTriFlags ? m->pTriFlags[0] & kClassBits : 0);
                    seen |= c;
                    if ((c & CELL_CLASS2) && !(c & (CELL_CLASS1 | CELL_CLASS4))) special = true;
                }
            WORD v = seen;
            const WORD mixed = CELL_CLASS1 | CELL_CLASS2 | CELL_CLASS4;
            // The three rules run from weakest to strongest. A cell with all three classes keeps
            // only 1 and 2 and loses the buildable bit; one sample of class 2 alone then replaces
            // the whole value; the border clears whatever is left.
            if ((v & mixed) == mixed) v = CELL_CLASS1 | CELL_CLASS2;
            if (special) v = CELL_SPECIAL | CELL_CLASS2;
            if (InBorder(x, z)) v = 0;
            cellFlags[z * kTerrainCells + x] = v;
        }
    MarkEdges();
}

// Edge bits go on the inner cell only, since empty cells are skipped. An empty neighbour does
// count as lacking the class, so cells beside the cleared border become edges, while neighbours
// off the grid are ignored. Flags can be changed in place because the neighbour tests look at
// class and special bits, and this pass adds only edge bits.
void QTerrain::MarkEdges() {
    if (!cellFlags) return;
    for (int z = 0; z < kTerrainCells; ++z)
        for (int x = 0; x < kTerrainCells; ++x) {
            WORD& v = cellFlags[z * kTerrainCells + x];
            if (!v) continue;
            for (const auto& d : kNeighbours) {
                const int nx = x + d[0], nz = z + d[1];
                if (nx < 0 || nz < 0 || nx >= kTerrainCells || nz >= kTerrainCells) continue;
                const WORD n = cellFlags[nz * kTerrainCells + nx];
                if ((v & CELL_CLASS1) && !(n & CELL_CLASS1)) v |= CELL_EDGE1;
                if ((v & CELL_CLASS4) && !(n & CELL_CLASS4)) v |= CELL_EDGE4;
                if ((v & CELL_SPECIAL) && !(n & CELL_SPECIAL)) v |= CELL_EDGE_SPECIAL;
            }
        }
}

namespace {

struct ExportColour {
    BYTE r, g, b;
};

// The picture colour of a cell value: the bit tests first, then the values.
ExportColour ColourOfCell(WORD v) {
    // The first matching bit wins: 0x0090 holds both 0x0080 and 0x0010 and gets the colour of
    // 0x0080.
    if (v & 0x0080) return {180, 0, 255};
    if (v & 0x8000) return {255, 0, 255};
    if (v & 0x0010) return {255, 0, 0};
    if (v & 0x0020) return {255, 255, 0};
    if (v & 0x0040) return {0, 255, 0};
    // From here the whole value must match, so 0x0B01 falls through to black, as does an empty
    // cell.
    switch (v) {
        case 0x0B00:
            return {0, 128, 0};
        case 0x0600:
            return {128, 128, 255};
        case 0x2200:
            return {255, 128, 0};
        case 0x0F00:
            return {255, 255, 255};
        case 0x0300:
            return {0, 128, 128};
        case 0x0700:
            return {200, 0, 128};
        default:
            return {0, 0, 0};
    }
}

void WriteExport(const char* name, const char* ending, const std::vector<BYTE>& bytes) {
    // The extra room holds the dot, a three-letter ending and the closing zero; a longer name is
    // cut.
    char path[kResourceStringSize + 8];
    std::snprintf(path, sizeof path, "%s.%s", name, ending);
    host::FILE* f = host::fopen(path, "wb");
    if (!f) return;
    host::fwrite(bytes.data(), 1, bytes.size(), f);
    host::fclose(f);
}

}  // namespace

void QTerrain::ExportFTW(const char* name) const {
    if (!cellFlags) return;
    // Both outputs are bare data without a header, row after row of z: two bytes a cell in the
    // grid, three in the picture.
    std::vector<BYTE> grid(kTerrainGridBytes), picture(static_cast<size_t>(kCells) * 3);
    for (int i = 0; i < kCells; ++i) {
        PutU16(&grid[static_cast<size_t>(i) * 2], cellFlags[i]);
        const ExportColour c = ColourOfCell(cellFlags[i]);
        picture[static_cast<size_t>(i) * 3] = c.r;
        picture[static_cast<size_t>(i) * 3 + 1] = c.g;
        picture[static_cast<size_t>(i) * 3 + 2] = c.b;
    }
    WriteExport(name, "FTW", grid);
    WriteExport(name, "RAW", picture);
}
