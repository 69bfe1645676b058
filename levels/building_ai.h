// QBuildingAI: the computer controller inside every building. The building's update ticks it
// while the building's owner is a computer player present in the level; it runs four timers of
// their own periods (1, 60, 5 and 10 s), each of which acts when it comes round.
//
// Timer 0 decides what to clone: a 668 building keeps its owner's 505 workers supplied, and
// otherwise an idle building clones with a chance that grows with its owner's economy, picking
// from its clone list by a weight table whose band follows the other players' unit power.
// Timer 1 searches for a target, timer 2 too when there is none and notes low ore in a mining
// building's range, and timer 3 keeps a 1362 building's 1183 units supplied.
//
// Raw record, inside the building's: the controller's 8 bytes (elapsed, period), then the 32
// reserved bytes (40 in all). The timers are not saved.
#pragma once

#include "levels/ai_controller.h"

class QBuilding;
class QBuildingType;
class QMenu;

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
    // The step of one timer.
    void Act(DWORD index);
    // Creates, arms, ranks and starts one clone of the unit type for the building's owner;
    // nothing when the type does not load, the reserve cannot be afforded or the pool is full.
    void OrderClone(DWORD unitTypeId, DWORD unused);
    // The candidate whose range of widths holds r (0..9999) in the band: the index, or -1 when
    // the weights add up to 0 or r lies beyond the truncated widths.
    static int PickClone(const DWORD* candidates, int count, int band, int r);
    // The controller's record, then the reserved bytes: 1 when both were written (or read).
    int SaveRaw(host::FILE* f);
    int LoadRaw(host::FILE* f);

    // The building it serves, or null.
    QBuilding* Building() const;

    BYTE reserved[kBuildingAIReserved] = {};
    float timers[kBuildingAITimers] = {};

private:
    void ChooseClone(QBuilding& b, QBuildingType& t);
    void WatchStep(QBuilding& b, const QBuildingType& t);
};

// The most candidates timer 0 collects from a clone list.
constexpr int kMaxCloneCandidates = 18;

// The weight band of the clone table: 0 while gridMan's other-players unit power is at most
// 80000, 1 while at most 160000, else 2.
int AI_StrengthBand();
// The weight of the unit type in the band, or -1 when the clone table does not hold it.
int AI_CloneWeight(DWORD unitTypeId, int band);
// 1 when the player's bio and metal cover the costs of the four reserve types 667, 669, 1349 and
// 668 plus the given definition's (null for none); a reserve type that does not load costs 0.
DWORD AI_CanAffordBase(DWORD player, const QMenu* def);
// Copies the seven values into the rating words of every live unit (kind 12) or building (kind
// 13) whose type name equals the name, whatever the case.
void AI_SetRatingsByName(const char* name, DWORD kind, const DWORD values[7]);
