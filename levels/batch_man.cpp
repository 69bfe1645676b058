#include "levels/batch_man.h"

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
