// QUnitAI: the computer controller inside every unit. The unit's update ticks it for every unit
// that is not carried, whoever owns it; it acts once per period, which its unit's type sets.
// On its tick most units search for a target; wanderers wander; the worker type 505 of a player
// other than the local one repairs, founds cities and plans their buildings
// (levels/unit_ai_worker.cpp); the caster types 689 and 690 of such a player cast spells
// (levels/unit_ai_spells.cpp). The controller calls the unit's orders directly, but for the
// casts, which go through the order queue.
#pragma once

#include "host/api.h"
#include "levels/ai_controller.h"

class QBuilding;
class QCity;
class QGameObj;
class QSideRules;
class QUnit;

// The unit type ids the controller acts on.
constexpr LONG kAIWorkerType = 505;
constexpr LONG kAICasterType = 689;
constexpr LONG kAICasterType2 = 690;
constexpr LONG kAIWandererFar = 1082;
constexpr LONG kAIWandererNear = 1183;

// A random destination: the mode (0 around the object, 1 around the point, 2 around the base of
// the player, 3 around the base of the first other human or computer player, 4 the first free
// spiral point around the object), the radius of the offsets, the point and the player.
struct AIDestSpec {
    DWORD mode = 0;
    float radius = 0;
    D3DVECTOR point = {};
    DWORD player = 0;
};

class QUnitAI : public QAIController {
public:
    // Binds the controller to the unit: its period from the unit type (2.0 for a submerged type,
    // whatever its id), and a random share of it already elapsed (one draw of the generator).
    void Attach(QUnit* unit);
    // The tick: elapsed grows by the frame time; at the period it starts again from 0 and the
    // controller acts by its unit's type (nothing while the editor places objects).
    void Update();
    // The worker's step: stop a walk into a building that no longer needs it, repair the nearest
    // listed building, found a city, plan the next building of the nearest open city, or mark
    // that city complete.
    void WorkerStep();
    // The caster's step: a friendly spell on its own player's objects, a hostile one on the human
    // side's units, or an area spell on the human side's groups, under the side rules.
    void CasterStep(const QSideRules* rules);
    // A new building of the type for the unit's owner, its docks armed at random, inactive, and
    // taken by the unit as its site at the point: 1, or 0 (no building is left behind).
    int OrderBuild(DWORD typeId, const D3DVECTOR& site);
    // The centre of the first cell, from the unit's cell along the spiral of step 32, holding at
    // least the minimum of the resource: 1, or 0 (the resource's flag cleared). Nothing calls it.
    int AI_FindResourceCell(int resource, LONG minimum, D3DVECTOR* out);

    // The unit it serves, or null.
    QUnit* Unit() const;
};

// The period of a unit type's controller, by the type's id and its uFlagsTemplate.
float UnitAIPeriod(LONG typeId, DWORD uFlagsTemplate);

// Fills `out` with a random destination by the spec around the object; x and z clamped to
// 25..486 (but for the own position of a unit whose random point it cannot pass).
void AI_PickDestination(D3DVECTOR* out, const AIDestSpec& spec, QGameObj* object);
// The unit walks (MoveTo) to a random point within the radius around it.
void AI_Wander(QUnit* unit, float radius);

// The unit controllers' shared state. One flag per resource (food, bio, metal, majik, lumber): 1
// while a search for it may still find some; the level loader sets all five.
extern DWORD g_aiResourceAvailable[5];
// The two-minute tick of the workers: the frame adds its time to the clock and raises the flag
// when it passes 120 s; the level loader zeroes both, and a worker's plan or new city clears them.
extern float g_aiNewCityClock;
extern DWORD g_aiNewCityDue;
