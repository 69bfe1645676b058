// The groups' block of the level file, written and read field by field through one table.
#include <memory>

#include "levels/batch_man.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "units/unit.h"

namespace {

constexpr int kGroupCount = kBatchPlayers * kBatchGroups;

template <typename IO>
bool CommandIO(IO& io, QBatchCmd& c) {
    return io.U8(c.kind) && io.U8(c.group) && io.U8(c.waypoint) && io.U8(c.unused1) && io.U8(c.flags) &&
           io.Bytes(c.unused2, sizeof c.unused2) && io.Vec(c.pos) && io.Bytes(c.unused3, sizeof c.unused3);
}

// The commands and the counts, up to the unit handles.
template <typename IO>
bool ListIO(IO& io, QBatchGroup& g) {
    for (QBatchCmd& c : g.cmds)
        if (!CommandIO(io, c)) return false;
    return io.I32(g.nCmds) && io.I32(g.current) && io.U32(g.flags) && io.I32(g.nUnits);
}

bool Inside(LONG v, LONG first, LONG last) {
    return v >= first && v <= last;
}

// What a stored group may hold: the counts and the cursor index fixed tables.
bool ValidList(const QBatchGroup& g) {
    return Inside(g.nCmds, 0, kBatchCommands) && Inside(g.current, 0, kBatchCommands - 1) &&
           Inside(g.nUnits, 0, kBatchUnits);
}

// The unit a stored handle names, or null for another kind or an index past the pool.
QUnit* UnitOfHandle(const ObjHandle& h) {
    return h.kind == KIND_UNIT ? static_cast<QUnit*>(g_procMan.HandleToObject(h)) : nullptr;
}

}  // namespace

int QBatchMan::SaveRaw(host::FILE* f) {
    RawWriter w(f);
    float t = timer;
    LONG group = nextGroup, player = nextPlayer;
    if (!w.F32(t) || !w.I32(group) || !w.I32(player)) return 0;
    for (auto& list : groups)
        for (QBatchGroup& g : list) {
            QBatchGroup copy = g;
            if (!ListIO(w, copy)) return 0;
            for (const QUnit* u : g.units) {
                ObjHandle h = QProcMan::ObjectToHandle(u);
                if (!w.Handle(h)) return 0;
            }
        }
    return 1;
}

int QBatchMan::LoadRaw(host::FILE* f) {
    Trace("QBatchMan::LoadRaw()");
    RawReader r(f);
    float t;
    LONG group, player;
    if (!r.F32(t) || !r.I32(group) || !r.I32(player)) return 0;
    if (!Inside(group, 0, kBatchGroups - 1) || !Inside(player, 0, kBatchPlayers - 1)) {
        Trace("QBatchMan::LoadRaw: the rotation stands at group %d of player %d", group, player);
        return 0;
    }
    auto read = std::make_unique<QBatchGroup[]>(kGroupCount);
    for (int i = 0; i < kGroupCount; ++i) {
        QBatchGroup& g = read[static_cast<size_t>(i)];
        if (!ListIO(r, g)) return 0;
        if (!ValidList(g)) {
            Trace("QBatchMan::LoadRaw: group %d holds %d commands from %d and %d units", i, g.nCmds, g.current,
                  g.nUnits);
            return 0;
        }
        for (QUnit*& u : g.units) {
            ObjHandle h;
            if (!r.Handle(h)) return 0;
            u = UnitOfHandle(h);
        }
    }
    timer = t;
    nextGroup = group;
    nextPlayer = player;
    for (int i = 0; i < kGroupCount; ++i)
        groups[i / kBatchGroups][i % kBatchGroups] = read[static_cast<size_t>(i)];
    return 1;
}
