// Spells: the spell type (archive kind 9) and the spell, made in the spell pool of g_procMan.
//
// A spell waits in its caster until the cast animation releases it (bStart 1). Its first update
// sends it on its way: applied at once on the caster itself, or carried to its target or point
// inside a carrier projectile, or, for a channel, shooting chained carriers every period. Apply
// acts where it arrives (the target's flags, a revival, the effects, the explosion, the summons)
// and, with a duration, leaves the spell held by its target or standing at its point, raining
// projectiles or striking lightning every period until the duration ends.
//
// Spell type record after the model part (144 + 4n bytes, little-endian): u32 flags, carrier id;
// f32 aim height; f32 speeds air, ground, water; i32 armour; i32 pairs of attack range, damage
// and variance; i32 endurance, hit points; f32 lifetime; i32 strength, vision, weight; f32
// range, casting time, cooldown; u32 n and n summon ids; i32 summons per id; u32 spare id, cast
// effect id, cast sound id, explosion id, apply effect id, apply sound id, transform unit,
// second projectile id; f32 x spread; u32 reserved; f32 z spread, period.
//
// Spell raw record after the game object's (40 bytes): u32 splFlags; f32 appliedTime,
// appliedTimeMax; u32 bStart; f32 castingTime, castingTimeMax, clusterTime; vDest.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QSound;
class QExplosionType;
class QTerrain;

// Flags of a spell type (the spell copies them into splFlags).
constexpr DWORD SPL_RELOCATE = 0x2;       // the cast moves the caster's target to the spell point
constexpr DWORD SPL_INVULNERABLE = 0x4;   // the target takes no damage while it holds the spell
constexpr DWORD SPL_NO_TARGET = 0x8;      // the target is not targeted while it holds the spell
constexpr DWORD SPL_KEEP_NUMBERS = 0x10;  // a turned unit keeps the old object's numbers
constexpr DWORD SPL_POINT = 0x4000;       // aimed at a ground point: no carrier at the cast
constexpr DWORD SPL_REVIVE = 0x8000;
constexpr DWORD SPL_PERMANENT = 0x10000;  // removal keeps the numbers
constexpr DWORD SPL_DYING = 0x20000;      // the target is dying while it holds the spell
constexpr DWORD SPL_EMIT_BEAM = 0x40000;  // the cast is an effect from the caster to the point
constexpr DWORD SPL_EMIT_BOLT = 0x80000;  // the cast is an effect of the bolt kind at the point
constexpr DWORD SPL_EMIT_SPOT = 0x200000;  // the cast is an effect of the spot kind at the point
constexpr DWORD SPL_GLOW = 0x400000;      // the armour value goes to the damage reduction
constexpr DWORD SPL_PILLAR = 0x800000;    // a unit's cast makes a pillar of light and applies at once
constexpr DWORD SPL_LIGHTNING = 0x1000000;  // with SPL_POINT: strikes around the point every period
constexpr DWORD SPL_SLOW = 0x2000000;       // slows a unit target
constexpr DWORD SPL_HEAL = 0x4000000;       // frees a unit from slowing; heals it while held
constexpr DWORD SPL_CHANNEL = 0x8000000;    // shoots chained carriers into its target every period
// Run-time bits of splFlags.
constexpr DWORD SPL_APPLIED = 0x10000000;
constexpr DWORD SPL_STARTED = 0x40000000;
constexpr DWORD SPL_APPLIED_MARK = 0x80000000;  // set together with SPL_APPLIED

constexpr size_t kSpellTypeFixedSize = 144;  // the spell part without its summon ids
constexpr int kSpellRawSize = 40;            // after the game object's record

class QSpellType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_SPELL;

    QSpellType() = default;
    ~QSpellType() override;
    QSpellType(const QSpellType&) = delete;
    QSpellType& operator=(const QSpellType&) = delete;

    // Logs "Release SPELL : <name>", clears the flags and frees the summon list.
    void Release() override;
    // The model type's Init; the flags and the summon list cleared.
    int Init() override;
    // The model part, then the spell part in record order; the sounds (kind 2), the explosion
    // (kind 6) and the spare object by their ids. 0 at a short read or a summon list longer
    // than the bytes left.
    int Load(KdfRecord& rec) override;

    DWORD spellFlags = 0;
    DWORD carrierId = 0;   // projectile type that carries the spell to its target or point
    float aimHeight = 0;   // a point spell's carrier aims this far above the point
    float splSpeedAir = 0;
    float splSpeedLiquid = 0;
    float splSpeedLand = 0;
    LONG splArmour = 0;
    // Added to a player object's attack pairs while it holds the spell.
    LONG attackRange[2] = {};
    LONG attackDamage[2] = {};
    LONG attackVar[2] = {};
    LONG splEndurance = 0;
    LONG splHitPoints = 0;
    float splLifetime = 0;
    LONG splStrength = 0;
    LONG splVision = 0;
    LONG splWeight = 0;
    float range = 0;        // a caster casts once its goal lies this near (in 3D)
    float castingTime = 0;  // copied into the spell's castingTimeMax
    float cooldown = 0;     // seconds before the caster casts again
    DWORD nSummons = 0;
    DWORD* summonIds = nullptr;  // owned, nSummons unit type ids
    LONG summonsPerId = 0;
    DWORD spareId = 0;
    QResource* spare = nullptr;  // loaded with the type, read by nothing
    DWORD castEffectId = 0;      // DA shown where the spell is released
    DWORD castSoundId = 0;
    QSound* castSound = nullptr;
    DWORD explosionId = 0;
    QExplosionType* explosion = nullptr;
    DWORD applyEffectId = 0;  // DA shown at the point of application
    DWORD applySoundId = 0;
    QSound* applySound = nullptr;
    DWORD transformUnit = 0;       // the unit type that replaces the target, 0 none
    DWORD secondProjectileId = 0;  // fired at the cast release, or rained on the area
    float spreadX = 0;
    DWORD reserved = 0;
    float spreadZ = 0;
    float period = 0;       // seconds between drops, strikes or chain shots
    float appliedTime = 0;  // not in the record; copied into appliedTimeMax

private:
    void ClearOwn();
};

class QSpell : public QGameObj {
public:
    // The game object's Init, the type and its flags; the clocks 0, not started. 1, or 0.
    int InitFromType(QSpellType* def);
    // Taken from a holder that still holds it, from its caster's dock and spell to cast and from
    // every carrier; then the game object's release, and the slot goes back to the pool.
    void Release(int killed) override;
    // The start, the duration and the periodic actions of this frame.
    void Update() override;
    // A spell draws nothing of its own.
    void Render() override {}

    // Takes effect on its target (force: even when the target is gone) or its point; the
    // target, or none.
    QGameObj* Apply(int force);

    int SaveRaw(host::FILE* f) override;
    // 1, or 0 at the first short read.
    int LoadRaw(host::FILE* f) override;
    // One section after the game object's: "splFlags", "appliedTime", "appliedTimeMax",
    // "bStart", "castingTime", "castingTimeMax", "clusterTime", "vDest". The first error code.
    int SaveFields(QSaveFile* save) override;
    int LoadFields(QSaveFile* save) override;

    QSpellType* type = nullptr;
    DWORD splFlags = 0;
    float appliedTime = 0;
    float appliedTimeMax = 0;
    float castingTime = 0;
    float castingTimeMax = 0;
    DWORD bStart = 0;      // 1 once the caster has released the spell
    D3DVECTOR vDest = {};  // the destination point of the cast
    float clusterTime = 0;  // the clock of the periodic actions

private:
    // The first update: applied on the caster, or the carrier launched.
    void Start();
    // The later updates' steps; each answers true when the spell was released.
    bool DurationStep();
    void ChannelStep();
    void LightningStep();
    void RainStep();
    // clusterTime grows by the frame time: true (and 0 again) once it reaches the threshold.
    bool PeriodDue(float threshold);
    // A carrier of the type's carrier id for the spell's player at the point, with the shooter;
    // null when it cannot be made.
    class QProjectile* MakeCarrier(const D3DVECTOR& at, QGameObj* shooter);
    // Apply's parts.
    void MarkTarget(QGameObj* t);
    void ShowEffects(const D3DVECTOR& at);
    void Summon(QGameObj* t, const D3DVECTOR& at);
    void HoldOrEnd(QGameObj* t);
};

// The highest terrain surface under the point: 1 with its height, or 0 off the 256 x 256 cells,
// over a cell without triangles or without a terrain.
int GroundHeightAt(const D3DVECTOR& point, float* height);
