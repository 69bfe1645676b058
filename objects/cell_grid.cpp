#include "objects/cell_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "objects/game_obj.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "units/player.h"
#include "units/retaliate.h"

CellSpan SquareAround(int cx, int cz, int hx, int hz) {
    auto lo = [](long long c, long long h) {
        return static_cast<int>(std::clamp<long long>(c - h, 0, kGridCells));
    };
    auto hi = [](long long c, long long h) {
        return static_cast<int>(std::clamp<long long>(c + h, 0, kGridCells));
    };
    return {lo(cx, hx), hi(cx, hx), lo(cz, hz), hi(cz, hz)};
}

CellSpan QuerySquare(const D3DVECTOR& pos, LONG size) {
    int h = static_cast<int>((static_cast<long long>(size) + 1) >> 1);
    if (h == 0) h = 1;
    return SquareAround(CellOf(pos.x), CellOf(pos.z), h, h);
}

namespace {

bool IsGridKind(DWORD kind) {
    return kind == KIND_UNIT || kind == KIND_BUILDING || kind == KIND_STATIC;
}

// The own footprint's square of an object: half its definition's radius + 1 in cells, 1 at least.
int FootprintHalf(const QGameObj* obj) {
    return std::max(1, TruncToIntClamped(obj->def->radius + 1.0f) >> 1);
}

// Calls visit(object) for every node of the square, row by row in ascending z, column by column
// in ascending x, each cell's list from its front, until visit returns false. Only the cells
// whose bit is set are looked at: the others hold no node.
template <typename Visit>
void WalkSquare(FootprintNode* grid, const uint64_t* bits, const CellSpan& s, Visit visit) {
    if (!grid || s.Empty()) return;
    for (int z = s.z0; z < s.z1; ++z) {
        const int row = z * kGridCells;
        for (int x = s.x0; x < s.x1;) {
            const int cell = row + x;
            // The set bits of this word from x on, below the square's right edge.
            uint64_t word = bits[cell >> 6] >> (cell & 63);
            const int span = std::min(64 - (cell & 63), s.x1 - x);
            if (span < 64) word &= (uint64_t{1} << span) - 1;
            while (word) {
                const int at = x + std::countr_zero(word);
                word &= word - 1;
                for (FootprintNode* n = grid[row + at].next; n; n = n->next)
                    if (!visit(n->object)) return;
            }
            x += span;
        }
    }
}

void SetCellBit(uint64_t* bits, int cell) {
    bits[cell >> 6] |= uint64_t{1} << (cell & 63);
}

// After a node was unlinked at `link`: when that is a cell's head and nothing follows it, the
// cell is empty and its bit goes.
void ClearCellBitIfEmpty(const FootprintNode* grid, uint64_t* bits, FootprintNode* const* link) {
    static_assert(offsetof(FootprintNode, next) == 0, "a head's link is the head itself");
    const auto at = reinterpret_cast<uintptr_t>(link), first = reinterpret_cast<uintptr_t>(grid);
    if (*link || at < first || at >= first + sizeof(FootprintNode) * kGridCellCount) return;
    const auto cell = static_cast<int>((at - first) / sizeof(FootprintNode));
    bits[cell >> 6] &= ~(uint64_t{1} << (cell & 63));
}

// Not carried, not marked as no obstacle, and not gone.
bool IsObstacle(const QGameObj* obj) {
    return !obj->owner && !(obj->oFlags & OF_NOT_OBSTACLE) && obj->hitpoints >= 0;
}

// The object nearest to a point or to another object among those within reach: with the two
// reaches a and b of a pair, the gap is their distance less the smaller reach, and a gap counts
// up to the larger reach.
struct NearestGap {
    QGameObj* best = nullptr;
    float bestGap = 10000.0f;

    void Offer(QGameObj* o, float distance, float a, float b) {
        const float gap = distance - std::min(a, b);
        if (gap <= std::max(a, b) && gap < bestGap) {
            best = o;
            bestGap = gap;
        }
    }
};

// Gives the object the query's stamp; false when it had it already.
bool Stamp(QGameObj* obj, DWORD stamp) {
    if (obj->queryStamp == stamp) return false;
    obj->queryStamp = stamp;
    return true;
}

// Instance flags of objects that give resources when collected.
constexpr DWORD kCollectableFlags = 0x1F0;

}  // namespace

void QProcMan::AddToGrid(QGameObj* obj) {
    if (!IsGridKind(obj->Kind()) || !cellGrid || !obj->footprint) return;
    RemoveFromGrid(obj);  // linking a linked footprint again would tangle the lists
    CellSpan s = SquareAround(CellOf(obj->vPos.x), CellOf(obj->vPos.z), static_cast<int>(obj->halfCellsX),
                              static_cast<int>(obj->halfCellsZ));
    FootprintNode* node = obj->footprint;
    for (int z = s.z0; z < s.z1; ++z) {
        for (int x = s.x0; x < s.x1; ++x, ++node) {
            FootprintNode& head = cellGrid[z * kGridCells + x];
            node->object = obj;
            node->next = head.next;
            node->linkBack = &head.next;
            if (head.next) head.next->linkBack = &node->next;
            head.next = node;
            SetCellBit(cellBits, z * kGridCells + x);
        }
    }
    obj->bInGrid = 1;
}

void QProcMan::RemoveFromGrid(QGameObj* obj) {
    if (!IsGridKind(obj->Kind()) || !obj->bInGrid) return;
    DWORD nodes = 4 * obj->halfCellsX * obj->halfCellsZ;
    for (DWORD i = 0; obj->footprint && i < nodes; ++i) {
        FootprintNode& n = obj->footprint[i];
        if (!n.linkBack) continue;
        *n.linkBack = n.next;
        if (n.next) n.next->linkBack = n.linkBack;
        if (cellGrid) ClearCellBitIfEmpty(cellGrid, cellBits, n.linkBack);
        n.next = nullptr;
        n.linkBack = nullptr;
    }
    obj->bInGrid = 0;
}

int QProcMan::IsBuildingInArea(const D3DVECTOR& pos, LONG size, QGameObj* exclude) {
    int found = 0;
    WalkSquare(cellGrid, cellBits, QuerySquare(pos, size), [&](QGameObj* o) {
        found = o->Kind() == KIND_BUILDING && !o->owner && o != exclude;
        return !found;
    });
    return found;
}

int QProcMan::IsAreaOccupied(const D3DVECTOR& pos, LONG size, QGameObj* exclude) {
    return IsAreaBlocked(pos, size, exclude, exclude, 0);
}

int QProcMan::IsAreaBlocked(const D3DVECTOR& pos, LONG size, QGameObj* exclude1, QGameObj* exclude2,
                            int skipCollectables) {
    int found = 0;
    WalkSquare(cellGrid, cellBits, QuerySquare(pos, size), [&](QGameObj* o) {
        if (o == exclude1 || o == exclude2 || !IsObstacle(o)) return true;
        if (skipCollectables && (o->instFlags & kCollectableFlags)) return true;
        found = 1;
        return false;
    });
    return found;
}

void QProcMan::CollectPlayerObjects(LONG player, const D3DVECTOR& pos, LONG size, LONG maximum,
                                    QGameObj** out, LONG* count) {
    *count = 0;
    DWORD stamp = ++queryStamp;
    if (maximum <= 0) return;
    WalkSquare(cellGrid, cellBits, QuerySquare(pos, size), [&](QGameObj* o) {
        if (o->Kind() == KIND_STATIC || !Stamp(o, stamp)) return true;
        bool human = o->iPlayer < kPlayerCount && g_players[o->iPlayer].type == 1;
        if (player == -2 || (player == -1 && human) || o->iPlayer == player) out[(*count)++] = o;
        return *count < maximum;
    });
}

void QProcMan::CollectInArea(const D3DVECTOR& pos, LONG size, LONG maximum, QGameObj** out, LONG* count,
                             DWORD kindMask) {
    *count = 0;
    DWORD stamp = ++queryStamp;
    if (maximum <= 0) return;
    WalkSquare(cellGrid, cellBits, QuerySquare(pos, size), [&](QGameObj* o) {
        if (o->inUse != 1 || !Stamp(o, stamp)) return true;
        DWORD kind = o->Kind();
        DWORD bit = kind == KIND_UNIT       ? COLLECT_UNITS
                    : kind == KIND_BUILDING ? COLLECT_BUILDINGS
                                            : COLLECT_STATICS;
        if (kindMask & bit) out[(*count)++] = o;
        return *count < maximum;
    });
}

QGameObj* QProcMan::FindObstacle(QGameObj* obj, QGameObj* exclude) {
    int h = FootprintHalf(obj);
    CellSpan square = SquareAround(CellOf(obj->vPos.x), CellOf(obj->vPos.z), h, h);
    float reach = g_frameTime * obj->speed + obj->def->radius;
    bool lookAhead = obj->Kind() == KIND_UNIT;
    NearestGap nearest;
    WalkSquare(cellGrid, cellBits, square, [&](QGameObj* o) {
        if (o == obj || o == exclude || o == nearest.best || !IsObstacle(o)) return true;
        float otherReach = g_frameTime * o->speed + o->def->radius;
        D3DVECTOR d, u;
        VecSub(&d, &o->vCentre, &obj->vCentre);
        float len = std::sqrt(VecLengthSq(&d));
        if (len != 0.0f)
            VecDivScalar(&u, &d, len);
        else
            u = d;
        // A unit runs only into what lies ahead: another unit within about 66 degrees.
        if (lookAhead && VecDot(&u, &obj->vF) < (o->Kind() == KIND_UNIT ? 0.4f : 0.0f)) return true;
        nearest.Offer(o, len, reach, otherReach);
        return true;
    });
    return nearest.best;
}

QGameObj* QProcMan::FindNearestInArea(const D3DVECTOR& pos, LONG size) {
    float s = static_cast<float>(size + 1);
    NearestGap nearest;
    WalkSquare(cellGrid, cellBits, QuerySquare(pos, size), [&](QGameObj* o) {
        if (o == nearest.best || !IsObstacle(o)) return true;
        nearest.Offer(o, VecDistance(&o->vCentre, &pos), s, o->def->radius);
        return true;
    });
    return nearest.best;
}

void QProcMan::DamageInRadius(const D3DVECTOR& pos, LONG damage, LONG radius, LONG spread, QGameObj* source,
                              int kill, int armourMode, int pierce, DWORD damageFlags) {
    if (radius < 1) return;
    DWORD stamp = ++queryStamp;
    float R = static_cast<float>(radius);
    // The factors first: the hits are f x a, not f x damage / R, which rounds differently.
    float a = static_cast<float>(damage) / R;
    float b = static_cast<float>(spread) / R;
    WalkSquare(cellGrid, cellBits, QuerySquare(pos, radius), [&](QGameObj* o) {
        if (!o->inUse || o == source || !Stamp(o, stamp)) return true;
        float dist = VecDistance(&pos, &o->vCentre);
        float r = o->def->radius;
        if (dist <= R + r + 0.5f) {
            float f = R - (dist - r);
            o->TakeDamage(TruncToIntClamped(f * a), TruncToIntClamped(f * b), kill, armourMode, pierce,
                          damageFlags);
            Retaliate(o, source);
        }
        return true;
    });
}
