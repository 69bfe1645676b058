// Spells: the spell type (archive kind 9) and the spell, made in the spell pool of g_procMan.
//
// These forms hold what the game object reads and calls: the type's flags and the values a held
// spell adds, the unit type it turns its target into, its cast and arrival sounds, cast DA and
// carrier projectile; the spell's flags and start flag, and Apply. The record after the model
// and the spell's own update join them later in this file.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QSound;

// Flags of a spell type (the spell copies them into splFlags).
constexpr DWORD SPL_RELOCATE = 0x2;       // the cast moves the caster's target to the spell point
constexpr DWORD SPL_INVULNERABLE = 0x4;   // removal clears oFlags 0x10
constexpr DWORD SPL_NO_TARGET = 0x8;      // removal clears oFlags 0x800
constexpr DWORD SPL_KEEP_NUMBERS = 0x10;  // a turned unit keeps the old object's numbers
constexpr DWORD SPL_POINT = 0x4000;       // aimed at a ground point: no carrier at the cast
constexpr DWORD SPL_REVIVE = 0x8000;
constexpr DWORD SPL_PERMANENT = 0x10000;  // removal keeps the numbers
constexpr DWORD SPL_DYING = 0x20000;      // removal clears oFlags 0x2000000
constexpr DWORD SPL_EMIT_BEAM = 0x40000;  // the cast is an effect from the caster to the point
constexpr DWORD SPL_EMIT_BOLT = 0x80000;  // the cast is an effect of the bolt kind at the point
constexpr DWORD SPL_EMIT_SPOT = 0x200000;  // the cast is an effect of the spot kind at the point
constexpr DWORD SPL_GLOW = 0x400000;      // the armour value goes to the damage reduction
constexpr DWORD SPL_PILLAR = 0x800000;    // a unit's cast makes a pillar of light and applies at once
constexpr DWORD SPL_HEAL = 0x4000000;     // no hit-point or armour change when taken

class QSpellType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_SPELL;

    DWORD spellFlags = 0;
    LONG splArmour = 0;
    LONG splEndurance = 0;
    LONG splHitPoints = 0;
    float splSpeedAir = 0;
    float splSpeedLiquid = 0;
    float splSpeedLand = 0;
    float splLifetime = 0;
    LONG splStrength = 0;
    LONG splVision = 0;
    LONG splWeight = 0;
    DWORD transformUnit = 0;  // the unit type that replaces the target, 0 none
    DWORD castEffectId = 0;   // DA shown where the spell is released
    QSound* castSound = nullptr;
    QSound* applySound = nullptr;
    DWORD carrierId = 0;  // projectile type that carries the spell to its target
    float range = 0;      // a caster casts once its goal lies this near (in 3D)
    float cooldown = 0;   // seconds before the caster casts again
    // Added to a player object's attack pairs while it holds the spell.
    LONG attackDamage[2] = {};
    LONG attackRange[2] = {};
    LONG attackVar[2] = {};
};

class QSpell : public QGameObj {
public:
    // Sets the object up from its type; 1, or 0 on failure.
    int InitFromType(QSpellType* def);
    // Returns the slot to the pool.
    void Release(int killed) override;
    // A spell does not run the game object's update.
    void Update() override {}
    // A spell draws nothing of its own.
    void Render() override {}

    // Takes effect on its target (force: even when the target is gone); the target, or none.
    QGameObj* Apply(int force);

    QSpellType* type = nullptr;
    DWORD splFlags = 0;
    DWORD bStart = 0;  // 1 once the caster has released the spell
    D3DVECTOR vDest = {};  // the destination point of the cast
};
