// The open list of the path search (units/path_search.cpp): two arrays of one entry per cell, a
// cost and a cell, allocated once for the game. The search's backtrack records its chain in the
// cell array.
#pragma once

#include "host/api.h"

constexpr int kPathOpenSize = 512 * 512;

struct OpenCell {
    LONG x, z;
};

extern WORD g_openCost[kPathOpenSize];
extern OpenCell g_openCell[kPathOpenSize];

// Appended at the end; the cheapest entry (the first of equal costs) is taken by moving the last
// entry into its place, so that an entry taken after a removal is not always the one appended
// first. Each take counts in g_pathSearchTaken.
struct PathOpenList {
    LONG count = 0;

    void Append(LONG x, LONG z, WORD cost);
    OpenCell TakeCheapest();
};
