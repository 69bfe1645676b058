/*
 * Recomputes four running totals kept by gridMan from the cells of their grids and reports the
 * first one that disagrees. A table pairs each total with its grid and the cell value to add, so
 * one loop serves them all.
 */
#include "tests/tools/skirmish_checks.h"

#include <cstdint>
#include <string>

#include "levels/grid_man.h"

namespace skirmish {

namespace {

// The sum of one value over a grid's cells, 32-bit and wrapping as the totals are.
LONG Sum(const GridCellRecord* grid, int value) {
    // Unsigned, because signed overflow is undefined in C++ while this wraps modulo 2^32:
    // 0x7FFFFFFF plus 1 carries on as 0x80000000.
    uint32_t sum = 0;
    for (int c = 0; c < kAIGridCells; ++c) sum += static_cast<uint32_t>(grid[c].values[value]);
    return static_cast<LONG>(sum);
}

}  // namespace

bool GridTotalsAgree(std::string* why) {
    if (!gridMan.localUnits) return true;  // no grids before game initialisation
    struct Total {
        const char* name;
        LONG total;
        const GridCellRecord* grid;
        int value;
    };
    const Total totals[] = {{"local unit power", gridMan.localUnitPower, gridMan.localUnits, GRID_POWER},
                            {"other unit power", gridMan.otherUnitPower, gridMan.otherUnits, GRID_POWER},
                            {"local building importance", gridMan.localImportance, gridMan.localBuildings, GRID_IMPORTANCE},
                            {"other building importance", gridMan.otherImportance, gridMan.otherBuildings, GRID_IMPORTANCE}};
    for (const Total& t : totals) {
        const LONG sum = Sum(t.grid, t.value);
        // Only a mismatch writes to why, so the caller's string stays as it was on success.
        if (sum != t.total) {
            *why = std::string("the grids' ") + t.name + " total is " + std::to_string(t.total) + ", its cells sum to " +
                   std::to_string(sum);
            return false;
        }
    }
    return true;
}

}  // namespace skirmish
