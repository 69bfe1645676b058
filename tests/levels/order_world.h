// The order queue's and the group commands' tests' world: an initialised game on the fixture's
// flat level ground (tests/shell/arms_world.h) with player 0 the local player, its units placed
// on the ground and in play, and the queue read back as the messages it holds.
//
//     OrderWorld w;
//     QUnit* u = w.Own({100, 0, 100});
//     w.Run(MoveOrder(u->poolIndex, {110, 0, 100}, 0));   // queued and carried out
//     EXPECT_EQ(w.Queued(), ...);                          // what the groups sent since
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "levels/batch_man.h"
#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "platform/sysinfo.h"
#include "shell/selection.h"
#include "tests/fixtures/record_io.h"
#include "tests/shell/arms_world.h"

using OrderBytes = std::vector<BYTE>;

inline OrderBytes BytesOf(const QOrderMsg& m) {
    return OrderBytes(m.bytes, m.bytes + m.Size());
}

struct OrderWorld : ArmsWorld {
    explicit OrderWorld(const DisplayOptions& options = Small()) : ArmsWorld(options) {
        g_sysInfo.localPlayer = 0;
        g_sysInfo.commandQueueOn = 1;
        g_frameTime = 0.025f;
    }
    ~OrderWorld() {
        g_sysInfo.commandQueueOn = queueWas;
        g_frameTime = 0;
    }
    OrderWorld(const OrderWorld&) = delete;
    OrderWorld& operator=(const OrderWorld&) = delete;

    DWORD queueWas = g_sysInfo.commandQueueOn;

    // A unit or building of the type for the player at the point, standing on the ground and in
    // play, a target for others (as its first update leaves it).
    static QUnit* Place(LONG type, BYTE player, const D3DVECTOR& at) {
        return InPlay(Unit(type, player, at));
    }
    static QUnit* Own(const D3DVECTOR& at) { return Place(fixture::kUnitBox, 0, at); }
    static QBuilding* Placed(LONG type, BYTE player, const D3DVECTOR& at) {
        return InPlay(Building(type, player, at));
    }
    // A teleporter of the player at the point.
    static QBuilding* Teleporter(BYTE player, const D3DVECTOR& at) {
        QBuilding* b = Placed(fixture::kBuildingAnt, player, at);
        if (b) b->bFlags |= BF_TELEPORTER;
        return b;
    }
    template <typename T>
    static T* InPlay(T* o) {
        if (!o) return nullptr;
        o->DropToTerrain(1);
        o->instFlags &= ~OBJ_NOT_TARGET;
        o->oFlags |= OF_TARGETABLE;
        return o;
    }

    // The message queued and carried out at once.
    static void Run(const QOrderMsg& m) {
        ASSERT_EQ(netMan.QueueCommand(&m, 0), 1);
        netMan.Update();
    }
    // The messages waiting in the queue, in order.
    static std::vector<OrderBytes> Queued() {
        std::vector<OrderBytes> out;
        for (DWORD at = 0; at + kOrderHeaderSize <= netMan.fill;) {
            const DWORD size = static_cast<DWORD>(netMan.queue[at] | netMan.queue[at + 1] << 8);
            out.emplace_back(netMan.queue + at, netMan.queue + at + size);
            at += size;
        }
        return out;
    }
    // Empties the queue without carrying anything out.
    static void Drop() { netMan.fill = 0; }

    // The groups' block as batchMan writes it.
    static std::string Block() {
        return RecordBytes([](host::FILE* f) { return batchMan.SaveRaw(f); });
    }

    // The units as the player's group.
    static void Assign(int player, int group, std::initializer_list<QUnit*> units) {
        std::vector<QGameObj*> list(units.begin(), units.end());
        ASSERT_EQ(batchMan.AssignUnits(player, group, list.data(), static_cast<int>(list.size())), 1);
    }
    // A record as the command centre hands it over: the units in order and the commands.
    static QBatchGroup Record(std::initializer_list<QUnit*> units, std::initializer_list<QBatchCmd> cmds) {
        QBatchGroup g;
        for (QUnit* u : units) g.units[g.nUnits++] = u;
        for (const QBatchCmd& c : cmds) g.cmds[g.nCmds++] = c;
        return g;
    }
    static QBatchCmd Command(BYTE kind, const D3DVECTOR& pos = {}, BYTE group = 0, BYTE waypoint = 0) {
        QBatchCmd c;
        c.kind = kind;
        c.pos = pos;
        c.group = group;
        c.waypoint = waypoint;
        return c;
    }
};
