// The strategic strength grid of the computer players: the 512 x 512 world cut into 16 x 16
// cells of 32 world units. For every cell the manager sums the fighting strength of the local
// player's units and buildings, that of every other player's, and the resources lying in
// statics; it keeps four totals and three orders of the 256 cells. A level's start or load
// rebuilds the grids whole, then one cell is refreshed per 0.02 s of frame time.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

// The values of a cell record that AddStrength sums.
enum GridCellValue {
    GRID_AIR_ATTACK = 0,
    GRID_AIR_DEFEND = 1,
    GRID_GRND_ATTACK = 2,
    GRID_IMPORTANCE = 3,
    GRID_HITPOINTS_ARMOR = 4,
    GRID_DPS = 5,
    GRID_SPEED = 6,
    GRID_OBJECTS = 7,
    GRID_POWER = 8,
};

constexpr int kAIGridCells = 256;   // 16 x 16
constexpr int kAIGridSide = 16;     // cells per row and per column
constexpr int kAIGridCellSize = 32; // world units per cell side
constexpr int kGridResources = 5; // food, bio, metal, majik, lumber
constexpr int kGridBlockSize = 4 * 10240 + 5120 + 2 * 1024 + 4 + 4 + 4 * 4 + 1024;
// Seconds of frame time between two refreshes.
constexpr float kGridRefreshPeriod = 0.02f;

// One cell: ten 32-bit values (the last is spare).
struct GridCellRecord {
    LONG values[10];
};

// The resources lying in one cell, by resource index.
struct GridStaticsRecord {
    LONG amounts[kGridResources];
};

class QGridMan : public QResource {
public:
    QGridMan() = default;
    ~QGridMan() override;

    // Allocates the five grids ("QGridMan::Init:grids" fault point), zeroes them, the cursor, the
    // timer, the four totals and the two importance orders; 1, or 0 when an allocation fails.
    int Init() override;
    // Frees the five grids.
    void Release() override;
    // The full rebuild from the objects in use; the cursor and the timer are kept.
    void InitialUpdate();
    // The refresh of at most one cell, once 0.02 s of frame time have gathered.
    void Update();
    // Sorts the local importance order by the local buildings' importance and the other order by
    // the other buildings' importance, both descending; cells of equal importance keep their order.
    void SortByImportance();
    // Writes "GMAN.TXT"; nothing when the grids are missing or the file cannot be created.
    void Dump();
    // The grids' block of the level file (49,176 bytes). Load answers 0 for a cut block, a cursor
    // above 255 or an order entry above 255; without grids it checks the block and keeps nothing.
    int Load(host::FILE* f);
    // Writes the block; without grids, as Init would leave it. 1, or 0 at a short write.
    int Save(host::FILE* f);

    // ((air attack + 10 x speed) x 2 + dps + ground attack + air defence) x 5 + hit points plus
    // armour, in 32-bit arithmetic that wraps.
    static LONG UnitPower(const GridCellRecord& cell);
    // The column (x) and row (z) of a world position, or -1 when outside 0..15 (whole part, then
    // a division by 32 toward zero).
    static int CellColumn(float pos);

    // The strength grids (256 records each, row order) and the statics grid; null until Init.
    GridCellRecord* localUnits = nullptr;
    GridCellRecord* localBuildings = nullptr;
    GridCellRecord* otherUnits = nullptr;
    GridCellRecord* otherBuildings = nullptr;
    GridStaticsRecord* statics = nullptr;
    DWORD cursor = 0;  // the next cell to refresh
    float timer = 0;   // frame time gathered toward the next refresh
    LONG localUnitPower = 0;
    LONG otherUnitPower = 0;
    LONG localImportance = 0;
    LONG otherImportance = 0;
    DWORD localOrder[kAIGridCells] = {};  // cells by the local buildings' importance
    DWORD otherOrder[kAIGridCells] = {};  // cells by the other buildings' importance
    DWORD aiOrder[kAIGridCells] = {};     // the order the computer visits the local player's cells

private:
    bool HasGrids() const { return localUnits != nullptr; }
    void FreeGrids();
    void ClearGrids();
    void SumTotals();
    void RefreshCell(DWORD cell);
    void SubtractCell(DWORD cell);
    void AddCell(DWORD cell);
    void SortAll();
};

extern QGridMan gridMan;
