// The cell grid of the world's objects: 256 x 256 cells of 2 x 2 world units over the 512 x 512
// units of the map, stored row by row (index = cell z x 256 + cell x). Each unit, building and
// static links one footprint node into every cell it covers; the queries over it are operations
// of g_procMan.
#pragma once

#include "host/api.h"
#include "objects/float_int.h"

class QGameObj;

constexpr int kGridCells = 256;  // cells along x and along z
constexpr int kGridCellCount = kGridCells * kGridCells;

// One entry of a cell's list. A cell's head has the same shape; only its `next` is used. The
// link back is the address of the field that points at this node (the head's or the previous
// node's `next`), so a node leaves its list in constant time.
struct FootprintNode {
    FootprintNode* next;
    FootprintNode** linkBack;
    QGameObj* object;
};

// The cell of a world coordinate: the truncated value shifted right by one as a signed number.
inline int CellOf(float v) {
    return TruncToIntClamped(v) >> 1;
}

// A range of cells, the upper bounds excluded, clipped to the grid; empty when lo >= hi.
struct CellSpan {
    int x0, x1, z0, z1;
    bool Empty() const { return x0 >= x1 || z0 >= z1; }
};
// The 2hx x 2hz cells around the cell (cx, cz), clipped to the grid.
CellSpan SquareAround(int cx, int cz, int hx, int hz);
// The square of the area queries around a position: h = (size + 1) >> 1 cells to each side of
// the position's cell (1 when that is 0).
CellSpan QuerySquare(const D3DVECTOR& pos, LONG size);
