// QAIController: the base of the computer's controllers, one per player (QPlayerAI), one in
// every building and one in every unit (QUnitAI). It counts the seconds since its last tick
// toward its period, and saves those two numbers in its raw record (8 bytes: f32 elapsed, f32
// period) inside the record of what it serves.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QObject;

class QAIController : public QResource {
public:
    // Nothing: no controller holds anything to give back.
    void Release() override {}
    // Stores the word in `flag`; 1.
    virtual int SetFlag(DWORD value);

    // elapsed, then period: 1 when both were written (or read), else 0; the second is not tried
    // after the first failed.
    int SaveRaw(host::FILE* f);
    int LoadRaw(host::FILE* f);

    float elapsed = 0;  // seconds since the last tick
    float period = 0;   // seconds between two ticks
    DWORD flag = 0;     // written by SetFlag, read by nothing
    // What the controller serves: the unit or the building (null for a player's controller,
    // which keeps its player's number itself).
    QObject* owner = nullptr;
};

class QGameObj;

// The counter of live objects of the definition id owned by the player, and that of the ones
// the player lost; 0 for an id outside the counter table or a player above 4.
DWORD AI_LiveCount(DWORD id, DWORD player);
DWORD AI_LostCount(DWORD id, DWORD player);
// The economy score (0 to 1000) of the object's owner from its food, bio and metal (metal counted
// twice), written to `out`; 1 (the controller is not used). An owner above 4 scores 0.
DWORD AI_EconomyScore(QAIController* controller, const QGameObj* object, float* out);
// 1 when the unit or building must not be given a new task (any other kind is always busy).
DWORD AI_ObjectBusy(const QGameObj* object);
