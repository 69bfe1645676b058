// QOrderMsg: one order of the order queue, a byte-packed little-endian message whose first u16
// is its whole size and whose third byte is its kind. Senders build it field by field on their
// stack; bytes a kind does not use stay 0, so equal orders give equal bytes.
#pragma once

#include "host/api.h"

// The kinds, by the number in the message's third byte. 8, 9 and 13 name no order.
constexpr BYTE ORDER_MOVE = 1;
constexpr BYTE ORDER_ATTACK = 2;
constexpr BYTE ORDER_CLONE = 3;
constexpr BYTE ORDER_CANCEL_CLONE = 4;
constexpr BYTE ORDER_BUILD = 5;
constexpr BYTE ORDER_CANCEL_BUILD = 6;
constexpr BYTE ORDER_CAST = 7;
constexpr BYTE ORDER_ATTACK_MOVE = 10;
constexpr BYTE ORDER_HOLD = 11;
constexpr BYTE ORDER_STOP = 12;
constexpr BYTE ORDER_SACRIFICE = 14;
constexpr BYTE ORDER_TELEPORT = 15;
constexpr BYTE ORDER_ENTER = 16;
constexpr BYTE ORDER_UNLOAD = 17;
constexpr BYTE ORDER_CAPTURE = 18;
constexpr BYTE ORDER_COLLECT = 19;
constexpr BYTE ORDER_RESCUE = 20;
constexpr BYTE ORDER_LINK_FF = 21;
constexpr BYTE ORDER_UNLINK_FF = 22;

constexpr int kOrderMsgMax = 36;  // the largest kind
constexpr WORD kOrderHeaderSize = 4;

struct QOrderMsg {
    BYTE bytes[kOrderMsgMax] = {};

    // The header: size and kind.
    QOrderMsg(WORD size, BYTE kind);
    // A copy of a queued message: its first `size` bytes (at most kOrderMsgMax), the rest 0.
    static QOrderMsg Of(const BYTE* message, DWORD size);
    WORD Size() const { return static_cast<WORD>(bytes[0] | bytes[1] << 8); }
    BYTE Kind() const { return bytes[2]; }
    void PutU8(int at, BYTE v) { bytes[at] = v; }
    void PutU16(int at, WORD v);
    void PutI32(int at, LONG v);
    void PutF32(int at, float v);
    void PutPoint(int at, const D3DVECTOR& p);
    // The fields at an offset, little-endian.
    BYTE U8(int at) const { return bytes[at]; }
    WORD U16(int at) const;
    LONG I32(int at) const;
    float F32(int at) const;
    D3DVECTOR Point(int at) const;
};

// The orders by their fields (objects by pool index and kind code).
QOrderMsg MoveOrder(WORD unit, const D3DVECTOR& destination, BYTE keepGroup);
// keepGroup (offset 12) is 0.
QOrderMsg AttackOrder(WORD attacker, BYTE attackerKind, WORD target, BYTE targetKind, BYTE forced);
QOrderMsg BuildOrder(WORD builder, WORD building, const D3DVECTOR& point);
// ORDER_ENTER, ORDER_CAPTURE, ORDER_COLLECT and ORDER_RESCUE share one layout.
QOrderMsg TargetOrder(BYTE kind, WORD unit, BYTE unitKind, WORD target, BYTE targetKind);
QOrderMsg AttackMoveOrder(WORD unit, const D3DVECTOR& destination, BYTE keepGroup);
// The unit is the new one the building is to finish; the cost is the five resources' amounts.
QOrderMsg CloneOrder(WORD building, WORD unit, float time, const LONG cost[5], DWORD sixPack);
QOrderMsg CancelCloneOrder(WORD building);
QOrderMsg CancelBuildOrder(WORD unit);
// The kinds are words here; a target of 0xFFFF is none.
QOrderMsg CastOrder(WORD caster, WORD casterKind, WORD spell, WORD target, WORD targetKind, const D3DVECTOR& point);
QOrderMsg HoldOrder(WORD unit);
QOrderMsg StopOrder(WORD object, BYTE kind);
// The building (kind 13) and the unit (kind 12).
QOrderMsg SacrificeOrder(WORD building, WORD unit);
QOrderMsg TeleportOrder(WORD building, WORD unit);
QOrderMsg UnloadOrder(WORD building);
QOrderMsg LinkOrder(WORD building, WORD other);
QOrderMsg UnlinkOrder(WORD building);
