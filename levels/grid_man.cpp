/*
 * Sums strength and resources per map cell, putting each object in the cell of its own position
 * and choosing the grid by kind and by whether the local player owns it. Init must allocate the
 * grids first; InitialUpdate then fills them from the object pools, and Update replaces one cell
 * at a time. A refresh takes the cell's old share out of the totals and adds the new one, so the
 * totals follow without a full sum. When the cursor has passed the last cell, the orders are
 * sorted again. Save and Load carry the whole state through one fixed-size block.
 */
#include "levels/grid_man.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "levels/ai_grid.h"
#include "objects/float_int.h"
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/log.h"
#include "units/building.h"
#include "units/static_obj.h"
#include "units/unit.h"

QGridMan gridMan;

namespace {

// Must equal the length of GridCellRecord::values, because Save and Load treat a whole grid as one
// run of LONGs.
constexpr int kCellValues = 10;
// 256 cells x 10 values x 4 bytes = 10240 bytes per strength grid.
constexpr int kStrengthGridBytes = kAIGridCells * kCellValues * 4;
constexpr int kStaticsGridBytes = kAIGridCells * kGridResources * 4;
constexpr int kOrderBytes = kAIGridCells * 4;
// The most objects one refresh collects in its cell.
constexpr LONG kRefreshMaxObjects = 64;

// 32-bit sums that wrap instead of overflowing.
void AddWrapping(LONG& total, LONG value) {
    // Goes through unsigned arithmetic because signed overflow is undefined in C++: 2147483647
    // plus 1 gives -2147483648 here.
    total = static_cast<LONG>(static_cast<DWORD>(total) + static_cast<DWORD>(value));
}

void SubWrapping(LONG& total, LONG value) {
    // Undoes AddWrapping exactly, even after a wrap, which the refresh relies on to keep the
    // totals in step with the cells.
    total = static_cast<LONG>(static_cast<DWORD>(total) - static_cast<DWORD>(value));
}

// The stable order of two cells by an importance grid, the higher first.
int CompareImportance(DWORD a, DWORD b, const void* ctx) {
    const auto* grid = static_cast<const GridCellRecord*>(ctx);
    // a and b are cell numbers, not values. The 64-bit difference cannot overflow; it is positive
    // when b is the more important cell, which then goes first.
    const int64_t diff = static_cast<int64_t>(grid[b].values[GRID_IMPORTANCE]) - grid[a].values[GRID_IMPORTANCE];
    return diff > 0 ? 1 : diff < 0 ? -1 : 0;
}

// The block's layout, filled from the manager or read into the manager.
struct GridBlock {
    BYTE bytes[kGridBlockSize];
};

// Each offset is the end of the field before: statics at 40960, the orders at 46080 and 47104,
// cursor at 48128, timer at 48132, totals at 48136 and the last order at 48152.
constexpr int kOffStatics = 4 * kStrengthGridBytes;
constexpr int kOffLocalOrder = kOffStatics + kStaticsGridBytes;
constexpr int kOffOtherOrder = kOffLocalOrder + kOrderBytes;
constexpr int kOffCursor = kOffOtherOrder + kOrderBytes;
constexpr int kOffTimer = kOffCursor + 4;
constexpr int kOffTotals = kOffTimer + 4;
constexpr int kOffAIOrder = kOffTotals + 16;
// Ties the offsets to the size in the header: 48152 + 1024 = 49176. A field added in one place
// alone stops the build.
static_assert(kOffAIOrder + kOrderBytes == kGridBlockSize);

void PutLongs(BYTE* out, const LONG* values, int count) {
    for (int i = 0; i < count; ++i)
        PutU32(out + 4 * i, static_cast<DWORD>(values[i]));
}

void GetLongs(const BYTE* in, LONG* values, int count) {
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<LONG>(GetU32(in + 4 * i));
}

void PutOrder(BYTE* out, const DWORD* order) {
    for (int i = 0; i < kAIGridCells; ++i)
        PutU32(out + 4 * i, order[i]);
}

// The order's entries, each a cell number (0..255); false for any entry above.
bool GetOrder(const BYTE* in, DWORD* order) {
    for (int i = 0; i < kAIGridCells; ++i) {
        order[i] = GetU32(in + 4 * i);
        // After a false the array is only partly filled, so Load reads into temporary arrays
        // first.
        if (order[i] >= static_cast<DWORD>(kAIGridCells)) return false;
    }
    return true;
}

// The grid of a unit or building by its owner.
GridCellRecord* StrengthGrid(QGridMan& gm, DWORD kind, int owner) {
    // Every owner but the local player falls in the other grids, whoever controls it. A kind that
    // is neither unit nor building has no strength grid and gives null.
    const bool local = owner == g_sysInfo.localPlayer;
    if (kind == KIND_UNIT) return local ? gm.localUnits : gm.otherUnits;
    if (kind == KIND_BUILDING) return local ? gm.localBuildings : gm.otherBuildings;
    return nullptr;
}

// The object's strength into its cell: the count rises, and the power follows the record when
// asked.
void AddObject(GridCellRecord& cell, QGameObj& obj, bool withPower) {
    obj.AddStrength(&cell);
    cell.values[GRID_OBJECTS] = static_cast<LONG>(static_cast<DWORD>(cell.values[GRID_OBJECTS]) + 1u);
    // Comes after AddStrength because the power is worked out again from the cell's sums, not
    // added up object by object.
    if (withPower) cell.values[GRID_POWER] = QGridMan::UnitPower(cell);
}

void AddAmounts(GridStaticsRecord& cell, const QStatic& s) {
    for (int r = 0; r < kGridResources; ++r)
        AddWrapping(cell.amounts[r], s.amounts[r]);
}

// The cell of a position by the rebuild's rule, or -1.
int CellOfObject(const QGameObj& obj) {
    const int col = QGridMan::CellColumn(obj.vPos.x);
    const int row = QGridMan::CellColumn(obj.vPos.z);
    // Cells run row by row: x = 100 and z = 40 give column 3 and row 1, so cell 19. A position
    // outside the world on either axis has no cell.
    return col < 0 || row < 0 ? -1 : row * kAIGridSide + col;
}

template <typename Pool>
void RebuildStrength(QGridMan& gm, Pool& pool, DWORD kind, bool withPower) {
    // Adds to what the grids already hold, so they must be cleared first. The active list gives
    // the slots in use, and an object outside the world is left out.
    for (int i = 0; pool.objects && i < pool.count; ++i) {
        auto& obj = pool.objects[pool.active[i]];
        const int cell = CellOfObject(obj);
        if (cell < 0) continue;
        AddObject(StrengthGrid(gm, kind, obj.iPlayer)[cell], obj, withPower);
    }
}

// The share of a value in a total, 0 for a total of 0.
double Share(LONG value, LONG total) {
    // The test for 0 keeps the division from giving infinity or NaN in the dump.
    return total == 0 ? 0.0 : static_cast<double>(static_cast<float>(value) / static_cast<float>(total));
}

void DumpStrength(host::FILE* f, const char* head, const GridCellRecord* grid, int value, const QGridMan& gm) {
    host::fprintf(f, "%s\n", head);
    for (int c = 0; c < kAIGridCells; ++c) {
        const LONG* v = grid[c].values;
        // The caller picks the value that decides whether a cell is printed: power for units,
        // importance for buildings.
        if (v[value] == 0) continue;
        // Prints column, then row: cell 19 shows as (3, 1).
        host::fprintf(f, "(%d, %d)\n", c % kAIGridSide, c / kAIGridSide);
        host::fprintf(f, "----------------\n");
        host::fprintf(f, "objCount      %d\n", static_cast<int>(v[GRID_OBJECTS]));
        host::fprintf(f, "airAttack     %d\n", static_cast<int>(v[GRID_AIR_ATTACK]));
        host::fprintf(f, "airDefend     %d\n", static_cast<int>(v[GRID_AIR_DEFEND]));
        host::fprintf(f, "grndAttack    %d\n", static_cast<int>(v[GRID_GRND_ATTACK]));
        host::fprintf(f, "importance    %d  %8.3f\n", static_cast<int>(v[GRID_IMPORTANCE]),
                      Share(v[GRID_IMPORTANCE], gm.otherImportance));
        host::fprintf(f, "hitpnts-armor %d\n", static_cast<int>(v[GRID_HITPOINTS_ARMOR]));
        host::fprintf(f, "speed         %d\n", static_cast<int>(v[GRID_SPEED]));
        host::fprintf(f, "dps           %d\n", static_cast<int>(v[GRID_DPS]));
        host::fprintf(f, "total Power   %d  %8.3f\n\n", static_cast<int>(v[GRID_POWER]),
                      Share(v[GRID_POWER], gm.otherUnitPower));
    }
}

void DumpOrder(host::FILE* f, const char* head, const DWORD* order) {
    host::fprintf(f, "%s\n", head);
    for (int i = 0; i < kAIGridCells; ++i)
        host::fprintf(f, "%d ", static_cast<int>(order[i]));
    host::fprintf(f, "\n");
}

void DumpResources(host::FILE* f, const GridStaticsRecord* grid) {
    // The lines stand in resource index order and are used as format strings, so each needs
    // exactly one %d.
    static const char* const kLines[kGridResources] = {"food     %d\n", "bio      %d\n", "metal    %d\n",
                                                       "majik    %d\n", "lumber   %d\n"};
    host::fprintf(f, "\nRESOURCES\n");
    for (int c = 0; c < kAIGridCells; ++c) {
        const LONG* a = grid[c].amounts;
        if (!(a[0] || a[1] || a[2] || a[3] || a[4])) continue;
        host::fprintf(f, "(%d, %d)\n", c % kAIGridSide, c / kAIGridSide);
        host::fprintf(f, "----------------\n");
        for (int r = 0; r < kGridResources; ++r)
            host::fprintf(f, kLines[r], static_cast<int>(a[r]));
    }
}

}  // namespace

QGridMan::~QGridMan() {
    FreeGrids();
}

int QGridMan::Init() {
    Trace("QGridMan::Init()");
    // Lets Init be called again without leaking the grids of an earlier call.
    FreeGrids();
    if (Fault("QGridMan::Init:grids")) return 0;
    // The trailing () zeroes the records, and nothrow gives null on failure instead of an
    // exception, which the test below needs.
    localUnits = new (std::nothrow) GridCellRecord[kAIGridCells]();
    localBuildings = new (std::nothrow) GridCellRecord[kAIGridCells]();
    otherUnits = new (std::nothrow) GridCellRecord[kAIGridCells]();
    otherBuildings = new (std::nothrow) GridCellRecord[kAIGridCells]();
    statics = new (std::nothrow) GridStaticsRecord[kAIGridCells]();
    // One failure frees all five, so that HasGrids, which looks at localUnits alone, answers for
    // every grid.
    if (!localUnits || !localBuildings || !otherUnits || !otherBuildings || !statics) {
        FreeGrids();
        return 0;
    }
    // The new grids are zero already; this also resets the totals and the two importance orders
    // left from an earlier run.
    ClearGrids();
    cursor = 0;
    timer = 0;
    return 1;
}

void QGridMan::Release() {
    Trace("QGridMan::Release()");
    FreeGrids();
}

void QGridMan::FreeGrids() {
    delete[] localUnits;
    delete[] localBuildings;
    delete[] otherUnits;
    delete[] otherBuildings;
    delete[] statics;
    // Null pointers make HasGrids false and let Release and the destructor both come here without
    // freeing twice.
    localUnits = localBuildings = otherUnits = otherBuildings = nullptr;
    statics = nullptr;
}

LONG QGridMan::UnitPower(const GridCellRecord& c) {
    // Read as unsigned so the arithmetic wraps. Air attack 10, speed 5, dps 20, ground attack 30,
    // air defence 5 and hit points plus armour 400 give ((10 + 50) x 2 + 55) x 5 + 400 = 1275.
    const DWORD* v = reinterpret_cast<const DWORD*>(c.values);
    return static_cast<LONG>(((v[GRID_AIR_ATTACK] + 10u * v[GRID_SPEED]) * 2u + v[GRID_DPS] + v[GRID_GRND_ATTACK] +
                              v[GRID_AIR_DEFEND]) * 5u + v[GRID_HITPOINTS_ARMOR]);
}

int QGridMan::CellColumn(float pos) {
    // 511 gives column 15 and 512 gives -1. As the division goes toward zero, positions between
    // -32 and 0 also fall in column 0.
    const int32_t n = TruncToIntClamped(pos) / kAIGridCellSize;
    return n >= 0 && n < kAIGridSide ? n : -1;
}

// The four strength grids, the statics grid, the totals and the two importance orders zeroed.
void QGridMan::ClearGrids() {
    if (HasGrids()) {
        std::memset(localUnits, 0, sizeof(GridCellRecord) * kAIGridCells);
        std::memset(localBuildings, 0, sizeof(GridCellRecord) * kAIGridCells);
        std::memset(otherUnits, 0, sizeof(GridCellRecord) * kAIGridCells);
        std::memset(otherBuildings, 0, sizeof(GridCellRecord) * kAIGridCells);
        std::memset(statics, 0, sizeof(GridStaticsRecord) * kAIGridCells);
    }
    // Done even without grids. aiOrder is left alone here; InitialUpdate numbers it afresh.
    localUnitPower = otherUnitPower = localImportance = otherImportance = 0;
    std::memset(localOrder, 0, sizeof localOrder);
    std::memset(otherOrder, 0, sizeof otherOrder);
}

void QGridMan::SumTotals() {
    // AddCell adds onto the totals, so they must start from 0. The grids must exist.
    localUnitPower = otherUnitPower = localImportance = otherImportance = 0;
    for (int c = 0; c < kAIGridCells; ++c)
        AddCell(static_cast<DWORD>(c));
}

void QGridMan::SortByImportance() {
    if (!HasGrids()) return;
    // The sort rearranges the cell numbers already in the order, so each cell must be in it once;
    // InitialUpdate sees to that before the first sort.
    AI_StableSort(localOrder, kAIGridCells, CompareImportance, localBuildings);
    AI_StableSort(otherOrder, kAIGridCells, CompareImportance, otherBuildings);
}

void QGridMan::SortAll() {
    SortByImportance();
    AIGrid_SortCells();
}

void QGridMan::InitialUpdate() {
    Trace("QGridMan::InitialUpdate()");
    if (!HasGrids()) return;
    Log("in gm iu...");
    // The rebuild adds to the cells, so without this a second call would count each object twice.
    ClearGrids();
    RebuildStrength(*this, g_procMan.units, KIND_UNIT, true);
    Log("calc units...OK");
    RebuildStrength(*this, g_procMan.buildings, KIND_BUILDING, false);
    Log("calc buildings...OK");
    auto& pool = g_procMan.statics;
    for (int i = 0; pool.objects && i < pool.count; ++i) {
        const QStatic& s = pool.objects[pool.active[i]];
        const int cell = CellOfObject(s);
        if (cell >= 0) AddAmounts(statics[cell], s);
    }
    Log("calc statics...OK");
    // Has to follow the unit and building passes, whose cells it sums.
    SumTotals();
    // Starts the three orders at 0..255, so the importance sorts leave equal cells in number
    // order.
    for (int c = 0; c < kAIGridCells; ++c)
        localOrder[c] = otherOrder[c] = aiOrder[c] = static_cast<DWORD>(c);
    SortAll();
}

void QGridMan::SubtractCell(DWORD c) {
    // Unit cells give the power totals and building cells the importance totals; the power of a
    // building cell enters neither.
    SubWrapping(localUnitPower, localUnits[c].values[GRID_POWER]);
    SubWrapping(otherUnitPower, otherUnits[c].values[GRID_POWER]);
    SubWrapping(localImportance, localBuildings[c].values[GRID_IMPORTANCE]);
    SubWrapping(otherImportance, otherBuildings[c].values[GRID_IMPORTANCE]);
}

void QGridMan::AddCell(DWORD c) {
    AddWrapping(localUnitPower, localUnits[c].values[GRID_POWER]);
    AddWrapping(otherUnitPower, otherUnits[c].values[GRID_POWER]);
    AddWrapping(localImportance, localBuildings[c].values[GRID_IMPORTANCE]);
    AddWrapping(otherImportance, otherBuildings[c].values[GRID_IMPORTANCE]);
}

void QGridMan::RefreshCell(DWORD c) {
    // Must come before the cell is wiped, while it still holds the share that went into the
    // totals.
    SubtractCell(c);
    localUnits[c] = localBuildings[c] = otherUnits[c] = otherBuildings[c] = GridCellRecord{};
    statics[c] = GridStaticsRecord{};
    const int col = static_cast<int>(c) % kAIGridSide;
    const int row = static_cast<int>(c) / kAIGridSide;
    // The middle of the cell, from which 16 units each way cover it: cell 19 (column 3, row 1) has
    // its centre at x = 112, z = 48.
    const D3DVECTOR centre = {static_cast<float>(col * kAIGridCellSize + kAIGridCellSize / 2), 0,
                              static_cast<float>(row * kAIGridCellSize + kAIGridCellSize / 2)};
    QGameObj* found[kRefreshMaxObjects];
    LONG count = 0;
    g_procMan.CollectInArea(centre, kAIGridCellSize / 2, kRefreshMaxObjects, found, &count,
                            COLLECT_UNITS | COLLECT_BUILDINGS | COLLECT_STATICS);
    for (LONG i = 0; i < count; ++i) {
        QGameObj* obj = found[i];
        // The square also returns neighbours whose footprint reaches into it: each object counts
        // only in the cell of its own position, as the rebuild counts it.
        if (CellColumn(obj->vPos.z) != row || CellColumn(obj->vPos.x) != col) continue;
        const DWORD kind = obj->Kind();
        // Statics are handled first because StrengthGrid has no grid for them; any other kind it
        // answers with null is passed over.
        if (kind == KIND_STATIC) {
            AddAmounts(statics[c], *static_cast<QStatic*>(obj));
        } else if (GridCellRecord* grid = StrengthGrid(*this, kind, obj->iPlayer)) {
            AddObject(grid[c], *obj, true);
        }
    }
    // Puts the fresh share into the totals, closing the step SubtractCell opened. Leaving early
    // between the two would lose the cell from the totals.
    AddCell(c);
}

void QGridMan::Update() {
    Trace("QGridMan::Update()");
    if (!HasGrids()) return;
    timer += g_frameTime;
    if (timer < kGridRefreshPeriod) return;
    // Extra time is dropped, so even a long frame refreshes one cell at most. A full pass over 256
    // cells takes at least 5.12 s of frame time.
    timer = 0;
    // A cursor is only ever 0..255 (Load checks it), so the cell is always inside the grids.
    RefreshCell(cursor % kAIGridCells);
    // Sorting waits until the last cell is done: cursor 255 becomes 256, returns to 0, and the
    // orders are sorted once per pass.
    if (++cursor < static_cast<DWORD>(kAIGridCells)) return;
    cursor = 0;
    SortAll();
}

void QGridMan::Dump() {
    Trace("QGridMan::Dump()");
    if (!HasGrids()) return;
    // Each dump replaces the one before. In it, HUMAN is the local player and COMPUTER is everyone
    // else.
    host::FILE* f = host::fopen("GMAN.TXT", "wt");
    if (!f) return;
    DumpStrength(f, "COMPUTER UNITS", otherUnits, GRID_POWER, *this);
    DumpStrength(f, "COMPUTER BUILDINGS", otherBuildings, GRID_IMPORTANCE, *this);
    DumpStrength(f, "HUMAN UNITS", localUnits, GRID_POWER, *this);
    DumpStrength(f, "HUMAN BUILDINGS", localBuildings, GRID_IMPORTANCE, *this);
    host::fprintf(f, "IMPORTANCE ORDER\n");
    host::fprintf(f, "----------------\n");
    DumpOrder(f, "HUMAN", localOrder);
    DumpOrder(f, "COMPUTER", otherOrder);
    host::fprintf(f, "Computer Importance Total: %d\n", static_cast<int>(otherImportance));
    host::fprintf(f, "Human Importance Total: %d\n", static_cast<int>(localImportance));
    host::fprintf(f, "Computer Power Total: %d\n", static_cast<int>(otherUnitPower));
    host::fprintf(f, "Human Power Total: %d\n", static_cast<int>(localUnitPower));
    DumpResources(f, statics);
    host::fclose(f);
}

int QGridMan::Load(host::FILE* f) {
    Trace("QGridMan::Load()");
    auto block = std::make_unique<GridBlock>();
    if (host::fread(block->bytes, kGridBlockSize, 1, f) != 1) return 0;
    const BYTE* b = block->bytes;
    // The orders and cursor are checked in temporaries, so a block that fails leaves the manager
    // as it was.
    DWORD orders[3][kAIGridCells];
    const DWORD readCursor = GetU32(b + kOffCursor);
    // The refresh indexes the grids by the cursor, the controllers by the orders' entries.
    if (readCursor >= static_cast<DWORD>(kAIGridCells) || !GetOrder(b + kOffLocalOrder, orders[0]) ||
        !GetOrder(b + kOffOtherOrder, orders[1]) || !GetOrder(b + kOffAIOrder, orders[2]))
        return 0;
    // The block has been read by now, so the file stands at whatever follows it even when there
    // are no grids to fill.
    if (!HasGrids()) return 1;
    // The same grid order as in Save; swapping two entries on one side would exchange their
    // contents.
    GridCellRecord* grids[4] = {localUnits, localBuildings, otherUnits, otherBuildings};
    // Fills a whole grid as one run of 2560 LONGs starting at its first cell, which works because
    // a record is nothing but its ten values.
    for (int g = 0; g < 4; ++g)
        GetLongs(b + g * kStrengthGridBytes, grids[g][0].values, kAIGridCells * kCellValues);
    GetLongs(b + kOffStatics, statics[0].amounts, kAIGridCells * kGridResources);
    std::memcpy(localOrder, orders[0], sizeof localOrder);
    std::memcpy(otherOrder, orders[1], sizeof otherOrder);
    std::memcpy(aiOrder, orders[2], sizeof aiOrder);
    cursor = readCursor;
    timer = GetF32(b + kOffTimer);
    // The totals are taken as saved, not summed again. They have to agree with the loaded cells,
    // since later refreshes subtract cell shares from them.
    LONG totals[4];
    GetLongs(b + kOffTotals, totals, 4);
    localUnitPower = totals[0];
    otherUnitPower = totals[1];
    localImportance = totals[2];
    otherImportance = totals[3];
    return 1;
}

int QGridMan::Save(host::FILE* f) {
    Trace("QGridMan::Save()");
    auto block = std::make_unique<GridBlock>();
    BYTE* b = block->bytes;
    // Without grids the zeroed block is written as it is, so the file has the same size and layout
    // either way.
    std::memset(b, 0, kGridBlockSize);
    if (HasGrids()) {
        const GridCellRecord* grids[4] = {localUnits, localBuildings, otherUnits, otherBuildings};
        for (int g = 0; g < 4; ++g)
            PutLongs(b + g * kStrengthGridBytes, grids[g][0].values, kAIGridCells * kCellValues);
        PutLongs(b + kOffStatics, statics[0].amounts, kAIGridCells * kGridResources);
        PutOrder(b + kOffLocalOrder, localOrder);
        PutOrder(b + kOffOtherOrder, otherOrder);
        PutU32(b + kOffCursor, cursor);
        PutF32(b + kOffTimer, timer);
        const LONG totals[4] = {localUnitPower, otherUnitPower, localImportance, otherImportance};
        PutLongs(b + kOffTotals, totals, 4);
        PutOrder(b + kOffAIOrder, aiOrder);
    }
    // One write per field of the block, in its order.
    static const int kPieces[] = {0, kStrengthGridBytes, 2 * kStrengthGridBytes, 3 * kStrengthGridBytes,
                                  kOffStatics, kOffLocalOrder, kOffOtherOrder, kOffCursor, kOffTimer,
                                  kOffTotals, kOffAIOrder, kGridBlockSize};
    // Each piece runs from its offset to the next: the cursor from 48128 to 48132 is 4 bytes. The
    // 12 offsets make 11 writes, and a failed one ends the save with the earlier pieces already
    // written.
    for (size_t i = 0; i + 1 < std::size(kPieces); ++i)
        if (host::fwrite(b + kPieces[i], static_cast<size_t>(kPieces[i + 1] - kPieces[i]), 1, f) != 1) return 0;
    return 1;
}
