// The computer worker's planning: where a building of a city goes and what a player can pay.
//
// The worker (unit type 505 of a player other than the local one) plans, in this order, a metal
// mine (667), a lumber mill (669) and a bio plant (1349) at their resources; once each of them
// stands or its resource is gone, the city's own buildings: 668 beside the centre, a farm (671)
// and a majik well (510) at their resources, then 504, 499, 1000, a second 668 and more 510
// around the centre. A city holding them all is complete.
#pragma once

#include "host/api.h"

class QCity;
class QUnit;
class QUnitAI;

// The building type ids the worker plans.
constexpr DWORD kAIMetalMine = 667;
constexpr DWORD kAICityHall = 668;
constexpr DWORD kAILumberMill = 669;
constexpr DWORD kAIBioPlant = 1349;
constexpr DWORD kAIFarm = 671;
constexpr DWORD kAIMajikWell = 510;
constexpr DWORD kAIBuildingA = 504;
constexpr DWORD kAIBuildingB = 499;
constexpr DWORD kAIBuildingC = 1000;
// The resource indices.
constexpr int kResFood = 0;
constexpr int kResBio = 1;
constexpr int kResMetal = 2;
constexpr int kResMajik = 3;
constexpr int kResLumber = 4;

// Whether the player can pay the definition's cost; 0 when the definition does not load.
int AI_CanAffordId(DWORD id, DWORD kind, int player);
// The definition's cost in one resource; 0 when it does not load or for an index outside 0..4.
LONG AI_DefinitionCost(DWORD id, DWORD kind, int resource);

// A point near the resource from the point: the first cell holding some, from the cell under the
// point along the spiral of step 32, at its centre with a random offset of up to 16 on x and z.
// 1, or 0 (at once while the resource's flag is clear; a search that finds none clears it).
int AI_ResourcePoint(int resource, const D3DVECTOR& point, D3DVECTOR* out);
// The first point of the spiral scaled by the step around the centre (y kept) inside 20..491 on
// x and z, on a cell of the land class without the edge bits that the unit may pass, whose area
// of size trunc(step) no other object blocks: 1, or 0.
int AI_FindBuildSpot(const D3DVECTOR& centre, QUnit* unit, float step, D3DVECTOR* out);

// Plans a building of the type for the controller's worker in the city: at the resource, or at a
// random direction from the centre within the radius. 1 when the building was started (the plan
// recorded, the new-city clock cleared), else 0 with nothing changed.
int AI_PlanAtResource(QCity* city, int resource, DWORD typeId, QUnitAI* ai, int maximum);
int AI_PlanNearCity(QCity* city, DWORD typeId, QUnitAI* ai, float radius, int maximum);
// Marks the city complete when its members hold every building the worker plans (those of the
// resources that are gone excepted): 1 when it is complete.
int AI_CheckCityComplete(QCity* city);
