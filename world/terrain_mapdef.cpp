// The map-def grid of the terrain, its dump "MapDef.txt", and the mesh classes in the triangle flags.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <new>
#include <string>

#include "objects/float_int.h"
#include "objects/mesh.h"
#include "shell/game_init.h"
#include "world/terrain.h"

namespace {

// Meshes that no query stands on and the map-def grid leaves out.
constexpr DWORD kNotGround = MESH_SKY | MESH_MOON | MESH_FOGLAYER;

// The unit columns from trunc(lo) while below trunc(hi + 1.0), kept within the grid (a far or
// NaN coordinate cannot run the loop for long).
void Span(float lo, float hi, int* from, int* to) {
    *from = std::max(TruncToInt(lo), 0);
    *to = std::min(TruncToInt(hi + 1.0f), kTerrainCells);
}

}  // namespace

void QTerrain::FreeMapDef() {
    // The packed nodes go with their block; std::less orders any two pointers.
    const std::less<const MapDefNode*> before;
    const MapDefNode* blockEnd = mapDefBlock + mapDefBlockSize;
    const auto packed = [&](const MapDefNode* n) { return !before(n, mapDefBlock) && before(n, blockEnd); };
    for (MapDefNode*& head : mapDef) {
        while (head) {
            MapDefNode* next = head->next;
            if (!packed(head)) delete head;
            head = next;
        }
    }
    delete[] mapDefBlock;
    mapDefBlock = nullptr;
    mapDefBlockSize = 0;
}

void QTerrain::PackMapDef() {
    if (mapDefBlock) return;
    size_t count = 0;
    for (const MapDefNode* head : mapDef)
        for (const MapDefNode* n = head; n; n = n->next)
            ++count;
    if (count == 0) return;
    auto* block = new (std::nothrow) MapDefNode[count];
    if (!block) return;  // the lists stay as they are
    size_t used = 0;
    for (MapDefNode*& head : mapDef) {
        MapDefNode** link = &head;
        for (MapDefNode* n = head; n;) {
            MapDefNode* next = n->next;
            block[used] = {n->entry, nullptr};
            *link = &block[used];
            link = &block[used].next;
            ++used;
            delete n;
            n = next;
        }
    }
    mapDefBlock = block;
    mapDefBlockSize = count;
}

int QTerrain::AddMapDefEntry(int x, int z, BYTE mesh, WORD tri) {
    int cx = x >> 1, cz = z >> 1;
    if (cx < 0 || cx >= kMapDefCells || cz < 0 || cz >= kMapDefCells) return 0;
    MapDefNode** link = &mapDef[cz * kMapDefCells + cx];
    for (; *link; link = &(*link)->next)
        if ((*link)->entry.mesh == mesh && (*link)->entry.tri == tri) return 1;
    *link = new (std::nothrow) MapDefNode{{mesh, tri}, nullptr};
    return *link != nullptr;
}

int QTerrain::BuildMapDef() {
    char line[kResourceStringSize + 40];
    for (LONG i = 0; i < meshCount; ++i) {
        const QMesh& m = *meshes[i];
        if (m.meshFlags & kNotGround) continue;
        std::snprintf(line, sizeof line, "loading terrain mesh: %s...OK", m.name ? m.name : "");
        LoadingLog(line, 1.0f);
        for (DWORD t = 0; t < m.nFaces; ++t) {
            const D3DVECTOR& a = m.pVerts[m.pFaces[t * 3]];
            const D3DVECTOR& b = m.pVerts[m.pFaces[t * 3 + 1]];
            const D3DVECTOR& c = m.pVerts[m.pFaces[t * 3 + 2]];
            int x0, x1, z0, z1;
            Span(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), &x0, &x1);
            Span(std::min({a.z, b.z, c.z}), std::max({a.z, b.z, c.z}), &z0, &z1);
            for (int z = z0; z < z1; ++z)
                for (int x = x0; x < x1; ++x)
                    if (AddMapDefEntry(x, z, static_cast<BYTE>(i), static_cast<WORD>(t)) != 1) return 0;
        }
    }
    PackMapDef();
    DumpMapDef("MapDef.txt");
    return 1;
}

// The dump is made in memory and written at once: every terrain load writes it, and a formatted
// stream call per entry (a few hundred thousand of them) would cost more than the rest of the load.
void QTerrain::DumpMapDef(const char* path) const {
    std::string text;
    char digits[16];
    auto number = [&text, &digits](int n) {
        text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    };
    for (int cz = 0; cz < kMapDefCells; ++cz)
        for (int cx = 0; cx < kMapDefCells; ++cx) {
            const MapDefNode* n = mapDef[cz * kMapDefCells + cx];
            if (!n) continue;
            text += '(';
            number(cx);
            text += ", ";
            number(cz);
            text += ") : ";
            for (; n; n = n->next) {
                number(n->entry.mesh);
                text += ' ';
                number(n->entry.tri);
                text += ", ";
            }
            text += '\n';
        }
    host::FILE* f = host::fopen(path, "w");
    if (!f) return;
    host::fputs(text.c_str(), f);
    host::fclose(f);
}

void QTerrain::FilterFTWMeshes() {
    for (LONG i = 0; i < meshCount; ++i) {
        QMesh& m = *meshes[i];
        const DWORD c = static_cast<DWORD>(i) < classCount && meshClass ? meshClass[i] & 0xFF : 0;
        WORD bits = static_cast<WORD>(c << 8);
        if (m.meshFlags & MESH_RIVERBOTTOM) bits |= TRI_RIVERBOTTOM;
        for (DWORD t = 0; m.pTriFlags && t < m.nFaces; ++t)
            m.pTriFlags[t] |= bits;
    }
}
