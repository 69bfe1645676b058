// The path search of walking units over the terrain's cell grid. It does not search every free
// cell: from the unit's cell it passes only along contour cells of the unit's own classes, along
// footprint rings and along the straight line to the goal, so that the path follows the outline
// of what stands in the way until it can leave it toward the goal. The open list is a flat array
// scanned for its cheapest entry; the distance grid marks each cell once.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "objects/vec_math.h"
#include "units/path_search.h"
#include "units/spiral.h"
#include "units/unit.h"
#include "units/unit_movement.h"
#include "world/terrain.h"

LONG g_pathDumpCount;
DWORD g_pathSearchTaken;
WORD g_openCost[kPathOpenSize];
OpenCell g_openCell[kPathOpenSize];

void PathOpenList::Append(LONG x, LONG z, WORD cost) {
    g_openCost[count] = cost;
    g_openCell[count] = {x, z};
    ++count;
}

OpenCell PathOpenList::TakeCheapest() {
    LONG best = 0;
    for (LONG i = 1; i < count; ++i)
        if (g_openCost[i] < g_openCost[best]) best = i;
    const OpenCell c = g_openCell[best];
    --count;
    g_openCost[best] = g_openCost[count];
    g_openCell[best] = g_openCell[count];
    ++g_pathSearchTaken;
    return c;
}

namespace {

constexpr int kCells = kTerrainCells * kTerrainCells;
constexpr WORD kUnvisited = 0xFFFF;
// A cell this deep appends no neighbours, so that no depth reaches the unvisited mark.
constexpr WORD kDeepest = 0xFFFE;

// The eight neighbours in the order the search and its backtrack visit them, as (dx, dz).
constexpr LONG kNeighbours[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

// The line buffer, for the whole game.
GridCell g_lineCells[kTerrainCells + 1];

bool OnGrid(LONG x, LONG z) {
    return x >= 0 && z >= 0 && x < kTerrainCells && z < kTerrainCells;
}

size_t IndexOf(LONG x, LONG z) {
    return static_cast<size_t>(z) * kTerrainCells + static_cast<size_t>(x);
}

// The straight line from the start to the goal: the cells the unit may stand on get the line
// mark, which a later call takes off again.
LONG MarkLine(WORD* flags, POINT s, POINT t, DWORD moveMask) {
    LONG n = 0;
    GridLine(s.x, s.y, t.x, t.y, g_lineCells, &n);
    for (LONG i = 0; i < n; ++i) {
        WORD& f = flags[IndexOf(g_lineCells[i].x, g_lineCells[i].y)];
        if ((f & moveMask) && !(f & CELL_OCCUPIED)) f |= CELL_LINE;
    }
    return n;
}

void UnmarkLine(WORD* flags, LONG n) {
    for (LONG i = 0; i < n; ++i)
        flags[IndexOf(g_lineCells[i].x, g_lineCells[i].y)] &= static_cast<WORD>(~CELL_LINE);
}

// The search from s: true once t has been appended.
bool Search(QTerrain& terrain, POINT s, POINT t, DWORD allowed, DWORD blocked) {
    const WORD* flags = terrain.cellFlags;
    const WORD* dist = terrain.triDist;
    terrain.SetTriDist(IndexOf(s.x, s.y), 0);
    PathOpenList open;
    open.Append(s.x, s.y, static_cast<WORD>(std::labs(t.y - s.y) + std::labs(t.x - s.x)));
    while (open.count > 0) {
        const OpenCell c = open.TakeCheapest();
        const WORD depth = dist[IndexOf(c.x, c.z)];
        if (depth >= kDeepest) continue;
        for (const auto& d : kNeighbours) {
            const LONG nx = c.x + d[0], nz = c.z + d[1];
            if (!OnGrid(nx, nz)) continue;
            const size_t i = IndexOf(nx, nz);
            if (!(flags[i] & allowed) || (flags[i] & blocked) || dist[i] != kUnvisited) continue;
            terrain.SetTriDist(i, static_cast<WORD>(depth + 1));
            open.Append(nx, nz, static_cast<WORD>(std::labs(nz - t.y) + std::labs(nx - t.x) + depth));
            if (nx == t.x && nz == t.y) return true;
        }
    }
    return false;
}

// From t back to s, each step to the first neighbour of the smallest distance: the cells from s
// toward t (t not among them) in the cell array, their number returned.
LONG Backtrack(const QTerrain& terrain, POINT s, POINT t) {
    const WORD* dist = terrain.triDist;
    LONG x = t.x, z = t.y, n = 0;
    while (x != s.x || z != s.y) {
        WORD best = kUnvisited;
        LONG bx = x, bz = z;
        for (const auto& d : kNeighbours) {
            const LONG nx = x + d[0], nz = z + d[1];
            if (!OnGrid(nx, nz) || dist[IndexOf(nx, nz)] >= best) continue;
            best = dist[IndexOf(nx, nz)];
            bx = nx;
            bz = nz;
        }
        if (best == kUnvisited) break;  // cannot happen on a searched grid: the walk stops
        g_openCell[n++] = {bx, bz};
        x = bx;
        z = bz;
    }
    // The chain runs from t's side; the path from s.
    for (LONG i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(g_openCell[i], g_openCell[j]);
    return n;
}

}  // namespace

int QUnit::FindPath(const D3DVECTOR& goal, int) {
    nPathPoints = iPathPoint = 0;
    distTraveled = distToTravel = 0;
    moveWaitTime = 0;
    u2Flags |= U2_FOLLOWED_PATH;
    vPrevPos = vPos;
    g_pathSearchTaken = 0;
    QTerrain* terrain = g_pTerrain;
    if (!terrain || !terrain->cellFlags || !terrain->triDist) return 0;
    terrain->ResetSearchedTriDist();
    const POINT s = WorldToCell(vPos), t = WorldToCell(goal);
    fstr |= FSTR_PATH;
    if (s.x == t.x && s.y == t.y) {
        const float d = PlanarDistance(vPos, goal);
        if (d != 0.0f) {
            nPathPoints = 1;
            vPathPoints[0] = goal;
            distToTravel = d;
        } else {
            fstr &= ~FSTR_PATH;  // standing on the goal: the straight walk arrives at once
        }
        return 1;
    }
    DWORD allowed = OwnContours() | CELL_RING;
    const DWORD blocked = ForeignContours() | CELL_OCCUPIED;
    WORD* flags = terrain->cellFlags;
    const WORD fs = flags[IndexOf(s.x, s.y)];
    if (!(fs & allowed) || (fs & blocked)) {
        fstr &= ~FSTR_PATH;
        return EscapeToCell(allowed) ? 1 : 0;
    }
    const LONG line = MarkLine(flags, s, t, moveMask);
    allowed |= CELL_LINE;
    const bool found = Search(*terrain, s, t, allowed, blocked);
    if (found) {
        const LONG n = Backtrack(*terrain, s, t);
        const float up = PathPointLift();
        nPathPoints = n < kMaxPathPoints ? n : kMaxPathPoints;
        for (LONG i = 0; i < nPathPoints; ++i) {
            const OpenCell& c = g_openCell[i];
            const float h = g_heightCache ? g_heightCache[IndexOf(c.x, c.z)] : 0.0f;
            vPathPoints[i] = {static_cast<float>(c.x) + 0.5f, h + up, static_cast<float>(c.z) + 0.5f};
        }
        if (nPathPoints > 0) distToTravel = PlanarDistance(vPos, vPathPoints[0]);
    }
    UnmarkLine(flags, line);
    return found ? 1 : 0;
}

float QUnit::PathPointLift() const {
    if (Flying()) return TravelHeight();
    return Submerged() ? -TravelHeight() : 0.0f;
}

bool QUnit::EscapeToCell(DWORD cellBits) {
    const WORD* flags = g_pTerrain && g_pTerrain->cellFlags ? g_pTerrain->cellFlags : nullptr;
    if (!flags) return false;
    const POINT s = WorldToCell(vPos);
    for (const SpiralOffset& o : g_spiralOffsets) {
        const LONG x = s.x + o.dx, z = s.y + o.dz;
        if (!OnGrid(x, z) || !(flags[IndexOf(x, z)] & cellBits)) continue;
        D3DVECTOR p = {static_cast<float>(x) + 0.5f, 0.0f, static_cast<float>(z) + 0.5f};
        float h;
        if (g_pTerrain->GetHeight(p, &h, nullptr, 0, nullptr) == 1) p.y = h + PathPointLift();
        fstr |= FSTR_ESCAPE;
        nPathPoints = 1;
        iPathPoint = 0;
        vPathPoints[0] = p;
        return true;
    }
    return false;
}

void QUnit::DumpPath() {
    char name[32];
    std::snprintf(name, sizeof name, "PATH%d.TXT", static_cast<int>(g_pathDumpCount));
    host::FILE* f = host::fopen(name, "wt");
    if (!f) return;
    for (LONG i = 0; i < nPathPoints && i < kMaxPathPoints; ++i)
        host::fprintf(f, "%02d: %f %f %f\n", static_cast<int>(i), vPathPoints[i].x, vPathPoints[i].y,
                      vPathPoints[i].z);
    host::fclose(f);
    ++g_pathDumpCount;
}
