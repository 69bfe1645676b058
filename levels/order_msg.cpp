#include "levels/order_msg.h"

#include <bit>

QOrderMsg::QOrderMsg(WORD size, BYTE kind) {
    PutU16(0, size);
    bytes[2] = kind;
}

void QOrderMsg::PutU16(int at, WORD v) {
    bytes[at] = static_cast<BYTE>(v & 0xFF);
    bytes[at + 1] = static_cast<BYTE>(v >> 8);
}

void QOrderMsg::PutF32(int at, float v) {
    const DWORD w = std::bit_cast<DWORD>(v);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<BYTE>(w >> (8 * i));
}

void QOrderMsg::PutPoint(int at, const D3DVECTOR& p) {
    PutF32(at, p.x);
    PutF32(at + 4, p.y);
    PutF32(at + 8, p.z);
}

QOrderMsg MoveOrder(WORD unit, const D3DVECTOR& destination, BYTE keepGroup) {
    QOrderMsg m(20, ORDER_MOVE);
    m.PutPoint(4, destination);
    m.PutU16(16, unit);
    m.PutU8(18, keepGroup);
    return m;
}

QOrderMsg AttackOrder(WORD attacker, BYTE attackerKind, WORD target, BYTE targetKind, BYTE forced) {
    QOrderMsg m(14, ORDER_ATTACK);
    m.PutU16(4, attacker);
    m.PutU8(6, attackerKind);
    m.PutU16(8, target);
    m.PutU8(10, targetKind);
    m.PutU8(11, forced);
    return m;
}

QOrderMsg BuildOrder(WORD builder, WORD building, const D3DVECTOR& point) {
    QOrderMsg m(20, ORDER_BUILD);
    m.PutU16(4, builder);
    m.PutU16(6, building);
    m.PutPoint(8, point);
    return m;
}

QOrderMsg TargetOrder(BYTE kind, WORD unit, BYTE unitKind, WORD target, BYTE targetKind) {
    QOrderMsg m(12, kind);
    m.PutU16(4, unit);
    m.PutU8(6, unitKind);
    m.PutU16(8, target);
    m.PutU8(10, targetKind);
    return m;
}
