#include "levels/unit_ai.h"

#include "shell/edit_place.h"
#include "shell/frame.h"
#include "units/unit.h"

DWORD g_aiResourceAvailable[5];
float g_aiNewCityClock;
DWORD g_aiNewCityDue;

namespace {

struct PeriodOfType {
    LONG id;
    float period;
};

constexpr PeriodOfType kPeriods[] = {{463, 0.5f},   {505, 0.5f},   {689, 0.5f}, {690, 0.5f},
                                     {605, 0.65f},  {693, 0.75f},  {1078, 1.25f}, {1082, 2.0f},
                                     {1183, 2.0f},  {1243, 0.55f}};
constexpr float kDefaultPeriod = 1.0f;
constexpr float kSubmergedPeriod = 2.0f;

}  // namespace

float UnitAIPeriod(LONG typeId, DWORD uFlagsTemplate) {
    if (uFlagsTemplate & UF_SUBMERGED) return kSubmergedPeriod;
    for (const PeriodOfType& p : kPeriods)
        if (p.id == typeId) return p.period;
    return kDefaultPeriod;
}

QUnit* QUnitAI::Unit() const {
    return static_cast<QUnit*>(owner);
}

void QUnitAI::Attach(QUnit* unit) {
    owner = unit;
    const QUnitType* t = unit ? unit->UnitType() : nullptr;
    period = t ? UnitAIPeriod(t->id, t->uFlagsTemplate) : kDefaultPeriod;
    elapsed = static_cast<float>(host::rand()) / 32767.0f * period;
}

void QUnitAI::Update() {
    elapsed += g_frameTime;
    if (elapsed < period) return;
    elapsed = 0;
    if (g_bEditPlace) return;
    // What the controller does on its tick joins here.
}
