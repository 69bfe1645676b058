/*
 * Builds a terrain for tests from a map drawn in characters, where '.' is land, '~' is water and
 * others give a cell no flags. The constructor lays land everywhere inside the border and installs
 * the terrain as g_pTerrain; painting then keeps the drawn character and the cell's flags in step.
 * Finish comes last: it marks the edges and turns the map into meshes. A cell painted after that
 * changes its flags but not the meshes.
 */
#include "tests/units/painted_ground.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "objects/mesh.h"

namespace {

constexpr int kCells = kTerrainCells * kTerrainCells;
// At 16000 quads a mesh has 64000 vertices, below the 65536 that a WORD index can tell apart.
constexpr size_t kMaxQuadsPerMesh = 16000;  // four vertices each, within the 16-bit indices

bool InBorder(int x, int z) {
    return x < kCellBorder || z < kCellBorder || x >= kTerrainCells - kCellBorder || z >= kTerrainCells - kCellBorder;
}

WORD CellOf(char c) {
    return c == '.' ? kLandCell : c == '~' ? kWaterCell : 0;
}

struct Rect {
    int x0, z0, x1, z1;  // the upper bounds excluded
};

// Flat quads at one height as meshes of the terrain with the mesh flags, each quad entered in
// the map-def cells it covers.
void AddQuads(QTerrain& t, const std::vector<Rect>& quads, float y, DWORD flags) {
    for (size_t first = 0; first < quads.size(); first += kMaxQuadsPerMesh) {
        const size_t n = std::min(kMaxQuadsPerMesh, quads.size() - first);
        std::vector<OxVertex> v;
        std::vector<WORD> faces;
        for (size_t q = 0; q < n; ++q) {
            const Rect& r = quads[first + q];
            const float x0 = static_cast<float>(r.x0), x1 = static_cast<float>(r.x1);
            const float z0 = static_cast<float>(r.z0), z1 = static_cast<float>(r.z1);
            const WORD b = static_cast<WORD>(v.size());
            v.push_back({{x0, y, z0}, {0, 1, 0}, 0, 0});
            v.push_back({{x1, y, z0}, {0, 1, 0}, 1, 0});
            v.push_back({{x1, y, z1}, {0, 1, 0}, 1, 1});
            v.push_back({{x0, y, z1}, {0, 1, 0}, 0, 1});
            // Wound so that the stored face normal points down, as the terrain's reader keeps it.
            for (WORD i : {0, 2, 1, 0, 3, 2})
                faces.push_back(static_cast<WORD>(b + i));
        }
        auto* mesh = new QMesh;
        mesh->Init();
        // The map-def entries below hold this index as a BYTE, so it has to stay below 256.
        const int index = t.meshCount++;
        t.meshes[index] = mesh;
        mesh->SetGeometry(v.data(), static_cast<DWORD>(v.size()), faces.data(), static_cast<DWORD>(faces.size() / 3));
        mesh->ComputeFaceCentres();
        mesh->ComputeFaceNormals();
        mesh->meshFlags = flags;
        for (size_t q = 0; q < n; ++q) {
            const Rect& r = quads[first + q];
            // A map-def cell spans 2 by 2 terrain cells, and the upper bound is excluded: x0 = 3
            // and x1 = 6 give cx 1 and 2, entered at x 2 and 4. Without the - 1 the quad would
            // also be entered at 6, which it only touches.
            for (int cz = r.z0 / 2; cz <= (r.z1 - 1) / 2; ++cz)
                for (int cx = r.x0 / 2; cx <= (r.x1 - 1) / 2; ++cx)
                    for (WORD tri : {static_cast<WORD>(2 * q), static_cast<WORD>(2 * q + 1)})
                        t.AddMapDefEntry(cx * 2, cz * 2, static_cast<BYTE>(index), tri);
        }
    }
}

}  // namespace

PaintedGround::PaintedGround() : layout_(kCells, ' ') {
    terrain.Init();
    for (int z = 0; z < kTerrainCells; ++z)
        for (int x = 0; x < kTerrainCells; ++x)
            if (!InBorder(x, z)) PaintCell(x, z, '.');
    g_pTerrain = &terrain;
}

PaintedGround::~PaintedGround() {
    // Another terrain may have been installed since, and that one stays.
    if (g_pTerrain == &terrain) g_pTerrain = nullptr;
}

void PaintedGround::PaintCell(int x, int z, char c) {
    // Cells outside the map are skipped, so rows and discs may reach over the edge.
    if (x < 0 || z < 0 || x >= kTerrainCells || z >= kTerrainCells) return;
    const size_t i = static_cast<size_t>(z) * kTerrainCells + static_cast<size_t>(x);
    layout_[i] = c;
    terrain.cellFlags[i] = CellOf(c);
}

void PaintedGround::Paint(int x0, int z0, const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            PaintCell(x0 + static_cast<int>(c), z0 + static_cast<int>(r), rows[r][c]);
}

void PaintedGround::PaintDisc(int cx, int cz, int radius, char c) {
    // The rim is included: with radius 2 the cell at offset (2, 0) is painted, as 4 <= 4, and the
    // one at (2, 1) is not, as 5 > 4.
    for (int z = cz - radius; z <= cz + radius; ++z)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (z - cz) * (z - cz) <= radius * radius) PaintCell(x, z, c);
}

void PaintedGround::Finish(Ground ground) {
    terrain.MarkEdges();
    if (ground == Ground::Flat)
        BuildFlatGround();
    else
        BuildGroundFromPainting();
    terrain.ResetTriDist();
}

void PaintedGround::BuildFlatGround() {
    // One quad covers the whole map whatever is painted; the painting then shows only in the cell
    // flags.
    AddQuads(terrain, {{0, 0, kTerrainCells, kTerrainCells}}, 0.0f, 0);
}

void PaintedGround::BuildGroundFromPainting() {
    // The surface of each cell ('.' land, '~' water, ' ' none; land under the border), merged into
    // rectangles: runs of a row that the row before had alike grow downward.
    auto surface = [this](int x, int z) {
        const char c = Painted(x, z);
        return c == ' ' && InBorder(x, z) ? '.' : c;
    };
    std::vector<Rect> land, water;
    // Rectangles still growing, keyed by the first x, the excluded end and the surface of their
    // run.
    std::map<std::tuple<int, int, char>, Rect> open;
    auto close = [&](const Rect& r, char s) {
        if (s == '.') land.push_back(r);
        if (s == '~') water.push_back(r);
    };
    // The extra pass at z = kTerrainCells reads no cells and leaves next empty, so it closes the
    // rectangles that reach the last row.
    for (int z = 0; z <= kTerrainCells; ++z) {
        std::map<std::tuple<int, int, char>, Rect> next;
        for (int x = 0; z < kTerrainCells && x < kTerrainCells;) {
            const char s = surface(x, z);
            int end = x + 1;
            while (end < kTerrainCells && surface(end, z) == s)
                ++end;
            // A rectangle grows only by a run with the same bounds and surface: water from 10 to
            // 14 in rows 5 and 6 makes {10, 5, 14, 7}, while a run from 10 to 15 in row 7 starts a
            // new one and the old one is closed.
            const auto key = std::make_tuple(x, end, s);
            auto it = open.find(key);
            Rect r = it != open.end() ? it->second : Rect{x, z, end, z};
            if (it != open.end()) open.erase(it);
            r.z1 = z + 1;
            next[key] = r;
            x = end;
        }
        for (const auto& [key, r] : open)
            close(r, std::get<2>(key));
        open = std::move(next);
    }
    AddQuads(terrain, land, 0.0f, 0);
    AddQuads(terrain, water, 0.0f, MESH_WATER);
    AddQuads(terrain, water, -kRiverDepth, MESH_RIVERBOTTOM);
}
