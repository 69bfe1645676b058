// TIs: the TI type (archive kind 10) and the TI, made in the TI pool of g_procMan. A TI sits in a
// dock of the TI kind of a unit or a building and, every period, heals its host and changes the
// host's vision.
//
// The type's record, after the model-type part, little-endian (76 bytes): u32 flags; f32 air,
// ground and water speed; i32 armour; the attack range, damage and variance pairs (two i32
// each); i32 endurance, hit points; f32 lifetime; i32 strength, vision, weight; u32 reserved;
// f32 period. Only the hit points, the vision and the period act; the rest is kept.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QTIType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_TI;

    // Logs "Release TI : <name>", clears the flags, then releases the model-type part.
    void Release() override;
    int Init() override;
    // The model-type part, then the TI's fields; 1, or 0 at the first failed read (the field it
    // stopped at is in g_tiLoadStep).
    int Load(KdfRecord& rec) override;

    DWORD tiFlags = 0;  // copied into each TI
    float tiSpeedAir = 0;
    float tiSpeedLand = 0;
    float tiSpeedLiquid = 0;
    LONG tiArmour = 0;
    LONG tiAttackRange[2] = {};
    LONG tiAttackDamage[2] = {};
    LONG tiAttackVar[2] = {};
    LONG tiEndurance = 0;
    LONG tiHitPoints = 0;  // added to the host's hit points at every tick, up to its maximum
    float tiLifetime = 0;
    LONG tiStrength = 0;
    LONG tiVision = 0;  // added to the host's vision at every tick, never below 0
    LONG tiWeight = 0;
    DWORD tiReserved = 0;
    float tiPeriod = 0;  // seconds between ticks
};

// Where the last TI-type read stopped: "model" for the model-type part, else the name of the
// field that could not be read; "" after a read that succeeded. For the data builder's messages.
extern const char* g_tiLoadStep;

class QTI : public QGameObj {
public:
    // Sets the object up from its type: the type's flags copied, animation 0 running, the timer
    // at 0; 1, or 0 when the game object's Init fails.
    int InitFromType(QTIType* def);
    // Releases what the game object holds, then returns the slot to the pool.
    void Release(int killed) override;
    // One frame: the animation, then, while the host lives, the timer and the tick.
    void Update() override;

    // The level file's record: the game object's, then the flags copy and the timer (8 bytes).
    int SaveRaw(host::FILE* f) override;
    int LoadRaw(host::FILE* f) override;
    // The game object's named fields and an empty section of the TI's own.
    int SaveFields(QSaveFile* save) override;
    int LoadFields(QSaveFile* save) override;

    QTIType* type = nullptr;
    float timer = 0;  // seconds since the last tick
    DWORD tiFlags = 0;

private:
    // Heals the host and changes its vision by the type's values.
    void Tick(QGameObj& host) const;
};
