// Buildings: the building type (archive kind 13) and the building, made in the building pool of
// g_procMan.
#pragma once

#include "units/player_game_obj.h"
#include "units/player_obj.h"

// Building flags of a type (bFlags).
constexpr DWORD BF_NO_CAPTION = 0x10;  // the command panel's lists show no caption quad
constexpr DWORD BF_PICKABLE = 0x80;    // a target of the panel commands that filter for it

class QBuildingType : public QPlayerObj {
public:
    static constexpr DWORD kKind = KIND_BUILDING;

    DWORD bFlags = 0;
};

class QUnit;

class QBuilding : public QPlayerGameObj {
public:
    using QGameObj::Init;
    // Sets the building up from its type; fromSave 1 when the level file fills it afterwards.
    // 1, or 0 on failure.
    int Init(QBuildingType* def, DWORD fromSave);
    // Returns the slot to the pool.
    void Release(int killed) override;
    // Poses the nodes and draws, marked spot-lit while a light spot reaches it.
    void Render() override;
    // One frame: the owned object's update, then the fire at its target. This form holds only
    // those steps.
    void Update() override;
    // Cancels the clone in progress; this form only traces the call.
    void CancelClone();
    // Clears the slave tables and returns the slaves to the owner; this form has none yet.
    void ReleaseSlaves();

    QUnit* pConstructor = nullptr;  // the unit that raises the building on its site, or none
};
