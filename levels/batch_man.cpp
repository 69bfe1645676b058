#include "levels/batch_man.h"

#include "objects/raw_stream.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "units/unit.h"

QBatchMan batchMan;

void QBatchMan::RemoveUnit(QUnit* unit) {
    Trace("RemoveUnit(%u)", unit->poolIndex);
    if (unit->iPlayer == g_sysInfo.localPlayer) unit->groupID = 0;
}

void QBatchMan::ContinueAfterPortal(QUnit* unit, int flag) {
    Trace("ContinueAfterPortal(%u, %d)", unit->poolIndex, flag);
}

int QBatchMan::Init() {
    Trace("QBatchMan::Init()");
    return initResult;
}

void QBatchMan::Release() {
    Trace("QBatchMan::Release()");
}

void QBatchMan::Update() {
    Trace("QBatchMan::Update()");
}

int QBatchMan::LoadRaw(host::FILE* f) {
    Trace("QBatchMan::LoadRaw()");
    RawReader r(f);
    return r.Skip(kBatchBlockSize) ? 1 : 0;
}

void QBatchMan::AssignUnits(int player, int group, QGameObj* const* objects, int count) {
    Trace("QBatchMan::AssignUnits(%d, %d, %d)", player, group, count);
    auto& pool = g_procMan.units;
    for (int i = 0; pool.objects && i < pool.count; ++i) {
        QUnit& u = pool.objects[pool.active[i]];
        if (u.iPlayer == player && u.groupID == static_cast<DWORD>(group)) u.groupID = 0;
    }
    for (int i = 0; i < count; ++i)
        if (auto* u = dynamic_cast<QUnit*>(objects[i])) u->groupID = static_cast<DWORD>(group);
}
