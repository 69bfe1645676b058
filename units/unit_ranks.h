// The ten ranks a new unit can be cloned with. Each rank has a cost operation, which gives the
// unit type's five costs times the rank's cost factor (truncated toward zero), and a set
// operation, which adds the rank's bit to u2Flags, gives the build time times its time factor
// and the cost, and changes the unit's own values as the rank does. Values are computed in f32
// with a float factor and truncated; two ranks on one unit add both bits and compound.
#pragma once

#include "host/api.h"

class QUnit;

void UnitMod_ReconCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetRecon(QUnit* unit, float* time, LONG cost[5]);
void UnitMod_MageCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetMage(QUnit* unit, float* time, LONG cost[5]);
void UnitMod_EliteCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetElite(QUnit* unit, float* time, LONG cost[5]);
void UnitMod_EngineerCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetEngineer(QUnit* unit, float* time, LONG cost[5]);
void UnitMod_WarriorCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetWarrior(QUnit* unit, float* time, LONG cost[5]);
void UnitMod_UndevelopedCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetUndeveloped(QUnit* unit, float* time, LONG cost[5]);
void UnitMod_GladiatorCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetGladiator(QUnit* unit, float* time, LONG cost[5]);
void UnitMod_BerserkerCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetBerserker(QUnit* unit, float* time, LONG cost[5]);
void UnitMod_ConjurerCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetConjurer(QUnit* unit, float* time, LONG cost[5]);
void UnitMod_RabidCost(QUnit* unit, LONG cost[5]);
void UnitMod_SetRabid(QUnit* unit, float* time, LONG cost[5]);
