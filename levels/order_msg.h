// QOrderMsg: one order of the order queue, a byte-packed little-endian message whose first u16
// is its whole size and whose third byte is its kind. Senders build it field by field on their
// stack; bytes a kind does not use stay 0, so equal orders give equal bytes.
#pragma once

#include "host/api.h"

constexpr BYTE ORDER_MOVE = 1;
constexpr BYTE ORDER_ATTACK = 2;
constexpr BYTE ORDER_BUILD = 5;
constexpr BYTE ORDER_ENTER = 16;
constexpr BYTE ORDER_COLLECT = 19;
constexpr BYTE ORDER_RESCUE = 20;

constexpr int kOrderMsgMax = 36;  // the largest kind

struct QOrderMsg {
    BYTE bytes[kOrderMsgMax] = {};

    // The header: size and kind.
    QOrderMsg(WORD size, BYTE kind);
    WORD Size() const { return static_cast<WORD>(bytes[0] | bytes[1] << 8); }
    BYTE Kind() const { return bytes[2]; }
    void PutU8(int at, BYTE v) { bytes[at] = v; }
    void PutU16(int at, WORD v);
    void PutF32(int at, float v);
    void PutPoint(int at, const D3DVECTOR& p);
};

// The orders of the player's mouse, by their fields (objects by pool index and kind code).
QOrderMsg MoveOrder(WORD unit, const D3DVECTOR& destination, BYTE keepGroup);
QOrderMsg AttackOrder(WORD attacker, BYTE attackerKind, WORD target, BYTE targetKind, BYTE forced);
QOrderMsg BuildOrder(WORD builder, WORD building, const D3DVECTOR& point);
// ORDER_ENTER, ORDER_COLLECT and ORDER_RESCUE share one layout.
QOrderMsg TargetOrder(BYTE kind, WORD unit, BYTE unitKind, WORD target, BYTE targetKind);
