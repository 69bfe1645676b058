#include "levels/building_ai.h"

#include "objects/obj_handle.h"
#include "shell/frame.h"
#include "units/building.h"

QBuilding* QBuildingAI::Building() const {
    return static_cast<QBuilding*>(owner);
}

void QBuildingAI::Attach(QBuilding* building) {
    owner = building;
    for (int i = 0; i < kBuildingAITimers; ++i)
        timers[i] = static_cast<float>(host::rand()) / 32767.0f * kBuildingAIPeriods[i];
}

void QBuildingAI::Update() {
    for (int i = 0; i < kBuildingAITimers; ++i) {
        timers[i] += g_frameTime;
        if (timers[i] < kBuildingAIPeriods[i]) continue;
        timers[i] = 0;
        Act(static_cast<DWORD>(i));
    }
}

void QBuildingAI::Act(DWORD index) {
    const QBuilding* b = Building();
    Trace("QBuildingAI::Act(%u, %u)", b ? b->poolIndex : kNoPoolIndex, index);
}

void QBuildingAI::OrderClone(DWORD unitTypeId, DWORD) {
    const QBuilding* b = Building();
    Trace("QBuildingAI::OrderClone(%u, %u)", b ? b->poolIndex : kNoPoolIndex, unitTypeId);
}

int QBuildingAI::SaveRaw(host::FILE* f) {
    return QAIController::SaveRaw(f) && host::fwrite(reserved, sizeof reserved, 1, f) == 1 ? 1 : 0;
}

int QBuildingAI::LoadRaw(host::FILE* f) {
    return QAIController::LoadRaw(f) && host::fread(reserved, sizeof reserved, 1, f) == 1 ? 1 : 0;
}

int QBuildingAI::PickClone(const DWORD*, int, int, int) {
    return -1;
}

int AI_StrengthBand() {
    return 0;
}

int AI_CloneWeight(DWORD, int) {
    return -1;
}

DWORD AI_CanAffordBase(DWORD, const QMenu*) {
    return 0;
}

void AI_SetRatingsByName(const char*, DWORD, const DWORD*) {}
