// The walkers' path search on the largest map the game knows, beside a plain textbook A* over the
// same cells. The map and the queries come from a fixed seed of the host's generator, so that the
// figures compare across commits:
//   - the 512 x 512 cell grid: the 16-cell border empty, land elsewhere, some 60 round lakes of
//     radius 3 to 24 and some 150 footprints of radius 1 to 4 on dry land; the contours come from
//     the terrain's edge pass, the height cache is flat;
//   - 1000 queries for a walker: each starts on a cell where the movement step would search (an
//     own contour or a ring cell without a blocked bit) and ends on a cell the walker may stand
//     on, but one in ten ends on an occupied cell, which makes the search walk all it can reach
//     before it fails.
// Each benchmark iteration runs the 1000 queries, the clearing of the distances included. The
// output ends with one line of the mean time, the nodes taken from the open list and the paths
// found per search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <vector>

#include "bench/last_line_reporter.h"
#include "host/api.h"
#include "host/null/null_driver.h"
#include "units/occupancy.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace {

constexpr int kCells = kTerrainCells * kTerrainCells;
constexpr int kBorder = 16;
constexpr int kQueries = 1000;
constexpr unsigned kSeed = 1999;
constexpr WORD kLand = 0x0B00;
constexpr WORD kWater = 0x0600;
constexpr DWORD kWalkerMask = 0x100;

struct Query {
    int sx, sz, gx, gz;
};

struct Figures {
    double usPerQuery = 0;
    double nodesPerQuery = 0;
    int found = 0;
};

Figures g_game, g_astar;

int RandBelow(int n) {
    return host::rand() % n;
}

size_t IndexOf(int x, int z) {
    return static_cast<size_t>(z) * kTerrainCells + static_cast<size_t>(x);
}

// IsCellPassable's rule for the walker.
bool Standable(WORD f) {
    return f != 0 && (f & kWalkerMask) && !(f & CELL_OCCUPIED);
}

class Map {
public:
    Map() {
        host::SetDriver(host::null::CreateDriver());
        terrain_.Init();
        g_pTerrain = &terrain_;
        flatHeights_.assign(kCells, 0.0f);
        g_heightCache = flatHeights_.data();
        host::srand(kSeed);
        PaintLand();
        PaintLakes(60);
        terrain_.MarkEdges();
        MarkFootprints(150);
        terrain_.ResetTriDist();
        walker_.oFlags = OF_WALKS;
        walker_.moveMask = kWalkerMask;
        DrawQueries();
    }

    QUnit& Walker() { return walker_; }
    int Footprints() const { return footprints_; }
    const std::vector<Query>& Queries() const { return queries_; }
    WORD Cell(int x, int z) const { return terrain_.cellFlags[IndexOf(x, z)]; }

private:
    void PaintLand() {
        for (int z = kBorder; z < kTerrainCells - kBorder; ++z)
            for (int x = kBorder; x < kTerrainCells - kBorder; ++x)
                terrain_.cellFlags[IndexOf(x, z)] = kLand;
    }

    void PaintLakes(int count) {
        for (int i = 0; i < count; ++i) {
            const int r = 3 + RandBelow(22);
            const int cx = kBorder + RandBelow(kTerrainCells - 2 * kBorder);
            const int cz = kBorder + RandBelow(kTerrainCells - 2 * kBorder);
            for (int z = cz - r; z <= cz + r; ++z)
                for (int x = cx - r; x <= cx + r; ++x) {
                    if ((x - cx) * (x - cx) + (z - cz) * (z - cz) > r * r) continue;
                    if (x < kBorder || z < kBorder || x >= kTerrainCells - kBorder || z >= kTerrainCells - kBorder)
                        continue;
                    terrain_.cellFlags[IndexOf(x, z)] = kWater;
                }
        }
    }

    // Footprints on land that no lake, contour or other footprint touches.
    void MarkFootprints(int count) {
        for (int placed = 0, tries = 0; placed < count && tries < 100 * count; ++tries) {
            const int r = 1 + RandBelow(4);
            const int x = kBorder + RandBelow(kTerrainCells - 2 * kBorder);
            const int z = kBorder + RandBelow(kTerrainCells - 2 * kBorder);
            if (!DryLand(x, z, r + 1)) continue;
            MarkOccupancy(x + 0.5f, 0.0f, z + 0.5f, r);
            ++placed;
            ++footprints_;
        }
    }

    bool DryLand(int cx, int cz, int half) const {
        for (int z = cz - half; z <= cz + half; ++z)
            for (int x = cx - half; x <= cx + half; ++x)
                if (x < 0 || z < 0 || x >= kTerrainCells || z >= kTerrainCells || Cell(x, z) != kLand) return false;
        return true;
    }

    // A start where the movement step would search: an own contour or ring cell, no blocked bit.
    bool SearchStart(WORD f) const {
        const DWORD allowed = walker_.OwnContours() | CELL_RING;
        const DWORD blocked = walker_.ForeignContours() | CELL_OCCUPIED;
        return (f & allowed) && !(f & blocked);
    }

    void Draw(bool (Map::*fits)(WORD) const, int* x, int* z) const {
        do {
            *x = RandBelow(kTerrainCells);
            *z = RandBelow(kTerrainCells);
        } while (!(this->*fits)(Cell(*x, *z)));
    }

    bool StandableCell(WORD f) const { return Standable(f); }
    bool OccupiedCell(WORD f) const { return (f & CELL_OCCUPIED) != 0; }

    void DrawQueries() {
        for (int i = 0; i < kQueries; ++i) {
            Query q;
            Draw(&Map::SearchStart, &q.sx, &q.sz);
            Draw(i % 10 == 9 ? &Map::OccupiedCell : &Map::StandableCell, &q.gx, &q.gz);
            queries_.push_back(q);
        }
    }

    QTerrain terrain_;
    std::vector<float> flatHeights_;
    QUnit walker_;
    std::vector<Query> queries_;
    int footprints_ = 0;
};

Map& TheMap() {
    static Map* map = new Map;  // left to the end of the program: the host stays up with it
    return *map;
}

D3DVECTOR Centre(int x, int z) {
    return {x + 0.5f, 0.0f, z + 0.5f};
}

// The game's search, for a walker standing at the start's centre.
int GameQuery(QUnit& u, const Query& q, DWORD* nodes) {
    u.vPos = Centre(q.sx, q.sz);
    u.fstr = 0;
    u.nPathPoints = 0;
    u.iPathPoint = 0;
    const int found = u.FindPath(Centre(q.gx, q.gz), 0);
    *nodes += g_pathSearchTaken;
    return found;
}

// A textbook A*: the eight neighbours without a corner rule, into cells the walker may stand on,
// each step costing 1, the Chebyshev distance as the estimate. The heap's stale entries are
// skipped; among equal estimates the entry with the larger cost so far goes first.
class AStar {
public:
    explicit AStar(const Map& map) : map_(map), cost_(kCells), closed_(kCells) {}

    bool Find(const Query& q, DWORD* nodes) {
        std::fill(cost_.begin(), cost_.end(), 0xFFFF);
        std::fill(closed_.begin(), closed_.end(), 0);
        Heap open;
        cost_[IndexOf(q.sx, q.sz)] = 0;
        open.push({Estimate(q.sx, q.sz, q), 0, q.sx, q.sz});
        while (!open.empty()) {
            const Entry e = open.top();
            open.pop();
            const size_t i = IndexOf(e.x, e.z);
            if (closed_[i]) continue;
            closed_[i] = 1;
            ++*nodes;
            if (e.x == q.gx && e.z == q.gz) return true;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = e.x + dx, z = e.z + dz;
                    if ((dx == 0 && dz == 0) || x < 0 || z < 0 || x >= kTerrainCells || z >= kTerrainCells) continue;
                    const size_t n = IndexOf(x, z);
                    if (closed_[n] || !Standable(map_.Cell(x, z))) continue;
                    const WORD g = static_cast<WORD>(e.g + 1);
                    if (g >= cost_[n]) continue;
                    cost_[n] = g;
                    open.push({g + Estimate(x, z, q), g, x, z});
                }
        }
        return false;
    }

private:
    struct Entry {
        int f, g, x, z;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.f != b.f ? a.f > b.f : a.g < b.g; }
    };
    using Heap = std::priority_queue<Entry, std::vector<Entry>, Later>;

    static int Estimate(int x, int z, const Query& q) { return std::max(std::abs(x - q.gx), std::abs(z - q.gz)); }

    const Map& map_;
    std::vector<WORD> cost_;
    std::vector<BYTE> closed_;
};

void Report(benchmark::State& state, Figures* out, DWORD nodes, int found) {
    const double queries = static_cast<double>(state.iterations()) * kQueries;
    state.counters["nodes/query"] = benchmark::Counter(static_cast<double>(nodes) / queries);
    state.counters["found"] = benchmark::Counter(found);
    out->nodesPerQuery = static_cast<double>(nodes) / queries;
    out->found = found;
}


}  // namespace

static void BM_GamePathSearch(benchmark::State& state) {
    Map& map = TheMap();
    DWORD nodes = 0;
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Query& q : map.Queries())
            found += GameQuery(map.Walker(), q, &nodes);
    }
    Report(state, &g_game, nodes, found);
}
BENCHMARK(BM_GamePathSearch)->Unit(benchmark::kMillisecond);

static void BM_TextbookAStar(benchmark::State& state) {
    Map& map = TheMap();
    AStar astar(map);
    DWORD nodes = 0;
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Query& q : map.Queries())
            found += astar.Find(q, &nodes) ? 1 : 0;
    }
    Report(state, &g_astar, nodes, found);
}
BENCHMARK(BM_TextbookAStar)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("path search map: seed %u, 60 lakes, %d footprints\n", kSeed, TheMap().Footprints());
    LastLineReporter reporter([](const std::string& name, double us) {
        if (name == "BM_GamePathSearch") g_game.usPerQuery = us / kQueries;
        if (name == "BM_TextbookAStar") g_astar.usPerQuery = us / kQueries;
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("path search: %d queries; game %.1f us/query, %.0f nodes/query, %d found; A* %.1f us/query, "
                "%.0f nodes/query, %d found\n",
                kQueries, g_game.usPerQuery, g_game.nodesPerQuery, g_game.found, g_astar.usPerQuery,
                g_astar.nodesPerQuery, g_astar.found);
    return 0;
}
