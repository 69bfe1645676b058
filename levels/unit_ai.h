// QUnitAI: the computer controller inside every unit. The unit's update ticks it for every unit
// that is not carried, whoever owns it; it acts once per period, which its unit's type sets.
//
// This form counts its period; what it does on a tick joins it later in these files.
#pragma once

#include "levels/ai_controller.h"

class QUnit;

class QUnitAI : public QAIController {
public:
    // Binds the controller to the unit: its period from the unit type (2.0 for a submerged type,
    // whatever its id), and a random share of it already elapsed (one draw of the generator).
    void Attach(QUnit* unit);
    // The tick: elapsed grows by the frame time; at the period it starts again from 0 (nothing
    // more while the editor places objects).
    void Update();

    // The unit it serves, or null.
    QUnit* Unit() const;
};

// The period of a unit type's controller, by the type's id and its uFlagsTemplate.
float UnitAIPeriod(LONG typeId, DWORD uFlagsTemplate);

// The unit controllers' shared state. One flag per resource (food, bio, metal, majik, lumber): 1
// while a search for it may still find some; the level loader sets all five.
extern DWORD g_aiResourceAvailable[5];
// Seconds toward the next city plan, and the flag raised when it is due.
extern float g_aiNewCityClock;
extern DWORD g_aiNewCityDue;
