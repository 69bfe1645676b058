// A terrain for the movement tests whose cell grid is painted from text rows, one character a
// cell: '.' land (0x0B00), '~' water (0x0600), ' ' nothing (0). By default land fills the grid
// inside the 16-cell border ("land all round"); a test of the grid's edge paints over the border.
// Finish runs the terrain's edge pass and gives the terrain ground that answers: flat land at
// height 0 everywhere, or ground that follows the painting (land at 0, water as a water surface
// at 0 over a river bottom kRiverDepth lower, nothing where nothing is painted, and land under
// the border). The terrain is g_pTerrain while the object lives.
//
//     PaintedGround g;
//     g.Paint(100, 100, {"......~~......",     // row z = 100, first column x = 100
//                        ".....~~~~....."});
//     g.Finish();                              // the lake only in the cells, the ground flat
#pragma once

#include <string>
#include <vector>

#include "host/api.h"
#include "world/terrain.h"

constexpr WORD kLandCell = 0x0B00;
constexpr WORD kWaterCell = 0x0600;
constexpr float kRiverDepth = 4.0f;

class PaintedGround {
public:
    enum class Ground { Flat, FromPainting };

    PaintedGround();
    ~PaintedGround();
    PaintedGround(const PaintedGround&) = delete;
    PaintedGround& operator=(const PaintedGround&) = delete;

    // Paints the rows: row i at z = z0 + i, character j at x = x0 + j; cells off the grid are
    // left out.
    void Paint(int x0, int z0, const std::vector<std::string>& rows);
    // Paints one cell, or a filled circle of cells about (cx, cz).
    void PaintCell(int x, int z, char c);
    void PaintDisc(int cx, int cz, int radius, char c);
    // The edge pass over the painted cells, and the ground.
    void Finish(Ground ground = Ground::Flat);

    WORD Cell(int x, int z) const { return terrain.cellFlags[z * kTerrainCells + x]; }
    char Painted(int x, int z) const { return layout_[static_cast<size_t>(z) * kTerrainCells + x]; }

    QTerrain terrain;

private:
    void BuildFlatGround();
    void BuildGroundFromPainting();
    std::vector<char> layout_;
};
