#include "levels/batch_man.h"

#include "objects/raw_stream.h"
#include "platform/sysinfo.h"
#include "units/unit.h"

QBatchMan batchMan;

void QBatchMan::RemoveUnit(QUnit* unit) {
    Trace("RemoveUnit(%u)", unit->poolIndex);
    if (unit->iPlayer == g_sysInfo.localPlayer) unit->groupID = 0;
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
