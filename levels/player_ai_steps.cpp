#include "levels/player_ai_steps.h"

#include <cmath>

#include "levels/ai_grid.h"
#include "levels/grid_man.h"
#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "levels/player_ai.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit.h"

namespace {

constexpr int kUnitList = 512;
constexpr float kRandScale = 1.0f / 32767.0f;
constexpr float kCellSize = 32.0f;
constexpr int kMaxLiveDistance = 10000;
// The bits that keep a unit from being idle.
constexpr DWORD kBusyBits = UF_AIASSAULT | UF_AIRETURNTOSTART | UF_NOAIATTACK | UF_AI_IGNORE;
// The wave sizes: a fifth of the idle units below the draw's threshold, else three fifths.
constexpr int kWaveDrawThreshold = 750;
constexpr float kSmallWave = 0.2f;
constexpr float kLargeWave = 0.6f;

// The scratch list of the steps: pool indices of the player's units, rebuilt by each step.
DWORD g_unitList[kUnitList];
int g_unitCount;

// The cells' values in gridMan.
LONG LocalPower(DWORD c) { return gridMan.localUnits[c].values[GRID_POWER]; }
LONG LocalImportance(DWORD c) { return gridMan.localBuildings[c].values[GRID_IMPORTANCE]; }
LONG OtherPower(DWORD c) { return gridMan.otherUnits[c].values[GRID_POWER]; }
LONG OtherImportance(DWORD c) { return gridMan.otherBuildings[c].values[GRID_IMPORTANCE]; }
bool HoldsLocal(DWORD c) { return LocalImportance(c) != 0 || LocalPower(c) != 0; }
bool GridsReady() {
    return gridMan.localUnits && gridMan.localBuildings && gridMan.otherUnits && gridMan.otherBuildings;
}

// Calls f(unit) for each of the player's units in pool order.
template <typename F>
void ForEachUnit(const QPlayerAI& ai, F f) {
    auto& pool = g_procMan.units;
    if (!pool.objects || ai.player == g_sysInfo.localPlayer) return;
    for (int i = 0; i < kUnitPool; ++i) {
        QUnit& u = pool.objects[i];
        if (u.inUse && u.iPlayer == ai.player && u.hitpoints > 0) f(u);
    }
}

void ClearList() { g_unitCount = 0; }
void ListUnit(const QUnit& u) {
    if (g_unitCount < kUnitList) g_unitList[g_unitCount++] = u.poolIndex;
}
QUnit& ListedUnit(int i) { return g_procMan.units.objects[g_unitList[i]]; }

int CompareNearer(DWORD a, DWORD b, const void*) {
    return AI_NearerFirst(&g_procMan.units.objects[a], &g_procMan.units.objects[b]);
}

// Sorts the first n listed units nearest first to the corner of the cell (stable).
void SortNearestFirst(int n, DWORD cell) {
    if (n < 2) return;
    AIGrid_CellCorner(g_aiSortPoint, cell);
    AI_StableSort(g_unitList, n, CompareNearer, nullptr);
}

// The power of a garrison sum, as the grid's cells compute it.
LONG SumPower(const GridCellRecord& sum) { return QGridMan::UnitPower(sum); }

// numerator / denominator in single precision; 0 for a denominator of 0.
float Share(LONG numerator, LONG denominator) {
    return denominator == 0 ? 0.0f : static_cast<float>(numerator) / static_cast<float>(denominator);
}

// Tags the unit for the cell and queues its order there (a full queue drops the order).
void SendToCell(QUnit& u, DWORD cell, bool attack) {
    u.groupID = cell + 1;
    const D3DVECTOR point = AI_RandomPointInCell(cell, u.vPos.y);
    const QOrderMsg msg = attack ? AttackMoveOrder(u.poolIndex, point, 0) : MoveOrder(u.poolIndex, point, 0);
    netMan.QueueCommand(&msg, 0);
}

// Sends the unit into an attack on the cell.
void Assault(QUnit& u, DWORD cell) {
    u.uFlags &= ~(UF_AIFREE | UF_AICLEARED);
    u.uFlags |= UF_AIASSAULT;
    SendToCell(u, cell, true);
}

// The unit has no target, or one that is gone.
bool LacksLiveTarget(const QUnit& u) {
    return !QGameObj::IsObjectActive(u.target);
}

// Timers 0 and 1: the next cell of the other importance order that holds the other players'
// buildings, or the first again.
void AdvanceCursor(LONG& cursor) {
    cursor += 1;
    if (cursor >= kAIGridCells || OtherImportance(gridMan.otherOrder[cursor]) <= 0) cursor = 0;
}

// Timer 0 with the local player's units in the cell: one unit more while the garrison is not
// stronger than they are.
void Defend(const QPlayerAI& ai, DWORD c) {
    if (OtherImportance(c) <= 0) return;
    const DWORD t = c + 1;
    GridCellRecord sum = {};
    ClearList();
    ForEachUnit(ai, [&](QUnit& u) {
        const DWORD tag = AI_CellTag(&u);
        if (tag == t) {
            u.AddStrength(&sum);
        } else if (AI_UnitIdle(&u, false)) {
            // A unit tagged for a cell it is losing stays there.
            if (tag == 0 || OtherPower(tag - 1) - LocalPower(tag - 1) >= 0) ListUnit(u);
        }
    });
    if (SumPower(sum) > LocalPower(c) || g_unitCount == 0) return;
    SortNearestFirst(g_unitCount, c);
    QUnit& u = ListedUnit(0);
    u.uFlags &= ~UF_AIFREE;
    SendToCell(u, c, false);
}

// Timer 0 without the local player's units: a free unit more while the garrison's share of the
// power is below the cell's share of the importance.
void Garrison(const QPlayerAI& ai, DWORD c) {
    const LONG i = OtherImportance(c);
    if (i <= 0 || gridMan.otherImportance <= 0) return;
    const float quota = Share(i, gridMan.otherImportance);
    const DWORD t = c + 1;
    GridCellRecord sum = {};
    ClearList();
    ForEachUnit(ai, [&](QUnit& u) {
        if (u.uFlags & UF_AIASSAULT) return;
        const DWORD tag = AI_CellTag(&u);
        if (tag == t)
            u.AddStrength(&sum);
        else if (tag == 0 && (u.uFlags & UF_AIFREE) && AI_UnitIdle(&u, false))
            ListUnit(u);
    });
    if (g_unitCount == 0 || !(Share(SumPower(sum), gridMan.otherUnitPower) < quota)) return;
    SortNearestFirst(g_unitCount, c);
    QUnit& u = ListedUnit(0);
    u.uFlags &= ~UF_AIFREE;
    SendToCell(u, c, false);
}

}  // namespace

bool AI_UnitIdle(const QUnit* u, bool ignoreWalking) {
    if (!u || !u->inUse || u->owner || (u->poFlags & PO_ATTACKING)) return false;
    const DWORD busy = kBusyBits | (ignoreWalking ? 0 : UF_WALKING);
    if (u->uFlags & busy) return false;
    if (u->target || u->pSite || u->pEnterBuilding || u->pSpellToCast) return false;
    return !(u->oFlags & OF_INACTIVE);
}

DWORD AI_CellTag(const QUnit* u) {
    return u->groupID <= static_cast<DWORD>(kAIGridCells) ? u->groupID : 0;
}

D3DVECTOR AI_RandomPointInCell(DWORD cell, float y) {
    float corner[3];
    AIGrid_CellCorner(corner, cell);
    D3DVECTOR p;
    p.x = corner[0] + static_cast<float>(host::rand()) * kRandScale * kCellSize;
    p.z = corner[2] + static_cast<float>(host::rand()) * kRandScale * kCellSize;
    p.y = y;
    return p;
}

void AI_DefendStep(QPlayerAI& ai) {
    if (!GridsReady()) return;
    const DWORD c = gridMan.otherOrder[ai.defendCursor];
    if (LocalPower(c) > 0)
        Defend(ai, c);
    else
        Garrison(ai, c);
    AdvanceCursor(ai.defendCursor);
}

void AI_ReleaseStep(QPlayerAI& ai) {
    if (!GridsReady()) return;
    const DWORD c = gridMan.otherOrder[ai.releaseCursor];
    const LONG i = OtherImportance(c);
    if (LocalPower(c) <= 0 && i > 0 && gridMan.otherImportance > 0) {
        const DWORD t = c + 1;
        GridCellRecord sum = {};
        ClearList();
        ForEachUnit(ai, [&](QUnit& u) {
            if (u.uFlags & UF_AIASSAULT || AI_CellTag(&u) != t) return;
            u.AddStrength(&sum);
            ListUnit(u);
        });
        if (g_unitCount > 0 && Share(SumPower(sum), gridMan.otherUnitPower) > Share(i, gridMan.otherImportance)) {
            QUnit& u = ListedUnit(0);
            u.groupID = 0;
            u.Stop();
            u.uFlags |= UF_AIFREE;
        }
    }
    AdvanceCursor(ai.releaseCursor);
}

void AI_FreeUnitsStep(QPlayerAI& ai) {
    if (!GridsReady()) return;
    ForEachUnit(ai, [](QUnit& u) {
        if (u.uFlags & UF_AIASSAULT) return;
        DWORD tag = AI_CellTag(&u);
        if (tag != 0 && OtherImportance(tag - 1) <= 0) {
            u.groupID = 0;
            tag = 0;
        }
        if (tag == 0 && AI_UnitIdle(&u, false)) u.uFlags |= UF_AIFREE;
    });
}

void AI_AttackStep(QPlayerAI& ai) {
    if (!GridsReady()) return;
    const DWORD c = gridMan.aiOrder[ai.attackCursor];
    if (LocalImportance(c) > 0 || LocalPower(c) > 0) {
        ClearList();
        ForEachUnit(ai, [](QUnit& u) {
            if (!(u.uFlags & UF_AICLEARED) && AI_UnitIdle(&u, true)) ListUnit(u);
        });
        const float part = host::rand() % 1000 < kWaveDrawThreshold ? kSmallWave : kLargeWave;
        const int n = static_cast<int>(static_cast<float>(g_unitCount) * part);
        // A wave leaves one of its share behind, so that a share of one sends nobody.
        const int wave = n > 0 ? n - 1 : 0;
        SortNearestFirst(wave, c);
        for (int k = 0; k < wave; ++k)
            Assault(ListedUnit(k), c);
    }
    ai.attackCursor = ai.attackCursor + 1 >= kAIGridCells ? 0 : ai.attackCursor + 1;
}

void AI_ClearedStep(QPlayerAI& ai) {
    if (!GridsReady()) return;
    ForEachUnit(ai, [](QUnit& u) {
        const DWORD tag = AI_CellTag(&u);
        if (!(u.uFlags & UF_AIASSAULT) || tag == 0 || !LacksLiveTarget(u)) return;
        if (LocalImportance(tag - 1) == 0 && LocalPower(tag - 1) == 0) u.uFlags |= UF_AICLEARED;
    });
}

void AI_RepairStep(QPlayerAI& ai) {
    ai.repairCount = 0;
    auto& pool = g_procMan.buildings;
    for (int i = 0; pool.objects && i < kBuildingPool && ai.repairCount < kRepairListSize; ++i) {
        QBuilding& b = pool.objects[i];
        if (!b.inUse || b.owner || b.pConstructor || b.iPlayer >= kPlayerCount) continue;
        if (g_players[b.iPlayer].type != 2 || b.nPassengers >= kMaxPassengers) continue;
        if (b.hitpoints < b.maxHitPoints - b.maxHitPoints / 4) ai.repairList[ai.repairCount++] = &b;
    }
    if (!GridsReady()) return;
    // Every cleared attacker goes on to the first cell in index order that still holds something
    // of the local player; once sent, none is left for a later cell.
    for (DWORD c = 0; c < static_cast<DWORD>(kAIGridCells); ++c) {
        if (!HoldsLocal(c)) continue;
        ForEachUnit(ai, [c](QUnit& u) {
            if ((u.uFlags & UF_AICLEARED) && AI_CellTag(&u) > 0 && LacksLiveTarget(u)) Assault(u, c);
        });
        break;
    }
}

QUnit* AI_NearestEnemyToGroup(const AIGroupRecord* group) {
    if (!group || group->count <= 0 || !g_procMan.units.objects) return nullptr;
    const LONG n = group->count < 10 ? group->count : 10;
    QUnit* best = nullptr;
    float bestSum = static_cast<float>(kMaxLiveDistance);
    for (int i = 0; i < kUnitPool; ++i) {
        QUnit& e = g_procMan.units.objects[i];
        if (!e.inUse || e.iPlayer >= 3 || !(e.oFlags & OF_TARGETABLE) || (e.oFlags & OF_INACTIVE)) continue;
        float sum = 0.0f;
        bool enemy = true;
        for (LONG k = 0; k < n && enemy; ++k) {
            const QUnit* g = group->units[k];
            if (!g) continue;
            enemy = g->iPlayer != e.iPlayer;
            const float dx = e.vPos.x - g->vPos.x, dy = e.vPos.y - g->vPos.y, dz = e.vPos.z - g->vPos.z;
            sum += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        if (enemy && sum < bestSum) {
            bestSum = sum;
            best = &e;
        }
    }
    return best;
}
