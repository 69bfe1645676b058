#include "levels/order_msg.h"

#include <algorithm>
#include <cstring>

#include "objects/le_fields.h"
#include "objects/resource.h"

namespace {

constexpr BYTE kUnitKind = KIND_UNIT;
constexpr BYTE kBuildingKind = KIND_BUILDING;

// The layouts that begin with a building and its kind byte: unload and unlink (8 bytes), the link
// (10, the other building at 8), sacrifice and teleport (12, the unit at 8 with its kind byte).
QOrderMsg BuildingOrder(BYTE kind, WORD size, WORD building) {
    QOrderMsg m(size, kind);
    m.PutU16(4, building);
    m.PutU8(6, kBuildingKind);
    return m;
}

QOrderMsg BuildingUnitOrder(BYTE kind, WORD building, WORD unit) {
    QOrderMsg m = BuildingOrder(kind, 12, building);
    m.PutU16(8, unit);
    m.PutU8(10, kUnitKind);
    return m;
}

// The layout of the cancels and of hold: one object by its index.
QOrderMsg IndexOrder(BYTE kind, WORD index) {
    QOrderMsg m(6, kind);
    m.PutU16(4, index);
    return m;
}

}  // namespace

QOrderMsg::QOrderMsg(WORD size, BYTE kind) {
    PutU16(0, size);
    bytes[2] = kind;
}

QOrderMsg QOrderMsg::Of(const BYTE* message, DWORD size) {
    QOrderMsg m(0, 0);
    std::memcpy(m.bytes, message, std::min<DWORD>(size, kOrderMsgMax));
    return m;
}

void QOrderMsg::PutU16(int at, WORD v) {
    ::PutU16(bytes + at, v);
}

void QOrderMsg::PutI32(int at, LONG v) {
    PutU32(bytes + at, static_cast<DWORD>(v));
}

void QOrderMsg::PutF32(int at, float v) {
    ::PutF32(bytes + at, v);
}

void QOrderMsg::PutPoint(int at, const D3DVECTOR& p) {
    PutVec(bytes + at, p);
}

WORD QOrderMsg::U16(int at) const {
    return GetU16(bytes + at);
}

LONG QOrderMsg::I32(int at) const {
    return static_cast<LONG>(GetU32(bytes + at));
}

float QOrderMsg::F32(int at) const {
    return GetF32(bytes + at);
}

D3DVECTOR QOrderMsg::Point(int at) const {
    return GetVec(bytes + at);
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

QOrderMsg AttackMoveOrder(WORD unit, const D3DVECTOR& destination, BYTE keepGroup) {
    QOrderMsg m(24, ORDER_ATTACK_MOVE);
    m.PutU16(4, unit);
    m.PutPoint(8, destination);
    m.PutU8(20, keepGroup);
    return m;
}

QOrderMsg CloneOrder(WORD building, WORD unit, float time, const LONG cost[5], DWORD sixPack) {
    QOrderMsg m(36, ORDER_CLONE);
    m.PutU16(4, building);
    m.PutU16(6, unit);
    m.PutF32(8, time);
    for (int i = 0; i < 5; ++i)
        m.PutI32(12 + 4 * i, cost[i]);
    m.PutI32(32, static_cast<LONG>(sixPack));
    return m;
}

QOrderMsg CancelCloneOrder(WORD building) {
    return IndexOrder(ORDER_CANCEL_CLONE, building);
}

QOrderMsg CancelBuildOrder(WORD unit) {
    return IndexOrder(ORDER_CANCEL_BUILD, unit);
}

QOrderMsg CastOrder(WORD caster, WORD casterKind, WORD spell, WORD target, WORD targetKind, const D3DVECTOR& point) {
    QOrderMsg m(28, ORDER_CAST);
    m.PutU16(4, caster);
    m.PutU16(6, casterKind);
    m.PutU16(8, spell);
    m.PutU16(10, target);
    m.PutU16(12, targetKind);
    m.PutPoint(16, point);
    return m;
}

QOrderMsg HoldOrder(WORD unit) {
    return IndexOrder(ORDER_HOLD, unit);
}

QOrderMsg StopOrder(WORD object, BYTE kind) {
    QOrderMsg m(20, ORDER_STOP);
    m.PutU16(16, object);
    m.PutU8(18, kind);
    return m;
}

QOrderMsg SacrificeOrder(WORD building, WORD unit) {
    return BuildingUnitOrder(ORDER_SACRIFICE, building, unit);
}

QOrderMsg TeleportOrder(WORD building, WORD unit) {
    return BuildingUnitOrder(ORDER_TELEPORT, building, unit);
}

QOrderMsg UnloadOrder(WORD building) {
    return BuildingOrder(ORDER_UNLOAD, 8, building);
}

QOrderMsg LinkOrder(WORD building, WORD other) {
    QOrderMsg m = BuildingOrder(ORDER_LINK_FF, 10, building);
    m.PutU16(8, other);
    return m;
}

QOrderMsg UnlinkOrder(WORD building) {
    return BuildingOrder(ORDER_UNLINK_FF, 8, building);
}
