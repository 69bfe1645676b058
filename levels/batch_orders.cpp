// The group commands' orders: what each command sends its units, when it counts as done, and
// how a unit that lost its target or went through a teleporter goes on with its group.
#include "levels/batch_man.h"
#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/selection.h"
#include "units/building.h"
#include "units/unit.h"

namespace {

constexpr float kArrived = 20.0f;  // a unit this near its way point (in x and z) has reached it
// Compared with squared distances, so the search reaches just under 10,000 units.
constexpr float kNoTeleporter = 1e8f;
constexpr BYTE kKeepGroup = 1;

float PlanarDistanceSq(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

bool Active(const QUnit* u) {
    return QGameObj::IsObjectActive(u) != 0;
}

// Measured to the way point itself, not to the unit's formation place: a unit standing in a place
// more than 20 out still counts as away.
bool Away(const QUnit* u, const D3DVECTOR& point) {
    return PlanarDistance(u->vPos, point) > kArrived;
}

// The group's order that takes unit i of its formation to the point.
void SendToPoint(BYTE kind, const QUnit* u, const D3DVECTOR& point, int i) {
    // The slot picks the formation place, and keeping the group number stops the group's own
    // orders from taking its units out of it.
    const D3DVECTOR to = FormationPoint(point, i);
    const QOrderMsg m = kind == BCMD_MOVE ? MoveOrder(u->poolIndex, to, kKeepGroup)
                                          : AttackMoveOrder(u->poolIndex, to, kKeepGroup);
    netMan.QueueCommand(&m, 0);
}

// Clear Area seeks units and Attack Building buildings, one in place of the other.
void Seek(QUnit* u, DWORD seek, DWORD drop) {
    // Both flags change before FindTarget runs, so the first search already happens under the new
    // choice.
    u->u2Flags = (u->u2Flags | seek) & ~drop;
    u->FindTarget(0);
}

void ClearFlag(QBatchGroup& g, DWORD bit) {
    for (LONG i = 0; i < g.nUnits; ++i)
        if (QUnit* u = g.units[i]) u->u2Flags &= ~bit;
}

// The target a fighting command waits for: one the unit has, or finds now (and attacks).
bool StillFighting(QUnit* u, int kinds, DWORD kind) {
    // A target the unit already has is not replaced: if it is of the other kind, the unit counts
    // as not fighting and no search is made.
    QGameObj* t = u->target ? u->target : u->FindTarget(kinds);
    return t && t->Kind() == kind;
}

}  // namespace

int QBatchMan::IssueCurrent(int player, int group) {
    QBatchGroup* g = Group(player, group);
    if (!g) return 0;
    QBatchCmd& c = g->cmds[g->current];
    // On a repeated pass the command still carries the last pass's done mark. 0x1 becomes 0x3,
    // which holds Visit on it until completion writes 0x1 again.
    if (g->flags & BGRP_LOOPED) c.flags |= BCMD_STALE;
    switch (c.kind) {
        case BCMD_MOVE:
        case BCMD_ATTACK:
            for (LONG i = 0; i < g->nUnits; ++i)
                if (QUnit* u = g->units[i]) SendToPoint(c.kind, u, c.pos, static_cast<int>(i));
            break;
        case BCMD_PORTAL_MOVE:
        case BCMD_PORTAL_ATTACK: {
            QBuilding* t = FindTeleporter(c.pos, player);
            // Without a teleporter a Portal Move sends nothing, while a Portal Attack goes on foot
            // as an attack-move.
            if (!t && c.kind == BCMD_PORTAL_MOVE) break;
            const int attack = c.kind == BCMD_PORTAL_ATTACK ? 1 : 0;
            for (LONG i = 0; i < g->nUnits; ++i) {
                QUnit* u = g->units[i];
                if (!u) continue;
                if (t)
                    t->TeleportHere(u, attack);
                else
                    SendToPoint(BCMD_ATTACK, u, c.pos, static_cast<int>(i));
            }
            break;
        }
        case BCMD_CLEAR_AREA:
        case BCMD_ATTACK_BUILDING: {
            const bool units = c.kind == BCMD_CLEAR_AREA;
            for (LONG i = 0; i < g->nUnits; ++i)
                if (QUnit* u = g->units[i])
                    Seek(u, units ? U2_SEEK_UNITS : U2_SEEK_BUILDINGS, units ? U2_SEEK_BUILDINGS : U2_SEEK_UNITS);
            break;
        }
        default:
            break;
    }
    return 1;
}

int QBatchMan::IsCommandDone(int player, int group) {
    QBatchGroup* g = Group(player, group);
    if (!g) return 1;
    const QBatchCmd& c = g->cmds[g->current];
    switch (c.kind) {
        case BCMD_MOVE:
        case BCMD_ATTACK: {
            int done = 1;
            for (LONG i = 0; i < g->nUnits; ++i) {
                QUnit* u = g->units[i];
                // Inactive units do not hold the group back; with no active unit still away, the
                // command counts as done.
                if (!Active(u) || !Away(u, c.pos)) continue;
                done = 0;
                // Only a unit without a path is sent again; one under way keeps its route. The
                // loop runs on past the first straggler so that the other stopped ones get their
                // orders too.
                if (u->nPathPoints == 0) SendToPoint(c.kind, u, c.pos, static_cast<int>(i));
            }
            // The attack-move flag stays until the last unit has arrived, then is taken from the
            // whole group at once.
            if (done && c.kind == BCMD_ATTACK) ClearFlag(*g, U2_ATTACK_MOVE);
            return done;
        }
        case BCMD_PORTAL_MOVE:
        case BCMD_PORTAL_ATTACK:
            for (LONG i = 0; i < g->nUnits; ++i)
                if (Active(g->units[i]) && Away(g->units[i], c.pos)) return 0;
            if (c.kind == BCMD_PORTAL_ATTACK) ClearFlag(*g, U2_ATTACK_MOVE);
            return 1;
        case BCMD_CLEAR_AREA:
        case BCMD_ATTACK_BUILDING: {
            const bool units = c.kind == BCMD_CLEAR_AREA;
            for (LONG i = 0; i < g->nUnits; ++i) {
                QUnit* u = g->units[i];
                // Clear Area also passes the buildings bit to the search, but only a unit as
                // target keeps the command open.
                if (Active(u) && StillFighting(u, units ? FIND_BUILDINGS | FIND_UNITS : 0, units ? KIND_UNIT : KIND_BUILDING))
                    return 0;
            }
            ClearFlag(*g, units ? U2_SEEK_UNITS : U2_SEEK_BUILDINGS);
            return 1;
        }
        case BCMD_WAIT_GROUP:
            // The other group is not asked here; ReleaseWaits sets the mark when that group has
            // passed enough way points or its list ends.
            return (c.flags & BCMD_DONE) ? 1 : 0;
        default:
            return 1;
    }
}

QBuilding* QBatchMan::FindTeleporter(const D3DVECTOR& point, int player) {
    auto& pool = g_procMan.buildings;
    QBuilding* best = nullptr;
    float bestSq = kNoTeleporter;
    for (LONG i = 0; pool.objects && i < pool.count; ++i) {
        QBuilding& b = pool.objects[pool.active[i]];
        if (!(b.bFlags & BF_TELEPORTER) || b.owner || !QGameObj::IsObjectActive(&b) || b.iPlayer != player) continue;
        const float d = PlanarDistanceSq(point, b.vPos);
        // Strictly nearer, so of two at the same distance the one listed first stays.
        if (d < bestSq) {
            bestSq = d;
            best = &b;
        }
    }
    return best;
}

void QBatchMan::ResumeWaypoint(QUnit* unit) {
    int slot;
    QBatchGroup* g = GroupOfUnit(unit, &slot);
    if (!g || g->nCmds == 0) return;
    const QBatchCmd& c = g->cmds[g->current];
    if (c.kind == BCMD_PORTAL_ATTACK) {
        QBuilding* t = FindTeleporter(c.pos, unit->iPlayer);
        // The teleporter is taken only while it is nearer to the unit than the way point is: at 50
        // against 200, 2,500 is below 40,000 and the unit goes there. Otherwise it heads for the
        // point directly.
        if (t && PlanarDistanceSq(unit->vPos, t->vPos) < PlanarDistanceSq(unit->vPos, c.pos)) {
            t->TeleportHere(unit, 1);
            return;
        }
    }
    if (c.kind == BCMD_ATTACK || c.kind == BCMD_PORTAL_ATTACK) SendToPoint(BCMD_ATTACK, unit, c.pos, slot);
}

void QBatchMan::ContinueAfterPortal(QUnit* unit, int all) {
    Trace("ContinueAfterPortal(%u, %d)", unit->poolIndex, all);
    int slot;
    QBatchGroup* g = GroupOfUnit(unit, &slot);
    if (!g || g->nCmds == 0) return;
    const QBatchCmd& c = g->cmds[g->current];
    if (c.kind != BCMD_PORTAL_MOVE && c.kind != BCMD_PORTAL_ATTACK) return;
    if (all) {
        IssueCurrent(unit->iPlayer, static_cast<int>(unit->groupID));
        return;
    }
    // The portal kind has to be turned into its plain one, since SendToPoint takes everything but
    // BCMD_MOVE for an attack-move.
    SendToPoint(c.kind == BCMD_PORTAL_MOVE ? BCMD_MOVE : BCMD_ATTACK, unit, c.pos, slot);
}
