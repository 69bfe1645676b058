// QBuildingAI: the computer controller inside every building. The building's update ticks it
// while the building's owner is a computer player present in the level; it runs four timers of
// their own periods (1, 60, 5 and 10 s), each of which acts when it comes round.
//
// This form counts the timers and traces what each would do; the acts join it later in these
// files.
//
// Raw record, inside the building's: the controller's 8 bytes (elapsed, period), then the 32
// reserved bytes (40 in all). The timers are not saved.
#pragma once

#include "levels/ai_controller.h"

class QBuilding;

constexpr int kBuildingAITimers = 4;
constexpr int kBuildingAIReserved = 32;
constexpr int kBuildingAIRecordSize = 8 + kBuildingAIReserved;
// The period of each timer, in seconds.
inline constexpr float kBuildingAIPeriods[kBuildingAITimers] = {1.0f, 60.0f, 5.0f, 10.0f};

class QBuildingAI : public QAIController {
public:
    // Nothing to give back.
    void Release() override {}
    // Binds the controller to the building, each timer a random share of its period already
    // elapsed (four draws of the generator, in timer order).
    void Attach(QBuilding* building);
    // Each timer in order grows by the frame time; one that has reached its period starts again
    // from 0 and acts.
    void Update();
    // The step of one timer; this form traces it.
    void Act(DWORD index);
    // Creates and starts a clone of the unit type; this form traces it.
    void OrderClone(DWORD unitTypeId, DWORD unused);
    // The controller's record, then the reserved bytes: 1 when both were written (or read).
    int SaveRaw(host::FILE* f);
    int LoadRaw(host::FILE* f);

    // The building it serves, or null.
    QBuilding* Building() const;

    BYTE reserved[kBuildingAIReserved] = {};
    float timers[kBuildingAITimers] = {};
};
