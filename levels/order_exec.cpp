// The order queue's executor: each queued message is carried out by one method of the unit or
// building it names.
//
// Objects are named by pool index, most with a kind code that chooses the pool (12 units, 13
// buildings, 14 statics). An index resolves to its pool slot as the pools' handles do, in use or
// not (the methods check that their objects are active); an index beyond the pool, a pool not
// made, an unknown kind code or an object of a class the method does not take give no object.
#include "levels/batch_man.h"
#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/proc_man.h"
#include "units/building.h"
#include "units/spell.h"
#include "units/unit.h"

namespace {

constexpr WORD kNoObject = 0xFFFF;

QObject* Slot(WORD index, DWORD kind) {
    ObjHandle h;
    h.index = index;
    h.kind = kind;
    return g_procMan.HandleToObject(h);
}

// Fields that name an object without a kind code: the pool is fixed.
QUnit* UnitAt(WORD index) {
    return static_cast<QUnit*>(Slot(index, KIND_UNIT));
}
QBuilding* BuildingAt(WORD index) {
    return static_cast<QBuilding*>(Slot(index, KIND_BUILDING));
}
QSpell* SpellAt(WORD index) {
    return static_cast<QSpell*>(Slot(index, KIND_SPELL));
}

// Fields with a kind code, each taking only the classes its method works on.
QUnit* UnitOf(WORD index, DWORD kind) {
    return kind == KIND_UNIT ? UnitAt(index) : nullptr;
}
QBuilding* BuildingOf(WORD index, DWORD kind) {
    return kind == KIND_BUILDING ? BuildingAt(index) : nullptr;
}
// A unit or a building: what attacks, casts and stops.
QPlayerGameObj* ActorOf(WORD index, DWORD kind) {
    if (kind == KIND_UNIT) return UnitAt(index);
    if (kind == KIND_BUILDING) return BuildingAt(index);
    return nullptr;
}
// A unit, a building or a static: what is attacked, cast at or collected.
QGameObj* TargetOf(WORD index, DWORD kind) {
    return PoolObjectByIndex(static_cast<int>(kind), index);
}

// A unit ordered with keepGroup 0 leaves its group before it obeys.
void LeaveGroupUnlessKept(QUnit* unit, BYTE keepGroup) {
    if (keepGroup == 0 && unit->groupID != 0) batchMan.RemoveUnit(unit);
}

void Move(const QOrderMsg& m) {
    QUnit* u = UnitAt(m.U16(16));
    if (!u) return;
    LeaveGroupUnlessKept(u, m.U8(18));
    u->MoveTo(m.Point(4));
}

void Attack(const QOrderMsg& m) {
    QPlayerGameObj* attacker = ActorOf(m.U16(4), m.U8(6));
    if (!attacker) return;
    if (m.U8(6) == KIND_UNIT) LeaveGroupUnlessKept(static_cast<QUnit*>(attacker), m.U8(12));
    attacker->Attack(TargetOf(m.U16(8), m.U8(10)), m.U8(11), 0);
}

void Clone(const QOrderMsg& m) {
    QBuilding* b = BuildingAt(m.U16(4));
    if (!b) return;
    LONG cost[5];
    for (int i = 0; i < 5; ++i)
        cost[i] = m.I32(12 + 4 * i);
    if (m.I32(32) != 0) b->bFlags |= BF_SIX_PACK;
    b->BeginClone(UnitAt(m.U16(6)), m.F32(8), cost);
}

void CancelClone(const QOrderMsg& m) {
    if (QBuilding* b = BuildingAt(m.U16(4))) b->CancelClone();
}

// A site that Build refuses stays with its sender.
void Build(const QOrderMsg& m) {
    if (QUnit* u = UnitAt(m.U16(4))) u->Build(BuildingAt(m.U16(6)), m.Point(8));
}

void CancelBuild(const QOrderMsg& m) {
    if (QUnit* u = UnitAt(m.U16(4))) u->CancelBuild();
}

void Cast(const QOrderMsg& m) {
    QPlayerGameObj* caster = ActorOf(m.U16(4), m.U16(6));
    if (!caster) return;
    const WORD target = m.U16(10);
    caster->CastSpell(SpellAt(m.U16(8)), target == kNoObject ? nullptr : TargetOf(target, m.U16(12)), m.Point(16));
}

void AttackMove(const QOrderMsg& m) {
    QUnit* u = UnitAt(m.U16(4));
    if (!u) return;
    LeaveGroupUnlessKept(u, m.U8(20));
    u->AttackMoveTo(m.Point(8));
}

void Hold(const QOrderMsg& m) {
    if (QUnit* u = UnitAt(m.U16(4))) u->HoldPosition();
}

void StopObject(const QOrderMsg& m) {
    if (QPlayerGameObj* o = ActorOf(m.U16(16), m.U8(18))) o->Stop();
}

void Sacrifice(const QOrderMsg& m) {
    if (QBuilding* b = BuildingOf(m.U16(4), m.U8(6))) b->OrderSacrifice(UnitOf(m.U16(8), m.U8(10)));
}

void Teleport(const QOrderMsg& m) {
    if (QBuilding* b = BuildingOf(m.U16(4), m.U8(6))) b->TeleportHere(UnitOf(m.U16(8), m.U8(10)), 0);
}

// Entering, capturing, collecting and rescuing: the unit at 4 and its goal at 8, each with its
// kind byte.
void Enter(const QOrderMsg& m) {
    if (QUnit* u = UnitOf(m.U16(4), m.U8(6))) u->Enter(BuildingOf(m.U16(8), m.U8(10)));
}

void Capture(const QOrderMsg& m) {
    if (QUnit* u = UnitOf(m.U16(4), m.U8(6))) u->Capture(BuildingOf(m.U16(8), m.U8(10)));
}

// A unit or a static, and only when both are found.
void Collect(const QOrderMsg& m) {
    QUnit* u = UnitOf(m.U16(4), m.U8(6));
    const BYTE kind = m.U8(10);
    QGameObj* what = kind == KIND_BUILDING ? nullptr : TargetOf(m.U16(8), kind);
    if (u && what) u->Collect(what);
}

void Rescue(const QOrderMsg& m) {
    if (QUnit* u = UnitOf(m.U16(4), m.U8(6))) u->Rescue(UnitOf(m.U16(8), m.U8(10)));
}

void Unload(const QOrderMsg& m) {
    if (QBuilding* b = BuildingOf(m.U16(4), m.U8(6))) b->EjectUnits();
}

void Link(const QOrderMsg& m) {
    if (QBuilding* b = BuildingOf(m.U16(4), m.U8(6))) b->LinkForceField(BuildingAt(m.U16(8)));
}

void Unlink(const QOrderMsg& m) {
    if (QBuilding* b = BuildingOf(m.U16(4), m.U8(6))) b->UnlinkForceField();
}

// What each kind is carried out by, and the size its fields need; 0 for the kinds skipped.
struct OrderKind {
    WORD size;
    void (*run)(const QOrderMsg&);
};

constexpr BYTE kLastKind = ORDER_UNLINK_FF;

const OrderKind* OrderKindOf(BYTE kind) {
    static const OrderKind kKinds[kLastKind + 1] = {
        {0, nullptr},     {20, Move},    {14, Attack},     {36, Clone},   {6, CancelClone},
        {20, Build},      {6, CancelBuild}, {28, Cast},      {0, nullptr},  {0, nullptr},
        {24, AttackMove}, {6, Hold},     {20, StopObject}, {0, nullptr},  {12, Sacrifice},
        {12, Teleport},   {12, Enter},   {8, Unload},      {12, Capture}, {12, Collect},
        {12, Rescue},     {10, Link},    {8, Unlink},
    };
    return kind <= kLastKind && kKinds[kind].run ? &kKinds[kind] : nullptr;
}

}  // namespace

void QNetMan::ExecuteCommands() {
    cursor = 0;
    // The fill is read again after every message: what a message appends runs in this pass.
    while (cursor + kOrderHeaderSize <= fill) {
        const BYTE* at = queue + cursor;
        const DWORD size = static_cast<DWORD>(at[0] | at[1] << 8);
        if (size < kOrderHeaderSize || cursor + size > fill) {
            Trace("QNetMan::ExecuteCommands: a message of %u bytes at %u does not fit", size, cursor);
            break;
        }
        if (recorder) recorder(at, size);
        const QOrderMsg m = QOrderMsg::Of(at, size);
        if (const OrderKind* k = OrderKindOf(m.Kind())) {
            if (size >= k->size)
                k->run(m);
            else
                Trace("QNetMan::ExecuteCommands: kind %u of %u bytes is short", m.Kind(), size);
        }
        cursor += size;
    }
    fill = 0;
}
