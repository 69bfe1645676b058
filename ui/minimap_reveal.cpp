// The minimap's part in the fog of war: what an object sees marked in the vision maps and shown
// in the working picture, and the start of each new vision window.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "objects/proc_man.h"
#include "platform/surface_util.h"
#include "platform/sysinfo.h"
#include "ui/minimap.h"
#include "ui/vision_map.h"
#include "ui/widgets/bitmap.h"
#include "world/terrain.h"

namespace {

constexpr int kLastCell = kVisionMapSize - 1;
constexpr int kCellsPerWrite = 4;
constexpr float kWorldToPicture = 0.177734375f;  // 91 / 512: the terrain picture's pixels a unit
constexpr int kPictureSide = 90;
constexpr LONG kBorder = 3;
constexpr int kRevealAllRadius = 800;
constexpr int kWorldMiddle = 256;
constexpr RECT kMapArea = {kBorder, kBorder, kBorder + kPictureSide, kBorder + kPictureSide};

int ClampCell(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 0, kLastCell));
}

// The bits ORed into one row of a map from column x0 on, `span` cells: four cells a write while
// four fit, the rest one by one.
void MarkRow(BYTE* row, int x0, int span, DWORD bits) {
    int x = x0;
    for (; x + kCellsPerWrite <= x0 + span; x += kCellsPerWrite) {
        DWORD four;
        std::memcpy(&four, row + x, sizeof four);
        four |= bits;
        std::memcpy(row + x, &four, sizeof four);
    }
    for (; x < x0 + span; ++x)
        row[x] |= static_cast<BYTE>(bits);
}

// The square's part of the terrain's map picture into the working picture, inside both.
void CopyGround(QBitmap* to, int x0, int x1, int z0, int z1) {
    const QBitmap* from = g_pTerrain ? g_pTerrain->mapBitmap : nullptr;
    if (!from || !from->surface || !to || !to->surface) return;
    RECT src = {static_cast<LONG>(static_cast<float>(x0) * kWorldToPicture),
                kPictureSide - static_cast<LONG>(static_cast<float>(z1) * kWorldToPicture),
                static_cast<LONG>(static_cast<float>(x1) * kWorldToPicture),
                kPictureSide - static_cast<LONG>(static_cast<float>(z0) * kWorldToPicture)};
    src.right = std::min({src.right, from->width, to->width - kBorder});
    src.bottom = std::min({src.bottom, from->height, to->height - kBorder});
    if (src.right <= src.left || src.bottom <= src.top) return;
    to->surface->BltFast(static_cast<DWORD>(kBorder + src.left), static_cast<DWORD>(kBorder + src.top),
                         from->surface, &src, DDBLTFAST_WAIT);
}

}  // namespace

void QMiniMapMan::Reveal(int player, int radius, int x, int z) {
    Trace("QMiniMapMan::Reveal(%d, %d, %d, %d)", player, radius, x, z);
    if (player < 0 || player >= kMiniMapPlayers || radius < 0) return;
    const int64_t h = radius & ~1;
    const int x0 = ClampCell(int64_t{x} - h), x1 = ClampCell(int64_t{x} + h);
    const int z0 = ClampCell(int64_t{z} - h), z1 = ClampCell(int64_t{z} + h);
    const int width = x1 - x0 + 1;
    const int span = std::min((width + kCellsPerWrite - 1) / kCellsPerWrite * kCellsPerWrite, kVisionMapSize - x0);
    for (BYTE* map : {g_visionMap, g_exploredMap}) {
        if (!map) continue;
        for (int row = z0; row <= z1; ++row)
            MarkRow(map + row * kVisionMapSize, x0, span, playerBits[player]);
    }
    CopyGround(mapPicture, x0, x1, z0, z1);
}

void QMiniMapMan::RevealAll() {
    Reveal(static_cast<int>(g_sysInfo.localPlayer), kRevealAllRadius, kWorldMiddle, kWorldMiddle);
}

void QMiniMapMan::ClearVision() {
    Trace("QMiniMapMan::ClearVision()");
    if (g_procMan.bPaused) return;
    if (g_visionMap) std::memset(g_visionMap, 0, kVisionMapSize * kVisionMapSize);
    RECT area = kMapArea;
    if (mapPicture && mapPicture->surface) SurfFill(mapPicture->surface, &area, 0);
}
