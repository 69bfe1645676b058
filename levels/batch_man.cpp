// The groups: the rotation that visits them, their membership and the waits between them.
#include "levels/batch_man.h"

#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "units/unit.h"

QBatchMan batchMan;

namespace {

constexpr float kVisitPeriod = 0.02f;
// As a way point count it satisfies any Wait Group, since no byte is above 255.
constexpr int kAnyWaypoint = 255;  // a Wait Group's count is a byte

// A count of a record that the command centre hands over, kept inside its table.
LONG ClampCount(LONG n, LONG most) {
    return n < 0 ? 0 : (n > most ? most : n);
}

}  // namespace

int QBatchMan::Init() {
    Trace("QBatchMan::Init()");
    timer = 0;
    nextGroup = 0;
    nextPlayer = 0;
    for (auto& player : groups)
        for (QBatchGroup& g : player)
            g = QBatchGroup{};
    return initResult;
}

void QBatchMan::Release() {
    Trace("QBatchMan::Release()");
}

QBatchGroup* QBatchMan::Group(int player, int group) {
    if (player < 0 || player >= kBatchPlayers || group < 0 || group >= kBatchGroups) return nullptr;
    return &groups[player][group];
}

QBatchGroup* QBatchMan::GroupOfUnit(const QUnit* unit, int* slot) {
    *slot = -1;
    // groupID comes from level files, and for computer units holds AI cell tags: only 1 to 9
    // name a group.
    if (!unit || unit->groupID < 1 || unit->groupID >= static_cast<DWORD>(kBatchGroups)) return nullptr;
    QBatchGroup* g = Group(unit->iPlayer, static_cast<int>(unit->groupID));
    if (!g) return nullptr;
    // The number alone does not prove membership; the unit must be found in the list. Its slot is
    // also its formation place, which the orders need.
    for (LONG i = 0; i < g->nUnits; ++i)
        if (g->units[i] == unit) {
            *slot = static_cast<int>(i);
            return g;
        }
    return nullptr;
}

void QBatchMan::Update() {
    Trace("QBatchMan::Update()");
    timer += g_frameTime;
    // At most one group is visited per call, and time beyond 0.02 s is dropped: with frames of
    // 0.05 s, a round of all 50 groups takes about 2.5 s instead of 1 s.
    if (timer < kVisitPeriod) return;
    timer = 0;
    // The cursor moves before the visit, so after Init the first group visited is group 1 of
    // player 0.
    if (++nextGroup >= kBatchGroups) {
        nextGroup = 0;
        if (++nextPlayer >= kBatchPlayers) nextPlayer = 0;
    }
    Visit(static_cast<int>(nextPlayer), static_cast<int>(nextGroup));
}

void QBatchMan::Visit(int player, int group) {
    QBatchGroup& g = groups[player][group];
    if (g.nCmds == 0) return;
    const BYTE flags = g.cmds[g.current].flags;
    // A command ends in two steps: one visit sets the done mark below, and a later one finds it
    // here and moves on. A newly issued command is already tested in the same visit.
    if ((flags & BCMD_DONE) && !(flags & BCMD_STALE)) {
        if (++g.current < g.nCmds) {
            IssueCurrent(player, group);
        } else if (g.flags & BGRP_LOOP) {
            g.current = 0;
            // Set before the command is issued, because IssueCurrent marks a command stale only
            // when it sees this flag.
            g.flags |= BGRP_LOOPED;
            IssueCurrent(player, group);
        } else {
            ClearGroup(player, group);
            return;
        }
    }
    if (!IsCommandDone(player, group) || g.nCmds == 0) return;
    QBatchCmd& c = g.cmds[g.current];
    if (c.kind < BCMD_CLEAR_AREA) ReachedWaypoint(player, group);
    // An assignment, not an OR: it also drops the stale mark, so the next visit can move on.
    c.flags = BCMD_DONE;
}

int QBatchMan::AssignUnits(int player, int group, QGameObj* const* objects, int count) {
    Trace("QBatchMan::AssignUnits(%d, %d, %d)", player, group, count);
    QBatchGroup* g = Group(player, group);
    if (!g) return 0;
    // The reset comes first, so the player's units already in this group have number 0 and
    // RemoveUnit below passes over them.
    ResetGroup(player, group);
    QUnit* taken[kBatchUnits] = {};
    int n = 0;
    for (int i = 0; objects && i < count && n < kBatchUnits; ++i)
        if (auto* u = dynamic_cast<QUnit*>(objects[i])) taken[n++] = u;
    for (int i = 0; i < n; ++i)
        RemoveUnit(taken[i]);
    for (int i = 0; i < kBatchUnits; ++i) {
        g->units[i] = taken[i];
        if (taken[i]) taken[i]->groupID = static_cast<DWORD>(group);
    }
    g->nUnits = n;
    g->nCmds = 0;
    g->current = 0;
    g->flags = BGRP_ACTIVE;
    return 1;
}

void QBatchMan::RemoveUnit(QUnit* unit) {
    Trace("RemoveUnit(%u)", unit->poolIndex);
    if (unit->groupID == 0 || unit->iPlayer != g_sysInfo.localPlayer) return;
    int slot;
    QBatchGroup* g = GroupOfUnit(unit, &slot);
    if (!g) return;
    const int group = static_cast<int>(unit->groupID);
    unit->groupID = 0;
    g->nUnits -= 1;
    if (g->nUnits > 0) {
        // The units behind close the gap and change formation places: with four units and slot 1
        // leaving, slots 2 and 3 move to 1 and 2, and slot 3 is emptied.
        for (LONG i = slot; i < g->nUnits; ++i)
            g->units[i] = g->units[i + 1];
        g->units[g->nUnits] = nullptr;
        return;
    }
    // The last unit: the list ends, and its slot is left as it is.
    ReleaseWaitsOn(unit->iPlayer, group);
    g->nCmds = 0;
    g->flags = 0;
}

int QBatchMan::SetCommands(int player, int group, const QBatchGroup* source, DWORD loop) {
    QBatchGroup* g = Group(player, group);
    if (!g || !source) return 0;
    const QBatchGroup record = *source;  // the source may be the group itself
    const LONG n = ClampCount(record.nUnits, kBatchUnits);
    QGameObj* units[kBatchUnits] = {};
    for (LONG i = 0; i < n; ++i)
        units[i] = record.units[i];
    // This settles the group numbers and the old groups, but packs the units. Copying the record
    // afterwards brings back its gaps: slots A, null, B with a count of 3 stay so.
    AssignUnits(player, group, units, static_cast<int>(n));
    *g = record;
    g->nUnits = n;
    g->nCmds = ClampCount(record.nCmds, kBatchCommands);
    g->current = 0;
    // BGRP_LOOPED is left out, so the first pass is not taken for a repeat.
    g->flags = loop | BGRP_ACTIVE;
    return IssueCurrent(player, group);
}

void QBatchMan::CopyCommands(int player, int group, const QBatchGroup* source, QBatchGroup* destination) {
    // Clearing and issuing go by player and group while the copy goes through the pointer, so both
    // have to name the same group.
    if (!source || !destination || destination->nUnits == 0 || !Group(player, group)) return;
    ClearGroup(player, group);
    for (int i = 0; i < kBatchCommands; ++i)
        destination->cmds[i] = source->cmds[i];
    destination->current = 0;
    destination->nCmds = ClampCount(source->nCmds, kBatchCommands);
    destination->flags = source->flags;
    IssueCurrent(player, group);
}

void QBatchMan::ClearGroup(int player, int group) {
    QBatchGroup* g = Group(player, group);
    if (!g) return;
    g->nCmds = 0;
    g->current = 0;
    g->flags = 0;
    ReleaseWaitsOn(player, group);
}

void QBatchMan::ResetGroup(int player, int group) {
    QBatchGroup* g = Group(player, group);
    if (!g) return;
    ClearGroup(player, group);
    for (LONG i = 0; i < g->nUnits; ++i)
        if (QUnit* u = g->units[i]; u && u->iPlayer == player) u->groupID = 0;
    g->nUnits = 0;
}

void QBatchMan::ReachedWaypoint(int player, int group) {
    const QBatchGroup* g = Group(player, group);
    if (!g) return;
    int passed = 0;
    // With Move, Wait Group, Attack and the cursor at 2, one way point lies before it, so waits
    // with a count of 0 or 1 are released.
    for (LONG i = 0; i < g->current && i < kBatchCommands; ++i)
        if (g->cmds[i].kind < BCMD_CLEAR_AREA) passed += 1;
    ReleaseWaits(player, group, passed);
}

void QBatchMan::ReleaseWaitsOn(int player, int group) {
    ReleaseWaits(player, group, kAnyWaypoint);
}

void QBatchMan::ReleaseWaits(int player, int group, int passed) {
    if (group == 0 || !Group(player, group)) return;
    for (int other = 0; other < kBatchGroups; ++other) {
        QBatchGroup& g = groups[player][other];
        if (other == group || !(g.flags & BGRP_ACTIVE)) continue;
        // The whole list is searched, not only the current command, so a wait can be satisfied
        // before its group gets to it.
        for (LONG i = 0; i < g.nCmds && i < kBatchCommands; ++i) {
            QBatchCmd& c = g.cmds[i];
            if (c.kind == BCMD_WAIT_GROUP && c.group == group && c.waypoint <= passed) c.flags |= BCMD_DONE;
        }
    }
}
