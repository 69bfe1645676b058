#include "levels/batch_map_man.h"

QBatchMapMan batchMapMan;

int QBatchMapMan::Init() {
    Trace("QBatchMapMan::Init()");
    return initResult;
}

void QBatchMapMan::Release() {
    Trace("QBatchMapMan::Release()");
}

void QBatchMapMan::DrawUnitList() {
    Trace("QBatchMapMan::DrawUnitList()");
}

void QBatchMapMan::Draw() {
    Trace("QBatchMapMan::Draw()");
}

void QBatchMapMan::DrawOverlay(HDC dc) {
    Trace("QBatchMapMan::DrawOverlay(%p)", static_cast<void*>(dc));
}
